// The speed-up, the Recycle Bin action and the junk tab, with the temporary
// folder, the home and the Trash pointed at fixtures through the environment.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "fake_ui.h"
#include "fixture_tree.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

using namespace dustora::app;
using dustora::Environment;
using dustora::testing::FixtureTree;
using dustora::testing::lines;
using dustora::testing::TestWindow;
using Variables = std::vector<std::pair<std::string, std::string>>;
namespace fs = std::filesystem;

// Checks the tab before any scan has run: its texts, the kinds of its buttons, its columns and
// their places in the right-to-left layout. The two wordings of the bin's row come from a static
// function, so they are checked without a bin.
TEST(JunkTab, ItsToolbarColumnsAndTheRecycleBinRow) {
    TestWindow w;
    w.app.resize(1280, 800);
    ASSERT_TRUE(w.show());
    EXPECT_EQ(w.app.junk_scan_btn->text(), "فحص المخلفات");
    EXPECT_EQ(w.app.junk_scan_btn->kind(), Btn::Kind::primary);
    EXPECT_EQ(w.app.junk_bin_btn->text(), "تفريغ سلة المهملات");
    EXPECT_EQ(w.app.junk_bin_btn->kind(), Btn::Kind::navy);
    EXPECT_EQ(w.app.junk_summary->text(), "ملفات مؤقتة وكاش وسلة المهملات، امنة للحذف عادة");
    EXPECT_EQ(w.app.junk_tree->headerItem()->text(0), "الحجم");
    EXPECT_EQ(w.app.junk_tree->headerItem()->text(2), "الموقع");
    EXPECT_EQ(w.app.junk_tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    w.app.nb->select(3);
    // Gives the event loop time to lay out the tab just selected, as the positions read below are
    // real only after that.
    QTest::qWait(50);
    // Scan button at the right end, the bin button at the left end.
    const auto x_of = [&](QWidget* widget) { return widget->mapTo(&w.app, QPoint(0, 0)).x(); };
    // The positions are mapped to the window first, so widgets with different parents can be
    // compared. A larger x lies further right: scan button, then summary, then bin button.
    EXPECT_GT(x_of(w.app.junk_scan_btn), x_of(w.app.junk_summary));
    EXPECT_GT(x_of(w.app.junk_summary), x_of(w.app.junk_bin_btn));

    // Size 0 changes the wording to an empty bin; any size cell is made by the same size_cell the
    // tab uses, so the test does not repeat its format.
    EXPECT_EQ(App::_bin_row_values(0),
              (QStringList{size_cell(0), "سلة المهملات فارغة", "Recycle Bin"}));
    EXPECT_EQ(App::_bin_row_values(2048),
              (QStringList{size_cell(2048), "سلة المهملات", "Recycle Bin"}));
}

#ifdef _WIN32
// The root of a drive is refused as a temporary folder. The checks follow the call with no wait,
// so the refusal has to come before any background work, and both buttons have to be usable when
// it returns.
TEST(SpeedUp, ARefusedTemporaryFolderShowsOnlyTheErrorBox) {
    TestWindow w;
    w.app.environment_source = [] { return Environment(Variables{{"TEMP", "C:\\"}}); };
    w.app._speed_up();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "error");
    EXPECT_EQ(w.ui->boxes[0].text, "تعذر تحديد مجلد الملفات المؤقتة بشكل امن.");
    EXPECT_EQ(w.app.boost_btn->state(), Btn::State::normal);
    EXPECT_EQ(w.app.bin_btn->state(), Btn::State::normal);
}
#else

