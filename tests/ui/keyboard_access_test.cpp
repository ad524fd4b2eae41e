// Reaching the window without a mouse: the tab strip as a screen reader sees
// it, the keys that switch tabs and act on the lists, and the status line's
// announcements.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/plain_text_view.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "fake_ui.h"
#include "fixture_tree.h"
#include "heard_events.h"

using namespace dustora::app;
using dustora::testing::TestWindow;

// Reads the strip through the accessibility interfaces instead of the widgets, so it checks what a
// screen reader is told and not merely what is drawn.
TEST(Accessibility, TheTabStripIsATabListWithSelectedPressableTabs) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(w.app.nb->bar);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->role(), QAccessible::PageTabList);
    const QStringList titles{"شجرة المجلدات", "اكبر الملفات", "الملفات المكررة", "المخلفات"};
    // The strip has six tabs; the loop below compares the titles and states of the first four.
    ASSERT_EQ(w.app.nb->tabs.size(), 6u);
    w.app.nb->select(0);
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(w.app.nb->tabs[i]);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), titles[i]);
        EXPECT_EQ(tab->state().selected, i == 0) << i;
        EXPECT_TRUE(tab->state().focusable);
    }
    // Presses the tab through its accessible action, with no key or mouse event. Both the strip's
    // own `current` and the state told to readers must follow.
    QAccessibleActionInterface* press =
        QAccessible::queryAccessibleInterface(w.app.nb->tabs[2])->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.app.nb->current, 2);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(w.app.nb->tabs[2])->state().selected);
}

// Ctrl+Tab steps forward and Ctrl+Shift+Tab back, from wherever the focus is in the window; the
// arrow keys are tried on a focused tab.
TEST(Accessibility, KeysSwitchTabsRightToLeft) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.nb->select(0);
    // The focus starts inside a list, so the first Ctrl+Tab also shows that the list does not keep
    // the key for itself.
    w.app.tree->setFocus();
    QTest::keyClick(&w.app, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.app.nb->current, 1);
    EXPECT_TRUE(w.app.nb->tabs[1]->hasFocus()) << "the focus follows to the tab it shows";
    QTest::keyClick(&w.app, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(w.app.nb->tabs[2]->hasFocus());
    w.app.nb->select(1);
    // Two steps back from tab 1 pass tab 0 and wrap to the last tab, 5.
    QTest::keyClick(&w.app, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w.app, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.app.nb->current, 5) << "round the strip";

    // On a focused tab the arrows follow the strip: Left is the next tab.
    w.app.nb->select(1);
    w.app.nb->tabs[1]->setFocus();
    QTest::keyClick(w.app.nb->tabs[1], Qt::Key_Left);
    EXPECT_EQ(w.app.nb->current, 2);
    EXPECT_TRUE(w.app.nb->tabs[2]->hasFocus());
    // Right is the way back in a right-to-left strip, so tab 2 leads to tab 1.
    QTest::keyClick(w.app.nb->tabs[2], Qt::Key_Right);
    EXPECT_EQ(w.app.nb->current, 1);
}

