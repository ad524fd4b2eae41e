// The tables as an Arabic reader and a screen reader meet them: mirrored
// whole, the share bars spoken as numbers, the first row reached and heard,
// Enter opening folders, and a row's opening told once.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "app/app.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/view_speech.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::scan::ScanResult;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::TestWindow;

namespace {

// A result of `t` as if a scan had just completed: "data" with a
// subfolder, "music" without (names the Windows fixture writes as they are).
// The largest files lie outside every owner rule and need not exist.
ScanResult sample(FixtureTree& t) {
    t.folder("data/photos");
    t.folder("music");
    ScanResult r;
    r.dir_sizes = {{t.root(), 100 * MiB},
                   {t.path("data"), 72 * MiB},
                   {t.path("data/photos"), 30 * MiB},
                   {t.path("music"), 14 * MiB}};
    r.total_bytes = 100 * MiB;
    r.big_files = {{"/srv/البيانات/الصور/رحلة الصيف 2024.mkv", 30 * MiB},
                   {"/srv/music/a.mp3", 6 * MiB}};
    return r;
}

void show_result(App& app, const std::string& root, ScanResult result) {
    app.current_root = root;
    app.result = std::move(result);
    app._populate_tree();
    app._populate_files();
}

// The views' own accessibility events while it lives.
class Heard {
  public:
    Heard() {
        events().clear();
        hear_views(&Heard::record);
    }
    ~Heard() { hear_views(nullptr); }
    struct Event {
        QAccessible::Event type;
        QString name;  // of the child the event is about
        bool expanded_changed;
    };
    static std::vector<Event>& events() {
        static std::vector<Event> all;
        return all;
    }

  private:
    static void record(QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        const bool expanded =
            event->type() == QAccessible::StateChanged &&
            static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().expanded;
        events().push_back({event->type(),
                            about != nullptr ? about->text(QAccessible::Name) : QString(),
                            expanded});
    }
};

// The names of the cells a focus event went to, in order.
QStringList focused(const std::vector<Heard::Event>& events) {
    QStringList names;
    for (const Heard::Event& e : events) {
        if (e.type == QAccessible::Focus)
            names << without_marks(e.name);
    }
    return names;
}

}  // namespace

TEST(Tables, AreMirroredWholeEachColumnAlignedWithItsPlace) {
    FixtureTree t;
    TestWindow w;
    ASSERT_TRUE(w.show());
    show_result(w.app, t.root(), sample(t));
    const Qt::Alignment start = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    const Qt::Alignment end = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    struct View {
        QTreeWidget* view;
        std::vector<Qt::Alignment> alignments;
    };
    // The tree: folder, size, share; the largest files: size, type, owner, path.
    const View views[] = {{w.app.tree, {start, end, start}},
                          {w.app.files_tree, {end, start, start, start}}};
    for (const auto& [view, alignments] : views) {
        w.app.nb->select(view == w.app.tree ? 0 : 1);
        EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft) << "the scroll bar at the left";
        QTreeWidgetItem* row = view->topLevelItem(0);
        ASSERT_NE(row, nullptr);
        for (int c = 0; c < static_cast<int>(alignments.size()); ++c) {
            EXPECT_EQ(Qt::Alignment(row->textAlignment(c)), alignments[c]) << c;
            EXPECT_EQ(Qt::Alignment(view->headerItem()->textAlignment(c)), alignments[c]) << c;
            if (c > 0) {
                EXPECT_LT(view->header()->sectionViewportPosition(c),
                          view->header()->sectionViewportPosition(c - 1))
                    << "column " << c << " stands left of the one before it";
            }
        }
    }
    // The indentation and the expand arrow of a folder stand at the right
    // of its name.
    QTreeWidgetItem* folder = w.app.tree->topLevelItem(0)->child(0);
    const QRect name = w.app.tree->visualItemRect(folder);
    const int column_end =
        w.app.tree->header()->sectionViewportPosition(0) + w.app.tree->header()->sectionSize(0);
    EXPECT_LE(name.right() + 2 * w.app.tree->indentation(), column_end + 1);
}