namespace {

// The longest a wait may take, not a delay: each wait ends as soon as its condition holds.
constexpr int wait_ms = 20000;

// A row's cells without the direction marks the cells carry.
QStringList row_texts(QTreeWidgetItem* item) {
    QStringList cells;
    for (int column = 0; column < 3; ++column) {
        QString cell;
        for (QChar c : item->text(column)) {
            // Leaves out U+200E, the left-to-right mark, and U+2066 to U+2069, the isolates and
            // their closing mark. What remains can be compared with plain text and searched for a
            // path.
            if (c != QChar(0x200E) && (c.unicode() < 0x2066 || c.unicode() > 0x2069))
                cell += c;
        }
        cells << cell;
    }
    return cells;
}

// A home with its own temporary folder and Trash.
struct Home {
    // Holds the folders on disk, so a Home has to outlive the window whose environment_source
    // reads it. The tests declare it before the window for that reason.
    FixtureTree t;
    Home() {
        // An empty folder inside the temporary one, which tells apart a clearing that ran from one
        // that found no files and left the folder alone.
        t.folder("tmp/empty-sub");
        t.folder("data/Trash/files");
        t.folder("data/Trash/info");
    }
    // Points the home, the temporary folder and the data folder into the fixture. The Trash
    // follows from the last one, as it stands at Trash under XDG_DATA_HOME.
    Environment env() const {
        return Environment(Variables{{"HOME", t.path("home")},
                                     {"TMPDIR", t.path("tmp")},
                                     {"XDG_DATA_HOME", t.path("data")}});
    }
    // An item in the Trash is a pair: the content under files and a record of the same name with
    // .trashinfo under info. The 10 bytes of the record are not part of the sizes the tests
    // expect, so an item of 500 bytes is reported as 500.
    void trash(const std::string& name, std::uint64_t size) const {
        t.file("data/Trash/files/" + name, size);
        t.file("data/Trash/info/" + name + ".trashinfo", 10);
    }
};

// Runs `start` and waits for the box titled `title`.
bool wait_for_box(TestWindow& w, const QString& title) {
    // The caller starts the work first; this only runs the event loop until the box has come,
    // which also lets the window take in the worker's messages.
    return QTest::qWaitFor(
        [&] {
            for (const auto& box : w.ui->boxes) {
                // Questions are passed over because one can bear the same title as the report that
                // follows it, as the junk cleaning does. Without this the wait would end at the
                // question, before the work was done.
                if (box.title == title && box.kind != "yes_no")
                    return true;
            }
            return false;
        },
        wait_ms);
}

}  // namespace

TEST(SpeedUp, NothingToCleanSaysSoWithoutAQuestion) {
    Home home;
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.app._speed_up();
    // Read right after the call and before the event loop runs again, so the buttons are seen
    // while the counting is still under way.
    EXPECT_EQ(w.app.boost_btn->state(), Btn::State::disabled);
    EXPECT_EQ(w.app.bin_btn->state(), Btn::State::disabled);
    ASSERT_TRUE(wait_for_box(w, "تسريع الحاسوب"));
    // One box only, the report itself: with nothing to clean no question comes before it.
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].text, "لا توجد ملفات مؤقتة ولا عناصر بالسلة، جهازك نظيف.");
    EXPECT_EQ(w.app.status->text(), "الملفات المؤقتة وسلة المهملات نظيفة اصلا");
    EXPECT_EQ(w.app.boost_btn->state(), Btn::State::normal);
    EXPECT_EQ(w.app.bin_btn->state(), Btn::State::normal);
    // The empty folder does not count as something to clean, and it is still there afterwards.
    EXPECT_TRUE(fs::is_directory(home.t.path("tmp/empty-sub")));
}

TEST(SpeedUp, NoKeepsEverything) {
    Home home;
    home.t.file("tmp/a.tmp", 1500);
    home.trash("old.txt", 500);
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.ui->answers = {false};
    w.app._speed_up();
    // A no brings no report box, so the end is known by the status text.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.app.status->text() == "تم الغاء التسريع"; }, wait_ms));
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    // The empty strings stand for the blank lines of the question. The file's 1500 bytes and the
    // bin's 500 are told on separate lines and not as one sum.
    EXPECT_EQ(lines(w.ui->boxes[0].text),
              (QStringList{
                  "سيتم التنظيف نهائيا:", "", "الملفات المؤقتة: 1 ملف بحجم " + ar_size_text(1500),
                  "سلة المهملات: 1 عنصر بحجم " + ar_size_text(500), "",
                  "ما في السلة لا يمكن استرجاعه بعد التفريغ.",
                  "الملفات التي تستخدمها برامج مفتوحة الان ستبقى ولن تتاثر.", "", "متابعة؟"}));
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QString(palette::muted).toUpper());
    EXPECT_TRUE(fs::exists(home.t.path("tmp/a.tmp")));
    EXPECT_TRUE(fs::exists(home.t.path("data/Trash/files/old.txt")));
    EXPECT_EQ(w.app.boost_btn->state(), Btn::State::normal);
}