TEST(Accessibility, EnterOpensAndDeleteDeletesInTheListsWhileTheirButtonsMay) {
    dustora::testing::FixtureTree t;
    t.file("big.bin", 6 * dustora::testing::MiB);
    TestWindow w(false);
    // The result is filled in by hand, with no scan, so the list has exactly one known row. Its 6
    // MiB are above the 5 MiB the largest files need.
    dustora::scan::ScanResult r;
    r.dir_sizes = {{t.root(), 6 * dustora::testing::MiB}};
    r.big_files = {{t.path("big.bin"), 6 * dustora::testing::MiB}};
    w.app.current_root = t.root();
    w.app.result = r;
    w.app._populate_files();
    w.app.nb->select(1);
    w.app.files_tree->topLevelItem(0)->setSelected(true);
    // Each key obeys its button: nothing while they are disabled, as during a scan.
    w.app.del_btn->configure(Btn::State::disabled);
    w.app.open_btn->configure(Btn::State::disabled);
    QTest::keyClick(w.app.files_tree, Qt::Key_Delete);
    QTest::keyClick(w.app.files_tree, Qt::Key_Return);
    // Neither key may have had an effect: no question was asked and no file was opened.
    EXPECT_TRUE(w.ui->boxes.empty());
    EXPECT_TRUE(w.ui->opened.empty());
    w.app.del_btn->configure(Btn::State::normal);
    w.app.open_btn->configure(Btn::State::normal);
    QTest::keyClick(w.app.files_tree, Qt::Key_Return);
    EXPECT_EQ(w.ui->opened, (std::vector<std::string>{t.path("big.bin")}));
    // Refusing the question keeps the file on disk; the test needs only that the question was
    // asked.
    w.ui->answers = {false};
    QTest::keyClick(w.app.files_tree, Qt::Key_Delete);
    // Exactly one box: Return, pressed before, must open the file without asking anything.
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].title, "تأكيد الحذف");
}

TEST(Accessibility, NamesOfFieldsAndLists) {
    TestWindow w;
    EXPECT_EQ(w.app.drive_combo->accessibleName(), "القرص او المجلد");
    EXPECT_EQ(w.app.tree->accessibleName(), "شجرة المجلدات");
    EXPECT_EQ(w.app.files_tree->accessibleName(), "اكبر الملفات");
    EXPECT_EQ(w.app.dup_tree->accessibleName(), "الملفات المكررة");
    EXPECT_EQ(w.app.junk_tree->accessibleName(), "المخلفات");
    EXPECT_FALSE(w.app.details->accessibleName().isEmpty());
    // Whatever Tab can reach says what it is.
    ASSERT_TRUE(w.show());
    for (QWidget* widget : w.app.findChildren<QWidget*>()) {
        // Strong and wheel focus policies contain the Tab bit too, so this test covers them.
        // Hidden widgets are passed over, which is why the window is shown first.
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* reached = QAccessible::queryAccessibleInterface(widget);
        EXPECT_FALSE(reached->text(QAccessible::Name).isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

// The steps run in order on one window, and whether a status is announced depends on the one
// before it.
TEST(Accessibility, TheStatusLineIsANotificationThatShowsAgainWithEachNewStatus) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    struct Step {
        const char* text;
        const char* tone;
        bool announced;
    };
    // Progress of busy work is spoken once, at its start; every outcome is spoken.
    const Step steps[] = {{"جاري الفحص", "busy", true},
                          {"تم فحص 120 ملف", "busy", false},
                          {"\u2066/\u2069 اكتمل الفحص: 3 ملف", "ok", true},
                          {"تعذر تفريغ سلة المهملات بالكامل", "error", true},
                          {"جاري البحث عن الملفات المكررة", "busy", true}};
    for (const Step& step : steps) {
        // The third text holds direction marks around its slash; what is announced must be the
        // same words without them.
        const QString heard = without_marks(QString::fromUtf8(step.text));
        w.app._set_status(QString::fromUtf8(step.text), step.tone);
        // A silent step leaves the earlier announcement in place, so `announced()` then differs
        // from the new text.
        EXPECT_EQ(w.app.status->announced() == heard, step.announced) << step.text;
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(w.app.status);
        EXPECT_EQ(line->role(), QAccessible::Notification);
        // The name follows the text at every step, announced or not, so a reader that moves to the
        // line hears the current status.
        EXPECT_EQ(line->text(QAccessible::Name), heard);
    }
}

TEST(Accessibility, RowColoursAreAlsoWords) {
    QTreeWidget view;
    auto* big = new QTreeWidgetItem(&view, QStringList{"a", "b"});
    auto* mid = new QTreeWidgetItem(&view, QStringList{"c", "d"});
    style_row(big, RowStyle::big);
    style_row(mid, RowStyle::mid);
    // The description is looked up in the second column here and in the first for the other row,
    // so it must not depend on the first column alone.
    EXPECT_EQ(big->data(1, Qt::AccessibleDescriptionRole).toString(),
              "كبير جدا: 20% او اكثر من الحجم");
    EXPECT_EQ(mid->data(0, Qt::AccessibleDescriptionRole).toString(), "كبير: 5% او اكثر من الحجم");
}

// A label narrower than its size hint would be cut off, and the minimum size is where that happens
// first.
TEST(StepsBar, EveryStepLabelShowsWholeAtTheMinimumSize) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.resize(w.app.minimumSize());
    // The new size reaches the labels through layout events, which this wait lets run.
    QTest::qWait(100);
    int checked = 0;
    for (QLabel* label : w.app.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text != "اختر القرص" && text != "افحص" && text != "راجع النتائج واحذف ما لا تحتاجه")
            continue;
        ++checked;
        EXPECT_GE(label->width(), label->sizeHint().width()) << text.toStdString();
    }
    // The labels are picked by their text, so a reworded one would be skipped above; the count
    // makes that fail instead of passing unchecked.
    EXPECT_EQ(checked, 3);
}

