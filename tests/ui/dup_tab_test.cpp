/*
 * Drives the duplicates tab of an App window over small fixture folders and checks the rows,
 * texts, colours, boxes and selection it ends with. A search takes its folder from current_root or
 * the drive choice, starts in _start_dup_scan and reports back through the event loop, so the
 * tests wait in wait_for_end before they read results. Two tests skip the search and hand a result
 * or an error straight to the App. The later tests start from search_two_groups, whose file ages
 * and path lengths decide what a keep rule selects, and go on to deletion, with FakeUi answering
 * the boxes and recording them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/elided_label.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::text_colour;

namespace {

using Window = dustora::testing::TestWindow;

// The enabled stop button is the sign of a running search, so this must be called after
// _start_dup_scan, which enables it; called earlier it returns true at once. qWaitFor keeps the
// event loop turning meanwhile, and gives false after 20 seconds.
bool wait_for_end(App& app) {
    return QTest::qWaitFor([&] { return !app.dup_stop_btn->isEnabled(); }, 20000);
}

// Three copies of a 10 MiB file and one file of another size.
void three_copies(const FixtureTree& t) {
    for (const char* name : {"copies/a.bin", "copies/b.bin", "c.bin"})
        t.file(name, 10 * MiB);
    // Its size differs from the copies, so it can belong to no group.
    t.file("other.bin", 3 * MiB);
}

}  // namespace

// A choice of blanks counts as none, and current_root is not set either, so there is nothing to
// search. The warning comes within the call itself, hence no wait.
TEST(DupTab, BeforeAnyScanAnEmptyChoiceWarns) {
    Window w;
    w.app.set_drive_var("  ");
    w.app._start_dup_scan();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "warning");
    EXPECT_EQ(w.ui->boxes[0].title, "تنبيه");
    EXPECT_EQ(w.ui->boxes[0].text, "اختر قرصا او مجلدا وافحصه اولا.");
    EXPECT_FALSE(w.app.dup_stop_btn->isEnabled());
    EXPECT_EQ(w.app.dup_summary->text(), "احتفظ بنسخة واحدة من كل مجموعة واحذف الباقي");
}

TEST(DupTab, GroupsOfTheScannedRootWithTheirSizes) {
    FixtureTree t;
    three_copies(t);
    Window w;
    // A scan was started on the fixture; the drive choice changed since.
    w.app.current_root = t.root();
    // Nothing exists at this path, so the group below can only be found if current_root wins over
    // the drive choice.
    w.app.set_drive_var("/nonexistent/elsewhere");
    w.app._start_dup_scan();
    // Read before wait_for_end turns the event loop: the button, the text and the colour are set
    // by the start itself, not by a later result.
    EXPECT_TRUE(w.app.dup_stop_btn->isEnabled());
    EXPECT_EQ(w.app.dup_summary->text(), "جاري البحث");
    EXPECT_EQ(text_colour(w.app.dup_summary), palette::blue);
    ASSERT_TRUE(wait_for_end(w.app));

    ASSERT_EQ(w.app.dup_tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = w.app.dup_tree->topLevelItem(0);
    // One of the three copies stays, so the saving is (3 - 1) * 10 MiB = 20.0.
    EXPECT_EQ(group->text(0), "مجموعة 1: 3 نسخ متطابقة، يمكن توفير 20.0 ميغابايت");
    EXPECT_EQ(group->text(1), size_cell(10 * MiB));
    EXPECT_FALSE(group->isExpanded());
    ASSERT_EQ(group->childCount(), 3);
    // The items hold the plain paths, in code point order.
    EXPECT_EQ(group->child(0)->text(0), "   " + QString::fromStdString(t.path("c.bin")));
    // The texts carry three leading spaces as indent. "c.bin" comes before "copies/a.bin" because
    // '.' (0x2E) sorts before 'o' (0x6F).
    EXPECT_EQ(group->child(1)->text(0), "   " + QString::fromStdString(t.path("copies/a.bin")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group->child(i)->text(1), size_cell(10 * MiB));
    EXPECT_EQ(w.app.dup_summary->text(), "وجد 1 مجموعة مكررة، توفير محتمل 20.0 ميغابايت");
    EXPECT_EQ(text_colour(w.app.dup_summary), palette::green);
    EXPECT_EQ(w.app.status->text(), "اكتمل بحث المكررات، يمكن توفير 20.0 ميغابايت");
    // A search that finds duplicates ends without a box; one that finds none opens an info box.
    EXPECT_TRUE(w.ui->boxes.empty());

    // A group row with two of its members: the two paths; the group row,
    // topmost, gives no details path.
    w.app.nb->select(2);
    group->setSelected(true);
    group->child(1)->setSelected(true);
    group->child(2)->setSelected(true);
    EXPECT_EQ(w.app._selected_paths(),
              (std::vector<std::string>{t.path("copies/a.bin"), t.path("copies/b.bin")}));
    // The topmost selected row decides here, even though two members below it are selected; once
    // the group row is unselected, copies/a.bin is the topmost.
    EXPECT_FALSE(w.app._dup_sel_path().has_value());
    group->setSelected(false);
    EXPECT_EQ(w.app._dup_sel_path(), t.path("copies/a.bin"));
}

TEST(DupTab, AFileOfSeveralNamesIsOneRowThatTellsItsOtherNames) {
    FixtureTree t;
    t.file("a.bin", 2 * MiB);
    t.file("b.bin", 2 * MiB);
    std::error_code linked;
    // c.bin becomes a second name of the file b.bin, so there are three names but only two files.
    // The error_code overload reports failure without throwing, which lets the test skip where
    // links cannot be made.
    std::filesystem::create_hard_link(t.path("b.bin"), t.path("c.bin"), linked);
    if (linked)
        GTEST_SKIP() << "no hard links here";
    Window w;
    w.app.current_root = t.root();
    w.app._start_dup_scan();
    ASSERT_TRUE(wait_for_end(w.app));
    ASSERT_EQ(w.app.dup_tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = w.app.dup_tree->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 2) << "one row per file";
    // The first row is a.bin, which has no other name to tell.
    EXPECT_TRUE(group->child(0)->toolTip(0).isEmpty());
    // Either name of the linked file may be the one shown, so the expected tooltip is worked out
    // from the row: if it shows b.bin the tooltip must hold c.bin, and the other way round.
    const QString other =
        group->child(1)->text(0).trimmed() == QString::fromStdString(t.path("b.bin"))
            ? QString::fromStdString(t.path("c.bin"))
            : QString::fromStdString(t.path("b.bin"));
    EXPECT_TRUE(group->child(1)->toolTip(0).contains(other))
        << group->child(1)->toolTip(0).toStdString();
}

TEST(DupTab, NoDuplicatesIsSaidInTheSummaryAndABox) {
    FixtureTree t;
    t.file("one.bin", 2 * MiB);
    t.file("two.bin", 3 * MiB);
    Window w;
    // With current_root left unset, the search falls back to the drive choice.
    w.app.set_drive_var(QString::fromStdString(t.root()));
    w.app._start_dup_scan();
    ASSERT_TRUE(wait_for_end(w.app));
    EXPECT_EQ(w.app.dup_tree->topLevelItemCount(), 0);
    EXPECT_EQ(w.app.dup_summary->text(), "وجد 0 مجموعة مكررة، توفير محتمل " + ar_size_text(0));
    // Finding nothing is still a search that ended well: the status is green while the summary is
    // only muted.
    EXPECT_EQ(text_colour(w.app.dup_summary), palette::muted);
    EXPECT_EQ(text_colour(w.app.status), palette::green);
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "info");
    EXPECT_EQ(w.ui->boxes[0].title, "نتيجة");
    EXPECT_EQ(w.ui->boxes[0].text, "لا توجد ملفات مكررة بهذا الحجم.");
}

// Files kept in the cloud were left out of the search, and the summary says
// how many; without any it says nothing of them.
TEST(DupTab, TheSummaryCountsTheCloudFilesLeftOut) {
    Window w;
    dustora::duplicates::DuplicateResult found;
    // Two files of 1 MiB with one to keep: 1 MiB is wasted. The result is made by hand, so no
    // search runs and the paths need not exist.
    found.groups = {{MiB, 2, {"/d/a", "/d/b"}}};
    found.wasted = MiB;
    found.cloud_skipped = 3;
    w.app._on_dup_done(found);
    EXPECT_EQ(w.app.dup_summary->text(),
              "وجد 1 مجموعة مكررة، توفير محتمل 1.0 ميغابايت، وترك 3 ملف في السحابة");
    // The same result again without cloud files: the second call replaces the summary, and the
    // clause about the cloud goes entirely, rather than reading as a count of 0.
    found.cloud_skipped = 0;
    w.app._on_dup_done(found);
    EXPECT_EQ(w.app.dup_summary->text(), "وجد 1 مجموعة مكررة، توفير محتمل 1.0 ميغابايت");
}

TEST(DupTab, StopDuringTheWalk) {
    FixtureTree t;
    // Many folders keep the walk busy, so that the click right after the start reaches a search
    // still under way.
    for (int i = 0; i < 500; ++i)
        t.file("d" + std::to_string(i) + "/f.bin", 2 * MiB);
    Window w;
    w.app.current_root = t.root();
    w.app._start_dup_scan();
    w.app.dup_stop_btn->click();
    ASSERT_TRUE(wait_for_end(w.app));
    EXPECT_EQ(w.app.dup_summary->text(), "تم الايقاف");
    EXPECT_EQ(text_colour(w.app.dup_summary), palette::amber);
    EXPECT_EQ(w.app.status->text(), "تم ايقاف بحث المكررات");
    EXPECT_EQ(text_colour(w.app.status), palette::amber);
    // The files are alike in size, yet a stopped search shows no partial groups.
    EXPECT_EQ(w.app.dup_tree->topLevelItemCount(), 0);
}

TEST(DupTab, ARestartStopsTheSearchItReplaces) {
    FixtureTree t;
    three_copies(t);
    Window w;
    w.app.current_root = t.root();
    w.app._start_dup_scan();
    // Keeps hold of the first search's stop flag, since the restart puts a different one in
    // dup_stop.
    const auto first = w.app.dup_stop;
    w.app.dup_min_combo->setCurrentText("5 MB");
    w.app._start_dup_scan();
    // The flag must be set on the old search and a new one made for its successor; sharing one
    // flag would stop both or neither.
    EXPECT_TRUE(first->load());
    EXPECT_NE(w.app.dup_stop, first);
    ASSERT_TRUE(wait_for_end(w.app));
    // One group, not two: the replaced search adds no rows of its own. The 10 MiB copies pass the
    // new 5 MB minimum.
    EXPECT_EQ(w.app.dup_tree->topLevelItemCount(), 1);
    // 5 * 1024 * 1024 = 5242880. A text that is not one of the known choices, such as "7 MB",
    // falls back to 1 MiB.
    EXPECT_EQ(App::dup_min_bytes("5 MB"), 5242880u);
    EXPECT_EQ(App::dup_min_bytes("7 MB"), 1048576u);
}

TEST(DupTab, AFailureEndsInAPlainFailureText) {
    Window w;
    // Puts the tab in the state of a running search by hand; otherwise the button would be
    // disabled from the start and the check below would prove nothing.
    w.app.dup_stop_btn->configure(Btn::State::normal);
    // The error goes through the queue a search reports to, and one direct call of _poll_dup takes
    // it out, so no waiting is needed.
    w.app.dup_q->post(dustora::duplicates::DupError{"disk vanished"});
    w.app._poll_dup();
    EXPECT_FALSE(w.app.dup_stop_btn->isEnabled());
    EXPECT_EQ(w.app.dup_summary->text(), "تعذر البحث عن المكررات");
    EXPECT_EQ(text_colour(w.app.dup_summary), palette::red);
    EXPECT_EQ(text_colour(w.app.status), palette::red);
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "error");
    // The cause is passed on unchanged in the box, while the summary keeps to a general text.
    EXPECT_EQ(w.ui->boxes[0].text, "disk vanished");
}

namespace {

// Two groups: a.bin in three places, b.bin in two, each copy a day older
// than the one before it in this list.
void two_groups(const FixtureTree& t) {
    // Taken once, so that the ages differ by exact days however long the writing takes.
    const auto now = std::filesystem::file_time_type::clock::now();
    int age = 0;
    for (const char* name : {"copies/a.bin", "orig/a.bin", "x/y/a.bin", "orig/b.bin", "b2.bin"}) {
        // 8 MiB for the a.bin copies and 6 MiB for the others, so the two sets never share a size.
        t.file(name, std::string(name).ends_with("a.bin") ? 8 * MiB : 6 * MiB);
        // Set after the file is written, as writing would make it new again. The ages become 1, 2
        // and 3 days for copies/a.bin, orig/a.bin and x/y/a.bin, then 4 for orig/b.bin and 5 for
        // b2.bin.
        std::filesystem::last_write_time(t.path(name), now - std::chrono::hours(24 * ++age));
    }
}

// The two groups made and searched for in the duplicates tab.
bool search_two_groups(const FixtureTree& t, App& app) {
    // The files must exist before the search starts. The result is that of wait_for_end, so a
    // caller should assert it before touching the groups.
    two_groups(t);
    app.current_root = t.root();
    app.nb->select(2);
    app._start_dup_scan();
    return wait_for_end(app);
}

// Looks under the page of tab 2 by accessible name, and gives nullptr when no combo there has it.
QComboBox* rule_combo(App& app) {
    for (auto* combo : app.nb->frames[2]->findChildren<QComboBox*>()) {
        if (combo->accessibleName() == "التحديد")
            return combo;
    }
    return nullptr;
}

Btn* rule_button(App& app) {
    for (QWidget* widget : app.nb->frames[2]->findChildren<QWidget*>()) {
        // dynamic_cast goes by the C++ type, so the search does not depend on Btn having a Qt
        // meta-object of its own.
        if (auto* button = dynamic_cast<Btn*>(widget); button && button->text() == "حدد الباقي")
            return button;
    }
    return nullptr;
}

// The selected copies, relative to the fixture, sorted.
std::vector<std::string> selected(App& app, const FixtureTree& t) {
    std::vector<std::string> out;
    for (const std::string& path : app._selected_paths()) {
        // Cuts the root and the one separator after it, so each selected path must lie under the
        // fixture.
        std::string rel = path.substr(t.root().size() + 1);
        std::replace(rel.begin(), rel.end(), '\\', '/');
        out.push_back(rel);
    }
    // The wanted lists are written in sorted order, whereas the selection comes in an order of its
    // own.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(DupTab, AKeepRuleSelectsEveryCopyButTheOneItKeeps) {
    FixtureTree t;
    Window w;
    ASSERT_TRUE(search_two_groups(t, w.app));
    ASSERT_EQ(w.app.dup_groups.size(), 2u);
    ASSERT_NE(rule_combo(w.app), nullptr);
    ASSERT_NE(rule_button(w.app), nullptr);

    // One rule and its outcome: choice is the index in the rule combo, and folder is what the
    // chooser answers, given only for rule 3, which asks for one.
    struct Case {
        const char* what;
        int choice;
        std::optional<std::string> folder;
        std::vector<std::string> want;
        const char* status;
    };
    // Each rule but the last keeps one copy per group, so (3 - 1) + (2 - 1) = 3 are selected. The
    // newest are copies/a.bin (1 day) and orig/b.bin (4 against 5). The oldest are x/y/a.bin and
    // b2.bin, which also have the shortest paths: 9 characters against 10 and 12, and 6 against
    // 10. Folder "orig" keeps the two copies in it. "nowhere" decides neither group, so the first
    // in path order stays, copies/a.bin and b2.bin, and the status names both groups.
    const Case cases[] = {
        {"the newest",
         0,
         std::nullopt,
         {"b2.bin", "orig/a.bin", "x/y/a.bin"},
         "حدد 3 نسخة في 2 مجموعة"},
        {"the oldest",
         1,
         std::nullopt,
         {"copies/a.bin", "orig/a.bin", "orig/b.bin"},
         "حدد 3 نسخة في 2 مجموعة"},
        {"the shortest path",
         2,
         std::nullopt,
         {"copies/a.bin", "orig/a.bin", "orig/b.bin"},
         "حدد 3 نسخة في 2 مجموعة"},
        {"what lies in a folder",
         3,
         "orig",
         {"b2.bin", "copies/a.bin", "x/y/a.bin"},
         "حدد 3 نسخة في 2 مجموعة"},
        {"a folder holding no copy: the first of each kept",
         3,
         "nowhere",
         {"orig/a.bin", "orig/b.bin", "x/y/a.bin"},
         "حدد 3 نسخة في 2 مجموعة، و2 مجموعة لم تحسمها القاعدة (1، 2) فابقيت في كل منها اول "
         "نسخة من افضلها"},
        {"nothing", 4, std::nullopt, {}, "الغي التحديد"},
    };
    // The cases run in one window without a reset between them, so each rule must replace the
    // selection left by the one before.
    for (const Case& c : cases) {
        if (c.folder)
            w.ui->chosen_folder = QString::fromStdString(t.path(*c.folder));
        rule_combo(w.app)->setCurrentIndex(c.choice);
        rule_button(w.app)->click();
        EXPECT_EQ(selected(w.app, t), c.want) << c.what;
        EXPECT_EQ(w.app.status->text().toStdString(), c.status) << c.what;
    }
}

TEST(DupTab, AKeepRuleShowsWhatItChoseAndACancelledChooserChangesNothing) {
    FixtureTree t;
    Window w;
    ASSERT_TRUE(search_two_groups(t, w.app));
    QTreeWidget* view = w.app.dup_tree;
    ASSERT_EQ(view->topLevelItemCount(), 2);
    rule_combo(w.app)->setCurrentIndex(0);  // the newest stays
    rule_button(w.app)->click();
    // Remembered so that the cancelled chooser below can be compared with it.
    const std::vector<std::string> chosen = selected(w.app, t);
    const QString status = w.app.status->text();
    // The copy that stays in each group, by the group's row: the a.bin group comes first, then
    // b.bin.
    const std::string kept[] = {"copies/a.bin", "orig/b.bin"};
    for (int g = 0; g < 2; ++g) {
        QTreeWidgetItem* group = view->topLevelItem(g);
        EXPECT_TRUE(group->isExpanded()) << "a group the rule changed opens";
        for (int m = 0; m < group->childCount(); ++m) {
            QTreeWidgetItem* copy = group->child(m);
            // The kept copy is the unselected one, and it alone is bold, has an icon and carries a
            // description, which tells a screen reader what the other two marks show.
            const bool stays = row_path(copy, 0) == t.path(kept[g]);
            EXPECT_EQ(copy->isSelected(), !stays);
            EXPECT_EQ(copy->font(0).bold(), stays) << row_path(copy, 0);
            EXPECT_EQ(copy->icon(0).isNull(), !stays);
            EXPECT_EQ(copy->data(0, Qt::AccessibleDescriptionRole).toString(),
                      stays ? "النسخة التي تبقى" : "");
        }
        EXPECT_NE(view->palette().color(QPalette::Highlight), group->background(0).color())
            << "selected copies stand apart from the group rows";
    }

    // The folder chooser opens at the scanned folder; cancelling it changes nothing.
    w.ui->chosen_folder.reset();
    // Drops earlier boxes, so that the chooser is the only one counted.
    w.ui->boxes.clear();
    rule_combo(w.app)->setCurrentIndex(3);
    rule_button(w.app)->click();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "chooser");
    EXPECT_EQ(w.ui->boxes[0].text, display_path(t.root()));
    EXPECT_EQ(selected(w.app, t), chosen);
    EXPECT_EQ(w.app.status->text(), status);
    // This row is copies/a.bin, the newest, which the earlier rule kept.
    EXPECT_TRUE(view->topLevelItem(0)->child(0)->font(0).bold()) << "the marks stay too";

    // Unselecting takes the marks away.
    rule_combo(w.app)->setCurrentIndex(4);
    rule_button(w.app)->click();
    EXPECT_TRUE(selected(w.app, t).empty());
    // The iterator visits group rows and members alike, so a mark left on either would show.
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        EXPECT_TRUE((*it)->icon(0).isNull());
}

TEST(DupTab, DeletingEveryCopyOfAFileIsAskedOnItsOwn) {
    FixtureTree t;
    Window w;
    ASSERT_TRUE(search_two_groups(t, w.app));
    // Both copies of b.bin by hand, and one of a.bin.
    w.app.selection_source = [&] {
        return std::vector<std::string>{t.path("orig/b.bin"), t.path("b2.bin"),
                                        t.path("x/y/a.bin")};
    };
    // One answer, no: the first question already ends the deletion, so no second box appears and
    // the files stay.
    w.ui->answers = {false};
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].title, "تحذير");
    EXPECT_TRUE(w.ui->boxes[0].text.startsWith("ستحذف كل نسخ هذا الملف: مجموعة 2 ("))
        << w.ui->boxes[0].text.toStdString();
    EXPECT_TRUE(std::filesystem::exists(t.path("b2.bin")));

    // Yes to both questions: all three go.
    w.ui->boxes.clear();
    // The first yes accepts losing both copies of b.bin, the second confirms the deletion as
    // usual; the third box is the report at the end.
    w.ui->answers = {true, true};
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 3u);
    EXPECT_EQ(w.ui->boxes[1].title, "تأكيد الحذف");
    EXPECT_FALSE(std::filesystem::exists(t.path("b2.bin")));

    // a.bin still has two copies: one of them alone is asked about as usual.
    w.ui->boxes.clear();
    w.ui->answers = {false};
    // copies/a.bin would remain, so the warning about losing the last copy is not due and only the
    // usual confirmation is asked.
    w.app.selection_source = [&] { return std::vector<std::string>{t.path("orig/a.bin")}; };
    w.delete_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].title, "تأكيد الحذف");
}

TEST(DupTab, ACopyReplacedWhileTheDeletionIsConfirmedStays) {
    FixtureTree t;
    Window w;
    ASSERT_TRUE(search_two_groups(t, w.app));
    // Made after the search, so it is in no group, and of the same 8 MiB as the copy, so the size
    // does not give the exchange away.
    t.file("other.bin", 8 * MiB);
    w.app.selection_source = [&] { return std::vector<std::string>{t.path("x/y/a.bin")}; };
    w.ui->answer_yes = true;
    // The checks before the question pass; then another file takes the
    // copy's name: it is not the copy, and stays.
    w.ui->on_question = [&](const QString& title) {
        // FakeUi calls this before it returns its answer, which places the exchange between the
        // checks and the deletion. The title is tested so that only the final confirmation
        // triggers it; rename replaces the file already there.
        if (title == "تأكيد الحذف")
            std::filesystem::rename(t.path("other.bin"), t.path("x/y/a.bin"));
    };
    w.delete_selected();
    ASSERT_FALSE(w.ui->boxes.empty());
    EXPECT_EQ(w.ui->boxes.back().title, "اكتمل مع اخطاء") << w.ui->boxes.back().text.toStdString();
    EXPECT_TRUE(std::filesystem::exists(t.path("x/y/a.bin"))) << "the file put in its place went";
}

TEST(DupTab, ACopyChangedSinceTheSearchIsNotDeletedAsOne) {
    FixtureTree t;
    Window w;
    ASSERT_TRUE(search_two_groups(t, w.app));
    // Rewritten with other content after the search.
    t.file("x/y/a.bin", 2 * MiB);
    w.app.selection_source = [&] { return std::vector<std::string>{t.path("x/y/a.bin")}; };
    w.ui->answer_yes = true;
    w.delete_selected();
    // The change from 8 to 2 MiB is noticed before anything is asked: the only box is the error,
    // although a question would have been answered yes.
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "error");
    EXPECT_TRUE(w.ui->boxes[0].text.startsWith("تغيرت هذه الملفات بعد البحث عن المكررات"));
    EXPECT_TRUE(std::filesystem::exists(t.path("x/y/a.bin")));
}
