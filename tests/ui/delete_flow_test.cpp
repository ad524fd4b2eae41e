// The delete button: its guards and boxes, both deletion modes, and the
// views and totals brought in step afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <fstream>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "fake_ui.h"
#include "fileinfo/item_analysis.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::Environment;
using dustora::paths::Style;
using dustora::scan::ScanResult;
using dustora::testing::FixtureTree;
using dustora::testing::lines;
using dustora::testing::MiB;
using dustora::testing::plain;
using dustora::testing::rows_text;
using dustora::testing::TestWindow;
using Variables = std::vector<std::pair<std::string, std::string>>;
namespace fs = std::filesystem;

namespace {

// A compile-time constant used in plain conditions, so both branches of each choice must compile
// on every platform. The tests that need mkfifo or a Trash folder are cut out with the
// preprocessor instead.
constexpr bool on_windows = dustora::paths::native_style == Style::windows;

// Shows a result as if a scan of `root` had just completed.
void show_result(App& app, const std::string& root, ScanResult result) {
    // Root and result are stored before the two fill calls, which take no arguments and so work
    // from what the app holds. The result arrives by value, so a caller that passes a named one
    // keeps its own copy to compare with.
    app.current_root = root;
    app.result = std::move(result);
    app._populate_tree();
    app._populate_files();
}

// Makes the largest files tab current with `paths` as its selection.
void select_paths(App& app, std::vector<std::string> paths) {
    app.nb->select(1);
    // The lambda owns a copy of the paths and stays installed until replaced, so a second
    // delete_selected() in the same test acts on the same list. It also lets a test name paths
    // that no row shows, such as missing files or protected folders.
    app.selection_source = [paths] { return paths; };
}

// A scratch folder outside every temporary or cache folder, whose contents the
// rules judge to be junk: in the home folder, or beside the tests.
struct ScratchFolder {
    // Stays empty when both candidate bases are judged to be junk locations.
    fs::path root;
    ScratchFolder() {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        const std::string name =
            "dustora-delete-flow-" + std::to_string(QCoreApplication::applicationPid());
        for (const fs::path& base :
             {fs::path(QDir::homePath().toStdString()), fs::current_path()}) {
            const fs::path candidate = base / name;
            // The question is put for a made-up entry "x" inside the candidate, because it is the
            // contents that must not count as junk, not only the folder.
            if (!dustora::fileinfo::_is_junk_location((candidate / "x").string(),
                                                      dustora::platform::current_environment())) {
                root = candidate;
                break;
            }
        }
        fs::create_directories(root);
    }
    // Runs even when a failed ASSERT leaves the test early. Declare the folder before the window,
    // so that the window, whose lambdas may refer to it, is destroyed first.
    ~ScratchFolder() { fs::remove_all(root); }
    std::string file(const std::string& rel) const {
        // Turns the forward slashes of `rel` into the platform's separator, so the returned string
        // can be compared with the path a box shows.
        const fs::path path = root / fs::path(rel).make_preferred();
        // An output stream creates the file but not the folders above it.
        fs::create_directories(path.parent_path());
        // Exactly one byte, which the freed sizes rely on: two such files make the expected 2
        // bytes.
        std::ofstream(path) << 'x';
        return path.string();
    }
};

// Seven entries, two more than the refusal box lists. They are real locations on the machine
// running the tests and are passed to delete_selected() in permanent mode with every question
// answered yes, so add only paths that the guard refuses.
std::vector<std::string> protected_examples() {
    if (on_windows)
        return {"C:\\", "D:\\", "E:\\", "F:\\", "G:\\", "H:\\", "Z:\\"};
    return {"/", "/usr", "/etc", "/var", "/bin", "/boot", "/opt"};
}

}  // namespace

TEST(DeleteSelected, NothingSelectedAsksForAChoiceAndNothingElse) {
    TestWindow w;
    w.app.nb->select(1);
    w.delete_selected();
    // The size is asserted, not merely expected, because the lines below index into the boxes and
    // must not run when there are none.
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "info");
    EXPECT_EQ(w.ui->boxes[0].title, "معلومة");
    EXPECT_EQ(w.ui->boxes[0].text, "اختر عنصرا او اكثر للحذف.");
}

