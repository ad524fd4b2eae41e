// One folder of a finished scan scanned again, by F5 or the context menus of
// the tree and the map: its new totals reach the tree, the result and the
// status, and the user's place (open folders, selection, scroll position,
// the map's shown folder) stays.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <map>
#include <set>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/tab_view.h"
#include "app/pages/space_map_view.h"
#include "app/shell/status_line.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::scan::MapTile;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::plain;
using dustora::testing::rows_text;
using dustora::testing::TestWindow;

namespace {

// Index into the notebook's frames and the value given to its select(), so it has to change if the
// tabs are reordered.
constexpr int map_tab = 4;
// Compared whole with each action's text by again_action, so a changed menu label makes that
// lookup return null.
const QString again_text = "افحص هذا المجلد مجددا";

// Sixty small folders, so the tree scrolls, and a/b/c with files at each level.
void fill(const FixtureTree& t) {
    // Sizes run from 1000 to 60000 bytes, no two alike, so an order by size has no ties. Together
    // they add 1,830,000 bytes.
    for (int i = 0; i < 60; ++i)
        t.file("f" + std::to_string(i) + "/x.bin", 1000 * static_cast<std::uint64_t>(i + 1));
    // The figures expected below come from these three files: a/b/c holds 2 MiB, a/b 3 + 2 = 5 MiB
    // and a 1 + 5 = 6 MiB. With the sixty small ones the tree has 63 files.
    t.file("a/own.pdf", MiB);
    t.file("a/b/one.bin", 3 * MiB);
    t.file("a/b/c/deep.txt", 2 * MiB);
}

// Runs a whole scan and returns once the scan button is enabled again, or false after 20 seconds.
// The result is checked as well, because an enabled button alone does not show that a scan
// produced anything.
bool scan(TestWindow& w, const std::string& root) {
    w.app.set_drive_var(QString::fromStdString(root));
    w.app._start_scan();
    return QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000) &&
           w.app.result.has_value();
}

// The app's table goes from row to path, so finding a row by path means walking it. Null means
// that the path has no row now. Tests ask again after a rescan instead of keeping the pointer,
// since rows may have been removed.
QTreeWidgetItem* row_of(TestWindow& w, const std::string& path) {
    for (const auto& [row, row_path] : w.app._tree_nodes) {
        if (row_path == path)
            return row;
    }
    return nullptr;
}

// Paths are given parent first, as a and then a/b, and each row is looked up just before it is
// opened. A failed assertion here leaves this helper but not the test that called it.
void open_rows(TestWindow& w, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        QTreeWidgetItem* row = row_of(w, path);
        ASSERT_NE(row, nullptr) << path;
        row->setExpanded(true);
    }
}

std::set<std::string> opened(TestWindow& w) {
    std::set<std::string> paths;
    for (const auto& [row, path] : w.app._tree_nodes) {
        if (row->isExpanded())
            paths.insert(path);
    }
    return paths;
}

// Waits for either closing status: "rescanned" or "no longer", the latter for a folder that has
// gone. Both return true, so a test that cares which one came must check the status itself. A
// closing status left from an earlier rescan would also match, so a second rescan has to replace
// it before this is called.
bool rescanned(TestWindow& w) {
    return QTest::qWaitFor(
        [&] {
            const QString status = plain(w.app.status->text());
            return status.startsWith("اعيد فحص") || status.startsWith("لم يعد");
        },
        20000);
}

SpaceMapView* map_of(App& app) {
    // The cast goes by the C++ type, so the search asks for plain widgets and needs no Qt
    // meta-object from the map's class.
    for (QWidget* widget : app.nb->frames[map_tab]->findChildren<QWidget*>()) {
        if (auto* map = dynamic_cast<SpaceMapView*>(widget))
            return map;
    }
    return nullptr;
}

QAction* again_action(QWidget* view) {
    for (QAction* action : view->actions()) {
        if (action->text() == again_text)
            return action;
    }
    return nullptr;
}

// Puts the categories in key order, so two results compare equal whatever order each one lists
// them in.
std::map<std::string, std::uint64_t> by_key(const dustora::scan::CategoryBytes& cats) {
    return {cats.begin(), cats.end()};
}

}  // namespace

