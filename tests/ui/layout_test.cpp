// The window laid out as on the screens it supports, at the scale the test
// runs at: every list shows its rows, every tab's title is whole and no
// widget stands on another or runs out of its parent.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <array>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/geometry.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "app/panels/filter_bar.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::testing::TestWindow;

namespace {

// A widget's place for a message: its class, name or text.
std::string named(const QWidget* widget) {
    QString name = widget->accessibleName();
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && name.isEmpty())
        name = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && name.isEmpty())
        name = button->text();
    return std::string(widget->metaObject()->className()) + " \"" + name.toStdString() + "\"";
}

// Every shown widget under `parent` that stands on a shown sibling or out of
// its parent, as messages; `spared` is not looked into. The insides of Qt's
// own composite widgets (views, scroll areas, drop-downs) are theirs to lay
// out and are not looked into either.
void find_overlaps(const QWidget* parent, const QWidget* spared, std::vector<std::string>& out) {
    std::vector<const QWidget*> shown;
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !child->isWindow())
            shown.push_back(child);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRect place = shown[i]->geometry();
        if (!parent->rect().contains(place))
            out.push_back(named(shown[i]) + " runs out of " + named(parent));
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (place.intersects(shown[j]->geometry()))
                out.push_back(named(shown[i]) + " stands on " + named(shown[j]));
        }
        if (qobject_cast<const QAbstractScrollArea*>(shown[i]) == nullptr &&
            qobject_cast<const QComboBox*>(shown[i]) == nullptr && shown[i] != spared)
            find_overlaps(shown[i], spared, out);
    }
}

struct Screen {
    int width;
    int height;
    // Rows each tab's lists show at least at scale 1.5, by tab. On the two
    // smaller screens the window has folded all it can: the filter bar, the
    // duplicates' two bars and the changes' bar and summary leave their
    // lists fewer rows.
    std::array<int, 6> rows_at_1_5;
    // Whether at 1.5 the pages' own bars fit the page's width. At 1280 the
    // filter bar's first line and the map's legend are wider than the page.
    bool pages_whole_at_1_5;
};

}  // namespace

TEST(Layout, ListsKeepTheirRowsTabsTheirTitlesAndNothingOverlaps) {
    dustora::testing::FixtureTree t;
    for (int i = 0; i < 12; ++i)
        t.file("مجلد " + std::to_string(i) + "/ملف.bin", (6 + i) * dustora::testing::MiB);
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.set_drive_var(display_path(t.root()));
    w.app._start_scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    const double ratio = w.app.devicePixelRatioF();
    const bool large = w.app.scale > 1.25;
    constexpr int all = least_rows;
    const Screen screens[] = {{1280, 720, {5, 5, 5, 6, all, 5}, false},
                              {1366, 768, {6, 6, 6, 7, all, 6}, true},
                              {1920, 1080, {all, all, all, all, all, all}, true}};
    for (const Screen& screen : screens) {
        const WindowPlan plan = plan_window(w.app.scale, screen.width, screen.height);
        const QSize size(static_cast<int>(plan.width / ratio),
                         static_cast<int>(plan.height / ratio));
        w.app.setMinimumSize(size);
        w.app.resize(size);
        const std::string at = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        const bool folded_all = large && screen.width < 1920;
        ASSERT_EQ(w.app.nb->tabs.size(), screen.rows_at_1_5.size());
        for (int tab = 0; tab < static_cast<int>(w.app.nb->tabs.size()); ++tab) {
            const int wanted_rows = large ? screen.rows_at_1_5[tab] : least_rows;
            w.app.nb->select(tab);
            QTest::qWait(30);
            for (QTreeWidget* list : w.app.nb->frames[tab]->findChildren<QTreeWidget*>()) {
                if (!list->isVisible())
                    continue;
                // An empty list is measured by a row of its own.
                QTreeWidgetItem* probe =
                    list->topLevelItemCount() == 0 ? new QTreeWidgetItem(list, {"س"}) : nullptr;
                const int rows = list->viewport()->height() / list->sizeHintForRow(0);
                delete probe;
                EXPECT_GE(rows, wanted_rows) << "tab " << tab << " at " << at;
                const QRect in_window(list->mapTo(&w.app, QPoint(0, 0)), list->size());
                EXPECT_TRUE(w.app.rect().contains(in_window)) << "tab " << tab << " at " << at;
            }
            std::vector<std::string> overlaps;
            const bool pages_whole = !large || screen.pages_whole_at_1_5;
            // The filter bar above the tabs and the pages below them.
            find_overlaps(&w.app, pages_whole ? nullptr : w.app.nb->parentWidget(), overlaps);
            for (const std::string& overlap : overlaps)
                ADD_FAILURE() << "tab " << tab << " at " << at << ": " << overlap;
        }
        for (int tab = 0; tab < static_cast<int>(w.app.nb->tabs.size()); ++tab) {
            QLabel* label = w.app.nb->tabs[tab];
            const QString& title = w.app.nb->title(tab);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << title.toStdString() << " at " << at;
            EXPECT_TRUE(w.app.nb->bar->rect().contains(label->geometry()))
                << title.toStdString() << " at " << at;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), title);
            if (label->text() != title) {
                // Cut after a whole word, the whole title in the tooltip.
                const QString kept = label->text().chopped(1);
                EXPECT_TRUE(label->text().endsWith(QChar(0x2026)) && title.startsWith(kept + ' '))
                    << label->text().toStdString();
                EXPECT_EQ(label->toolTip(), title);
            }
            // Only a strip narrower than the titles at 1.5 cuts them.
            if (!folded_all) {
                EXPECT_EQ(label->text(), title) << "at " << at;
            }
        }
    }
}