// Selects one protected path and one ordinary file. The boxes must come in the order refusal,
// confirmation, report, and the later two count only the ordinary file: two selected, one refused,
// one confirmed and deleted.
TEST(DeleteSelected, ProtectedPathsAreRefusedAndTheRestGoesOn) {
    FixtureTree t;
    t.file("old/a.iso", 3 * MiB);
    TestWindow w(false);
    // A standing yes to every question, unlike `answers`, which lists the replies one by one.
    w.ui->answer_yes = true;
    const std::string root = protected_examples()[0];
    select_paths(w.app, {root, t.path("old/a.iso")});
    w.delete_selected();

    ASSERT_EQ(w.ui->boxes.size(), 3u);
    EXPECT_EQ(w.ui->boxes[0].kind, "error");
    EXPECT_EQ(w.ui->boxes[0].title, "ممنوع");
    EXPECT_EQ(
        lines(plain(w.ui->boxes[0].text)),
        (QStringList{"لا يمكن حذف مجلدات النظام او مجلداتك الاساسية:", "", plain(box_path(root))}));
    EXPECT_EQ(w.ui->boxes[1].title, "تأكيد الحذف");
    EXPECT_TRUE(w.ui->boxes[1].text.startsWith("عدد العناصر: 1\n"))
        << w.ui->boxes[1].text.toStdString();
    EXPECT_EQ(w.ui->boxes[2].kind, "info");
    EXPECT_EQ(w.ui->boxes[2].title, "تم");
    EXPECT_EQ(w.ui->boxes[2].text, "تم حذف 1 عنصر، حرر نحو " + ar_size_text(3 * MiB) + ".");
    EXPECT_FALSE(fs::exists(t.path("old/a.iso")));
    // The status line repeats the sentence of the report box, in green because nothing failed.
    EXPECT_EQ(w.app.status->text(), w.ui->boxes[2].text);
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QString(palette::green).toUpper());
}

// With every selected path refused nothing is left to confirm, so the refusal is the only box,
// even though the window would answer yes.
TEST(DeleteSelected, SevenProtectedPathsListFiveAndStop) {
    TestWindow w(false);
    w.ui->answer_yes = true;
    const std::vector<std::string> seven = protected_examples();
    select_paths(w.app, seven);
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    // The heading, a blank line and five paths. The comparison is exact, so a sixth path or a
    // closing "and more" line would fail it.
    QStringList want{"لا يمكن حذف مجلدات النظام او مجلداتك الاساسية:", ""};
    for (int i = 0; i < 5; ++i)
        want << QString::fromStdString(seven[i]);
    EXPECT_EQ(lines(plain(w.ui->boxes[0].text)), want);
}

// The warning about system items comes before the usual confirmation and covers the whole
// selection: a no keeps the ordinary notes file as well. The second half repeats the deletion with
// yes to both questions.
TEST(DeleteSelected, ASystemItemAnsweredNoDeletesNothing) {
    const ScratchFolder t;
    ASSERT_FALSE(t.root.empty()) << "no folder outside the temporary ones";
    const std::string notes = t.file("notes.txt");
    // What makes the item a system one differs: a Program Files folder in its path on Windows,
    // elsewhere the .ssh folder of the home that the replaced environment below names.
    const std::string system_item =
        on_windows ? t.file("Program Files/App/app.exe") : t.file("home/.ssh/id_ed25519");
    TestWindow w(false);
    // Moves HOME into the scratch folder, so that home/.ssh there is taken for the user's own and
    // the real home plays no part.
    w.app.environment_source = [&] {
        return Environment(Variables{{"HOME", (t.root / "home").string()}});
    };
    select_paths(w.app, {notes, system_item});

    // A single reply is enough, because the no to the warning ends the deletion before the
    // confirmation is asked.
    w.ui->answers = {false};
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].title, "تحذير");
    EXPECT_EQ(lines(plain(w.ui->boxes[0].text)),
              (QStringList{"العناصر التالية تبدو تابعة للنظام او لبرنامج مثبت:", "",
                           plain(box_path(system_item)), "",
                           "حذفها قد يعطل برنامجا او النظام. الافضل ازالتها من ازالة البرامج.", "",
                           "متأكد تريد الاستمرار؟"}));
    EXPECT_TRUE(fs::exists(notes));
    EXPECT_TRUE(fs::exists(system_item));

    // One yes for the warning and one for the confirmation. Boxes from the first attempt are still
    // in the list, so the report is read from its end.
    w.ui->answers = {true, true};
    w.delete_selected();
    EXPECT_EQ(w.ui->boxes.back().text, "تم حذف 2 عنصر، حرر نحو " + ar_size_text(2) + ".");
    EXPECT_FALSE(fs::exists(system_item));
}

