/*
 * Saves a finished scan through the window's two save buttons, as a scan that can be read back and
 * as a table, and checks the files and what the user is told. Each test scans a fixture folder
 * first, then sets the path FakeUi's chooser will answer, since the chooser replies at once when a
 * button is pressed. The writing ends later, so the tests wait for the status text or for a second
 * box.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/app.h"
#include "app/kit/btn.h"
#include "fake_ui.h"
#include "fixture_tree.h"
#include "interchange/ncdu_import.h"

using namespace dustora::app;
using dustora::testing::FakeUi;
using dustora::testing::FixtureTree;

namespace {

using Window = dustora::testing::TestWindow;

// Binary mode keeps the bytes as they are on disk, which matters for a compressed file and for
// comparing the leading bytes of the table.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The scan button is enabled again once the scan has ended. The function returns void because
// ASSERT_TRUE can be used only in such functions.
void scan(Window& w, const FixtureTree& t) {
    w.app.set_drive_var(QString::fromStdString(t.root()));
    w.app._start_scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
}

}  // namespace

TEST(ExportFlow, SavesTheScannedFolderInEitherFormatByKeyboard) {
    FixtureTree t;
    t.file("film.mp4", 6 * 1024 * 1024);
    t.file("مستندات/a.txt", 1024);
    // A second folder for the output keeps the saved files out of the scanned one.
    FixtureTree out;
    Window w;
    // There is nothing to save before the first scan.
    EXPECT_FALSE(w.app.save_scan_btn->isEnabled());
    EXPECT_FALSE(w.app.save_sheet_btn->isEnabled());
    scan(w, t);
    ASSERT_TRUE(w.app.save_scan_btn->isEnabled());

    struct Case {
        Btn* button;
        const char* name;
        const char* title;
    };
    for (const Case& c : {Case{w.app.save_scan_btn, "t.json.gz", "حفظ الفحص"},
                          Case{w.app.save_sheet_btn, "t.csv", "حفظ كجدول"}}) {
        const std::string file = out.root() + "/" + c.name;
        w.ui->chosen_file = QString::fromStdString(file);
        w.ui->boxes.clear();
        c.button->setFocus();
        // Space presses the focused button, so this also proves that it can be reached and used
        // without a mouse.
        QTest::keyClick(c.button, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.app.status->text().startsWith("تم حفظ الفحص في"); }, 20000))
            << w.app.status->text().toStdString();
        ASSERT_EQ(w.ui->boxes.size(), 1u);
        EXPECT_EQ(w.ui->boxes[0].kind, "save_chooser");
        EXPECT_EQ(w.ui->boxes[0].title, c.title);
        // The files are film.mp4 and a.txt; the folders are the one inside the fixture and the
        // scanned root itself.
        EXPECT_TRUE(w.app.status->text().endsWith(": 2 ملف و2 مجلد"))
            << w.app.status->text().toStdString();
        EXPECT_TRUE(c.button->isEnabled());
        const std::string saved = read_all(file);
        if (c.button == w.app.save_sheet_btn) {
            // rfind from position 0 tests whether the text starts so: the UTF-8 byte order mark
            // first, then the column names.
            EXPECT_EQ(saved.rfind("\xEF\xBB\xBFpath,kind,size,size_on_disk", 0), 0u);
            continue;
        }
        // The saved scan reads back as the scan's own result.
        std::istringstream in(saved);
        const auto back = dustora::interchange::import_ncdu(in);
        ASSERT_TRUE(back.scan);
        EXPECT_EQ(back.scan->result.dir_sizes, w.app.result->dir_sizes);
        EXPECT_EQ(back.scan->result.big_files, w.app.result->big_files);
    }
}

TEST(ExportFlow, AFileThatCannotBeWrittenIsToldInABox) {
    FixtureTree t;
    t.file("a.txt", 10);
    Window w;
    scan(w, t);
    // The folder is missing, so the file cannot be created and the save fails.
    w.ui->chosen_file = QString::fromStdString(t.root() + "/no-such-folder/scan.json");
    w.app.save_scan_btn->click();
    // The first box is the chooser, recorded at the click; the second is the error, which comes
    // once the writing has failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ui->boxes.size() == 2; }, 20000));
    EXPECT_EQ(w.ui->boxes[1].kind, "error");
    EXPECT_EQ(w.ui->boxes[1].title, "خطأ");
    EXPECT_EQ(w.app.status->text(), "تعذر حفظ الفحص");
    // A cancelled chooser starts nothing.
    w.ui->chosen_file.reset();
    w.ui->boxes.clear();
    w.app.save_sheet_btn->click();
    // Only the chooser itself was recorded, and the status still tells of the earlier failure.
    EXPECT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.app.status->text(), "تعذر حفظ الفحص");
}