TEST(Tables, AShareIsHeardAsItsNumberAndDrawnAsABarFromTheRight) {
    FixtureTree t;
    TestWindow w;
    ASSERT_TRUE(w.show());
    show_result(w.app, t.root(), sample(t));
    w.app.nb->select(0);
    QTest::qWait(20);
    QTreeWidgetItem* data = w.app.tree->topLevelItem(0)->child(0);
    EXPECT_EQ(data->text(2), "#######--- 72%") << "the bar stays the cell's text";
    EXPECT_EQ(data->data(2, Qt::AccessibleTextRole).toString(), "72%");
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w.app.tree);
    QStringList cells;
    for (int i = 0; i < tree->childCount(); ++i)
        cells << tree->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(cells.contains("100%")) << cells.join(" | ").toStdString();
    EXPECT_TRUE(cells.contains("72%"));
    for (const QString& cell : cells)
        EXPECT_FALSE(cell.contains('#')) << cell.toStdString();
    // No letter with a direction: the cell reads right to left, the bar's
    // filled cells at the right.
    EXPECT_EQ(cell_display(data->text(2), false), data->text(2));
}

TEST(Tables, TheFocusLandsOnTheFirstRowSelectedAndHeard) {
    FixtureTree t;
    TestWindow w;
    ASSERT_TRUE(w.show());
    show_result(w.app, t.root(), sample(t));
    struct Case {
        int tab;
        QTreeWidget* view;
        QString first;
        QString second;
    };
    const Case cases[] = {
        {0, w.app.tree, display_path(t.root()), "data"},
        {1, w.app.files_tree, "30.0 MB", "6.0 MB"},
    };
    for (const Case& c : cases) {
        Heard heard;
        w.app.nb->select(c.tab);
        c.view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.view->currentItem() != nullptr; }, 2000));
        QTest::qWait(20);
        ASSERT_EQ(c.view->selectedItems().size(), 1) << c.tab;
        EXPECT_EQ(c.view->selectedItems()[0], c.view->topLevelItem(0));
        const QStringList told = focused(Heard::events());
        ASSERT_FALSE(told.isEmpty()) << "the first row is heard as the view takes the focus";
        EXPECT_EQ(told.back(), c.first);
        QTest::keyClick(c.view, Qt::Key_Down);
        ASSERT_EQ(c.view->selectedItems().size(), 1);
        EXPECT_EQ(without_marks(c.view->selectedItems()[0]->text(0)), c.second)
            << "the first Down goes to the second row";
    }
}

