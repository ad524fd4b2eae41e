/*
 * Drives the filter bar of a real window over five small files on disk and checks the scan result,
 * the lists and the status line after each change. Every test builds a Scanned, whose constructor
 * has already waited for the scan, then types into the bar's fields or activates a statistics row.
 * The filter answers some time after the change, so a test waits for the status line to tell the
 * outcome before it reads the filtered result.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/tab_view.h"
#include "app/panels/filter_bar.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::testing::FixtureTree;
using Window = dustora::testing::TestWindow;

namespace {

// Looks the field up by the accessible name a screen reader would speak; a name that no field has
// gives null.
QLineEdit* field(App& app, const QString& name) {
    for (QLineEdit* edit : app.filter_bar->findChildren<QLineEdit*>())
        if (edit->accessibleName() == name)
            return edit;
    return nullptr;
}

// Types `text` into the field as a user would, all of it replaced.
void type(App& app, const QString& name, const QString& text) {
    // Typing goes key by key, so the field passes through every prefix of `text`, such as "*" and
    // "*." on the way to "*.txt".
    QLineEdit* edit = field(app, name);
    // A fatal assertion leaves only this helper: after an unknown name the calling test goes on
    // with nothing typed.
    ASSERT_NE(edit, nullptr) << name.toStdString();
    // The bounds are on the row "المزيد" shows.
    for (QCheckBox* more : app.filter_bar->findChildren<QCheckBox*>())
        if (more->text() == "المزيد" && !edit->isVisibleTo(app.filter_bar))
            more->setChecked(true);
    edit->setFocus();
    // With everything selected, the one Delete below empties the field, so an empty `text` is how
    // a test removes a bound.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Compares only the start, so a caller can leave out a changing tail such as the size. The wait
// keeps the event loop running for up to 10 seconds, and ends at once when the line already starts
// with `text`.
bool status_says(App& app, const QString& text) {
    return QTest::qWaitFor([&] { return app.status->text().startsWith(text); }, 10000);
}

// Joins the text of every label in the bar, hidden ones too, so a test can look for a message
// without knowing which label carries it.
QString bar_state(App& app) {
    QString all;
    for (QLabel* label : app.filter_bar->findChildren<QLabel*>())
        all += label->text() + "\n";
    return all;
}

// Takes direct children only, and sorts them so that a comparison does not depend on the order the
// view shows.
QStringList child_names(QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    names.sort();
    return names;
}

// A small tree scanned in the window.
struct Scanned {
    // Declared before the window, so the window is destroyed first and does not outlive the tree
    // it scanned.
    FixtureTree t;
    Window w;
    Scanned() {
        t.file("film.mp4", 3 * 1024 * 1024);
        t.file("docs/a.pdf", 1024);
        t.file("docs/b.txt", 2048);
        t.file("docs/old/c.txt", 10);
        t.file("other/x.bin", 500);
        // The other files keep the time they were written, so this is the one that an age bound in
        // the past picks out.
        std::filesystem::last_write_time(t.path("docs/old/c.txt"),
                                         std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                                             std::chrono::seconds{1425340800}}));  // 2015-03-03
        w.app.set_drive_var(QString::fromStdString(t.root()));
        w.app._start_scan();
        // The scan button being enabled again marks the end of the scan. A fatal assertion cannot
        // be used in a constructor, so a scan that times out is only recorded here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    }
};

}  // namespace

TEST(FilterBar, TheViewsCountOnlyWhatMatchesUntilTheFilterIsCleared) {
    Scanned s;
    App& app = s.w.app;
    ASSERT_TRUE(app.result);
    ASSERT_EQ(app.result->file_count, 5u);
    type(app, "الاسم", "*.txt");
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 2 ملف بحجم"));
    EXPECT_EQ(app.result->file_count, 2u);
    // The two matches are docs/b.txt and docs/old/c.txt: 2048 + 10 = 2058 bytes.
    EXPECT_EQ(app.result->dir_sizes.at(s.t.root()), 2058u);
    EXPECT_EQ(app.result->dir_sizes.at(s.t.path("docs/old")), 10u);
    // A folder without a match has no entry at all, rather than one of size zero.
    EXPECT_EQ(app.result->dir_sizes.count(s.t.path("other")), 0u) << "nothing matches in it";
    // The tree shows the folders holding a match; the largest files every match.
    ASSERT_EQ(app.tree->topLevelItemCount(), 1);
    EXPECT_EQ(child_names(app.tree->topLevelItem(0)), QStringList{"docs"});
    EXPECT_EQ(app.files_tree->topLevelItemCount(), 2) << "matches of any size";
    EXPECT_TRUE(bar_state(app).contains("يطابق التصفية: 2 ملف"));

    type(app, "الاسم", "nothing-here");
    ASSERT_TRUE(status_says(app, "لا يطابق التصفية اي ملف"));
    EXPECT_EQ(app.files_tree->topLevelItemCount(), 0);

    // A bound that is not one says so and leaves the views as they were.
    type(app, "الحجم من", "lots");
    // Read without a wait: the message must be in the bar as soon as the last key is typed.
    EXPECT_TRUE(bar_state(app).contains("الحجم غير صالح"));
    type(app, "الحجم من", "");
    type(app, "اقدم من", "2999-01-01");
    EXPECT_TRUE(bar_state(app).contains("التاريخ في المستقبل"));

    for (Btn* button : app.filter_bar->findChildren<Btn*>())
        if (button->accessibleName() == "مسح التصفية")
            button->click();
    ASSERT_TRUE(status_says(app, "ألغيت التصفية"));
    EXPECT_EQ(app.result->file_count, 5u);
    EXPECT_TRUE(child_names(app.tree->topLevelItem(0)).contains("other"));
    // The largest file, film.mp4, has 3 MiB, so the unfiltered list is empty although the filtered
    // one showed two far smaller files.
    EXPECT_EQ(app.files_tree->topLevelItemCount(), 0) << "no file of 5 MiB or more";
    EXPECT_TRUE(field(app, "الاسم")->text().isEmpty());
}

TEST(FilterBar, AgeAndSizeBoundsAndTheNewestChangeWins) {
    Scanned s;
    App& app = s.w.app;
    type(app, "اقدم من", "2020-01-01");
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 1 ملف"));
    // Only c.txt, dated 2015, is older than the bound.
    EXPECT_EQ(app.result->big_files.front().first, s.t.path("docs/old/c.txt"));
    type(app, "اقدم من", "");
    // Changes typed one after another: the last one's answer is shown.
    for (const QString min : {"1", "100", "1000", "2K"})
        type(app, "الحجم من", min);
    // The finished bounds match 5, 4, 3 and 2 files in turn, so the answer to an earlier one would
    // show as another count.
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 2 ملف"));  // film.mp4 and b.txt
    // Gives a late answer to an earlier bound the time to arrive and wrongly replace the result.
    QTest::qWait(50);
    EXPECT_EQ(app.result->file_count, 2u);
}

TEST(FilterBar, StatisticsRowsSetTheFilterTheyStandFor) {
    Scanned s;
    App& app = s.w.app;
    ASSERT_TRUE(s.w.show());
    for (Btn* button : app.filter_bar->findChildren<Btn*>())
        if (button->text() == "احصاءات")
            button->click();
    QTreeWidget* extensions = nullptr;
    QTreeWidget* years = nullptr;
    for (QTreeWidget* view : app.findChildren<QTreeWidget*>()) {
        if (view->accessibleName() == "حسب الامتداد")
            extensions = view;
        if (view->accessibleName() == "حسب سنة اخر تعديل")
            years = view;
    }
    ASSERT_NE(extensions, nullptr);
    ASSERT_NE(years, nullptr);
    // Five files make four rows, since b.txt and c.txt share one.
    ASSERT_EQ(extensions->topLevelItemCount(), 4);  // mp4, txt, pdf, bin
    // Rows go by size, not by number of files: .mp4 with 3 MiB leads although .txt has two files,
    // and .txt with 2058 bytes is row 1, ahead of .pdf with 1024.
    EXPECT_EQ(extensions->topLevelItem(0)->text(0), ".mp4");
    EXPECT_EQ(years->topLevelItem(0)->text(0), "2015");
    EXPECT_EQ(years->topLevelItem(0)->text(1), "1");
    emit extensions->itemActivated(extensions->topLevelItem(1), 0);
    EXPECT_EQ(field(app, "الاسم")->text(), "*.txt");
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 2 ملف"));
    // The page now counts the matches alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return extensions->topLevelItemCount() == 1; }, 5000));
    EXPECT_EQ(extensions->topLevelItem(0)->text(0), ".txt");
    // The year 2015 is still row 0, because its only file is a .txt and so passed the name filter.
    emit years->itemActivated(years->topLevelItem(0), 0);
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 1 ملف"));
    // A year becomes a range from its first day to the first day of the next year; c.txt, of
    // 2015-03-03, lies inside it.
    EXPECT_EQ(field(app, "احدث من")->text(), "2015-01-01");
    EXPECT_EQ(field(app, "اقدم من")->text(), "2016-01-01");
}

TEST(FilterBar, ADeletionFromAFilteredViewSaysWhatMatchedAndLeavesTheGoneOut) {
    Scanned s;
    App& app = s.w.app;
    type(app, "الاسم", "*.txt");
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 2 ملف"));
    // Asked, and refused: the question tells the filter and that items go whole.
    s.w.ui->answers = {false};
    app.nb->select(0);
    // Stands in for rows selected in the view, so the deletion is asked about the docs folder.
    app.selection_source = [&] { return std::vector<std::string>{s.t.path("docs")}; };
    app._delete_selected();
    ASSERT_FALSE(s.w.ui->boxes.empty());
    // The whole of docs is 1024 + 2048 + 10 = 3082 bytes, shown as 3.0 KB; its two matches alone
    // would be 2058 bytes, or 2.0 KB.
    const QString asked = s.w.ui->boxes.back().text;
    EXPECT_TRUE(asked.contains("يطابقها 2 ملف")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("كاملا"));
    // The estimate counts the folder whole, not its matches alone.
    EXPECT_TRUE(asked.contains("3.0 كيلوبايت")) << asked.toStdString();
    // A deletion the window was told of leaves the filtered views and the whole result.
    app._remove_deleted_from_views({s.t.path("docs/old")});
    // Nothing is removed on disk here: the two calls only tell the window that docs/old and its 10
    // bytes are gone, which leaves b.txt as the one match.
    app._apply_removed_sizes({{s.t.path("docs/old"), 10}}, {});
    ASSERT_TRUE(status_says(app, "يطابق التصفية: 1 ملف"));
    app.filter_bar->clear();
    ASSERT_TRUE(status_says(app, "ألغيت التصفية"));
    // A deleted file keeps its record and is marked gone, so the number of records alone would not
    // show the deletion.
    std::size_t left = 0;
    for (std::size_t i = 0; i < app.result->records.size(); ++i)
        left += app.result->records.file(i).gone ? 0 : 1;
    EXPECT_EQ(left, 4u);
}