// Two rescans, of c and then of its parent, are told apart by one file added between the scan and
// the first of them. The last state is compared with a second window that scans the same disk from
// nothing, so the expected rows and totals need not be written out.
TEST(Rescan, F5InTheTreeKeepsThePlaceAndShowsWhatAFreshScanShows) {
    FixtureTree t;
    fill(t);
    TestWindow w;
    w.app.resize(1000, 700);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(scan(w, t.root()));
    // The map shows a; the tree has a and a/b open, c selected, and is scrolled.
    w.app.nb->select(map_tab);
    SpaceMapView* map = map_of(w.app);
    ASSERT_NE(map, nullptr);
    // show_path picks the tile and Return opens it; the first tile is then the shown folder
    // itself, which is how the tests read what the map shows.
    map->show_path(t.path("a"));
    QTest::keyClick(map, Qt::Key_Return);
    ASSERT_FALSE(map->tiles().empty());
    ASSERT_EQ(map->tiles().front().path, t.path("a"));
    w.app.nb->select(0);
    open_rows(w, {t.path("a"), t.path("a/b")});
    w.app.tree->setCurrentItem(row_of(w, t.path("a/b/c")));
    QScrollBar* scroll = w.app.tree->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 4) << "the tree scrolls";
    // Halfway down, so that a jump to either end would be noticed.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    const std::set<std::string> open_before = opened(w);
    const std::string before = rows_text(w.app.tree);

    // Placed beside c and not in it: the rescan of c must leave it out, and the rescan of a/b must
    // find it.
    t.file("a/b/new.mp4", 4 * MiB);
    w.app.tree->setFocus();
    QTest::keyClick(w.app.tree, Qt::Key_F5);
    ASSERT_TRUE(rescanned(w));
    // The count stays at 63 and not 64, because new.mp4 lies outside the rescanned folder. The
    // total is read from the result, so the status and the result must agree.
    EXPECT_EQ(plain(w.app.status->text()).toStdString(),
              "اعيد فحص c: 1 ملف بحجم 2.0 ميغابايت، والمجلد المفحوص كله 63 ملف بحجم " +
                  plain(ar_size_text(w.app.result->total_bytes)).toStdString())
        << "F5 rescans the selected folder";
    EXPECT_EQ(rows_text(w.app.tree), before) << "c's scan found nothing new";

    // Now a/b, chosen from the tree's context menu.
    w.app.tree->setCurrentItem(row_of(w, t.path("a/b")));
    // Changing the current item can make Qt scroll it into view, so the position is put back after
    // the selection and before the rescan.
    scroll->setValue(scrolled);
    QAction* again = again_action(w.app.tree);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->shortcut(), QKeySequence(Qt::Key_F5));
    again->trigger();
    ASSERT_TRUE(rescanned(w));

    TestWindow fresh;
    ASSERT_TRUE(scan(fresh, t.root()));
    // Rows are compared as text, so the fresh tree needs the same folders open as the first one.
    open_rows(fresh, {t.path("a"), t.path("a/b")});
    const std::string after = rows_text(w.app.tree);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, rows_text(fresh.app.tree));
    EXPECT_EQ(opened(w), open_before);
    EXPECT_EQ(w.app._tree_sel_path(), t.path("a/b"));
    EXPECT_EQ(scroll->value(), scrolled);
    EXPECT_EQ(map->tiles().front().path, t.path("a")) << "the map still shows a";
    // The views could look right over wrong data, so the results are compared too, field by field.
    const dustora::scan::ScanResult& r = *w.app.result;
    const dustora::scan::ScanResult& f = *fresh.app.result;
    EXPECT_EQ(r.dir_sizes, f.dir_sizes);
    EXPECT_EQ(r.total_bytes, f.total_bytes);
    EXPECT_EQ(r.file_count, f.file_count);
    EXPECT_EQ(by_key(r.cat_bytes), by_key(f.cat_bytes)) << "the new kind of file is counted";
    EXPECT_EQ(r.big_files, f.big_files);
}