TEST(Accessibility, FocusMovesFromRightToLeft) {
    TestWindow w;
    ASSERT_TRUE(w.show());
    // Positions are mapped to the window so that buttons inside different containers can be
    // compared.
    const auto x = [&](QWidget* widget) { return widget->mapTo(&w.app, QPoint(0, 0)).x(); };
    // The saving buttons wait for a scan.
    w.app.save_scan_btn->configure(Btn::State::normal);
    // Tab skips a disabled button, so both saving buttons must be enabled for the chain of pairs
    // below to hold.
    w.app.save_sheet_btn->configure(Btn::State::normal);
    for (const auto& [right, left] : {std::pair<QWidget*, QWidget*>{w.app.bin_btn, w.app.boost_btn},
                                      {w.app.open_saved_btn, w.app.save_scan_btn},
                                      {w.app.save_scan_btn, w.app.save_sheet_btn},
                                      {w.app.save_sheet_btn, w.app.open_btn},
                                      {w.app.open_btn, w.app.del_btn}}) {
        // Checks first that the pair really lies right to left on screen, then that Tab goes the
        // same way. Otherwise the tab order could be right for a layout that had changed.
        ASSERT_GT(x(right), x(left));
        right->setFocus(Qt::TabFocusReason);
        QTest::keyClick(right, Qt::Key_Tab);
        EXPECT_TRUE(left->hasFocus()) << left->accessibleName().toStdString();
    }
}

// A list kept by hand: a kind that is not in it is not covered by the tests that loop over it.
constexpr Btn::Kind every_kind[] = {Btn::Kind::primary, Btn::Kind::success, Btn::Kind::danger,
                                    Btn::Kind::neutral, Btn::Kind::navy};

