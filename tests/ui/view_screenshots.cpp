// Saves pictures of every view after a scan and a duplicate search, the
// tree and the largest files by both kinds of size, for looking at the
// layout:
//   dustora-view-shots FOLDER OUTPUT_PREFIX [EXTRA_PATH]
//   dustora-view-shots --look FOLDER OUTPUT_PREFIX
//   dustora-view-shots --changes FOLDER OUTPUT_PREFIX
//   dustora-view-shots --keep FOLDER OUTPUT_PREFIX
//   dustora-view-shots --saved FILE OUTPUT_PREFIX
//   dustora-view-shots --sizes FOLDER OUTPUT_PREFIX
//   dustora-view-shots --filter FOLDER OUTPUT_PREFIX
// (run it under QT_SCALE_FACTOR=1.5 for the larger scale). Not a test.
// With --look it stops after the space map and changes nothing, so it may
// be pointed at a real disk. With --changes it scans, adds a folder with a
// file, grows the largest file by a tenth and removes the second, scans
// again and pictures what changed (a copy, again). With --keep it searches
// for duplicates, selects by the rule "ابق الاحدث" and pictures the tab, and
// then the question a whole group's deletion asks (answered no). With
// --saved it opens the saved scan FILE (ncdu's format) instead of scanning
// and pictures what --look does, changing nothing. With --sizes it scans and
// searches for duplicates, then pictures every tab with the window laid out
// as on screens of 1280 × 720, 1366 × 768 and 1920 × 1080, a question box,
// the folder chooser and the about box; it changes nothing. With --filter it
// sets a filter and pictures the tree, the largest files, the map and the
// statistics, then a filter that cannot be used, changing nothing.
// Every box from the duplicate search on is pictured and answered yes. Then
// it deletes, for real and in the mode of this system, the drive root, the
// first nine largest files and EXTRA_PATH, pictures the views after it,
// scans again and pictures what changed, scans for junk and runs a
// speed-up, which empties TMPDIR and the Trash: run it on a copy, with
// TMPDIR and XDG_DATA_HOME pointing at scratch folders (the history is kept
// there too). Last come the release badge and the about dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/geometry.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "app/panels/filter_bar.h"
#include "app/shell/qt_arabic.h"
#include "app/shell/ui_seam.h"
#include "cleaner/cleaner.h"
#include "core/paths.h"
#include "platform/system.h"

using dustora::app::App;

namespace {

// The duplicates tab with every copy but the newest selected, then the
// question deleting a whole group asks, answered no.
int picture_keep_rule(App& window, const QString& prefix,
                      const std::function<void(const char*)>& save) {
    window.nb->select(2);
    window._start_dup_scan();
    if (!QTest::qWaitFor([&] { return !window.dup_stop_btn->isEnabled(); }, 120000)) {
        std::fprintf(stderr, "the duplicate search did not finish\n");
        return 1;
    }
    for (QWidget* widget : window.nb->frames[2]->findChildren<QWidget*>()) {
        if (auto* button = dynamic_cast<dustora::app::Btn*>(widget);
            button && button->text() == "حدد الباقي")
            button->click();
    }
    window.dup_tree->expandAll();
    save("-dupes-rule");
    if (window.dup_groups.empty())
        return 1;
    const std::vector<std::string> whole = window.dup_groups[0].paths;
    window.selection_source = [whole] { return whole; };
    QTimer::singleShot(500, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            const QString file = prefix + "-whole-group.png";
            box->grab().save(file);
            std::printf("%s\n", file.toLocal8Bit().constData());
            box->button(QMessageBox::No)->click();
        }
    });
    window._delete_selected();
    static_cast<void>(QTest::qWaitFor([&] { return !window.deleting(); }, 20000));
    return 0;
}