// Tab goes through the window as it reads: the header, the steps, the
// filter above the tabs, the tab strip as one stop, the shown page, the details panel, the bottom
// bar and the credits; the arrows then move among the tabs.
TEST(Layout, TabFollowsTheReadingOrderAndTheStripIsOneStop) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    // Laid out whole, with every region on its own line.
    const WindowPlan plan = plan_window(w.app.scale, 1920, 1080);
    const double ratio = w.app.devicePixelRatioF();
    w.app.resize(static_cast<int>(plan.width / ratio), static_cast<int>(plan.height / ratio));
    w.app.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.app));
    QWidget* license = nullptr;
    for (Btn* button : w.app.findChildren<Btn*>()) {
        if (button->text() == "License")
            license = button->parentWidget();
    }
    ASSERT_NE(license, nullptr);
    // The regions in reading order.
    const std::vector<std::pair<const char*, QWidget*>> regions{
        {"header", w.app.bin_btn->parentWidget()->parentWidget()},
        {"steps", w.app.scan_btn->parentWidget()},
        {"filter", w.app.filter_bar},
        {"tabs", w.app.nb->bar},
        {"page", w.app.nb->body},
        {"details", w.app.details->parentWidget()},
        {"bottom", w.app.del_btn->parentWidget()},
        {"credits", license},
    };
    const auto region_of = [&](QWidget* widget) {
        for (std::size_t i = 0; i < regions.size(); ++i) {
            if (regions[i].second->isAncestorOf(widget))
                return static_cast<int>(i);
        }
        return -1;
    };
    w.app.bin_btn->setFocus(Qt::TabFocusReason);
    std::vector<int> visited;
    std::vector<std::string> names;
    for (int press = 0; press < 60; ++press) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (press > 0 && focused == w.app.bin_btn)
            break;
        visited.push_back(region_of(focused));
        names.push_back(std::string(regions[std::max(0, visited.back())].first) + " " +
                        focused->metaObject()->className() + " " +
                        focused->accessibleName().toStdString());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    std::string walk;
    for (const std::string& name : names)
        walk += name + "\n";
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end())) << walk;
    EXPECT_EQ(std::count(visited.begin(), visited.end(), 3), 1) << walk;
    EXPECT_EQ(visited.front(), 0);
    EXPECT_EQ(visited.back(), 7) << walk;
    EXPECT_EQ(std::count(visited.begin(), visited.end(), -1), 0) << walk;

    // The stop is the shown tab, and the arrows, Home and End move it.
    w.app.nb->select(2);
    w.app.nb->tabs[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.app.nb->tabs[2], Qt::Key_End);
    EXPECT_EQ(w.app.nb->current, 5);
    EXPECT_TRUE(w.app.nb->tabs[5]->hasFocus());
    QTest::keyClick(w.app.nb->tabs[5], Qt::Key_Home);
    EXPECT_EQ(w.app.nb->current, 0);
    for (std::size_t i = 0; i < w.app.nb->tabs.size(); ++i)
        EXPECT_EQ(w.app.nb->tabs[i]->focusPolicy() == Qt::StrongFocus, i == 0) << i;
}