#ifndef _WIN32
// Two cases that need POSIX file types. A pipe brings up the warning instead of the plain
// confirmation, and a path with ".." after a link must be followed as the system follows it, not
// shortened as text.
TEST(DeleteSelected, APipeAsksFirstAndALinkThenDotDotReachesWhatTheSystemReaches) {
    FixtureTree t;
    t.file("w/victim", 1);
    t.file("other/victim", 2);
    t.folder("other/inner");
    // w/link points at other/inner, so the system reads w/link/.. as other, while shortening the
    // text would give w. The victim files in both folders show which reading was used.
    t.symlink(t.path("other/inner"), "w/link");
    ASSERT_EQ(mkfifo(t.path("pipe").c_str(), 0600), 0);
    TestWindow w(false);

    select_paths(w.app, {t.path("pipe")});
    w.ui->answers = {false};
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].title, "تحذير");
    // symlink_status looks at the entry itself, so the check is only whether the pipe is still
    // there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(t.path("pipe"))));

    select_paths(w.app, {t.path("w/link/../victim")});
    w.ui->answers = {true};
    w.delete_selected();
    EXPECT_FALSE(fs::exists(t.path("other/victim")));
    EXPECT_TRUE(fs::exists(t.path("w/victim")));
}
#endif

// Eleven files against a preview of eight: the text must list the first eight, then say that 3
// others follow. The two modes differ only in the sentence about what becomes of the items.
TEST(DeleteSelected, TheConfirmationPreviewsEightAndNamesTheMode) {
    FixtureTree t;
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i) {
        t.file("f" + std::to_string(i) + ".bin", 1024);
        eleven.push_back(t.path("f" + std::to_string(i) + ".bin"));
    }
    for (const bool recycle : {true, false}) {
        TestWindow w(recycle);
        // The no keeps the files on disk, which the second pass of the loop needs, since both
        // modes share one fixture.
        w.ui->answers = {false};
        select_paths(w.app, eleven);
        w.delete_selected();
        ASSERT_EQ(w.ui->boxes.size(), 1u);
        EXPECT_EQ(w.ui->boxes[0].title, "تأكيد الحذف");
        // Eleven files of 1024 bytes each give an estimate of 11264 bytes.
        QStringList want{"عدد العناصر: 11", "الحجم التقريبي: " + ar_size_text(11 * 1024), ""};
        for (int i = 0; i < 8; ++i)
            want << "  " + plain(box_path(eleven[i]));
        want << "  و 3 عنصر اخر"
             << ""
             << (recycle ? "سيتم نقلها الى سلة المهملات وتبقى قابلة للاستعادة"
                         : "سيتم حذفها نهائيا وغير قابلة للاستعادة")
             << ""
             << "هل انت متأكد؟";
        EXPECT_EQ(lines(plain(w.ui->boxes[0].text)), want);
        EXPECT_TRUE(fs::exists(eleven[10]));
    }
}

// The folder holds only 10 bytes on disk, but the scan result says 2048 MiB. Both the estimate and
// the report must show the scanned figure, which proves that it was taken from dir_sizes.
TEST(DeleteSelected, AFolderCountsItsScannedTotalAndTheTreeShrinks) {
    FixtureTree t;
    t.file("big/small.txt", 10);
    t.folder("rest");
    ScanResult r;
    r.total_bytes = 3 * 1024 * MiB;
    r.dir_sizes = {
        {t.root(), 3 * 1024 * MiB}, {t.path("big"), 2 * 1024 * MiB}, {t.path("rest"), 1024 * MiB}};
    TestWindow w(false);
    w.ui->answer_yes = true;
    show_result(w.app, t.root(), r);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    w.app.nb->select(0);
    // Rows are sorted by size, largest first, so child 0 is "big" with 2048 MiB, ahead of "rest"
    // with 1024 MiB. The selection is made on a real row here, not through selection_source.
    root->child(0)->setSelected(true);
    w.delete_selected();

    ASSERT_EQ(w.ui->boxes.size(), 2u);
    EXPECT_TRUE(w.ui->boxes[0].text.contains("الحجم التقريبي: " + ar_size_text(2048 * MiB)));
    EXPECT_EQ(w.ui->boxes[1].text, "تم حذف 1 عنصر، حرر نحو " + ar_size_text(2048 * MiB) + ".");
    EXPECT_FALSE(fs::exists(t.path("big")));
    ASSERT_EQ(root->childCount(), 1);
    // 3072 MiB less 2048 MiB leaves 1024 MiB in the root. "rest" holds all of that, so its bar
    // goes to 100 percent.
    EXPECT_EQ(root->text(1), size_cell(1024 * MiB));
    EXPECT_EQ(root->child(0)->text(2), App::_bar(100));
}

