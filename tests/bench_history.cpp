// Times the scan history on results of about 60,000 folders in two shapes
// (wide: 50 folders of 1,000 and one of 10,000; deep: chains 20 folders
// deep): saving a first and a second scan, the file's size after each,
// loading both whole and comparing them, and comparing the two kept scans
// as the command line and the window do. Not a test: prints the figures.
//   dustora-bench-history
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bench_timing.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "history/scan_diff.h"

namespace fs = std::filesystem;

namespace {

using dustora::testing::time_ms;

// Every folder with a total; a parent's total is the sum below it plus its own.
dustora::scan::ScanResult shape(const std::string& root, bool deep, std::uint64_t grow) {
    dustora::scan::ScanResult r;
    // The root is at index 0 and parents come before their children. The deep shape has 3,000 * 20
    // + 1 = 60,001 folders, the wide one 50 * 1,001 + 10,001 + 1 = 60,052.
    std::vector<std::string> folders{root};
    if (deep) {
        for (int chain = 0; chain < 3000; ++chain) {
            std::string path = root + "/project " + std::to_string(chain);
            for (int level = 0; level < 20; ++level) {
                // The path is kept before it is lengthened, so level 0 is "/project N" itself and
                // the name added at level 19 is never used.
                folders.push_back(path);
                path += "/level " + std::to_string(level) + " of a longer folder name";
            }
        }
    } else {
        for (int t = 0; t < 50; ++t) {
            const std::string top = root + "/top" + std::to_string(t);
            folders.push_back(top);
            for (int s = 0; s < 1000; ++s)
                folders.push_back(top + "/sub" + std::to_string(s));
        }
        folders.push_back(root + "/wide");
        for (int w = 0; w < 10000; ++w)
            folders.push_back(root + "/wide/w" + std::to_string(w));
    }
    std::uint64_t n = 0;
    for (const std::string& f : folders) {
        // The size follows from the place in the list alone. Place 8 gives 4096 + 8000 = 12,096
        // whatever `grow` is; place 14, a multiple of 7, gives 18,096 and, with a `grow` of
        // 123,456, 141,552. Two results that differ only in `grow` thus have the same paths and
        // differ in one folder of seven.
        r.dir_sizes[f] = 4096 + n % 977 * 1000 + (n % 7 == 0 ? grow : 0);
        ++n;
    }
    // The 1 + skips the root. At most 999 * 37 = 36,963 is reached, so the remainder never wraps
    // and each file has its own folder. Sizes fall by one byte a file, largest first, and don't
    // depend on `grow`.
    for (int i = 0; i < 1000; ++i)
        r.big_files.emplace_back(
            folders[1 + static_cast<std::size_t>(i) * 37 % (folders.size() - 1)] + "/file" +
                std::to_string(i) + ".bin",
            100000000 - static_cast<std::uint64_t>(i));
    r.total_bytes = r.dir_sizes[root];
    r.file_count = 1000000;
    return r;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / "dustora-bench-history";
    for (const bool deep : {false, true}) {
        // Removing what an earlier shape or an interrupted run left makes the first save start
        // without a history file.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string file = (folder / "history.sqlite").string();
        const std::string root = "/bench";
        // Both results are built before any timing starts, so making them is not counted in the
        // saves.
        const dustora::scan::ScanResult first = shape(root, deep, 0);
        const dustora::scan::ScanResult second = shape(root, deep, 123456);
        dustora::history::SaveOutcome one;
        dustora::history::SaveOutcome two;
        const double first_ms =
            time_ms([&] { one = dustora::history::save_scan(file, root, first, 1, 2, 3); });
        // The size is read between the saves, so the difference from second_size is what the
        // second scan adds to the file.
        const auto first_size = fs::file_size(file);
        const double second_ms =
            time_ms([&] { two = dustora::history::save_scan(file, root, second, 4, 5, 6); });
        const auto second_size = fs::file_size(file);
        // The ids are dereferenced below, so both saves must have given one.
        if (!one.id || !two.id) {
            std::printf("a save failed\n");
            return 1;
        }
        std::size_t changes = 0;
        std::optional<dustora::history::SavedScan> before;
        std::optional<dustora::history::SavedScan> after;
        // Opening the store is part of this time, as it is in by_id_ms.
        const double load_ms = time_ms([&] {
            dustora::history::HistoryStore store(file);
            before = store.load(*one.id);
            after = store.load(*two.id);
        });
        // This works on the two scans already in memory. The figure to set against by_id_ms is
        // therefore load_ms plus compare_ms, not compare_ms alone.
        const double compare_ms =
            time_ms([&] { changes = dustora::history::compare(*before, *after).size(); });
        std::size_t kept_changes = 0;
        const double by_id_ms = time_ms([&] {
            dustora::history::HistoryStore store(file);
            kept_changes = store.compare(*one.id, *two.id)->changes.size();
        });
        std::printf("%s, %zu folders:\n", deep ? "deep" : "wide", first.dir_sizes.size());
        std::printf("  first save:   %6.0f ms, file %.2f MB\n", first_ms, first_size / 1048576.0);
        std::printf("  second save:  %6.0f ms, file %.2f MB\n", second_ms, second_size / 1048576.0);
        std::printf("  load both:    %6.0f ms\n", load_ms);
        std::printf("  compare:      %6.0f ms (%zu changes)\n", compare_ms, changes);
        std::printf("  compare kept scans, from opening the file: %6.0f ms (%zu changes)\n",
                    by_id_ms, kept_changes);
    }
    fs::remove_all(folder);
    return 0;
}