// The question counts 1000 files of 10 bytes and held.log of 7, which makes 1,001 files and 10007
// bytes. The report counts what went: 10000 bytes of files and 500 of the bin, 10500 in all, with
// one file left. The link and the pipe enter neither count, though the link is removed and the
// pipe stays.
TEST(SpeedUp, ClearsWhatCanGoAndReportsWhatStayed) {
    Home home;
    for (int i = 0; i < 1000; ++i)
        home.t.file("tmp/many/" + std::to_string(i) + ".tmp", 10);
    home.t.file("tmp/held.log", 7);
    home.t.file("outside/keep.txt", 3);
    // The link leads out of the temporary folder. It has to go as a link, and the file it leads to
    // has to stay.
    home.t.symlink(home.t.path("outside"), "tmp/to-outside");
    ASSERT_EQ(mkfifo(home.t.path("tmp/pipe").c_str(), 0600), 0);
    home.trash("old.txt", 500);

    // Lets the child say that it has tried to open the file, so the speed-up does not start before
    // that.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The file is held by a process of its own, since the case tested is a file in use by another
    // program.
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(home.t.path("tmp/held.log").c_str(), O_RDONLY);
        const char ok = fd >= 0 ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // Keeps the file open until the parent kills the child. _exit below would end it without
        // the exit handlers it shares with the parent and without going on into the test.
        pause();
        _exit(0);
    }
    char ok = 0;
    // Waits until the child's byte arrives, which it writes after its call to open.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);

    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.ui->answer_yes = true;
    int refreshes = 0;
    // Stands in for the machine's list of drives and counts how often it is read. The report has
    // to be followed by one new reading, as the free space has changed.
    w.app.drive_source = [&] {
        ++refreshes;
        return std::vector<dustora::platform::Drive>{};
    };
    w.app._speed_up();
    // The result is kept and checked only after the child is killed, waited for and the pipe
    // closed. A failed ASSERT here would leave the test at once with the child still paused.
    const bool done = wait_for_box(w, "تسريع الحاسوب");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(done);

    ASSERT_EQ(w.ui->boxes.size(), 2u);
    EXPECT_TRUE(
        w.ui->boxes[0].text.contains("الملفات المؤقتة: 1,001 ملف بحجم " + ar_size_text(10007)));
    EXPECT_EQ(lines(w.ui->boxes[1].text),
              (QStringList{"تم التسريع، حرر " + ar_size_text(10500) + " بالمجموع.", "",
                           "الملفات المؤقتة: حذف 1,000 ملف، " + ar_size_text(10000),
                           "سلة المهملات: " + ar_size_text(500), "",
                           "بقي 1 ملف مؤقت لان برامج مفتوحة تستخدمه حاليا، وهذا طبيعي."}));
    EXPECT_EQ(w.app.status->text(), "تم التسريع، حرر " + ar_size_text(10500));
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QString(palette::green).toUpper());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(fs::exists(home.t.path("tmp/held.log")));
    EXPECT_TRUE(fs::exists(home.t.path("tmp/pipe")));
    EXPECT_TRUE(fs::exists(home.t.path("outside/keep.txt")));
    // symlink_status looks at the link itself, where a plain exists would follow it to the folder
    // outside.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.t.path("tmp/to-outside"))));
    // A folder emptied by the clearing goes with its files, unlike the temporary folder itself.
    EXPECT_FALSE(fs::exists(home.t.path("tmp/many")));
    EXPECT_TRUE(fs::is_empty(home.t.path("data/Trash/files")));
    EXPECT_EQ(w.app.boost_btn->state(), Btn::State::normal);
}

TEST(SpeedUp, TheWindowClosingWhileItClearsEndsNothingBadly) {
    Home home;
    for (int i = 0; i < 2000; ++i)
        home.t.file("tmp/" + std::to_string(i) + ".tmp", 1);
    // Held by pointer so the window can be destroyed in the middle of the test while the fixture
    // lives on.
    auto w = std::make_unique<TestWindow>();
    w->app.environment_source = [&] { return home.env(); };
    w->ui->answer_yes = true;
    w->app._speed_up();
    // The one box is the question, answered yes at once, so the clearing has been agreed to when
    // the window goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->ui->boxes.size() == 1; }, wait_ms));
    w.reset();
    // The worker goes on alone and posts to a queue no window reads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::is_empty(home.t.path("tmp")); }, wait_ms));
}