// Scans again and pictures the changes tab, its second row chosen; false
// when the scan did not end or no change was listed.
bool scan_and_picture_changes(App& window, const std::function<void(const char*)>& save) {
    window._start_scan();
    if (!QTest::qWaitFor([&] { return window.scan_btn->isEnabled(); }, 600000)) {
        std::fprintf(stderr, "the second scan did not finish\n");
        return false;
    }
    window.nb->select(5);
    QTreeWidget* changes = nullptr;
    for (auto* list : window.nb->frames[5]->findChildren<QTreeWidget*>())
        changes = list;
    if (!QTest::qWaitFor([&] { return changes && changes->topLevelItemCount() > 1; }, 20000)) {
        std::fprintf(stderr, "no change was listed\n");
        return false;
    }
    changes->setCurrentItem(changes->topLevelItem(1));
    save("-changes");
    return true;
}

// The changes tab after the folder changed: a new folder with a file, the
// largest file grown by a tenth, the second largest gone.
int picture_changes(App& window, const std::string& folder,
                    const std::function<void(const char*)>& save) {
    namespace fs = std::filesystem;
    const auto& big = window.result->big_files;
    if (big.size() < 2) {
        std::fprintf(stderr, "the folder needs two big files\n");
        return 1;
    }
    const fs::path added = fs::u8path(folder) / fs::u8path("تنزيلات جديدة");
    fs::create_directories(added);
    fs::resize_file(fs::u8path(big[0].first), big[0].second + big[0].second / 10);
    fs::remove(fs::u8path(big[1].first));
    std::ofstream(added / fs::u8path("برنامج.iso"), std::ios::binary)
        << std::string(7 * 1024 * 1024, 'x');
    return scan_and_picture_changes(window, save) ? 0 : 1;
}

// Every tab at each screen size the window supports, then a question box,
// the folder chooser and the about box.
int picture_sizes(App& window, const QString& prefix) {
    window._start_dup_scan();
    if (!QTest::qWaitFor([&] { return !window.dup_stop_btn->isEnabled(); }, 120000)) {
        std::fprintf(stderr, "the duplicate search did not finish\n");
        return 1;
    }
    const double ratio = window.devicePixelRatioF();
    const auto grab = [](QWidget* widget, const QString& file) {
        QTest::qWait(200);
        widget->grab().save(file);
        std::printf("%s\n", file.toLocal8Bit().constData());
    };
    for (const QSize screen : {QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080)}) {
        const dustora::app::WindowPlan plan =
            dustora::app::plan_window(window.scale, screen.width(), screen.height());
        const QSize size(static_cast<int>(plan.width / ratio),
                         static_cast<int>(plan.height / ratio));
        window.setMinimumSize(size);
        window.resize(size);
        for (int tab = 0; tab < static_cast<int>(window.nb->tabs.size()); ++tab) {
            window.nb->select(tab);
            grab(&window, QString("%1-%2x%3-tab%4.png")
                              .arg(prefix)
                              .arg(screen.width())
                              .arg(screen.height())
                              .arg(tab));
        }
    }
    QTimer::singleShot(500, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            grab(box, prefix + "-question.png");
            box->button(QMessageBox::No)->click();
        }
    });
    dustora::app::QtUiSeam(&window).ask_yes_no("تاكيد", "هل تريد حذف العناصر المحددة؟");
    QTimer::singleShot(1000, [&] {
        if (auto* chooser = QApplication::activeModalWidget()) {
            grab(chooser, prefix + "-chooser.png");
            chooser->close();
        }
    });
    static_cast<void>(dustora::app::QtUiSeam(&window).choose_folder(
        "اختر مجلدا للفحص", QString::fromStdString(*window.current_root)));
    window._show_license();
    grab(window._license_win, prefix + "-about.png");
    return 0;
}

}  // namespace