TEST(Rescan, AFolderGoneLeavesTheTreeAndTheTotalsAboveFall) {
    FixtureTree t;
    fill(t);
    TestWindow w;
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(scan(w, t.root()));
    open_rows(w, {t.path("a"), t.path("a/b")});
    w.app.tree->setCurrentItem(row_of(w, t.path("a/b/c")));
    // Kept from before, so the root's fall can be checked without adding up the sixty small
    // folders.
    const std::uint64_t root_before = w.app.result->dir_sizes.at(t.root());
    // Removed behind the app's back; the rescan has to discover it.
    std::filesystem::remove_all(t.path("a/b/c"));
    w.app.tree->setFocus();
    QTest::keyClick(w.app.tree, Qt::Key_F5);
    ASSERT_TRUE(rescanned(w));
    EXPECT_TRUE(plain(w.app.status->text()).startsWith("لم يعد c موجودا"));
    EXPECT_EQ(row_of(w, t.path("a/b/c")), nullptr) << "its row goes";
    EXPECT_EQ(w.app._tree_sel_path(), t.path("a/b")) << "the selection passes up";
    EXPECT_FALSE(w.app.result->dir_sizes.contains(t.path("a/b/c")));
    // Losing c's 2 MiB takes a/b from 5 to 3 and a from 6 to 4, and its one file takes the count
    // from 63 to 62.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("a/b")), 3 * MiB);
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("a")), 4 * MiB);
    EXPECT_EQ(w.app.result->dir_sizes.at(t.root()), root_before - 2 * MiB);
    EXPECT_EQ(w.app.result->file_count, 62u);
}

TEST(Rescan, F5OnTheMapRescansTheChosenFolderAndKeepsTheShownOne) {
    FixtureTree t;
    fill(t);
    TestWindow w;
    w.app.resize(1400, 900);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(scan(w, t.root()));
    w.app.nb->select(map_tab);
    SpaceMapView* map = map_of(w.app);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(again_action(map), nullptr) << "on the map's context menu";
    map->show_path(t.path("a"));
    QTest::keyClick(map, Qt::Key_Return);
    // With a open, this chooses the tile of a/b without opening it, so the shown folder and the
    // chosen one differ and F5 has to take the chosen one.
    map->show_path(t.path("a/b"));
    ASSERT_NE(map->chosen(), nullptr);
    t.file("a/b/more.bin", 2 * MiB);
    map->setFocus();
    QTest::keyClick(map, Qt::Key_F5);
    ASSERT_TRUE(rescanned(w));
    // one.bin, deep.txt and the new file: 3 + 2 + 2 = 7 MiB in 3 files.
    EXPECT_TRUE(plain(w.app.status->text()).startsWith("اعيد فحص b: 3 ملف بحجم 7.0 ميغابايت"))
        << plain(w.app.status->text()).toStdString();
    EXPECT_EQ(map->tiles().front().path, t.path("a"));
    ASSERT_NE(map->chosen(), nullptr);
    EXPECT_EQ(map->chosen()->path, t.path("a/b")) << "the chosen tile stays chosen";
    EXPECT_EQ(map->chosen()->bytes, 7 * MiB);
}

TEST(Rescan, NotForASavedScanNorOutsideTheScan) {
    FixtureTree t;
    fill(t);
    TestWindow w;
    ASSERT_TRUE(scan(w, t.root()));
    w.app.saved_from = "x";
    w.app.rescan_folder(t.path("a"));
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].text, App::SAVED_SCAN_ACTIONS_OFF);
    // Left set, it would have the next call refused for the same reason, and the folder check
    // would go untested.
    w.app.saved_from.reset();
    // A folder outside the scan is not spliced into it.
    const std::string before = rows_text(w.app.tree);
    // This is above the scanned root, not inside it. There is no closing status to wait for, so
    // the pause gives a wrongly started rescan time to show itself.
    w.app.rescan_folder("/");
    QTest::qWait(200);
    EXPECT_EQ(rows_text(w.app.tree), before);
    EXPECT_FALSE(plain(w.app.status->text()).startsWith("جاري فحص"));
}