TEST(Keyboard, EnterReturnAndSpacePressAnEnabledButtonOfEveryKind) {
    QWidget host;
    for (const Btn::Kind kind : every_kind) {
        for (const bool enabled : {true, false}) {
            // Declared before the button, whose callback refers to it, and counted anew for each
            // one: three keys give 3 presses when enabled and 0 when disabled.
            int pressed = 0;
            Btn button(&host, "زر", [&] { ++pressed; }, {.kind = kind});
            button.configure(enabled ? Btn::State::normal : Btn::State::disabled);
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
                QTest::keyClick(&button, key,
                                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(pressed, enabled ? 3 : 0)
                << int(kind) << (enabled ? " enabled" : " disabled");
        }
    }
}

namespace {

// The contrast ratio of two colours, as accessibility guidelines measure it.
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance, from 0 for black to 1 for white. Each channel is made linear before it
    // is weighted.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The focus ring stands out (3:1 at least) from the button's own colour and
// from what is around it, the light cards and the dark header alike.
TEST(Keyboard, TheFocusRingStandsOutOnEveryButtonAndBackground) {
    for (const char* around : {palette::card, palette::navy}) {
        QWidget host;
        host.setStyleSheet(QString("QWidget { background: %1; }").arg(around));
        host.resize(300, 100);
        for (const Btn::Kind kind : every_kind) {
            Btn button(&host, "زر", [] {}, {.kind = kind});
            button.move(20, 20);
            button.show();
            host.show();
            // A widget has the focus only while its window is active, so without this the ring
            // would not be drawn.
            host.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
            // A window takes its first control as focused when it is activated.
            button.clearFocus();
            // The picture without focus is what the focused one is compared with, so it has to be
            // taken before the focus is set.
            const QImage plain = button.grab().toImage();
            // One pixel at mid-width, four rows down, stands for the button's own colour.
            const QColor fill = plain.pixelColor(plain.width() / 2, 4);
            button.setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return button.hasFocus(); }));
            const QImage focused = button.grab().toImage();
            // The ring: what the focus changed along the button's left edge.
            const int middle = focused.height() / 2;
            // Both start at 0, so a button on which the focus changes nothing fails the 3:1
            // checks.
            double from_fill = 0, from_around = 0;
            for (int x = 0; x < 8; ++x) {
                const QColor ring = focused.pixelColor(x, middle);
                // An unchanged pixel is not part of the ring; counting it would let the contrast
                // between the button and its surroundings pass for the ring's.
                if (ring == plain.pixelColor(x, middle))
                    continue;
                // The two maxima are kept apart, so a ring of two colours may stand out from the
                // button with one and from the background with the other.
                from_fill = std::max(from_fill, contrast(ring, fill));
                from_around = std::max(from_around, contrast(ring, QColor(around)));
            }
            EXPECT_GE(from_fill, 3.0) << int(kind) << " on " << around;
            EXPECT_GE(from_around, 3.0) << int(kind) << " on " << around;
        }
    }
}

// Each case presses a focused button that disables itself, then looks at where the focus is at
// three moments: after the press, after the heir may have been enabled, and after the button is
// enabled again.
TEST(Keyboard, AButtonThatDisablesItselfHandsTheFocusToItsHeirOrKeepsItFromTheNextOne) {
    // The heir is the button named to take the focus over. It may be missing, ready at the time of
    // the press, enabled only afterwards, or left disabled throughout.
    enum class Heir { none, enabled, enabled_after, never_enabled };
    struct Case {
        Heir heir;
        bool heir_focused;  // once this button is disabled (and the heir enabled)
    };
    const Case cases[] = {{Heir::none, false},
                          {Heir::enabled, true},
                          {Heir::enabled_after, true},
                          {Heir::never_enabled, false}};
    for (const Case& c : cases) {
        TestWindow w;
        ASSERT_TRUE(w.show());
        // Declared ahead of its creation because the callback, which captures it by reference,
        // disables the very button that is pressed.
        Btn* self = nullptr;
        auto* next = new Btn(&w.app, "احذف", [] {}, {.kind = Btn::Kind::danger});
        auto* heir = new Btn(
            &w.app, "ايقاف", [] {}, {},
            c.heir == Heir::enabled ? Btn::State::normal : Btn::State::disabled);
        self = new Btn(&w.app, "ابدأ", [&] { self->configure(Btn::State::disabled); },
                       {.kind = Btn::Kind::primary});
        if (c.heir != Heir::none)
            self->hand_focus_to(heir);
        // Qt moves the focus on to the next widget in the tab order when the focused one is
        // disabled. Putting the delete button there makes that default move visible.
        QWidget::setTabOrder(self, next);
        for (Btn* b : {self, next, heir})
            b->show();
        self->setFocus(Qt::TabFocusReason);
        QTest::keyClick(self, Qt::Key_Return);
        EXPECT_EQ(self->state(), Btn::State::disabled);
        EXPECT_FALSE(next->hasFocus()) << "a second Enter would press the next button";
        // An heir that was disabled at the press must still get the focus at the moment it becomes
        // enabled.
        if (c.heir == Heir::enabled_after)
            heir->configure(Btn::State::normal);
        EXPECT_EQ(heir->hasFocus(), c.heir_focused) << static_cast<int>(c.heir);
        self->configure(Btn::State::normal);
        // With no heir, or one never enabled, the focus returns to this button; an heir that has
        // taken it keeps it.
        EXPECT_EQ(self->hasFocus(), !c.heir_focused)
            << "the focus comes back when the button does, unless the heir took it";
    }
}