// Counted on disk, the estimate and the report take each folder's space on
// disk, and one name of a file that has two frees nothing.
TEST(DeleteSelected, OnDiskTheEstimateCountsSpaceAndTheDiskTotalsShrink) {
    FixtureTree t;
    t.file("big/small.txt", 10);
    t.folder("rest");
    t.file("twice.bin", MiB);
    // Gives the file a second name outside the selection, so deleting twice.bin leaves its data in
    // use and adds 0 to the freed space.
    fs::create_hard_link(t.path("twice.bin"), t.path("rest/again.bin"));
    ScanResult r;
    r.dir_sizes = {
        {t.root(), 3 * 1024 * MiB}, {t.path("big"), 2 * 1024 * MiB}, {t.path("rest"), 1024 * MiB}};
    // The disk totals differ from dir_sizes on purpose, so a figure taken from the wrong map shows
    // up at once.
    r.dir_disk_sizes = {{t.root(), 24 * MiB}, {t.path("big"), 8 * MiB}, {t.path("rest"), 16 * MiB}};
    TestWindow w(false, {{"sizes/kind", "on_disk"}});
    w.ui->answer_yes = true;
    show_result(w.app, t.root(), r);
    select_paths(w.app, {t.path("big"), t.path("twice.bin")});
    w.delete_selected();

    ASSERT_EQ(w.ui->boxes.size(), 2u);
    EXPECT_TRUE(w.ui->boxes[0].text.contains("الحجم التقريبي: " + ar_size_text(8 * MiB)))
        << w.ui->boxes[0].text.toStdString();
    // Two items are counted as deleted, but the space is 8 MiB for the folder plus 0 for the
    // linked file.
    EXPECT_EQ(w.ui->boxes[1].text, "تم حذف 2 عنصر، حرر نحو " + ar_size_text(8 * MiB) + ".");
    EXPECT_EQ(w.app.result->dir_disk_sizes.at(t.root()), 16 * MiB);
    // Here the linked file does count: 3072 MiB less 2048 MiB for the folder and 1 MiB for
    // twice.bin leaves 1023 MiB. The disk total loses only the 8 MiB, going from 24 to 16.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.root()), 1024 * MiB - MiB) << "both kinds kept in step";
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->text(1), size_cell(16 * MiB));
    EXPECT_EQ(root->child(0)->text(1), size_cell(16 * MiB));
}

// Deleting the outer folder takes the inner one with it, so the inner one, reached second, is
// reported as missing. Its 4 MiB must not be added to the 10 MiB already counted.
TEST(DeleteSelected, PermanentModeReportsAFolderInsideAnAlreadyDeletedOne) {
    FixtureTree t;
    t.file("outer/inner/f.bin", 1);
    ScanResult r;
    r.dir_sizes = {
        {t.root(), 20 * MiB}, {t.path("outer"), 10 * MiB}, {t.path("outer/inner"), 4 * MiB}};
    TestWindow w(false);
    w.ui->answer_yes = true;
    show_result(w.app, t.root(), r);
    // The order matters: only with the outer folder first is the inner one gone by its turn.
    select_paths(w.app, {t.path("outer"), t.path("outer/inner")});
    w.delete_selected();

    const auto& report = w.ui->boxes.back();
    EXPECT_EQ(report.kind, "warning");
    EXPECT_EQ(report.title, "اكتمل مع اخطاء");
    const QStringList got = lines(plain(report.text));
    // Four lines: what was deleted, how many failed, a blank line and one line for the failed item
    // with its reason.
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], "تم حذف 1 عنصر، حرر نحو " + ar_size_text(10 * MiB) + ".");
    EXPECT_EQ(got[1], "فشل 1 عنصر، قد تحتاج صلاحيات مدير.");
    EXPECT_EQ(got[2], "");
    EXPECT_EQ(got[3], plain(box_path(t.path("outer/inner"))) + ": العنصر غير موجود");
    EXPECT_EQ(w.app.result->dir_sizes.at(t.root()), 10 * MiB);
    // Only the first line of the report goes to the status, in amber because part of the work
    // failed.
    EXPECT_EQ(w.app.status->text(), got[0]);
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QString(palette::amber).toUpper());
}

// Neither path was ever created, so both deletions fail. The drives must still be read again, once
// for the whole run and not once per item.
TEST(DeleteSelected, EveryFailureStillRefreshesTheDrivesAndReports) {
    FixtureTree t;
    TestWindow w(false);
    w.ui->answer_yes = true;
    int refreshes = 0;
    w.app.drive_source = [&] {
        ++refreshes;
        return std::vector<dustora::platform::Drive>{};
    };
    select_paths(w.app, {t.path("gone1"), t.path("gone2")});
    w.delete_selected();
    EXPECT_EQ(refreshes, 1);
    const QStringList got = lines(plain(w.ui->boxes.back().text));
    EXPECT_EQ(got[0], "تم حذف 0 عنصر، حرر نحو " + ar_size_text(0) + ".");
    EXPECT_EQ(got[1], "فشل 2 عنصر، قد تحتاج صلاحيات مدير.");
    // Two summary lines, a blank line and one line for each of the two failures.
    EXPECT_EQ(got.size(), 5);
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QString(palette::amber).toUpper());
}

