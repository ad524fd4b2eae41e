// Times the window's views after the scan of a whole disk: a result of
// about 60,000 folders (one of them holding 10,000) and 1,000,000 files, of
// which the 1,000 largest are kept. Prints the time of the handler that
// receives the result, of the folder tree's fill, the largest files' fill, a filter change and
// opening the folder of 10,000 subfolders, the space map's layout and paint, the copy of the
// result the history's worker takes, and what the result takes per folder beyond its path
// texts; then what its records of every file take per file beyond their names, and a
// filter set in the window's bar until every view shows its matches. Not a test: prints
// the figures.
//   dustora-bench-views [TOP_FOLDERS]   (50 by default, 1,000 folders each)
// With --scan, scans FOLDER through the window instead and prints the
// longest time its thread went without serving events while the scan ran
// (poll handlers included), which should stay under 100 ms.
//   dustora-bench-views --scan FOLDER
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/pages/space_map_view.h"
#include "app/panels/filter_bar.h"
#include "core/paths.h"
#include "scan/result_upkeep.h"
#include "scan/space_map.h"

namespace fs = std::filesystem;

namespace {

// Bytes allocated and not yet freed, counted by the replaced operator new.
std::atomic<long long> live_bytes{0};

}  // namespace

// On Windows the Qt libraries free with their own operator delete what this
// program allocated (a widget's children), so the count is kept elsewhere only.
#ifndef _WIN32
void* operator new(std::size_t size) {
    // The size is kept in front of the block so that delete can count it.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr)
        throw std::bad_alloc();
    *block = size;
    live_bytes += static_cast<long long>(size);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    live_bytes -= static_cast<long long>(*block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
#endif

namespace {

qint64 time_ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

// A timer that should fire every 5 ms notes the longest gap between two of
// its firings: the longest the window's thread was busy with something else.
int time_scan(QApplication& application, const std::string& folder) {
    dustora::app::App window;
    window.release_fetch = [](const std::string&, int) { return std::nullopt; };
    window.set_drive_var(QString::fromStdString(folder));
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int polls = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++polls;
        if (window.result || window.stop_btn->state() == dustora::app::Btn::State::disabled)
            application.quit();
    });
    clock.start();
    heartbeat.start();
    window._start_scan();
    application.exec();
    if (!window.result) {
        std::printf("the scan did not finish\n");
        return 1;
    }
    std::printf("scan of %llu files through the window: %lld ms\n",
                static_cast<unsigned long long>(window.result->file_count),
                static_cast<long long>(clock.elapsed()));
    std::printf("longest time without serving events: %lld ms (%d heartbeats of 5 ms)\n",
                static_cast<long long>(longest), polls);
    return 0;
}

// A result of 2,000,000 files in 1,000 folders side by side, of which the
// 1,000 largest are kept, as a scan of a flat archive would give.
const std::string flat_root =
    dustora::paths::native_style == dustora::paths::Style::windows ? "C:\\flat" : "/flat";

std::string in_flat(const std::string& name) {
    return dustora::paths::native::join(flat_root, name);
}

dustora::scan::ScanResult wide_and_flat() {
    dustora::scan::ScanResult r;
    std::uint64_t total = 0;
    for (int f = 0; f < 1000; ++f) {
        const std::uint64_t bytes = 2000ull * (100'000 + static_cast<std::uint64_t>(f) * 977);
        r.dir_sizes.emplace(in_flat("f" + std::to_string(f)), bytes);
        total += bytes;
    }
    r.dir_sizes.emplace(flat_root, total);
    for (int i = 0; i < 1000; ++i)
        r.big_files.emplace_back(
            flat_root + "/f" + std::to_string(i * 7 % 1000) + "/big" + std::to_string(i) + ".mkv",
            (40ull << 20) + static_cast<std::uint64_t>(i) * 4096);
    r.file_count = 2'000'000;
    r.total_bytes = total;
    return r;
}

// The space map of `result` at two screen sizes: its first layout and one
// after a resize, a full paint with cushions, a hover change (the outlines
// that changed, painted as the window would), and the tiles' memory.
void bench_map(const dustora::scan::ScanResult& result, const std::string& root,
               const char* shape) {
    const auto lay_out = [&](dustora::squarify::Rect area) {
        return dustora::scan::map_space(
            result, dustora::scan::SizeKind::length, root, area,
            {.edge = 2, .header = dustora::app::SpaceMapView::header_height()});
    };
    std::printf("space map, %s:\n", shape);
    for (const auto& [w, h] : {std::pair{1600, 1000}, std::pair{1920, 1080}}) {
        const dustora::squarify::Rect screen{0, 0, static_cast<double>(w), static_cast<double>(h)};
        std::size_t tiles = 0;
        std::size_t held = 0;
        const qint64 first_ms = time_ms([&] {
            const auto laid = lay_out(screen);
            tiles = laid.size();
            held = laid.capacity() * sizeof(dustora::scan::MapTile);
        });
        const qint64 again_ms = time_ms([&] { tiles = lay_out(screen).size(); });
        dustora::app::SpaceMapView map(nullptr, {lay_out, {}, {}, {}, {}, {}, {}, {}},
                                       [](double n) { return static_cast<int>(n); });
        map.setAttribute(Qt::WA_DontShowOnScreen);
        map.resize(w, h);
        map.show();
        map.relayout();
        map.grab();  // the first paint also loads the font
        map.set_cushions(false);
        map.set_cushions(true);
        const qint64 paint_ms = time_ms([&] { map.grab(); });
        // Hovers from one file's tile to another's, each painting what
        // changed as the window would: the median of 21.
        std::vector<qint64> hovers;
        QImage canvas(w, h, QImage::Format_RGB32);
        for (std::size_t i = 1; i < map.tiles().size() && hovers.size() < 21; i += 97) {
            if (map.tiles()[i].kind == dustora::scan::MapTile::Kind::folder)
                continue;
            const auto& r = map.tiles()[i].rect;
            const QPointF at(r.x + r.w / 2, r.y + r.h / 2);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QElapsedTimer timer;
            timer.start();
            QApplication::sendEvent(&map, &move);
            // The map's own repaint of the tile's outline, into an image: the
            // offscreen platform's flush of a window to its surface is left out.
            map.render(&canvas, QPoint(),
                       QRegion(QRect(static_cast<int>(r.x) - 3, static_cast<int>(r.y) - 3,
                                     static_cast<int>(r.w) + 6, static_cast<int>(r.h) + 6)));
            hovers.push_back(timer.nsecsElapsed() / 1000);
        }
        std::sort(hovers.begin(), hovers.end());
        const double hover_ms = hovers.empty() ? 0 : hovers[hovers.size() / 2] / 1000.0;
        // Each tile, and the category the view keeps beside it.
        const std::size_t per_tile = tiles ? held / tiles + sizeof(std::string_view) : 0;
        std::printf(
            "  %d x %d: layout %lld ms first, %lld ms again (%zu tiles, %zu bytes per "
            "tile); full paint with cushions %lld ms; hover %.1f ms\n",
            w, h, static_cast<long long>(first_ms), static_cast<long long>(again_ms), tiles,
            per_tile, static_cast<long long>(paint_ms), hover_ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--scan")
        return time_scan(application, argv[2]);
    const int tops = argc > 1 ? std::stoi(argv[1]) : 50;
    const fs::path root =
        fs::temp_directory_path() / ("dustora-bench-views-" + std::to_string(tops));
    fs::remove_all(root);

    // The folders exist on disk (the tree lists a folder when it is opened);
    // the result is built as the scan builds it.
    std::vector<std::string> folders{root.string()};
    for (int t = 0; t < tops; ++t) {
        for (int s = 0; s < 1000; ++s)
            folders.push_back(
                (root / ("top" + std::to_string(t)) / ("sub" + std::to_string(s))).string());
        folders.push_back((root / ("top" + std::to_string(t))).string());
    }
    const fs::path wide = root / "wide";
    for (int w = 0; w < 10000; ++w)
        folders.push_back((wide / ("w" + std::to_string(w))).string());
    folders.push_back(wide.string());
    for (const std::string& f : folders)
        fs::create_directories(f);

    // Texts longer than this are kept outside the string object (libstdc++).
    constexpr std::size_t short_text = 15;
    long long path_text = 0;
    for (const std::string& f : folders)
        path_text += f.size() > short_text ? static_cast<long long>(f.size() + 1) : 0;
    const long long before = live_bytes;
    dustora::scan::ScanResult result;
    // Each folder holds files of its own and counts those of the folders in it.
    for (std::size_t i = 0; i < folders.size(); ++i)
        result.dir_sizes.emplace(folders[i], 0);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (fs::path at = folders[i];; at = at.parent_path()) {
            result.dir_sizes[at.string()] += 1000 + i * 37;
            if (at == root)
                break;
        }
    }
    const long long per_folder =
        (live_bytes - before - path_text) / static_cast<long long>(folders.size());
    const char* extensions[] = {".mp4", ".zip", ".iso", ".dll", ".log", ".pdf", ".bin"};
    for (int i = 0; i < 1000; ++i) {
        result.big_files.emplace_back(folders[static_cast<std::size_t>(i) * 37 % folders.size()] +
                                          "/file" + std::to_string(i) + extensions[i % 7],
                                      (6ull << 30) - static_cast<std::uint64_t>(i) * 4096);
    }
    result.file_count = 1'000'000;
    result.total_bytes = 500ull << 30;
    // A record of each file, as the scan keeps them: the folders by name and
    // parent, the files spread over them.
    const long long before_records = live_bytes;
    long long name_text = 0;
    {
        dustora::scan::FileRecords& records = result.records;
        // Every folder after its parent, as a walk meets them.
        std::vector<std::string> walk_order = folders;
        std::stable_sort(
            walk_order.begin(), walk_order.end(), [](const std::string& a, const std::string& b) {
                return std::count(a.begin(), a.end(), '/') < std::count(b.begin(), b.end(), '/');
            });
        std::unordered_map<std::string, std::uint32_t> places;
        for (const std::string& f : walk_order) {
            const std::string parent = fs::path(f).parent_path().string();
            const auto up = places.find(parent);
            const std::uint32_t place = records.add_folder(
                up == places.end() ? std::string_view(f)
                                   : std::string_view(f).substr(parent.size() + 1),
                up == places.end() ? dustora::scan::FileRecords::NO_PARENT : up->second);
            places.emplace(f, place);
        }
        const std::uint16_t media = records.category_place("media");
        for (std::size_t i = 0; i < result.file_count; ++i) {
            const std::string name = "file" + std::to_string(i) + extensions[i % 7];
            name_text += static_cast<long long>(name.size());
            const std::uint64_t bytes = (i * 2654435761u) % (64ull << 20);
            records.add_file(name, bytes, bytes, 1600000000 + static_cast<std::int64_t>(i) * 97,
                             static_cast<std::uint32_t>(i * 37 % folders.size()), media);
        }
        records.shrink();
    }
    const double per_file =
        static_cast<double>(live_bytes - before_records - name_text) / 1'000'000.0;

    dustora::app::App window;
    window.current_root = root.string();
    // The poll handler that receives the result: status, tree and files.
    const qint64 done_ms = time_ms([&] { window._on_scan_done(std::move(result)); });
    const qint64 tree_ms = time_ms([&] { window._populate_tree(); });
    const qint64 files_ms = time_ms([&] { window._populate_files(); });
    const int all_rows = window.files_tree->topLevelItemCount();
    window.filter_combo->setCurrentIndex(1);
    const qint64 filter_ms = time_ms([&] { window._populate_files(); });
    QTreeWidgetItem* wide_row = nullptr;
    for (const auto& [item, path] : window._tree_nodes) {
        if (path == wide.string())
            wide_row = item;
    }
    const qint64 open_ms = wide_row ? time_ms([&] { wide_row->setExpanded(true); }) : -1;

    // The one step of keeping a scan in the history on the window's thread:
    // the copy of the result its worker takes.
    const qint64 copy_ms = time_ms([&] {
        const auto kept = std::make_shared<const dustora::scan::ScanResult>(
            dustora::scan::without_records(*window.result));
    });

    std::printf("%zu folders, 1,000,000 files\n", folders.size());
    std::printf("scan done handler:         %lld ms\n", static_cast<long long>(done_ms));
    std::printf("folder tree fill:          %lld ms (%d rows)\n", static_cast<long long>(tree_ms),
                window.tree->topLevelItem(0)->childCount());
    std::printf("largest files fill:        %lld ms (%d rows)\n", static_cast<long long>(files_ms),
                all_rows);
    std::printf("filter change:             %lld ms (%d rows)\n", static_cast<long long>(filter_ms),
                window.files_tree->topLevelItemCount());
    std::printf("opening 10,000 subfolders: %lld ms (%d rows)\n", static_cast<long long>(open_ms),
                wide_row ? wide_row->childCount() : 0);
    std::printf("history, copy for its worker: %lld ms\n", static_cast<long long>(copy_ms));
#ifndef _WIN32
    std::printf("result: %lld bytes per folder beyond its path text\n", per_folder);
#else
    (void)per_folder;
#endif
#ifndef _WIN32
    std::printf("records: %.1f bytes per file beyond its name\n", per_file);
#else
    (void)per_file;
#endif
    // A filter typed in the bar, until the tree, the largest files and the
    // map show its matches; then another, and the filter cleared.
    for (const QString name : {"*.mp4", "file12*", ""}) {
        dustora::app::FilterBar::Fields fields;
        fields.name = name;
        QElapsedTimer timer;
        timer.start();
        window.filter_bar->set(fields);
        const bool answered = QTest::qWaitFor(
            [&] { return window.status->text().startsWith(name.isEmpty() ? "ألغيت" : "يطابق"); },
            20000);
        std::printf("filter \"%s\" shown in every view: %lld ms%s (%llu files)\n",
                    name.toUtf8().constData(), static_cast<long long>(timer.elapsed()),
                    answered ? "" : " (no answer)",
                    static_cast<unsigned long long>(window.result->file_count));
        window.status->setText("");
    }
    bench_map(*window.result, root.string(), "whole disk");
    fs::remove_all(root);
    const dustora::scan::ScanResult flat = wide_and_flat();
    bench_map(flat, flat_root, "2,000,000 files in 1,000 folders");
    return 0;
}