// A deletion that starts while a rescan runs: the rescan begins again once
// the deletion has been taken out of the result, so what it removed is
// taken out once and what the rescan finds is counted once.
TEST(Rescan, ADeletionMeanwhileIsCountedOnce) {
    FixtureTree t;
    fill(t);
    TestWindow w(false);
    ASSERT_TRUE(scan(w, t.root()));
    t.file("a/b/new.bin", 2 * MiB);
    // Not waited for, so that the deletion below starts before this rescan has been reported.
    w.app.rescan_folder(t.path("a"));
    w.ui->answer_yes = true;
    w.app.selection_source = [&] { return std::vector<std::string>{t.path("a/b/one.bin")}; };
    w.delete_selected();
    ASSERT_FALSE(std::filesystem::exists(t.path("a/b/one.bin")));
    ASSERT_TRUE(rescanned(w));
    TestWindow fresh;
    ASSERT_TRUE(scan(fresh, t.root()));
    EXPECT_EQ(w.app.result->dir_sizes, fresh.app.result->dir_sizes);
    EXPECT_EQ(w.app.result->total_bytes, fresh.app.result->total_bytes);
    // own.pdf 1, deep.txt 2 and new.bin 2 make 5 MiB. Taking one.bin out twice would give 2, and
    // leaving it in would give 8.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("a")), 5 * MiB);
}

// With "تابع التغييرات" on, a change on disk reaches the tree, the result
// and the status within a second or so, the user's place kept; off, nothing
// follows.
TEST(Rescan, FollowedChangesReachTheViewsAndKeepThePlace) {
#ifdef _WIN32
    GTEST_SKIP() << "under Wine the first change can come before every folder is introduced "
                    "to the watch, about one run in three";
#endif
    FixtureTree t;
    fill(t);
    TestWindow w(true, {{"tree/follow_changes", "on"}});
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(scan(w, t.root()));
    open_rows(w, {t.path("a"), t.path("a/b")});
    w.app.tree->setCurrentItem(row_of(w, t.path("a/b/c")));
    QTest::qWait(300);  // the watch is up
    t.file("a/b/c/more.bin", 3 * MiB);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.app.result->dir_sizes.at(t.path("a/b/c")) == 5 * MiB; }, 3000));
    // The 3 MiB added in c must climb through its parents: a goes from 6 to 9 MiB, and the files
    // from 63 to 64.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("a")), 9 * MiB);
    EXPECT_EQ(w.app.result->file_count, 64u);
    EXPECT_EQ(w.app._tree_sel_path(), t.path("a/b/c"));
    // The root is listed although open_rows was not given it: its row is already open after a
    // scan.
    EXPECT_EQ(opened(w), (std::set<std::string>{t.root(), t.path("a"), t.path("a/b")}));
    TestWindow fresh;
    ASSERT_TRUE(scan(fresh, t.root()));
    open_rows(fresh, {t.path("a"), t.path("a/b")});
    EXPECT_EQ(rows_text(w.app.tree), rows_text(fresh.app.tree));

    // A burst of files, and the folder they are in made anew: right at its end.
    t.folder("a/burst");
    for (int i = 0; i < 2000; ++i)
        t.file("a/burst/f" + std::to_string(i), 1000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The folder has no entry until the change is taken in, so it is looked up with find;
            // at() would throw while waiting. Equality with the full 2,000,000 bytes keeps a
            // partly counted burst from ending the wait.
            const auto burst = w.app.result->dir_sizes.find(t.path("a/burst"));
            return burst != w.app.result->dir_sizes.end() && burst->second == 2000 * 1000;
        },
        3000));
    t.file("a/burst/late", 1000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.app.result->dir_sizes.at(t.path("a/burst")) == 2001 * 1000; }, 3000))
        << "the new folder is followed too";

    QCheckBox* follow = nullptr;
    for (QCheckBox* box : w.app.nb->frames[0]->findChildren<QCheckBox*>()) {
        if (box->text() == "تابع التغييرات")
            follow = box;
    }
    ASSERT_NE(follow, nullptr);
    follow->setChecked(false);
    t.file("a/b/ignored.bin", 2 * MiB);
    // Longer than a followed change should take, so a size still at 3 + 5 = 8 MiB, and not 10,
    // means the change was not followed.
    QTest::qWait(1200);
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("a/b")), 8 * MiB) << "off: nothing follows";
    EXPECT_EQ(w.ui->settings["tree/follow_changes"], "off") << "kept for the next run";
}