// Permanent mode warns at start-up and recycle mode stays silent. The three windows live side by
// side so that one wait serves them all.
TEST(DeleteSelected, TheStartUpWarningAndCaptionOfEachMode) {
    TestWindow permanent(false);
    EXPECT_EQ(permanent.app.del_btn->text(), "حذف المحدد (حذف نهائي)");
    TestWindow recycle(true);
    EXPECT_EQ(recycle.app.del_btn->text(), "حذف المحدد (سلة المهملات)");
    TestWindow elsewhere(false);
    // Replaced before the event loop gets to run, so the delayed warning already sees this
    // environment and can name its data folder.
    elsewhere.app.environment_source = [] {
        return Environment(Variables{{"XDG_DATA_HOME", "/srv/data"}});
    };
    // The start-up warning is not shown from the constructor but later, from the event loop, so
    // the test has to let events run before it counts boxes.
    QTest::qWait(700);
    ASSERT_EQ(permanent.ui->boxes.size(), 1u);
    EXPECT_EQ(permanent.ui->boxes[0].title, "تنبيه");
    EXPECT_EQ(lines(permanent.ui->boxes[0].text)[1], "الحذف سيكون نهائيا.");
    ASSERT_EQ(elsewhere.ui->boxes.size(), 1u);
    // The expected text has a left-to-right mark (U+200E) before the path, which keeps its leading
    // slash in place inside an Arabic sentence.
    EXPECT_TRUE(
        lines(elsewhere.ui->boxes[0].text)[2].endsWith(QChar(0x200E) + QString("/srv/data ملكك.")))
        << "the hint names where the Trash is kept";
    EXPECT_TRUE(recycle.ui->boxes.empty());
}

namespace {

// Folders A/B and C below `t`'s root, and a result of 1000 MiB that holds
// A (300, B 100 of it) and C (350), with a big file in B and one in C.
ScanResult two_branches(const FixtureTree& t, std::uint64_t file_in_c) {
    // Only the folders are made on disk. The two big files exist merely as entries in the result,
    // which is enough for tests that update the views without deleting anything.
    t.folder("A/B");
    t.folder("C");
    ScanResult r;
    // A and C add up to 650 MiB; the other 350 MiB belong to the root alone. B's 100 MiB are
    // already part of A's 300.
    r.dir_sizes = {{t.root(), 1000 * MiB},
                   {t.path("A"), 300 * MiB},
                   {t.path("A/B"), 100 * MiB},
                   {t.path("C"), 350 * MiB}};
    r.big_files = {{t.path("A/B/x.bin"), 50 * MiB}, {t.path("C/y.bin"), file_in_c}};
    return r;
}

}  // namespace

// Drives the two upkeep calls directly, without a deletion: _remove_deleted_from_views takes the
// rows and file entries away, then _apply_removed_sizes corrects the totals and bars.
TEST(ViewUpkeep, TotalsOfEveryAncestorAndTheBarsAgainstTheNewRootTotal) {
    FixtureTree t;
    const ScanResult r = two_branches(t, 40 * MiB);
    TestWindow w;
    show_result(w.app, t.root(), r);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    // C, with 350 MiB, sorts before A, with 300, so A is child 1. Expanding it brings B's row into
    // the tree, and removing A later must clear that nested row too.
    root->child(1)->setExpanded(true);  // A, with B below it

    w.app._remove_deleted_from_views({t.path("A/B/x.bin")});
    w.app._apply_removed_sizes({{t.path("A/B/x.bin"), 50 * MiB}});
    // The 50 MiB come off each folder above the file: B goes from 100 to 50, A from 300 to 250 and
    // the root from 1000 to 950.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("A/B")), 50 * MiB);
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("A")), 250 * MiB);
    EXPECT_EQ(w.app.result->dir_sizes.at(t.root()), 950 * MiB);
    ASSERT_EQ(w.app.files_tree->topLevelItemCount(), 1);
    EXPECT_EQ(w.app.result->big_files.size(), 1u);

    w.app._remove_deleted_from_views({t.path("A")});
    // A holds 250 MiB by now, not its first 300, so that is the amount to take off; the root drops
    // from 950 to 700.
    w.app._apply_removed_sizes({{t.path("A"), 250 * MiB}});
    EXPECT_FALSE(w.app.result->dir_sizes.count(t.path("A")));
    EXPECT_TRUE(w.app.result->dir_sizes.count(t.path("A/B"))) << "keys inside stay";
    EXPECT_EQ(w.app.result->dir_sizes.at(t.root()), 700 * MiB);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->text(1), size_cell(700 * MiB));
    EXPECT_EQ(root->text(2), App::_bar(100));
    // C still holds 350 MiB, now half of the root's 700 instead of 35 percent of 1000.
    EXPECT_EQ(root->child(0)->text(2), App::_bar(50));
    // Only the root and C are left. A and the expanded B must both be gone from the node list, not
    // just from the tree.
    EXPECT_EQ(w.app._tree_nodes.size(), 2u);

    // More than a total holds leaves 0; a size of 0 changes nothing.
    w.app._apply_removed_sizes({{t.path("C/z"), 5000 * MiB}, {t.path("C/w"), 0}});
    // The totals are unsigned, so taking 5000 MiB from 350 has to stop at 0; a plain subtraction
    // would wrap round to a huge number.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("C")), 0u);
    EXPECT_EQ(w.app.result->dir_sizes.at(t.root()), 0u);
    // With a root total of 0 there is nothing to divide by, and the root's bar stays full.
    EXPECT_EQ(root->text(2), App::_bar(100));

    // A filter change refills from big_files, which no longer holds them.
    w.app.filter_combo->setCurrentIndex(w.app.filter_combo->count() - 1);
    // Setting the index a combo box already has signals no change, so the filter is first moved to
    // its last entry and then back.
    w.app.filter_combo->setCurrentIndex(0);
    EXPECT_EQ(w.app.files_tree->topLevelItemCount(), 1);
}