TEST(Keyboard, TheScanButtonHandsTheFocusToStopAndStopBackToIt) {
    dustora::testing::FixtureTree t;
    t.file("a/one.bin", 2 * dustora::testing::MiB);
    TestWindow w;
    ASSERT_TRUE(w.show());
    // The path is given in the form the window displays, so the scan must also cope with the marks
    // that form may carry.
    w.app.set_drive_var(display_path(t.root()));
    w.app.scan_btn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.app.scan_btn, Qt::Key_Return);
    EXPECT_FALSE(w.app.scan_btn->isEnabled());
    // The stop button becomes enabled only as the scan starts, and must have the focus already
    // while it runs.
    EXPECT_TRUE(w.app.stop_btn->hasFocus()) << "a Tab during the scan goes on from the stop button";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    // The handover works both ways: when the scan ends, the stop button gives the focus back.
    EXPECT_TRUE(w.app.scan_btn->hasFocus());
}

namespace {

// Every name, description, value and text a screen reader can reach below `node`.
void collect_texts(QAccessibleInterface* node, QStringList& texts, int depth = 0) {
    // The limit on depth ends the walk even if the nodes should lead back to one another.
    if (node == nullptr || depth > 40)
        return;
    texts << node->text(QAccessible::Name) << node->text(QAccessible::Description)
          << node->text(QAccessible::Value);
    // Longer texts such as the details are also offered through the text interface, apart from the
    // name and the value, so they are read from there as well.
    if (QAccessibleTextInterface* text = node->textInterface())
        texts << text->text(0, text->characterCount());
    for (int i = 0; i < node->childCount(); ++i)
        collect_texts(node->child(i), texts, depth + 1);
}

// The cells below `node` that tell screen readers they have the focus.
void collect_focused_cells(QAccessibleInterface* node, QStringList& cells, int depth = 0) {
    if (node == nullptr || depth > 40)
        return;
    // Qt gives the entries of a tree view the role TreeItem and those of a table the role Cell, so
    // both are accepted.
    const bool cell = node->role() == QAccessible::Cell || node->role() == QAccessible::TreeItem;
    if (cell && node->state().focused)
        cells << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        collect_focused_cells(node->child(i), cells, depth + 1);
}

}  // namespace

