/*
 * Checks how the main window shows a finished scan: the drive cards, the folder tree, the largest
 * files and the details panel. Most tests make real folders under a fixture, write a ScanResult by
 * hand, give both to show_result() and read the widgets' texts, colours and selection back, so
 * sizes come from the result while existence comes from the disk. A few tests start a real scan
 * and must let the event loop run until the scan button is enabled again. Row pointers belong to
 * the tree and are looked up again after each refill.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>

#include <QTextBlock>
#include <QTextCursor>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "app/pages/size_kind_choice.h"
#include "app/panels/drive_panel.h"
#include "fake_ui.h"
#include "fileinfo/size_text.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::scan::ScanResult;
using dustora::testing::FakeUi;
using dustora::testing::FixtureTree;
using dustora::testing::plain;

namespace {

// The ull suffix makes the whole product 64-bit, which sizes such as 100 * GiB need.
constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;

using Window = dustora::testing::TestWindow;

// Shows a result as if a scan of `root` had just completed.
void show_result(App& app, const std::string& root, ScanResult result) {
    // The root and the result are set before either list is filled, so that both show the new
    // scan. The result is taken by value and moved, so a caller can show its own copy again in
    // another window.
    app.current_root = root;
    app.result = std::move(result);
    app._populate_tree();
    app._populate_files();
}

// Reads only the direct children, in the order shown. A row without children gives an empty list.
QStringList child_texts(QTreeWidgetItem* item, int column = 0) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(column);
    return texts;
}

// Passes each text through plain() so that names can be compared with bare literals; the order is
// that of child_texts().
QStringList plain_texts(QTreeWidgetItem* item, int column = 0) {
    QStringList texts;
    for (const QString& t : child_texts(item, column))
        texts << plain(t);
    return texts;
}

// The drop-downs of the choice of size, as a class without its own meta
// object is told apart.
std::vector<SizeKindChoice*> size_choices(App& app) {
    // findChildren() also returns the window's other drop-downs, for which the cast gives null and
    // which are left out. The window keeps ownership of the boxes.
    std::vector<SizeKindChoice*> choices;
    for (QComboBox* box : app.findChildren<QComboBox*>()) {
        if (auto* choice = dynamic_cast<SizeKindChoice*>(box))
            choices.push_back(choice);
    }
    return choices;
}

}  // namespace

TEST(DrivePanel, FillStates) {
    // The limits belong to the lower state: 90 is still nearly full and only more than 90 is full,
    // just as 75 is still good and 75.1 is not.
    const std::pair<double, const char*> cases[] = {
        {90.4, "ممتلئ"}, {90, "شبه ممتلئ"}, {75.1, "شبه ممتلئ"}, {75, "جيد"}, {0, "جيد"}};
    for (const auto& [pct, text] : cases) {
        EXPECT_EQ(fill_state(pct).text, text) << pct;
    }
    // A drive of zero size must give 0 and not divide by zero. In the next line the used part
    // comes second: 50 of 200 is 25%.
    EXPECT_EQ(fill_percentage(0, 0), 0.0);
    EXPECT_EQ(fill_percentage(200, 50), 25.0);
}

TEST(DrivePanel, CardsFillRowsFromTheRight) {
    Window w;
    w.app.resize(1200, 700);
    w.app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.app));
    // One card takes the whole row, two share it, and six need a second row, since a row holds
    // four.
    for (int count : {1, 2, 6}) {
        std::vector<dustora::platform::Drive> drives;
        for (int i = 0; i < count; ++i) {
            drives.push_back({std::string(1, static_cast<char>('C' + i)) + ":\\",
                              std::string(1, static_cast<char>('C' + i)), 100 * GiB,
                              static_cast<std::uint64_t>(i) * 10 * GiB});
        }
        w.app.set_drive_var("");
        // The vector is captured by copy because it ends with this pass, while the window keeps
        // the function.
        w.app.drive_source = [drives] { return drives; };
        w.app._refresh_drives();
        // Lets the event loop run so that the layout has placed the new cards before their
        // geometry is read.
        QTest::qWait(50);
        // Only direct children count, so a frame nested inside a card cannot raise the number.
        const auto cards =
            w.app.drives_frame->findChildren<QFrame*>("card", Qt::FindDirectChildrenOnly);
        ASSERT_EQ(cards.size(), count);
        EXPECT_EQ(w.app.drive_var(), "C:\\");
        EXPECT_EQ(w.app.drive_combo->count(), count);
        const int width = w.app.drives_frame->width();
        const auto x = [&](int i) { return cards[i]->geometry().x(); };
        // QRect::right() is the last column inside the card, so it is compared with width - 1. In
        // a panel 1200 wide, a card from 4 to 1195 leaves 1199 - 1195 = 4.
        if (count == 1) {
            EXPECT_GT(cards[0]->width(), width * 9 / 10);
            // 4 px on every side of a card, the panel's outer edges included.
            EXPECT_EQ(cards[0]->geometry().left(), 4);
            EXPECT_EQ(cards[0]->geometry().top(), 4);
            EXPECT_EQ(width - 1 - cards[0]->geometry().right(), 4);
        }
        // The first drive has the larger x, as the row reads from the right. Two pixels of
        // difference allow for an odd width being split.
        if (count == 2) {
            EXPECT_GT(x(0), x(1));
            EXPECT_NEAR(cards[0]->width(), cards[1]->width(), 2);
        }
        // Cards 0 to 3 fill the first row, so 4 and 5 must stand under 0 and 1.
        if (count == 6) {
            EXPECT_GT(x(0), x(1));
            EXPECT_GT(x(2), x(3));
            EXPECT_EQ(x(4), x(0)) << "the second row starts at the right";
            EXPECT_EQ(x(5), x(1));
            EXPECT_GT(cards[4]->geometry().y(), cards[0]->geometry().y());
            // The two cards of the second row keep a quarter of the width and do not stretch to
            // fill it. The 12 px leave room for the margins.
            EXPECT_NEAR(cards[5]->width(), width / 4, 12);
        }
    }
}

TEST(DrivePanel, NoDrivesKeepsTheTargetAndAPickedFolderSurvives) {
    Window w;
    // This target is a folder and not one of the drives, so a refresh that finds a drive must not
    // replace it with "/".
    w.app.set_drive_var("/home/ann/Films");
    w.app.drive_source = [] {
        return std::vector<dustora::platform::Drive>{{"/", "/", GiB, GiB / 2}};
    };
    w.app._refresh_drives();
    EXPECT_EQ(w.app.drive_var(), "/home/ann/Films");
    // Without any drive the cards and the drop-down are emptied, but the target stays as it was.
    w.app.drive_source = [] { return std::vector<dustora::platform::Drive>{}; };
    w.app._refresh_drives();
    EXPECT_EQ(w.app.drive_combo->count(), 0);
    EXPECT_EQ(w.app.drive_var(), "/home/ann/Films");
    EXPECT_TRUE(w.app.drives_frame->findChildren<QFrame*>("card").isEmpty());
}

TEST(DrivePanel, CardTextsAndABarThatFollowsTheWidth) {
    Window w;
    ASSERT_TRUE(w.show());
    // 9 GiB free of 100 means 91% used, which is above 90 and therefore full.
    w.app.drive_source = [] {
        return std::vector<dustora::platform::Drive>{{"D:\\", "D", 100 * GiB, 9 * GiB}};
    };
    w.app._refresh_drives();
    QStringList texts;
    for (QLabel* l : w.app.drives_frame->findChildren<QLabel*>())
        texts << plain(l->text());
    EXPECT_TRUE(texts.contains("ممتلئ"));
    EXPECT_TRUE(texts.contains("91%"));
    EXPECT_TRUE(texts.contains("متبقي 9.0 غيغابايت من 100.0 غيغابايت"));
    // FillBar has no meta-object of its own, so findChild cannot tell it apart.
    FillBar* bar = nullptr;
    for (QWidget* child : w.app.drives_frame->findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<FillBar*>(child))
            bar = found;
    }
    ASSERT_NE(bar, nullptr);
    // The bar fills from the right. At 200 px, 91% covers about 182 px and leaves roughly the
    // first 18 gray, so x = 10 is gray and x = 198 red. The second width shows that the fill is
    // worked out from the current width and not kept from the first painting.
    for (int width : {200, 400}) {
        bar->resize(width, 10);
        const QImage image = bar->grab().toImage();
        EXPECT_EQ(image.pixelColor(width - 2, 5), QColor(palette::red)) << width;
        EXPECT_EQ(image.pixelColor(width * 5 / 100, 5), QColor(palette::gray)) << width;
    }

    // After a scan of its root the card tells what its folders do not show,
    // and keeps telling it when the cards are made again.
    auto* panel = dynamic_cast<DrivePanel*>(w.app.drives_frame);
    ASSERT_NE(panel, nullptr);
    // The amount is given before the refresh, so the label read below can only be right if the
    // panel remembers it for the drive.
    panel->show_unexplained("D:\\", 5 * GiB);
    w.app._refresh_drives();
    texts.clear();
    for (QLabel* l : w.app.drives_frame->findChildren<QLabel*>())
        texts << plain(l->text());
    EXPECT_TRUE(texts.contains("لا تظهر في المجلدات 5.0 غيغابايت"))
        << texts.join("|").toStdString();
}

TEST(FolderTree, FirstLevelLargestFirstWithMarksOfTheRootsTotal) {
    FixtureTree t;
    for (const char* f : {"big", "mid", "plain", "tie_a", "tie_b", "zero", "big/deep/deeper",
                          "mid/empty_sub", "gone_since"}) {
        t.folder(f);
    }
    // The folder stays in the result but not on the disk, as if it had been deleted after the
    // scan.
    std::filesystem::remove(t.path("gone_since"));
    ScanResult r;
    r.total_bytes = 100 * GiB;
    // The sizes sit on both sides of the limits for colour: 25% is blue and bold, 5% is blue only,
    // and 4.9% gets no colour. With a total of 100 GiB, each GiB is one percent.
    r.dir_sizes = {{t.root(), 100 * GiB},
                   {t.path("big"), 25 * GiB},
                   {t.path("mid"), 5 * GiB},
                   {t.path("plain"), 49 * GiB / 10},
                   {t.path("tie_a"), GiB},
                   {t.path("tie_b"), GiB},
                   {t.path("zero"), 0},
                   {t.path("big/deep"), 2 * GiB},
                   {t.path("big/deep/deeper"), GiB},
                   {t.path("mid/empty_sub"), 0},
                   {t.path("plain/gone_since"), GiB},
                   {t.path("gone_since"), GiB}};
    Window w;
    show_result(w.app, t.root(), r);

    ASSERT_EQ(w.app.tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QString::fromStdString(t.root()));
    EXPECT_EQ(root->text(1), "100.0 GB");
    EXPECT_EQ(root->text(2), "########## 100%");
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->background(0).color(), QColor(palette::blue_t));

    const QStringList names = plain_texts(root);
    // Five rows remain of seven first-level folders: "zero" has no bytes and "gone_since" is no
    // longer on the disk. Only the first three names are compared, because the two ties follow the
    // listing order.
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"big", "mid", "plain"}));
    // The bar has ten marks and 25% fills two of them; the 2% and 1% further down fill none.
    EXPECT_EQ(root->child(0)->text(2), "##-------- 25%");
    EXPECT_EQ(root->child(0)->foreground(0).color(), QColor(palette::blue));
    EXPECT_TRUE(root->child(0)->font(0).bold());
    EXPECT_EQ(root->child(1)->foreground(0).color(), QColor(palette::blue));
    EXPECT_FALSE(root->child(1)->font(0).bold());
    EXPECT_EQ(root->child(2)->foreground(0).style(), Qt::NoBrush);

    EXPECT_EQ(root->child(0)->childCount(), 1) << "a placeholder promises subfolders";
    EXPECT_EQ(root->child(0)->child(0)->text(0), "...");
    EXPECT_EQ(root->child(1)->childCount(), 0) << "only empty subfolders: no indicator";
    EXPECT_EQ(root->child(2)->childCount(), 0) << "its subfolder with bytes is gone from the disk";

    // Expanding the row is what puts its real subfolders in place of the "..." row, so the child
    // is fetched only afterwards.
    root->child(0)->setExpanded(true);
    QTreeWidgetItem* deep = root->child(0)->child(0);
    EXPECT_EQ(plain(deep->text(0)), "deep");
    EXPECT_EQ(deep->text(2), "---------- 2%");
    deep->setExpanded(true);
    // 1 GiB is 1% of the root's 100 GiB, though it is half of the 2 GiB of "deep".
    EXPECT_EQ(deep->child(0)->text(2), "---------- 1%") << "a share of the root, not of the parent";

    // Reopening lists nothing again: the rows stay though the folder is gone.
    std::filesystem::remove_all(t.path("big/deep"));
    // If opening the row listed the folder again, the removed "deep" would be missing and the
    // count would be 0.
    root->child(0)->setExpanded(false);
    root->child(0)->setExpanded(true);
    EXPECT_EQ(root->child(0)->childCount(), 1);
}

// A folder the scan could not read, and each folder above it, is marked:
// its name in italics, a tooltip and what a screen reader hears.
TEST(FolderTree, FoldersAboveAnUnreadableOneAreMarked) {
    FixtureTree t;
    t.folder("A/B/locked");
    t.folder("C");
    ScanResult r;
    r.dir_sizes = {{t.root(), 30}, {t.path("A"), 20}, {t.path("A/B"), 20}, {t.path("C"), 10}};
    // Only the locked folder itself is reported. The marks on B, A and the root have to be derived
    // from its path, and C, which is not above it, stays unmarked.
    r.unreadable = {{t.path("A/B/locked"), dustora::platform::ListingFailure::denied}};
    Window w;
    show_result(w.app, t.root(), r);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    // B has no row of its own until A is opened; before that, the child would be the placeholder.
    root->child(0)->setExpanded(true);  // A, with B below it
    const QString note = "تعذر قراءة بعض المجلدات داخله";
    const std::pair<QTreeWidgetItem*, bool> rows[] = {{root, true},
                                                      {root->child(0), true},
                                                      {root->child(0)->child(0), true},
                                                      {root->child(1), false}};
    // Each check compares "has this note" with the expected flag, so one loop covers both the
    // marked rows and the unmarked one.
    for (const auto& [row, marked] : rows) {
        EXPECT_EQ(row->toolTip(0) == note, marked) << row->text(0).toStdString();
        EXPECT_EQ(row->data(0, Qt::AccessibleDescriptionRole).toString() == note, marked);
        EXPECT_EQ(row->font(0).italic(), marked);
    }
}

// The choice of size: the tree and the largest files sort and show by it,
// the opened folders and the selection stay, both drop-downs agree, and the
// next run starts with it.
// The used space the folders do not show is the root's last row, its parts
// below it; selecting one explains it, and none of its rows is an item.
TEST(FolderTree, UnexplainedSpaceIsTheRootsLastRow) {
    FixtureTree t;
    t.folder("a");
    ScanResult r;
    r.dir_sizes = {{t.root(), 30 * GiB}, {t.path("a"), 30 * GiB}};
    dustora::scan::UnexplainedPart reserve;
    reserve.kind = dustora::scan::PartKind::administrator_reserve;
    reserve.name = "مساحة محجوزة لمدير النظام";
    reserve.bytes = 2 * GiB;
    reserve.reason = "كتل فارغة";
    reserve.remedy = "tune2fs -m 1";
    reserve.frees = GiB;
    reserve.needs_administrator = true;
    // This part is given no bytes, so its size is shown as unknown and the group's total stays at
    // the 2 GiB of the reserve.
    dustora::scan::UnexplainedPart rest;
    rest.name = "مساحة لم يعرف سببها";
    rest.reason = "غير معروف";
    r.unexplained = {reserve, rest};
    Window w;
    show_result(w.app, t.root(), r);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    // The two rows are the folder "a" and, after it, the group of unexplained space.
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* group = root->child(1);
    EXPECT_EQ(group->text(0), "مساحة لا تظهر في المجلدات");
    EXPECT_EQ(group->text(1), "2.0 GB");
    EXPECT_EQ(child_texts(group),
              (QStringList{"مساحة محجوزة لمدير النظام", "مساحة لم يعرف سببها"}));
    EXPECT_EQ(child_texts(group, 1), (QStringList{"2.0 GB", "غير معروف"}));

    group->setExpanded(true);
    // Making the row current fills the details panel, yet the selected row must give no path, or
    // actions on items would be offered something that is not on the disk.
    w.app.tree->setCurrentItem(group->child(0));
    const QString text = plain(w.app.details->toPlainText());
    EXPECT_TRUE(text.contains("ما يمكن فعله\ntune2fs -m 1")) << text.toStdString();
    EXPECT_TRUE(text.contains("يحتاج مدير النظام\nنعم")) << text.toStdString();
    EXPECT_TRUE(w.app._selected_paths().empty()) << "no part is an item to open or delete";
    w.app.tree->setCurrentItem(group->child(1));
    EXPECT_TRUE(plain(w.app.details->toPlainText()).contains("الحجم\nغير معروف"));
}

// The two measures give opposite orders: by length "sparse" leads with 300 to 100, on disk "full"
// leads with 200 to 10. An order left over from the first measure therefore shows at once.
TEST(SizeKind, TheChosenSizeSortsBothListsAndIsRemembered) {
    FixtureTree t;
    t.folder("sparse/inner");
    t.folder("full");
    ScanResult r;
    r.dir_sizes = {{t.root(), 400},
                   {t.path("sparse"), 300},
                   {t.path("sparse/inner"), 200},
                   {t.path("full"), 100}};
    r.dir_disk_sizes = {{t.root(), 210},
                        {t.path("sparse"), 10},
                        {t.path("sparse/inner"), 5},
                        {t.path("full"), 200}};
    r.big_files = {{t.path("sparse/a.iso"), 300}, {t.path("full/b.bin"), 100}};
    // Runs parallel to big_files by index: a.iso has length 300 but takes 4 on disk, b.bin takes
    // 100 for 100.
    r.big_disk_bytes = {4, 100};
    Window w;
    show_result(w.app, t.root(), r);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    EXPECT_EQ(plain_texts(root), (QStringList{"sparse", "full"}));
    // A folder is opened and its child selected before the switch, so that the test can see both
    // survive it.
    root->child(0)->setExpanded(true);
    w.app.tree->setCurrentItem(root->child(0)->child(0));
    const std::vector<SizeKindChoice*> choices = size_choices(w.app);
    ASSERT_EQ(choices.size(), 2u);
    for (SizeKindChoice* choice : choices)
        EXPECT_EQ(choice->currentText(), "حجم الملفات");
    const auto size_text = [](std::uint64_t bytes) {
        return QString::fromStdString(dustora::fileinfo::ar_size(static_cast<double>(bytes)));
    };
    // While the files' length is chosen, the details leave out the space on disk.
    EXPECT_FALSE(plain(w.app.details->toPlainText()).contains("على القرص"));

    // A key press goes the way of a user's choice and makes the box emit activated(), which
    // setting the index from code would not do.
    QTest::keyClick(choices[0], Qt::Key_Down);  // as a user picks the second item
    EXPECT_EQ(w.app.size_kind, dustora::scan::SizeKind::on_disk);
    // The top row is looked up again, as the earlier pointer would dangle once the tree is filled
    // anew.
    root = w.app.tree->topLevelItem(0);
    EXPECT_EQ(plain_texts(root), (QStringList{"full", "sparse"}));
    EXPECT_EQ(root->text(1), size_cell(210));
    QTreeWidgetItem* sparse = root->child(1);
    EXPECT_EQ(sparse->text(1), size_cell(10));
    ASSERT_TRUE(sparse->isExpanded()) << "an opened folder stays open";
    ASSERT_EQ(sparse->childCount(), 1);
    EXPECT_EQ(w.app._tree_sel_path(), t.path("sparse/inner")) << "the selection stays";
    EXPECT_EQ(sparse->child(0)->text(1), size_cell(5));
    EXPECT_TRUE(plain(w.app.details->toPlainText())
                    .contains("حجم المجلد\n" + size_text(200) + "\nعلى القرص\n" + size_text(5)))
        << "the details tell the space on disk too";
    // The files change places too: b.bin comes first with 100 and a.iso follows with 4.
    ASSERT_EQ(w.app.files_tree->topLevelItemCount(), 2);
    EXPECT_EQ(w.app.files_tree->topLevelItem(0)->text(0), size_cell(100));
    EXPECT_EQ(w.app.files_tree->topLevelItem(1)->text(0), size_cell(4));
    for (SizeKindChoice* choice : choices)
        EXPECT_EQ(choice->currentText(), "الحجم على القرص");

    // A second window made from the first one's settings stands for the next run of the program.
    Window next(true, w.ui->settings);
    EXPECT_EQ(next.app.size_kind, dustora::scan::SizeKind::on_disk);
    show_result(next.app, t.root(), r);
    EXPECT_EQ(plain_texts(next.app.tree->topLevelItem(0)), (QStringList{"full", "sparse"}));
    for (SizeKindChoice* choice : size_choices(next.app))
        EXPECT_EQ(choice->currentText(), "الحجم على القرص");
    // What is kept and is not a kind is the files' length.
    EXPECT_EQ(Window(true, {{"sizes/kind", "blocks"}}).app.size_kind,
              dustora::scan::SizeKind::length);
}

// Six folders of one byte each leave the sort nothing to decide by, so it has to keep the order it
// was given. That order depends on the file system, so the expected names are read through
// _safe_listdir() and not written out as d0 to d5.
TEST(FolderTree, EqualTotalsKeepTheListingOrder) {
    FixtureTree t;
    ScanResult r;
    r.dir_sizes[t.root()] = 10;
    for (int i = 0; i < 6; ++i) {
        t.folder("d" + std::to_string(i));
        r.dir_sizes[t.path("d" + std::to_string(i))] = 1;
    }
    Window w;
    show_result(w.app, t.root(), r);
    QStringList listed;
    for (const std::string& name : App::_safe_listdir(t.root()))
        listed << QString::fromStdString(name);
    EXPECT_EQ(plain_texts(w.app.tree->topLevelItem(0)), listed);
}

TEST(FolderTree, ZeroRootAndSelection) {
    FixtureTree t;
    t.folder("a");
    t.folder("b");
    Window w;
    ScanResult empty;
    // With a total of 0 the root still shows 100% without dividing by zero, and its empty
    // subfolder gets no row.
    empty.dir_sizes = {{t.root(), 0}, {t.path("a"), 0}};
    show_result(w.app, t.root(), empty);
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    EXPECT_EQ(root->text(1), "0.0 B");
    EXPECT_EQ(root->text(2), "########## 100%");
    EXPECT_EQ(root->childCount(), 0);

    ScanResult r;
    r.dir_sizes = {{t.root(), 30}, {t.path("a"), 20}, {t.path("b"), 10}};
    show_result(w.app, t.root(), r);
    root = w.app.tree->topLevelItem(0);
    // The rows are selected out of order on purpose. The paths must come back in the order of the
    // tree, with the root first, and the single path is the first of them.
    root->child(1)->setSelected(true);
    root->setSelected(true);
    root->child(0)->setSelected(true);
    EXPECT_EQ(w.app._selected_paths(),
              (std::vector<std::string>{t.root(), t.path("a"), t.path("b")}));
    EXPECT_EQ(w.app._tree_sel_path(), t.root());

    w.app.set_drive_var(QString::fromStdString(t.root()));
    // The old rows must be gone as soon as a scan starts, before the event loop has run, so that
    // nothing of the last result can be selected.
    w.app._start_scan();
    EXPECT_EQ(w.app.tree->topLevelItemCount(), 0);
    EXPECT_TRUE(w.app._selected_paths().empty());
    // The scan of so small a tree could end before a stop reaches it, so the
    // window is handed a cancelled scan's last message directly.
    w.app.progress_q = std::make_shared<dustora::scan::ScanQueue>();
    w.app.progress_q->post(dustora::scan::ScanCancelled{});
    // Waiting runs the event loop, in which the window takes the message from the queue. It gives
    // up after 10 seconds, so a lost message fails the test and does not hang it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 10000));
    EXPECT_EQ(w.app.status->text(), "تم الايقاف");
    EXPECT_EQ(w.app.tree->topLevelItemCount(), 0) << "a cancelled scan leaves the tree empty";
}

TEST(LargestFiles, LimitFilterAndStripes) {
    ScanResult r;
    // The last digit picks the extension: 100 files each of .exe, .vhdx and .xyz, and 700 of .mp4.
    // Sizes fall by one byte per file, so file i belongs in row i when nothing is filtered.
    for (int i = 0; i < 1000; ++i) {
        const char* ext = i % 10 == 0   ? ".exe"
                          : i % 10 == 1 ? ".vhdx"
                          : i % 10 == 2 ? ".xyz"
                                        : ".mp4";
        r.big_files.emplace_back("/data/f" + std::to_string(i) + ext, 10'000'000 - i);
    }
    Window w;
    w.app._populate_files();
    EXPECT_EQ(w.app.files_tree->topLevelItemCount(), 0) << "no scan, no rows";
    show_result(w.app, "/data", r);
    QTreeWidget* files = w.app.files_tree;
    // The list stops at 800 rows although the result holds 1000 files.
    ASSERT_EQ(files->topLevelItemCount(), 800);
    EXPECT_EQ(row_path(files->topLevelItem(0), 3), "/data/f0.exe");
    EXPECT_EQ(files->topLevelItem(0)->text(0), "9.5 MB");
    EXPECT_EQ(plain(files->topLevelItem(0)->text(1)), "برنامج تنفيذي");
    EXPECT_EQ(plain(files->topLevelItem(0)->text(2)), "-");

    // Refills the list itself after setting the label, so the checks do not depend on which signal
    // of the drop-down the window listens to.
    const auto choose = [&](const QString& label) {
        w.app.filter_combo->setCurrentText(label);
        w.app._populate_files();
    };
    choose("تنفيذي");
    // All 100 .exe files are found, up to f990. If the limit were applied before the filter, only
    // the 80 among the first 800 files would be left.
    ASSERT_EQ(files->topLevelItemCount(), 100);
    EXPECT_EQ(row_path(files->topLevelItem(1), 3), "/data/f10.exe");
    // Stripes follow the row's place in the filtered list: row 1 is striped, rows 0 and 2 are not.
    EXPECT_EQ(files->topLevelItem(0)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(files->topLevelItem(1)->background(0).color(), QColor(palette::stripe));
    EXPECT_EQ(files->topLevelItem(2)->background(0).style(), Qt::NoBrush);
    choose("غير مصنف");
    // The count is 100 and not 200: .xyz files are unclassified, while .vhdx files are left out
    // here as well.
    ASSERT_EQ(files->topLevelItemCount(), 100);
    EXPECT_EQ(row_path(files->topLevelItem(0), 3), "/data/f2.xyz");
    EXPECT_EQ(plain(files->topLevelItem(0)->text(1)), "غير مصنف");
    for (int i = 0; i < w.app.filter_combo->count(); ++i) {
        choose(w.app.filter_combo->itemText(i));
        for (int row = 0; row < files->topLevelItemCount(); ++row) {
            if (w.app.filter_var() != "الكل") {
                EXPECT_FALSE(row_path(files->topLevelItem(row), 3).ends_with(".vhdx"))
                    << "only under all";
            }
        }
    }
    // Without a filter the row number is the file number again, so rows 2 and 5 are f2.xyz and
    // f5.mp4. They are selected in reverse, and the paths still come in row order.
    choose("الكل");
    files->topLevelItem(5)->setSelected(true);
    files->topLevelItem(2)->setSelected(true);
    // The selected paths are those of the tab in front, so the files' tab has to be opened first.
    w.app.nb->select(1);
    EXPECT_EQ(w.app._selected_paths(), (std::vector<std::string>{"/data/f2.xyz", "/data/f5.mp4"}));
    EXPECT_EQ(w.app._files_sel_path(), "/data/f2.xyz");
}

TEST(LargestFiles, OwnerColumnFromTheRulesAlone) {
    // Holds the home folder under both names, so the same environment serves either path style. No
    // file is created: the owner follows from the path and these variables.
    const dustora::Environment env(std::vector<std::pair<std::string, std::string>>{
        {"USERPROFILE", "C:\\Users\\ann"}, {"HOME", "/home/ann"}});
    const std::string downloads = dustora::paths::native_style == dustora::paths::Style::windows
                                      ? "C:\\Users\\ann\\Downloads\\big.iso"
                                      : "/home/ann/Downloads/big.iso";
    EXPECT_EQ(App::_light_owner(downloads, env), "ملفاتك الشخصية (التنزيلات)");
    // A path outside the home folder that no rule matches gives a dash and not a guess.
    EXPECT_EQ(App::_light_owner("/srv/films/big.mkv", env), "-");
}

TEST(DetailsPanel, FolderFileAndVanishedPath) {
    FixtureTree t;
    t.file("docs/report.pdf", 2048);
    Window w;
    ScanResult r;
    r.dir_sizes = {{t.root(), 3 * GiB}, {t.path("docs"), 2048}};
    show_result(w.app, t.root(), r);

    w.app._show_details_for(t.path("docs"));
    EXPECT_FALSE(w.app.guide->isVisible() && w.app.isVisible());
    QString text = plain(w.app.details->toPlainText());
    EXPECT_TRUE(text.startsWith("docs\nمجلد\n\nحجم المجلد\n2.0 كيلوبايت\nالنوع\nمجلد\n"))
        << text.toStdString();
    // A folder's size comes from the scan result at each showing. Were it cached like a file's
    // record, the panel would still say 2.0.
    w.app.result->dir_sizes[t.path("docs")] = 4096;
    w.app._show_details_for(t.path("docs"));
    EXPECT_TRUE(plain(w.app.details->toPlainText()).contains("حجم المجلد\n4.0 كيلوبايت"))
        << "read afresh";

    w.app._show_details_for(t.path("docs/report.pdf"));
    text = plain(w.app.details->toPlainText());
    // The result does not list this file, so its 2048 bytes are read from the disk.
    EXPECT_TRUE(text.contains("الحجم\n2.0 كيلوبايت\nالنوع\nمستند بي دي اف\nتابع لـ\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("الناشر"));
    // The fixture may lie in a temporary folder, which changes the verdict.
    const auto& record = w.app._info_cache.at(t.path("docs/report.pdf"));
    EXPECT_TRUE(text.endsWith(QString::fromStdString(record.safe_text)));
    // The expected colour follows the verdict in the cached record: green for safe, amber for
    // anything else. The verdict is the text's last block, and its colour is that block's
    // background.
    const QColor tint = record.safe == dustora::fileinfo::Verdict::safe ? QColor(palette::green_t)
                                                                        : QColor(palette::amber_t);
    EXPECT_EQ(
        QTextCursor(w.app.details->document()->lastBlock()).blockFormat().background().color(),
        tint);

    // This file never existed. It is shown with 0 bytes, a type saying it was not found and an
    // unknown owner, and the verdict falls back to the amber advice to check first.
    const std::string gone = t.path("gone.mp4");
    w.app._show_details_for(gone);
    EXPECT_EQ(
        plain(w.app.details->toPlainText()),
        QString(
            "gone.mp4\nغير مصنف\n\nالحجم\n0.0 بايت\nالنوع\nغير موجود ربما حذف\nتابع لـ\nغير معروف\n"
            "المسار\n%1\n\nراجع قبل الحذف")
            .arg(QString::fromStdString(gone)));
    QTextCursor last(w.app.details->document()->lastBlock());
    EXPECT_EQ(last.blockFormat().background().color(), QColor(palette::amber_t));
}

TEST(DetailsPanel, CachedUntilTheNextScanAndTheGuideOnTabChange) {
    FixtureTree t;
    t.file("clip.mp4", 10);
    Window w;
    w.app._show_details_for(t.path("clip.mp4"));
    // With the file gone, a second look at the disk would report it missing, so the unchanged text
    // proves that the record came from the cache.
    std::filesystem::remove(t.path("clip.mp4"));
    w.app._show_details_for(t.path("clip.mp4"));
    EXPECT_FALSE(plain(w.app.details->toPlainText()).contains("غير موجود"))
        << "the cached record is shown";

    w.app.nb->select(1);
    // The window is never shown here, so isVisible() would be false for both panels. isVisibleTo()
    // tells whether they would appear if it were.
    EXPECT_FALSE(w.app.details->isVisibleTo(&w.app));
    EXPECT_TRUE(w.app.guide->isVisibleTo(&w.app));
    w.app._show_details_for("");
    EXPECT_TRUE(w.app.guide->isVisibleTo(&w.app)) << "an empty path changes nothing";

    w.app.set_drive_var(QString::fromStdString(t.root()));
    w.app._start_scan();
    // Checked before the event loop runs again: starting the scan empties the cache, not its end.
    EXPECT_TRUE(w.app._info_cache.empty());
    // Lets the scan finish before the window and then the fixture's folder are destroyed at the
    // end of the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 10000));
}