// One announcement of a removed folder reaches every page: the tree, the
// largest files and the duplicates each drop what lay inside it, and the
// tree's sizes and bars follow the new totals.
TEST(ViewUpkeep, EveryPageFollowsOneAnnouncedRemoval) {
    FixtureTree t;
    const ScanResult r = two_branches(t, 50 * MiB);
    TestWindow w;
    show_result(w.app, t.root(), r);
    w.app.tree->topLevelItem(0)->child(1)->setExpanded(true);  // A, with B below it
    dustora::duplicates::DuplicateResult found;
    // Two copies of 50 MiB waste one of them, hence 50 MiB. The paths and sizes match the big
    // files of the scan, so one removal touches both pages.
    found.groups = {{50 * MiB, 2, {t.path("A/B/x.bin"), t.path("C/y.bin")}}};
    found.wasted = 50 * MiB;
    w.app._on_dup_done(found);
    w.app.dup_tree->topLevelItem(0)->setExpanded(true);
    // Taken before the removal, because the group's row must read the same afterwards even though
    // one of its two members is gone.
    const QString group =
        plain(w.app.dup_tree->topLevelItem(0)->text(0)) + " | " + size_cell(50 * MiB);
    const QString member = QString::fromStdString(t.path("C/y.bin")) + " | " + size_cell(50 * MiB);
    // Builds a row the way rows_text prints it: name, size and bar, divided by bars. The root row
    // shows its full path, the rows below it only the folder's name.
    const auto row = [](const std::string& name, std::uint64_t size, double pct) {
        return name + " | " + (size_cell(size) + " | " + App::_bar(pct)).toStdString();
    };
    // Every share is measured against the root, not the parent: B is 100 of 1000 MiB, so 10
    // percent, though it is a third of A.
    ASSERT_EQ(rows_text(w.app.tree),
              row(t.root(), 1000 * MiB, 100) + "\n  " + row("C", 350 * MiB, 35) + "\n  " +
                  row("A", 300 * MiB, 30) + "\n    " + row("B", 100 * MiB, 10));

    w.app._remove_deleted_from_views({t.path("A")});
    w.app._apply_removed_sizes({{t.path("A"), 300 * MiB}});
    EXPECT_EQ(rows_text(w.app.tree),
              row(t.root(), 700 * MiB, 100) + "\n  " + row("C", 350 * MiB, 50));
    // Whose the file is depends on where the fixture lies.
    const QTreeWidgetItem* file = w.app.files_tree->topLevelItem(0);
    // The two middle columns are copied from the row itself, so this checks only the size, the
    // path and that a single row is left.
    EXPECT_EQ(rows_text(w.app.files_tree),
              (size_cell(50 * MiB) + " | " + plain(file->text(1)) + " | " + plain(file->text(2)))
                      .toStdString() +
                  " | " + t.path("C/y.bin"));
    EXPECT_EQ(rows_text(w.app.dup_tree), (group + "\n  " + member).toStdString());
}