// Walks everything a reader can reach on each tab in turn. Beside the search for marks it checks
// that certain known texts were reached, since a walk that found nothing would pass too.
TEST(Accessibility, NoNameOrTextOfAnyTabCarriesDirectionMarks) {
    dustora::testing::FixtureTree t;
    // Both files are above 5 MiB, so the largest files list shows them and the .pdf name can be
    // looked for there.
    t.file("مستندات/تقرير سنوي.pdf", 6 * dustora::testing::MiB);
    t.file("صور الرحلة/البحر.jpg", 7 * dustora::testing::MiB);
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.set_drive_var(display_path(t.root()));
    // Two scans, the second with a change, so the history lists it.
    for (int run = 0; run < 2; ++run) {
        // The added file is the only difference between the scans, which the history shows as
        // "+3.0 MB".
        if (run == 1)
            t.file("صور الرحلة/الجبل.jpg", 3 * dustora::testing::MiB);
        w.app._start_scan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    }
    QTreeWidget* changes = nullptr;
    for (QTreeWidget* list : w.app.findChildren<QTreeWidget*>())
        if (list->accessibleName() == "التغيرات")
            changes = list;
    ASSERT_NE(changes, nullptr);
    // The list of changes may be filled only after the scan button is enabled again, so it is
    // waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes->topLevelItemCount() > 0; }, 10000));
    // The details of a folder, with its path.
    QTreeWidgetItem* root = w.app.tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Making a row current is what fills the details; the root itself serves if it has no folder
    // below it.
    w.app.tree->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
    QTest::qWait(50);
    const auto details = dustora::testing::kit_children<PlainTextView>(&w.app);
    // More than one such view would leave it open which of them shows the details.
    ASSERT_EQ(details.size(), 1u);
    // The details text as a reader gets it: the text shown, its marks left out.
    const QString details_text = without_marks(details.front()->toPlainText());
    ASSERT_FALSE(details_text.isEmpty());
    // Proves that the shown text does carry marks; without any, the comparisons in the loop would
    // show nothing about their removal.
    EXPECT_NE(details.front()->toPlainText(), details_text) << "its path is drawn with marks";
    for (int tab = 0; tab < static_cast<int>(w.app.nb->frames.size()); ++tab) {
        // The tab is selected before the walk, because what a reader can reach depends on the tab
        // shown.
        w.app.nb->select(tab);
        QStringList texts;
        collect_texts(QAccessible::queryAccessibleInterface(&w.app), texts);
        for (const QString& text : texts)
            EXPECT_EQ(text, without_marks(text)) << "tab " << tab << ": " << text.toStdString();
        const auto reached = [&](const auto& is) {
            return std::any_of(texts.begin(), texts.end(), is);
        };
        // The name as written (the Windows fixture writes it in the ANSI code page).
        EXPECT_TRUE(tab != 1 || reached([](const QString& text) { return text.endsWith(".pdf"); }))
            << "the largest files' cells are reached";
        // Written as "not this tab, or reached", so the text is required on tab 5 alone, while the
        // details below are required on every tab.
        EXPECT_TRUE(tab != 5 || reached([](const QString& text) { return text == "+3.0 MB"; }))
            << "the history's cells are reached";
        EXPECT_TRUE(reached([&](const QString& text) { return text == details_text; }))
            << "the details text is reached";
    }
}

// Gives the first two lists a current row each, then visits four tabs. A hidden list still has its
// current row but must not report it as focused.
TEST(Accessibility, OnlyTheShownTabsCellsReportTheFocusAndEachTabKeepsItsPlace) {
    dustora::testing::FixtureTree t;
    // All three files are above 5 MiB, so the largest files list has three rows and its last is
    // not the one it would start on.
    t.file("a/one.bin", 8 * dustora::testing::MiB);
    t.file("b/two.bin", 7 * dustora::testing::MiB);
    t.file("b/three.bin", 6 * dustora::testing::MiB);
    TestWindow w;
    ASSERT_TRUE(w.show());
    w.app.set_drive_var(display_path(t.root()));
    w.app._start_scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.app.scan_btn->isEnabled(); }, 20000));
    QTreeWidget* lists[] = {w.app.tree, w.app.files_tree};
    QTreeWidgetItem* places[2] = {};
    for (int tab = 0; tab < 2; ++tab) {
        w.app.nb->select(tab);
        // The last row of each list. An empty list would ask for row -1, which gives null and
        // stops the test at the check below.
        places[tab] = lists[tab]->topLevelItem(lists[tab]->topLevelItemCount() - 1);
        ASSERT_NE(places[tab], nullptr);
        lists[tab]->setCurrentItem(places[tab]);
    }
    for (int tab = 0; tab < 4; ++tab) {
        w.app.nb->select(tab);
        QStringList cells;
        collect_focused_cells(QAccessible::queryAccessibleInterface(&w.app), cells);
        // One focused cell on tabs 0 and 1, whose lists have a place, and none on tabs 2 and 3: a
        // place left in a hidden list would raise the count.
        EXPECT_EQ(cells.size(), tab < 2 ? 1 : 0)
            << "tab " << tab << ": " << cells.join(" | ").toStdString();
        if (tab < 2) {
            // Going to another tab and back must not move the current row.
            EXPECT_EQ(lists[tab]->currentItem(), places[tab]);
        }
    }
}