TEST(Tables, EnterOpensAndClosesAFolderAndTellsItOnce) {
    FixtureTree t;
    TestWindow w;
    ASSERT_TRUE(w.show());
    show_result(w.app, t.root(), sample(t));
    w.app.nb->select(0);
    QTreeWidgetItem* data = w.app.tree->topLevelItem(0)->child(0);
    ASSERT_EQ(data->text(0), "data");
    w.app.tree->setFocus(Qt::TabFocusReason);
    w.app.tree->setCurrentItem(data);
    QTest::qWait(20);
    Heard heard;
    QTest::keyClick(w.app.tree, Qt::Key_Return);
    EXPECT_TRUE(data->isExpanded());
    ASSERT_EQ(data->childCount(), 1);
    EXPECT_EQ(data->child(0)->text(0), "photos");
    QTest::keyClick(w.app.tree, Qt::Key_Enter);
    EXPECT_FALSE(data->isExpanded());
    EXPECT_TRUE(w.ui->opened.empty()) << "Enter opens no file manager";
    std::vector<QString> told;
    for (const Heard::Event& e : Heard::events()) {
        if (e.expanded_changed)
            told.push_back(e.name);
    }
    EXPECT_EQ(told, (std::vector<QString>{"data", "data"}))
        << "the opening and the closing, each once, on the folder's name";
    // And in words, as a notice: Qt's bridge passes no expanded state on.
    std::vector<QString> notices;
    for (const Heard::Event& e : Heard::events()) {
        if (e.type == QAccessible::ObjectShow)
            notices.push_back(e.name);
    }
    EXPECT_EQ(notices, (std::vector<QString>{"مفتوح", "مغلق"}));
    // Only the words of now are a notice: Qt shows the notice again with its
    // tab, and a screen reader would read an old or empty one then.
    const auto notice_names = [&] {
        QStringList names;
        for (QWidget* child : w.app.tree->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(child);
            if (told != nullptr && told->role() == QAccessible::Notification)
                names << told->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_EQ(notice_names(), QStringList{"مغلق"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice_names().isEmpty(); }, 6000));
    // A folder with nothing under it stays as it is.
    QTreeWidgetItem* music = w.app.tree->topLevelItem(0)->child(1);
    w.app.tree->setCurrentItem(music);
    QTest::keyClick(w.app.tree, Qt::Key_Return);
    EXPECT_FALSE(music->isExpanded());
    EXPECT_TRUE(w.ui->opened.empty());
}

TEST(Tables, TheOwnerColumnTakesWhatItsTextsNeedAndThePathTheRest) {
    FixtureTree t;
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.resize(1366, 768);
    show_result(w.app, t.root(), sample(t));
    w.app.nb->select(1);
    QTest::qWait(20);
    QTreeWidget* files = w.app.files_tree;
    ASSERT_EQ(files->topLevelItem(0)->text(2), "-");
    // Every owner is "-": the column is as wide as its heading.
    const int heading = column_for(ui_font(10, true), "تابع لـ");
    EXPECT_EQ(files->columnWidth(2), heading);
    EXPECT_LT(files->columnWidth(2), files->columnWidth(1)) << "narrower than the type";
    // A long file name stays whole where the path column holds it.
    const QString path = "/srv/البيانات/الصور/رحلة الصيف 2024.mkv";
    const QString shown =
        without_marks(elided_path(path, QFontMetrics(ui_font(10)), files->columnWidth(3) - 20));
    EXPECT_EQ(shown, path) << shown.toStdString();
}

TEST(Tables, TheTreesSizeMarksJudgeNothingAndHaveALegend) {
    FixtureTree t;
    TestWindow w;
    ASSERT_TRUE(w.show());
    show_result(w.app, t.root(), sample(t));
    QTreeWidgetItem* big = w.app.tree->topLevelItem(0)->child(0);  // 72 %
    QTreeWidgetItem* mid = w.app.tree->topLevelItem(0)->child(1);  // 14 %
    for (QTreeWidgetItem* row : {big, mid}) {
        const QColor colour = row->foreground(0).color();
        // Green, amber and red say safe, review and keep in the help and
        // the details' verdicts.
        for (const char* judging : {palette::green, palette::amber, palette::red})
            EXPECT_NE(colour, QColor(judging));
        EXPECT_EQ(colour, QColor(palette::blue));
    }
    EXPECT_TRUE(big->font(0).bold());
    QStringList legend;
    for (QLabel* label : w.app.nb->frames[0]->findChildren<QLabel*>("size_mark_legend")) {
        legend << label->text();
        EXPECT_EQ(label->font().bold(), label->text() == size_mark_words(RowStyle::big));
    }
    EXPECT_EQ(legend,
              (QStringList{size_mark_words(RowStyle::big), size_mark_words(RowStyle::mid)}));
    EXPECT_EQ(big->data(0, Qt::AccessibleDescriptionRole).toString(), legend[0]);
}

TEST(Tables, TheDetailsPanelDrawsAPathInTheWindowsProportionalFont) {
    FixtureTree t;
    t.file("البيانات/تقرير سنوي.pdf", 2048);
    TestWindow w;
    show_result(w.app, t.root(), sample(t));
    w.app._show_details_for(t.path("البيانات/تقرير سنوي.pdf"));
    const QString path = display_path(t.path("البيانات/تقرير سنوي.pdf"));
    bool found = false;
    for (QTextBlock block = w.app.details->document()->begin(); block.isValid();
         block = block.next()) {
        if (without_marks(block.text()) != path)
            continue;
        found = true;
        EXPECT_NE(block.text(), path) << "drawn with its marks";
        const QFont font = QTextCursor(block).charFormat().font();
        EXPECT_EQ(font.family(), ui_font(9).family());
        EXPECT_FALSE(QFontInfo(font).fixedPitch());
    }
    EXPECT_TRUE(found);
}