// Duplicates can be shown with no scan result present. Both upkeep calls must cope with that:
// members leave their groups, the group rows stay even when empty, and no result comes into being.
TEST(ViewUpkeep, DuplicateMembersGoAndGroupRowsStayWithoutAScan) {
    TestWindow w;
    dustora::duplicates::DuplicateResult found;
    found.groups = {{2 * MiB, 2, {"/d/a1", "/d/a2"}}, {MiB, 3, {"/d/b1", "/d/b2", "/d/b3"}}};
    // One spare copy of 2 MiB in the first group and two spare copies of 1 MiB in the second make
    // 4 MiB.
    found.wasted = 4 * MiB;
    w.app._on_dup_done(found);
    const QString first_group = w.app.dup_tree->topLevelItem(0)->text(0);

    w.app._remove_deleted_from_views({"/d/a1", "/d/a2", "/d/b2"});
    w.app._apply_removed_sizes({{"/d/a1", 2 * MiB}});
    ASSERT_EQ(w.app.dup_tree->topLevelItemCount(), 2);
    EXPECT_EQ(w.app.dup_tree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(w.app.dup_tree->topLevelItem(0)->text(0), first_group);
    EXPECT_EQ(w.app.dup_tree->topLevelItem(1)->childCount(), 2);
    EXPECT_FALSE(w.app.result.has_value());
}

#ifndef _WIN32
// Recycle mode moves the items into the Trash folder with a note of where they came from, while
// the views and totals lose them just as in permanent mode.
TEST(DeleteSelected, RecycleModeLeavesItemsRestorableAndPrunesTheViews) {
    FixtureTree t;
    t.file("data/report.txt", 2 * MiB);
    t.file("data/old/a.bin", 3 * MiB);
    // A name whose bytes are not valid UTF-8. It must reach the Trash unchanged, so no step may
    // pass it through a lossy text conversion.
    t.file("data/\xff\xfe.bin", MiB);
    TestWindow w(true);
    w.ui->answer_yes = true;
    // Puts the Trash inside the fixture, so the test never touches the user's own and can look at
    // the files there.
    w.app.environment_source = [&] {
        return Environment(Variables{{"XDG_DATA_HOME", t.path("xdg")}});
    };
    ScanResult r;
    r.dir_sizes = {{t.path("data"), 6 * MiB}, {t.path("data/old"), 3 * MiB}};
    r.big_files = {{t.path("data/old/a.bin"), 3 * MiB},
                   {t.path("data/report.txt"), 2 * MiB},
                   {t.path("data/\xff\xfe.bin"), MiB}};
    show_result(w.app, t.path("data"), r);

    w.app.nb->select(1);
    // Rows 1 and 2 are report.txt and the oddly named file, 2 and 1 MiB, which gives the 3 MiB
    // reported. Row 0, a.bin, stays unselected.
    w.app.files_tree->topLevelItem(1)->setSelected(true);
    w.app.files_tree->topLevelItem(2)->setSelected(true);
    ASSERT_FALSE(w.app.details->isHidden()) << "the details panel shows the selection";
    w.delete_selected();
    EXPECT_EQ(w.ui->boxes.back().text, "تم حذف 2 عنصر، حرر نحو " + ar_size_text(3 * MiB) + ".");
    EXPECT_TRUE(w.app.details->isHidden()) << "it no longer tells of a deleted item";
    EXPECT_EQ(fs::file_size(t.path("xdg/Trash/files/report.txt")), 2 * MiB);
    EXPECT_TRUE(fs::exists(t.path("xdg/Trash/files/\xff\xfe.bin")));
    std::ifstream info(t.path("xdg/Trash/info/report.txt.trashinfo"));
    std::string header, path_line;
    // The first line is the section header of the .trashinfo format; the original path is on the
    // second.
    std::getline(info, header);
    std::getline(info, path_line);
    EXPECT_EQ(path_line, "Path=" + t.path("data") + "/report.txt");
    ASSERT_EQ(w.app.files_tree->topLevelItemCount(), 1);
    EXPECT_EQ(row_path(w.app.files_tree->topLevelItem(0), 3), t.path("data/old/a.bin"));
    // 6 MiB less the 3 MiB recycled, which leaves exactly a.bin.
    EXPECT_EQ(w.app.result->dir_sizes.at(t.path("data")), 3 * MiB);
}

// A thousand files of one byte each, so a single item skipped or counted twice changes both
// numbers in the report.
TEST(DeleteSelected, AThousandFilesAreDeletedAndCountedExactly) {
    FixtureTree t;
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i) {
        many.push_back(t.path("many/" + std::to_string(i)));
        t.file("many/" + std::to_string(i), 1);
    }
    TestWindow w(false);
    w.ui->answer_yes = true;
    select_paths(w.app, many);
    w.delete_selected();
    EXPECT_EQ(w.ui->boxes.back().text, "تم حذف 1000 عنصر، حرر نحو " + ar_size_text(1000) + ".");
    // Only the files were selected, so their folder must remain, empty.
    EXPECT_TRUE(fs::is_empty(t.path("many")));
}
#endif

