/*
 * Opens a stored ncdu JSON export through the window's own button and checks that its contents are
 * shown as a saved scan, not as a scan of this computer. One test follows the whole path: the file
 * is written to a temporary folder, picked through the fake UI, shown, refused every tested action
 * on its items, then replaced by a live scan that clears the saved state. The other starts from a
 * live scan and opens unusable files, after which that scan must still be in place. Both learn
 * that work has ended from the scan button being enabled again.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDateTime>
#include <QTest>
#include <QTextEdit>
#include <fstream>

#include "app/app.h"
#include "app/kit/btn.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::testing::FixtureTree;
using dustora::testing::plain;
using dustora::testing::rows_text;

namespace {

using Window = dustora::testing::TestWindow;

// A server's scan, of folders this computer does not have.
constexpr const char* server_scan =
    R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1700000000},)"
    R"([{"name":"/srv/dustora-nowhere","asize":4096,"dsize":4096,"dev":1},)"
    R"([{"name":"a","dsize":4096},{"name":"film.mp4","asize":7000000,"dsize":7000064},)"
    R"([{"name":"b","dsize":4096},{"name":"x.txt","asize":1000,"dsize":4096}]],)"
    R"([{"name":"c","dsize":4096}],{"name":"top.txt","asize":20,"dsize":4096}]])";

// The stream is a temporary, so it is flushed and closed at the end of that statement and the file
// is complete before its path is returned. Binary mode keeps the bytes as given on every platform.
std::string write(const FixtureTree& t, const char* name, const std::string& text) {
    const std::string path = t.root() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Presses the button by keyboard, with the fake UI answering the file choice. True means only that
// the app is ready again within 20 seconds, not that the file was accepted: the refused files
// below return true as well, so callers check the outcome themselves.
bool open_saved(Window& w, const std::string& file) {
    w.ui->chosen_file = QString::fromStdString(file);
    w.app.open_saved_btn->setFocus();
    QTest::keyClick(w.app.open_saved_btn, Qt::Key_Space);
    return QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000);
}

}  // namespace

TEST(SavedScan, IsShownAsWhatItIsAndNoActionReachesItsItems) {
    FixtureTree t;
    const std::string file = write(t, "server.json", server_scan);
    Window w;
    ASSERT_TRUE(open_saved(w, file));
    // The time is formatted in the local zone, so the expected text is built from the file's
    // timestamp instead of being written out, which would tie the test to one zone.
    const QString mark = "فحص محفوظ من server.json بتاريخ " +
                         QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy-MM-dd HH:mm");
    ASSERT_TRUE(w.app.saved_from);
    EXPECT_EQ(plain(*w.app.saved_from), mark);
    EXPECT_EQ(plain(w.app.windowTitle()), "Dustora - " + mark);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&w.app)->text(QAccessible::Name),
              "Dustora - " + mark);
    EXPECT_TRUE(plain(w.app.status->text()).startsWith(mark + ": 3 ملف بحجم"))
        << w.app.status->text().toStdString();
    EXPECT_EQ(w.app.current_root, "/srv/dustora-nowhere");
    ASSERT_TRUE(w.app.result);
    // Lengths of the files alone: 7,000,000 + 1,000 + 20. The 4096 given for the folders and the
    // files' dsize values do not enter this total.
    EXPECT_EQ(w.app.result->total_bytes, 7001020u);

    // Every action on items is off, and says why.
    for (Btn* action : {w.app.del_btn, w.app.open_btn, w.app.save_scan_btn, w.app.save_sheet_btn}) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_EQ(action->toolTip(), App::SAVED_SCAN_ACTIONS_OFF);
    }
    // A selection is supplied so that the refusals below cannot come from having nothing selected.
    w.app.selection_source = [] { return std::vector<std::string>{"/srv/dustora-nowhere/a"}; };
    w.ui->boxes.clear();
    w.delete_selected();
    w.app._open_selected();
    // One box from each of the two calls, delete and open. The list was cleared just before, so
    // boxes from opening the file are not counted.
    ASSERT_EQ(w.ui->boxes.size(), 2u);
    for (const auto& box : w.ui->boxes)
        EXPECT_EQ(box.text, App::SAVED_SCAN_ACTIONS_OFF);
    EXPECT_TRUE(w.ui->opened.empty());
    w.ui->boxes.clear();
    w.app._start_dup_scan();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "warning");

    // The tree is the file's, folders found in the result alone.
    w.app.tree->topLevelItem(0)->child(0)->setExpanded(true);
    // Folder a holds 7,001,000 of the 7,001,020 bytes, which rounds to 100%, while the 1,000 bytes
    // of b round to 0% and an empty bar. Folder c holds no files and has no row.
    EXPECT_EQ(rows_text(w.app.tree),
              "/srv/dustora-nowhere | 6.7 MB | ########## 100%\n"
              "  a | 6.7 MB | ########## 100%\n"
              "    b | 1,000.0 B | ---------- 0%");
    // The details tell the name and the sizes, nothing read of the item.
    w.app._show_details_for("/srv/dustora-nowhere/a/film.mp4");
    const QString details = w.app.details->toPlainText();
    EXPECT_TRUE(details.contains("film.mp4")) << details.toStdString();
    EXPECT_TRUE(details.contains("عنصر من فحص محفوظ")) << details.toStdString();

    // A scan of this computer's own ends the saved scan's marks.
    FixtureTree local;
    local.file("a.txt", 10);
    // Drops the stubbed selection, which names a path of the saved scan.
    w.app.selection_source = nullptr;
    w.app.set_drive_var(QString::fromStdString(local.root()));
    w.app._start_scan();
    // Checked before the wait below lets Qt events run, while the scan is still in progress.
    EXPECT_FALSE(w.app.open_saved_btn->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    EXPECT_FALSE(w.app.saved_from);
    EXPECT_EQ(w.app.windowTitle(), "Dustora");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&w.app)->text(QAccessible::Name), "Dustora");
    EXPECT_TRUE(w.app.del_btn->isEnabled());
    EXPECT_TRUE(w.app.open_btn->isEnabled());
    EXPECT_TRUE(w.app.save_scan_btn->isEnabled());
    EXPECT_TRUE(w.app.open_btn->toolTip().isEmpty());
    EXPECT_TRUE(w.app.open_saved_btn->isEnabled());
}

TEST(SavedScan, AFileThatIsNotAScanIsRefusedAndNothingChanges) {
    FixtureTree t;
    t.file("a.txt", 10);
    Window w;
    w.app.set_drive_var(QString::fromStdString(t.root()));
    w.app._start_scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    // A copy, not a reference, so that it still holds the live scan's sizes after each attempt to
    // open a file.
    const auto before = w.app.result->dir_sizes;
    const std::string text = server_scan;
    // The first is a real export cut in the middle, so its JSON never closes. The second is valid
    // JSON but an object, where the export is an array.
    const std::pair<const char*, std::string> cases[] = {
        {"cut.json", text.substr(0, text.size() / 2)},
        {"other.json", R"({"name": "not a scan"})"},
    };
    for (const auto& [name, bad] : cases) {
        w.ui->boxes.clear();
        ASSERT_TRUE(open_saved(w, write(t, name, bad)));
        // Each attempt records two boxes and the error is the second, hence index 1 below. The
        // list is cleared at the top of the loop to keep this count per file.
        ASSERT_EQ(w.ui->boxes.size(), 2u) << name;
        EXPECT_EQ(w.ui->boxes[1].kind, "error");
        EXPECT_TRUE(w.ui->boxes[1].text.startsWith("تعذر فتح الفحص المحفوظ")) << name;
        EXPECT_EQ(w.app.status->text(), "تعذر فتح الفحص المحفوظ");
        EXPECT_FALSE(w.app.saved_from);
        EXPECT_EQ(w.app.result->dir_sizes, before);
        EXPECT_TRUE(w.app.del_btn->isEnabled());
    }
}