TEST(SpeedUp, OnlyTheBinWhenThereAreNoTemporaryFiles) {
    Home home;
    home.trash("old.txt", 500);
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.ui->answer_yes = true;
    w.app._speed_up();
    ASSERT_TRUE(wait_for_box(w, "تسريع الحاسوب"));
    // The question is asked for the bin alone, and the temporary files still get their line, with
    // zero files and size zero.
    EXPECT_TRUE(w.ui->boxes[0].text.contains("الملفات المؤقتة: 0 ملف بحجم " + ar_size_text(0)));
    EXPECT_EQ(lines(w.ui->boxes[1].text)[2], "الملفات المؤقتة: حذف 0 ملف، " + ar_size_text(0));
    // With no temporary files the clearing of that folder does not run, so even its empty
    // subfolder stays; when there are files, as in the test before this one, it goes too.
    EXPECT_TRUE(fs::is_directory(home.t.path("tmp/empty-sub"))) << "the folder is not touched";
    EXPECT_TRUE(fs::is_empty(home.t.path("data/Trash/files")));
}

TEST(RecycleBinAction, EmptyThenFull) {
    Home home;
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.app._clean_recycle_bin();
    // An empty bin is told during the call itself, with no question and no wait.
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].text, "سلة المهملات فارغة، لا يوجد شيء لحذفه.");
    EXPECT_EQ(w.app.status->text(), "سلة المهملات فارغة اصلا");

    home.trash("a.bin", 3000);
    home.trash("b.bin", 1000);
    // Drops the box of the empty case, so the question is box 0 and the report box 1, and the wait
    // cannot take the old box for the new one.
    w.ui->boxes.clear();
    w.ui->answer_yes = true;
    w.app._clean_recycle_bin();
    // Both buttons that empty the bin are held while it is worked on, and the speed-up button is
    // not.
    EXPECT_EQ(w.app.bin_btn->state(), Btn::State::disabled);
    EXPECT_EQ(w.app.junk_bin_btn->state(), Btn::State::disabled);
    EXPECT_EQ(w.app.boost_btn->state(), Btn::State::normal);
    ASSERT_TRUE(wait_for_box(w, "سلة المهملات"));
    // The two items of 3000 and 1000 bytes are asked about as 2 items and 4000 bytes, and the
    // report gives the same 4000 as freed.
    EXPECT_EQ(lines(w.ui->boxes[0].text),
              (QStringList{"في السلة 2 عنصر بحجم " + ar_size_text(4000) + ".", "",
                           "سيتم حذفها نهائيا ولا يمكن استرجاعها بعد التفريغ.", "", "متابعة؟"}));
    EXPECT_EQ(w.ui->boxes[1].text, "تم تفريغ سلة المهملات وتحرير " + ar_size_text(4000) + ".");
    EXPECT_EQ(w.app.bin_btn->state(), Btn::State::normal);
    EXPECT_EQ(w.app.junk_bin_btn->state(), Btn::State::normal);
}