// Lays the text out directly, without opening a box, and compares where the words land. The first
// part checks the order and direction of a short path, the second the shortening and wrapping of
// one too long for a box.
TEST(BoxText, APathLineReadsInPathOrderStandsRightAndNeverWraps) {
    const std::string path = "/data/مستندات/تقارير 2024/التقرير السنوي 1.pdf";
    const QString reason = "الملف مستخدم";
    // As the box lays a line out: the direction of its first strong letter.
    for (const QString& line : {"  " + box_path(path), box_path(path) + ": " + reason}) {
        QTextLayout layout(line, QApplication::font());
        layout.beginLayout();
        QTextLine text_line = layout.createLine();
        layout.endLayout();
        // Gives the horizontal position at which a piece of the text starts, so a smaller value
        // means further to the left on screen.
        const auto x = [&](const QString& part) { return text_line.cursorToX(line.indexOf(part)); };
        if (x("مستندات") == x("تقارير"))
            GTEST_SKIP() << "the fonts here lay Arabic letters out without width (Wine)";
        EXPECT_EQ(layout.textOption().textDirection(), Qt::LayoutDirectionAuto);
        EXPECT_TRUE(line.isRightToLeft()) << "a path line reads and aligns as the sentences do";
        // Left to right: "/data", then each folder, then the file.
        EXPECT_LT(x("data"), x("مستندات")) << line.toStdString();
        EXPECT_LT(x("مستندات"), x("تقارير")) << line.toStdString();
        EXPECT_LT(x("تقارير"), x("التقرير")) << line.toStdString();
        if (line.contains(reason)) {
            EXPECT_LT(x(reason), x("data")) << "the reason follows the path, at its left";
        }
    }
    // A path longer than a box keeps its file name and has no space to wrap at.
    std::string deep = "/home/سارة";
    // Twelve long folder names make the path far wider than box_path_width, so box_path has to
    // leave out part of it.
    for (int i = 0; i < 12; ++i)
        deep += "/النسخة الكاملة " + std::to_string(i);
    deep += "/الأرشيف الكامل للمشروع.zip";
    const QString line = box_path(deep);
    EXPECT_LE(QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(line),
              box_path_width);
    // Its spaces do not break; what a reader hears has plain ones.
    EXPECT_TRUE(line.contains(QChar(0x00A0)));
    EXPECT_TRUE(without_marks(line).endsWith("/الأرشيف الكامل للمشروع.zip")) << line.toStdString();
    EXPECT_FALSE(line.contains(' '));
    // Even in a box far too narrow for it, the path is never broken.
    QTextLayout narrow(line, QApplication::font("QMessageBox"));
    QTextOption wrapping;
    // Word wrapping breaks only between words; a mode that may break anywhere would split the path
    // whatever its spaces were.
    wrapping.setWrapMode(QTextOption::WordWrap);
    narrow.setTextOption(wrapping);
    narrow.beginLayout();
    int broken_lines = 0;
    // createLine returns an invalid line once all the text is placed, which ends the loop.
    for (QTextLine part = narrow.createLine(); part.isValid(); part = narrow.createLine()) {
        // The width has to be set before the next createLine, because it decides how much text
        // this line takes.
        part.setLineWidth(60);
        ++broken_lines;
    }
    narrow.endLayout();
    EXPECT_EQ(broken_lines, 1);
}

// Deletes the folder that was scanned. No row is left to carry a total, so the tree, its node list
// and the largest files must all end up empty, the file in the subfolder included.
TEST(DeleteSelected, TheScanRootItselfEmptiesEveryView) {
    FixtureTree t;
    t.file("root/sub/big.bin", 6 * MiB);
    ScanResult r;
    r.dir_sizes = {{t.path("root"), 6 * MiB}, {t.path("root/sub"), 6 * MiB}};
    r.big_files = {{t.path("root/sub/big.bin"), 6 * MiB}};
    TestWindow w(false);
    w.ui->answer_yes = true;
    show_result(w.app, t.path("root"), r);
    w.app.nb->select(0);
    w.app.tree->topLevelItem(0)->setSelected(true);
    w.delete_selected();
    EXPECT_EQ(w.ui->boxes.back().text, "تم حذف 1 عنصر، حرر نحو " + ar_size_text(6 * MiB) + ".");
    EXPECT_FALSE(fs::exists(t.path("root")));
    EXPECT_EQ(w.app.tree->topLevelItemCount(), 0);
    EXPECT_TRUE(w.app._tree_nodes.empty());
    EXPECT_EQ(w.app.files_tree->topLevelItemCount(), 0);
    EXPECT_TRUE(w.app.result->big_files.empty());
}