// The views while a filter is set, then the bar telling why one cannot be used.
int picture_filter(App& window, const QString& prefix,
                   const std::function<void(const char*)>& save) {
    dustora::app::FilterBar::Fields fields;
    fields.name = "*.cpp";
    fields.min = "4K";
    window.filter_bar->set(fields);
    if (!QTest::qWaitFor([&] { return window.status->text().startsWith("يطابق"); }, 20000)) {
        std::fprintf(stderr, "the filter did not answer\n");
        return 1;
    }
    save("-filter-tree");
    window.nb->select(1);
    save("-filter-files");
    window.nb->select(4);
    save("-filter-map");
    // The statistics' own window, pictured by itself.
    for (dustora::app::Btn* button : window.filter_bar->findChildren<dustora::app::Btn*>())
        if (button->text() == "احصاءات")
            button->click();
    QWidget* stats = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->isWindow() && child->windowTitle() == "احصاءات")
            stats = child;
    const auto save_stats = [&](const char* name) {
        QTest::qWait(200);
        if (stats)
            stats->grab().save(prefix + name + ".png");
    };
    save_stats("-filter-stats");
    window.filter_bar->clear();
    if (!QTest::qWaitFor([&] { return window.status->text().startsWith("ألغيت"); }, 20000))
        return 1;
    save_stats("-stats");
    fields = {};
    fields.min = "20M";
    fields.max = "1M";
    window.filter_bar->set(fields);
    save("-filter-problem");
    return 0;
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    dustora::app::install_qt_arabic(application);
    // QApplication keeps argc and argv, so the arguments are read from a copy.
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool changes_only = !args.empty() && args[0] == "--changes";
    const bool keep_only = !args.empty() && args[0] == "--keep";
    const bool saved_only = !args.empty() && args[0] == "--saved";
    const bool sizes_only = !args.empty() && args[0] == "--sizes";
    const bool filter_only = !args.empty() && args[0] == "--filter";
    const bool look_only = !args.empty() && (args[0] == "--look" || saved_only || filter_only);
    if (look_only || changes_only || keep_only || sizes_only)
        args.erase(args.begin());
    if (args.size() != 2 &&
        (look_only || changes_only || keep_only || sizes_only || args.size() != 3)) {
        std::fprintf(stderr,
                     "usage: dustora-view-shots FOLDER OUTPUT_PREFIX [EXTRA_PATH]\n"
                     "       dustora-view-shots --look FOLDER OUTPUT_PREFIX\n"
                     "       dustora-view-shots --changes FOLDER OUTPUT_PREFIX\n"
                     "       dustora-view-shots --keep FOLDER OUTPUT_PREFIX\n"
                     "       dustora-view-shots --saved FILE OUTPUT_PREFIX\n"
                     "       dustora-view-shots --sizes FOLDER OUTPUT_PREFIX\n"
                     "       dustora-view-shots --filter FOLDER OUTPUT_PREFIX\n");
        return 2;
    }
    // The speed-up below empties the temporary folder it finds, which falls
    // back to the system's own when TMPDIR (TEMP on Windows) does not look
    // like one: only the scratch folder named there may be emptied.
    const dustora::Environment env = dustora::platform::current_environment();
    const char* variable =
        dustora::paths::native_style == dustora::paths::Style::windows ? "TEMP" : "TMPDIR";
    const auto scratch = env.get(variable);
    const auto emptied = dustora::cleaner::temp_dir(env);
    if (!look_only && !changes_only && !keep_only && !sizes_only &&
        (!scratch || !emptied ||
         *emptied != dustora::paths::normalise(dustora::paths::native_style, *scratch))) {
        std::fprintf(stderr,
                     "%s must name a scratch folder whose name says it is temporary (such as "
                     "/scratch/tmp): the speed-up would empty %s\n",
                     variable, emptied ? emptied->c_str() : "the system's temporary folder");
        return 2;
    }
    const QString prefix = QString::fromStdString(args[1]);
    App window;
    window.show();
    if (saved_only) {
        std::ifstream in(args[0], std::ios::binary);
        auto read = dustora::interchange::import_ncdu(in);
        if (!read.scan) {
            std::fprintf(stderr, "not a saved scan: %s\n", args[0].c_str());
            return 1;
        }
        window.show_saved_scan(std::move(*read.scan), args[0]);
    } else {
        window.set_drive_var(QString::fromStdString(args[0]));
        window._start_scan();
    }
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([&] { return window.scan_btn->isEnabled(); }, 600000)) {
        std::fprintf(stderr, "the window or the scan did not finish\n");
        return 1;
    }

    const std::function<void(const char*)> save = [&](const char* name) {
        QTest::qWait(200);
        const QString file = prefix + name + ".png";
        window.grab().save(file);
        std::printf("%s\n", file.toLocal8Bit().constData());
    };
    if (changes_only)
        return picture_changes(window, args[0], save);
    if (keep_only)
        return picture_keep_rule(window, prefix, save);
    if (sizes_only)
        return picture_sizes(window, prefix);
    if (filter_only)
        return picture_filter(window, prefix, save);
    QTreeWidgetItem* root = window.tree->topLevelItem(0);
    if (root && root->childCount() > 0) {
        root->child(0)->setExpanded(true);
        window.tree->setCurrentItem(root->child(0));
    }
    save("-tree");
    window.nb->select(1);
    if (window.files_tree->topLevelItemCount() > 0) {
        window.files_tree->setCurrentItem(window.files_tree->topLevelItem(0));
    }
    save("-files");
    // Both lists again, counted by the space on disk; then the kind the
    // user had, as the choice is remembered.
    const dustora::scan::SizeKind kept = window.size_kind;
    window.choose_size_kind(dustora::scan::SizeKind::on_disk);
    save("-files-disk");
    window.nb->select(0);
    save("-tree-disk");
    window.choose_size_kind(kept);
    // The space map, with the focus in it on the tile the tree chose; then
    // by the space on disk.
    window.nb->select(4);
    for (QWidget* child : window.nb->frames[4]->findChildren<QWidget*>()) {
        if (child->accessibleName() == "خريطة المساحة")
            child->setFocus();
    }
    save("-map");
    window.choose_size_kind(dustora::scan::SizeKind::on_disk);
    save("-map-disk");
    window.choose_size_kind(kept);
    if (look_only)
        return 0;
    window.nb->select(2);
    int boxes = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        const QString file = prefix + "-box" + QString::number(++boxes) + ".png";
        box->grab().save(file);
        std::printf("%s\n", file.toLocal8Bit().constData());
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
    });
    answerer.start(300);
    window._start_dup_scan();
    if (!QTest::qWaitFor([&] { return !window.dup_stop_btn->isEnabled(); }, 120000)) {
        std::fprintf(stderr, "the duplicate search did not finish\n");
        return 1;
    }
    if (QTreeWidgetItem* group = window.dup_tree->topLevelItem(0)) {
        group->setExpanded(true);
        if (group->childCount() > 0)
            window.dup_tree->setCurrentItem(group->child(0));
    }
    save("-dupes");

    std::vector<std::string> doomed{
        dustora::paths::native_style == dustora::paths::Style::windows ? "C:\\" : "/"};
    for (int i = 0; i < window.files_tree->topLevelItemCount() && i < 9; ++i)
        doomed.push_back(dustora::app::row_path(window.files_tree->topLevelItem(i), 3));
    if (args.size() > 2)
        doomed.push_back(args[2]);
    window.nb->select(1);
    window.selection_source = [doomed] { return doomed; };
    window._delete_selected();
    static_cast<void>(QTest::qWaitFor([&] { return !window.deleting(); }, 20000));
    window.selection_source = nullptr;
    save("-after-delete");

    // Scanned again: what changed since the first scan, the deletion.
    if (!scan_and_picture_changes(window, save))
        return 1;

    window.nb->select(3);
    window._scan_junk();
    if (!QTest::qWaitFor([&] { return !window._junk_busy; }, 120000)) {
        std::fprintf(stderr, "the junk scan did not finish\n");
        return 1;
    }
    save("-junk");
    // The speed-up empties the temporary folder and the bin of this environment.
    window._speed_up();
    if (!QTest::qWaitFor(
            [&] { return window.boost_btn->state() == dustora::app::Btn::State::normal; },
            120000)) {
        std::fprintf(stderr, "the speed-up did not finish\n");
        return 1;
    }
    save("-after-speed-up");

    window._show_update("v2.3.0", std::string(dustora::REPO_URL) + "/releases/tag/v2.3.0");
    save("-badge");
    window._show_license();
    QTest::qWait(300);
    const QString about = prefix + "-about.png";
    window._license_win->grab().save(about);
    std::printf("%s\n", about.toLocal8Bit().constData());
    return 0;
}