#ifndef _WIN32
// A mount inside a trashed folder keeps it in the bin: the box names it, the
// status does not call the bin emptied, and its restore record stays.
TEST(RecycleBinAction, WhatStaysIsNamedAndTheBinIsNotCalledEmptied) {
    Home home;
    home.trash("a.bin", 3000);
    // Built by hand because trash() makes a plain file, and this item has to be a folder with a
    // place to mount on.
    home.t.folder("data/Trash/files/holder/mnt");
    home.t.file("data/Trash/info/holder.trashinfo", 10);
    home.t.folder("elsewhere");
    // Declared after home, so it is destroyed before it, while the fixture's folders still exist.
    const dustora::testing::BindMount mount(home.t.path("elsewhere"),
                                            home.t.path("data/Trash/files/holder/mnt"));
    if (!mount.mounted())
        GTEST_SKIP() << "bind mounts need root and the right to mount";
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.ui->answer_yes = true;
    w.app._clean_recycle_bin();
    ASSERT_TRUE(wait_for_box(w, "سلة المهملات"));
    ASSERT_EQ(w.ui->boxes.size(), 2u);
    EXPECT_EQ(w.ui->boxes[1].kind, "warning");
    const QStringList text = lines(w.ui->boxes[1].text);
    // The first line, a blank one, the count of what stayed, and then the item's path with the
    // reason after a colon.
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0], "تعذر تفريغ السلة بالكامل، قد تكون بعض الملفات مستخدمة حاليا.");
    EXPECT_EQ(text[2], "بقي 1 عنصر في السلة.");
    EXPECT_TRUE(text[3].startsWith(box_path(home.t.path("data/Trash/files/holder")) + ": "))
        << text[3].toStdString();
    EXPECT_EQ(w.app.status->text(), "تعذر تفريغ سلة المهملات بالكامل");
    // The item that could go has gone, so one that stays does not stop the rest.
    EXPECT_FALSE(fs::exists(home.t.path("data/Trash/files/a.bin")));
    EXPECT_TRUE(fs::exists(home.t.path("data/Trash/info/holder.trashinfo")));

    // The speed-up says it was done only in part, in a warning box.
    w.ui->boxes.clear();
    // The mount still holds the folder, so this run meets the same leftover. There are no
    // temporary files, which makes the bin the only reason for the partial result.
    w.app._speed_up();
    ASSERT_TRUE(wait_for_box(w, "تسريع الحاسوب"));
    const auto& report = w.ui->boxes.back();
    EXPECT_EQ(report.kind, "warning");
    EXPECT_TRUE(report.text.startsWith("اكتمل التسريع جزئيا، حرر ")) << report.text.toStdString();
    // The line breaks on both sides show that the count stands on a line of its own.
    EXPECT_TRUE(report.text.contains("\nبقي 1 عنصر في السلة.\n")) << report.text.toStdString();
    EXPECT_TRUE(w.app.status->text().startsWith("اكتمل التسريع جزئيا، حرر "));
}
#endif

// The folders are chosen for the rows they should or should not give. The empty pip cache and the
// .thumbnails link to Pictures give none, and Downloads gives a row to look through by hand that
// stays out of the total. Of the fixture's sizes 4000 + 2000 + 500 = 6500 bytes count as
// cleanable, and the 9000 of Downloads do not.
TEST(JunkTab, ScanRowsInOrderWithTheBinLastAndTheirTotals) {
    Home home;
    home.t.file("tmp/a.tmp", 4000);
    home.t.file("home/.cache/thumbnails/large/t.png", 2000);
    home.t.folder("home/.cache/pip");
    home.t.file("home/Pictures/holiday.jpg", 5000);
    home.t.symlink(home.t.path("home/Pictures"), "home/.thumbnails");
    home.t.file("home/Downloads/film.mkv", 9000);
    home.trash("old.txt", 500);
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.app._scan_junk();
    w.app._scan_junk();  // refused while the first runs
    EXPECT_EQ(w.app.junk_scan_btn->state(), Btn::State::disabled);
    // The busy flag is set by the first call, so this wait cannot end before that scan has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.app._junk_busy; }, wait_ms));

    QStringList mine;
    std::uint64_t total = 0;
    int bin_rows = 0;
    for (int i = 0; i < w.app.junk_tree->topLevelItemCount(); ++i) {
        const QStringList cells = row_texts(w.app.junk_tree->topLevelItem(i));
        // The scan may also list folders of the machine outside the fixture, so only rows under
        // the fixture's root are compared by name.
        if (cells[2].contains(QString::fromStdString(home.t.root())))
            mine << cells[1];
        bin_rows += cells[2] == "Recycle Bin";
    }
    for (const auto& [id, row] : w.app._junk_rows) {
        // Adds up the rows as the summary should, without those meant for review.
        if (row.kind != dustora::cleaner::JunkKind::review)
            total += row.size;
    }
    EXPECT_EQ(mine,
              (QStringList{"ملفات مؤقتة للمستخدم", "الصور المصغرة", "التنزيلات راجعها بنفسك"}));
    EXPECT_EQ(bin_rows, 1);
    QTreeWidgetItem* last = w.app.junk_tree->topLevelItem(w.app.junk_tree->topLevelItemCount() - 1);
    EXPECT_EQ(row_texts(last), App::_bin_row_values(500));
    EXPECT_EQ(last->text(1), "سلة المهملات");
    // At least 6500, since rows from outside the fixture can add to it. The exact texts below are
    // checked against the sum of the rows.
    EXPECT_GE(total, 6500u);
    EXPECT_EQ(w.app.junk_summary->text(),
              "اجمالي المخلفات القابلة للتنظيف نحو " + ar_size_text(total));
    EXPECT_EQ(w.app.status->text(),
              "اكتمل فحص المخلفات، نحو " + ar_size_text(total) + " قابلة للتحرير");
    // The second row from the top has the stripe colour.
    EXPECT_EQ(w.app.junk_tree->topLevelItem(1)->background(0).color(), QColor(palette::stripe));
    EXPECT_EQ(w.app.junk_scan_btn->state(), Btn::State::normal);
}

// One press of the delete button meets three kinds of row. The bin gets its own question,
// Downloads is opened for the user and not deleted, and the two clean folders share one question
// of 4000 + 2000 = 6000 bytes. Neither the bin's 500 nor the 9000 of Downloads is in that sum.
TEST(JunkTab, CleaningRowsByTheirKindsThroughTheDeleteButton) {
    Home home;
    home.t.file("tmp/a.tmp", 4000);
    home.t.file("home/.cache/thumbnails/large/t.png", 2000);
    home.t.file("home/Downloads/film.mkv", 9000);
    home.trash("old.txt", 500);
    TestWindow w;
    w.app.environment_source = [&] { return home.env(); };
    w.app._scan_junk();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.app._junk_busy; }, wait_ms));
    w.app.nb->select(3);
    std::vector<std::string> chosen;
    for (int i = 0; i < w.app.junk_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = w.app.junk_tree->topLevelItem(i);
        const QString path = row_texts(item)[2];
        // Selects only the fixture's rows and the bin, whose place is set by the environment. The
        // cleaning that follows is real, so a row from elsewhere on the machine must not be
        // selected.
        if (path.contains(QString::fromStdString(home.t.root())) || path == "Recycle Bin")
            item->setSelected(true);
    }
    const std::vector<std::string> selected = w.app._selected_paths();
    // The temporary files, the thumbnails, Downloads and the bin, which comes last as its row
    // does. The bin has no path and is known by a marker of its own.
    ASSERT_EQ(selected.size(), 4u);
    EXPECT_EQ(selected.back(), RECYCLE_BIN_ITEM);
    const QString details = w.app.details->toPlainText();
    // The bin's marker is not a path to describe, so the details keep the text they had.
    w.app._show_details_for(RECYCLE_BIN_ITEM);
    EXPECT_EQ(w.app.details->toPlainText(), details);

    w.ui->answer_yes = true;
    w.delete_selected();
    EXPECT_EQ(w.ui->boxes[0].title, "تفريغ سلة المهملات");
    EXPECT_EQ(w.ui->boxes[1].title, "راجعها بنفسك");
    EXPECT_EQ(w.ui->opened, (std::vector<std::string>{home.t.path("home/Downloads")}));
    EXPECT_EQ(w.ui->boxes[2].title, "تنظيف المخلفات");
    EXPECT_EQ(lines(w.ui->boxes[2].text),
              (QStringList{"سيتم حذف محتويات هذه المجلدات نهائيا:", "", "  ملفات مؤقتة للمستخدم",
                           "  الصور المصغرة", "",
                           "الحجم نحو " + ar_size_text(6000) +
                               ". المجلدات نفسها تبقى، والملفات المستخدمة حاليا ستبقى.",
                           "", "متابعة؟"}));
    // The cleaning and the emptying of the bin each end in a report, and both are awaited before
    // the disk and the rows are checked.
    ASSERT_TRUE(wait_for_box(w, "تنظيف المخلفات"));
    ASSERT_TRUE(wait_for_box(w, "سلة المهملات"));
    EXPECT_TRUE(fs::exists(home.t.path("home/Downloads/film.mkv")));
    EXPECT_FALSE(fs::exists(home.t.path("tmp/a.tmp")));
    // Only the contents are removed: the folder of the row stays, and the picture two levels below
    // it is gone.
    EXPECT_TRUE(fs::is_directory(home.t.path("home/.cache/thumbnails")));
    EXPECT_FALSE(fs::exists(home.t.path("home/.cache/thumbnails/large/t.png")));
    bool found_cleaning_report = false;
    // Searches every box, so the check does not depend on which of the two reports came first.
    for (const auto& box : w.ui->boxes)
        found_cleaning_report |= box.text == "تم تنظيف المخلفات وتحرير " + ar_size_text(6000) + ".";
    EXPECT_TRUE(found_cleaning_report);
    // Summed again from the rows after the cleaning, so the summary is held to the sizes the rows
    // have now.
    std::uint64_t left = 0;
    for (const auto& [id, row] : w.app._junk_rows) {
        if (row.kind != dustora::cleaner::JunkKind::review)
            left += row.size;
    }
    EXPECT_EQ(w.app.junk_summary->text(),
              "اجمالي المخلفات القابلة للتنظيف نحو " + ar_size_text(left))
        << "the total follows the cleaning";
    for (int i = 0; i < w.app.junk_tree->topLevelItemCount(); ++i) {
        const QStringList cells = row_texts(w.app.junk_tree->topLevelItem(i));
        if (cells[1] == "الصور المصغرة") {
            // The row stays in the list with its size set to zero, and the bin's row below changes
            // to its empty wording.
            EXPECT_EQ(cells[0], size_cell(0));
        }
        if (cells[2] == "Recycle Bin") {
            EXPECT_EQ(cells, App::_bin_row_values(0));
        }
    }

    // The open button on the bin's row opens the Recycle Bin itself.
    w.app.junk_tree->clearSelection();
    // The bin's row is the last one. It has no folder path to open, so the open action has to
    // treat it apart.
    w.app.junk_tree->topLevelItem(w.app.junk_tree->topLevelItemCount() - 1)->setSelected(true);
    w.app._open_selected();
    EXPECT_EQ(w.ui->opened.back(), "<recycle bin>");
}
#endif

// Nine kinds of junk chosen: the question names the first eight and counts
// the size of all nine; answered no, nothing is touched.
TEST(JunkTab, TheCleaningQuestionNamesEightKindsAndSizesThemAll) {
    FixtureTree t;
    TestWindow w;
    QStringList named;
    for (int i = 1; i <= 9; ++i) {
        const std::string folder = "junk" + std::to_string(i);
        t.file(folder + "/a.tmp", 100);
        const std::string label = "نوع " + std::to_string(i);
        // The rows are put in directly, without a scan, so their number, order and sizes are
        // known: nine of 100 bytes, 900 in all.
        w.app._add_junk_row(t.path(folder), label, dustora::cleaner::JunkKind::clean, 100);
        // The ninth label is left out of the expected text, while its 100 bytes remain in the
        // size.
        if (i <= 8)
            named << "  " + QString::fromStdString(label);
    }
    w.app.nb->select(3);
    w.app.junk_tree->selectAll();
    w.ui->answer_yes = false;
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    const QStringList want =
        QStringList{"سيتم حذف محتويات هذه المجلدات نهائيا:", ""} + named +
        QStringList{"",
                    "الحجم نحو " + ar_size_text(900) +
                        ". المجلدات نفسها تبقى، والملفات المستخدمة حاليا ستبقى.",
                    "", "متابعة؟"};
    // Compares the whole question, so a ninth name or any further line in it would fail the test.
    EXPECT_EQ(lines(w.ui->boxes[0].text), want);
    // The ninth folder is the one the question does not name, and after a no its file is still
    // there.
    EXPECT_TRUE(fs::exists(t.path("junk9/a.tmp")));
}

// While the speed-up clears, the status line follows its progress in the
// busy colour.
TEST(SpeedUp, TheStatusFollowsTheClearingsProgress) {
    TestWindow w;
    // Puts a progress message in the queue by hand and reads it with one call of the poll, so no
    // worker runs and the text does not depend on timing. The count 1234 is shown with a thousands
    // separator, as 1,234.
    w.app.boost_q->post(dustora::cleaner::BoostProgress{1234, 5 * dustora::testing::MiB});
    w.app._poll_boost();
    EXPECT_EQ(w.app.status->text(),
              "تم حذف 1,234 ملف، حرر " + ar_size_text(5 * dustora::testing::MiB));
    EXPECT_EQ(dustora::testing::text_colour(w.app.status), QString(palette::blue).toUpper());
}
