/*
 * Builds the real application window over a fake UI layer and checks what a user would meet:
 * widget states, painted pixels, texts and the dialogs that the fake records. Most tests create a
 * shown Window, act on its public widgets or handlers, then read the result back through the
 * widgets or through `w.ui`. Hover is simulated by sending events straight to a widget, and
 * colours are sampled from a grabbed image, so those checks cover painting as well as state. The
 * layout test also has to let the event loop run between resizing and measuring, because columns
 * and elided texts settle only then.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <QAccessible>
#include <QComboBox>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/elided_label.h"
#include "app/kit/geometry.h"
#include "app/kit/number_circle.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "fake_ui.h"
#include "fixture_tree.h"

using namespace dustora::app;
using dustora::testing::FakeUi;
using dustora::testing::FixtureTree;

namespace {

struct Window : dustora::testing::TestWindow {
    // Shown at once because isVisible() is false for a child of an unshown window. EXPECT is used
    // since a fatal ASSERT cannot appear in a constructor.
    Window() { EXPECT_TRUE(show()); }
};

// Samples the grabbed image two pixels in from the left edge at mid-height, a spot meant to hold
// plain fill rather than rounded corners or caption letters.
QColor centre_colour(QWidget* w) {
    const QImage image = w->grab().toImage();
    return image.pixelColor(2, image.height() / 2);
}

QColor text_colour(QLabel* label) {
    // Polishing applies pending styling first; without it the palette could still hold the colour
    // from before the style took effect.
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

// sendEvent delivers synchronously and does not take ownership, so a stack event is enough and the
// effect can be checked on the next line. The real pointer does not move.
void send_enter(QWidget* w) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &enter);
}

void send_leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

}  // namespace

TEST(Window, StartUpState) {
    Window w;
    App& a = w.app;
    EXPECT_EQ(a.windowTitle(), "Dustora");
    EXPECT_EQ(a.nb->current, 0);
    // Fatal, because the titles at 3, 4 and 5 are read by index right after.
    ASSERT_EQ(a.nb->tabs.size(), 6u);
    EXPECT_EQ(a.nb->title(3), "المخلفات");
    EXPECT_EQ(a.nb->title(4), "خريطة المساحة") << "after the four result tabs";
    EXPECT_EQ(a.nb->title(5), "ما الذي تغير");
    EXPECT_FALSE(a.stop_btn->isEnabled());
    for (Btn* b : {a.scan_btn, a.del_btn, a.open_btn, a.boost_btn, a.bin_btn}) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }
    EXPECT_EQ(a.del_btn->text(), "حذف المحدد (سلة المهملات)");
    // isHidden() looks at the widget's own hidden flag, whereas isVisible() below also depends on
    // its ancestors being shown.
    EXPECT_TRUE(a.progress->isHidden());
    EXPECT_TRUE(a.update_box->isHidden());
    EXPECT_EQ(a.status->text(), "جاهز، اختر القرص واضغط ابدأ الفحص");
    EXPECT_EQ(text_colour(a.status), QColor(palette::muted));
    EXPECT_TRUE(a.guide->isVisible());
    EXPECT_FALSE(a.details->isVisible());
    EXPECT_FALSE(a.result.has_value());
    EXPECT_FALSE(a.current_root.has_value());
    // Must stop here when there is no logo, since the next check dereferences the optional.
    ASSERT_TRUE(a._logo.has_value());
    EXPECT_EQ(a._logo->width(), 44);
}

TEST(Window, StartsWithoutTheAssetsFolder) {
    FixtureTree empty;
    // Nothing is placed at this path in the new tree, so the logo has no source. The window is
    // never shown; what is read here is set during construction.
    App a(std::make_unique<FakeUi>(), QString::fromStdString(empty.path("assets")));
    EXPECT_FALSE(a._logo.has_value());
    EXPECT_EQ(a.status->text(), "جاهز، اختر القرص واضغط ابدأ الفحص");
}

TEST(Window, StatusTones) {
    Window w;
    // The last row is a tone name that is not among the known ones: it falls back to the muted
    // colour instead of failing or keeping the previous tone.
    const std::pair<const char*, const char*> tones[] = {
        {"muted", palette::muted}, {"ok", palette::green},  {"warn", palette::amber},
        {"error", palette::red},   {"busy", palette::blue}, {"loud", palette::muted},
    };
    for (const auto& [tone, colour] : tones) {
        w.app._set_status("نص", tone);
        EXPECT_EQ(text_colour(w.app.status), QColor(colour)) << tone;
    }
}

TEST(Window, OneSharedBusyIndicator) {
    Window w;
    // The indicator behaves as a flag, not a count: two calls with true are undone by a single
    // call with false.
    w.app._busy(true);
    w.app._busy(true);
    EXPECT_TRUE(w.app.progress->isVisible());
    w.app._busy(false);
    EXPECT_FALSE(w.app.progress->isVisible()) << "the first task to end hides it";
}

TEST(Btn, StateDecidesColourAndPointer) {
    Window w;
    Btn& b = *w.app.scan_btn;
    EXPECT_EQ(centre_colour(&b), QColor(palette::blue));
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    send_enter(&b);
    EXPECT_EQ(centre_colour(&b), QColor(palette::blue_h));
    send_leave(&b);
    EXPECT_EQ(centre_colour(&b), QColor(palette::blue));

    // Disabling has to change three things together: the enabled flag, the fill and the cursor.
    // Going back to normal below must restore the button's own colour, so that colour has to
    // survive the gray phase.
    b.configure(Btn::State::disabled);
    EXPECT_FALSE(b.isEnabled());
    EXPECT_EQ(centre_colour(&b), QColor(palette::gray));
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
    send_enter(&b);
    EXPECT_EQ(centre_colour(&b), QColor(palette::gray)) << "a disabled button ignores the pointer";

    b.configure(Btn::State::normal);
    EXPECT_EQ(centre_colour(&b), QColor(palette::blue));
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);

    EXPECT_EQ(centre_colour(w.app.del_btn), QColor(palette::red));
    EXPECT_EQ(centre_colour(w.app.boost_btn), QColor(palette::green));
    EXPECT_EQ(centre_colour(w.app.bin_btn), QColor("#2A5082"));
    // Gray here is the disabled fill, as this button starts out disabled.
    EXPECT_EQ(centre_colour(w.app.stop_btn), QColor(palette::gray));
}

TEST(TabView, SelectingPaintsAndCallsBackOnlyOnChange) {
    Window w;
    TabView& nb = *w.app.nb;
    int changes = 0;
    // Assigning replaces any handler already set, so the counter sees just the changes made below.
    nb.on_change = [&] { ++changes; };
    // Page 0 is already current, so this must not fire the callback.
    nb.select(0);
    EXPECT_EQ(changes, 0);
    nb.select(2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(nb.current, 2);
    EXPECT_TRUE(nb.frames[2]->isVisible());
    EXPECT_FALSE(nb.frames[0]->isVisible());
    EXPECT_EQ(centre_colour(nb.tabs[2]), QColor(palette::card));
    EXPECT_EQ(centre_colour(nb.tabs[0]), QColor(palette::gray));
    send_enter(nb.tabs[0]);
    EXPECT_EQ(centre_colour(nb.tabs[0]), QColor(palette::gray_h));
    // The selected tab keeps its card colour under the pointer; hover shading is for unselected
    // tabs.
    send_enter(nb.tabs[2]);
    EXPECT_EQ(centre_colour(nb.tabs[2]), QColor(palette::card));

    // Goes through press and release handling rather than select(), proving that a click reaches
    // the same path and fires the callback once more.
    QTest::mouseClick(nb.tabs[1], Qt::LeftButton);
    EXPECT_EQ(nb.current, 1);
    EXPECT_EQ(changes, 2);
}

TEST(TabView, TabsStandFromTheRight) {
    Window w;
    const auto& tabs = w.app.nb->tabs;
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        // Positions are mapped to window coordinates so they compare whatever the tabs' parent is.
        // A higher index must lie further left, as the window reads right to left.
        EXPECT_LT(tabs[i]->mapTo(&w.app, QPoint(0, 0)).x(),
                  tabs[i - 1]->mapTo(&w.app, QPoint(0, 0)).x());
    }
}

TEST(Window, ChangingTabBringsTheGuideBack) {
    Window w;
    // The two panels are swapped by hand to stand for a page showing details, which avoids running
    // a scan.
    w.app.guide->hide();
    w.app.details->show();
    w.app.nb->select(1);
    EXPECT_TRUE(w.app.guide->isVisible());
    EXPECT_FALSE(w.app.details->isVisible());
}

TEST(Window, OpenSelectedAsksForASelectionThenOpensTheFirstPath) {
    Window w;
    w.app._open_selected();
    ASSERT_EQ(w.ui->boxes.size(), 1u);
    EXPECT_EQ(w.ui->boxes[0].kind, "info");
    EXPECT_EQ(w.ui->boxes[0].title, "معلومة");
    EXPECT_EQ(w.ui->boxes[0].text, "اختر عنصرا اولا.");
    EXPECT_TRUE(w.ui->opened.empty());

    // Two paths are offered so the check below can tell "opens the first" from "opens all".
    w.app.selection_source = [] { return std::vector<std::string>{"/a/first", "/b/second"}; };
    w.app._open_selected();
    EXPECT_EQ(w.ui->opened, std::vector<std::string>{"/a/first"});

    // With the override cleared, the current page itself is asked. The second box counted below is
    // this call's notice, added to the one from the start of the test.
    w.app.selection_source = nullptr;
    w.app.nb->select(1);
    w.app._open_selected();
    EXPECT_EQ(w.ui->boxes.size(), 2u) << "a page without selected rows selects nothing";

    // Makes the fake's open call fail with this text, which must reach the user on its own line
    // after the fixed message.
    w.ui->open_failure = "no file manager";
    w.app.open_in_explorer("/gone");
    EXPECT_EQ(w.ui->boxes.back().kind, "error");
    EXPECT_EQ(w.ui->boxes.back().title, "خطأ");
    EXPECT_EQ(w.ui->boxes.back().text, "تعذر فتح المسار:\nno file manager");
}

// The drive field reads left to right inside the right-to-left window, in the
// program's font (not the system's dialog font): its text is drawn from the
// field's left edge.
TEST(Window, DriveFieldShowsItsPathFromTheLeftInTheProgramsFont) {
    Window w;
    ASSERT_FALSE(w.app.drive_var().isEmpty());  // the first drive, set as the window was built
    QLineEdit* field = w.app.drive_combo->lineEdit();
    EXPECT_EQ(field->font().family(), FONT);
    EXPECT_EQ(field->font().pointSize(), 10);
    const QImage image = field->grab().toImage();
    // Starts at the full width, so a field with no dark pixel at all fails the check below instead
    // of passing it.
    int leftmost = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                leftmost = std::min(leftmost, x);
        }
    }
    // In an image 200 pixels wide the first dark pixel must come before 50; a short path aligned
    // to the right would begin well beyond that.
    EXPECT_LT(leftmost, image.width() / 4);

    // A long path shows as the lists show it: in path order, its last name whole.
    const QString path = "/home/سارة/مستندات/صور الرحلة الصيفية/البحر";
    w.app.set_drive_var(path);
    // The field's text carries invisible direction marks, so they are stripped before its ending
    // and the ellipsis are looked for. The next check confirms that the marks are exactly those
    // path_marks adds.
    const QString shown = without_marks(field->text());
    EXPECT_TRUE(shown.endsWith("/البحر") && shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(field->text(), path_marks(shown));
    EXPECT_EQ(w.app.drive_var(), path);
    // Assistive tools must hear the full path from both the combo box and its inner editor, even
    // though the visible text is shortened.
    for (QWidget* named : {static_cast<QWidget*>(w.app.drive_combo),
                           static_cast<QWidget*>(w.app.drive_combo->lineEdit())})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(named)->text(QAccessible::Value), path);
}

TEST(Window, PickFolderNormalisesAndCancelKeeps) {
#ifdef _WIN32
    const char *chosen = "C:/tmp//a/./b/../c", *normal = "C:\\tmp\\a\\c";
#else
    // The doubled slash collapses, "." drops out and "b/.." cancels, leaving /tmp/a/c.
    const char *chosen = "/tmp//a/./b/../c", *normal = "/tmp/a/c";
#endif
    Window w;
    w.ui->chosen_folder = chosen;
    w.app._pick_folder();
    // The fake records the folder dialog as a box too, with its starting folder as the text.
    EXPECT_EQ(w.ui->boxes.back().title, "اختر مجلدا للفحص");
    EXPECT_EQ(w.ui->boxes.back().text, QDir::homePath()) << "before any scan, the home folder";
    EXPECT_EQ(w.app.drive_var(), normal);
    const dustora::testing::FixtureTree scanned;
    w.app.current_root = scanned.root();
    w.ui->chosen_folder = chosen;
    w.app._pick_folder();
    EXPECT_EQ(w.ui->boxes.back().text, display_path(scanned.root()))
        << "after a scan, the folder scanned";
    // An empty choice stands for cancelling, and the drive keeps the value from the earlier pick.
    w.ui->chosen_folder.reset();
    w.app._pick_folder();
    EXPECT_EQ(w.app.drive_var(), normal);
}

// At the start size and at the smallest on a 1400 × 900 screen, every column
// of every list is in view, the share column holds its widest text, long
// texts are shortened visibly rather than cut, and no step's words run under
// its number.
TEST(Layout, EveryColumnAndStepShowsAtTheStartAndTheSmallestSize) {
    Window w;
    // plan_window works in physical pixels while Qt sizes are logical. At a ratio of 2 the plan is
    // made for 2800 × 1800 and its results are halved before use.
    const double ratio = w.app.devicePixelRatioF();
    const WindowPlan plan =
        plan_window(w.app.scale, static_cast<int>(1400 * ratio), static_cast<int>(900 * ratio));
    const auto logical = [&](int width, int height) {
        return QSize(static_cast<int>(width / ratio), static_cast<int>(height / ratio));
    };
    // Qt clamps resize() to the minimum size, so the planned minimum has to be in force before the
    // smaller size is tried.
    w.app.setMinimumSize(logical(plan.min_width, plan.min_height));
    const QString long_summary =
        "وجد 1,234 مجموعة مكررة في المجلدات المختارة كلها، توفير محتمل 92.6 ميغابايت";
    for (const QSize size :
         {logical(plan.width, plan.height), logical(plan.min_width, plan.min_height)}) {
        w.app.resize(size);
        // The order must match tab indexes 0 to 3, because the loop uses one index for both.
        QTreeWidget* lists[] = {w.app.tree, w.app.files_tree, w.app.dup_tree, w.app.junk_tree};
        for (int tab = 0; tab < 4; ++tab) {
            w.app.nb->select(tab);
            // Lets pending layout and resize events run; measuring sooner would read the old
            // column widths.
            QTest::qWait(50);
            QHeaderView* header = lists[tab]->header();
            for (int c = 0; c < header->count(); ++c) {
                EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
                          lists[tab]->viewport()->width())
                    << "tab " << tab << ", column " << c << " at " << size.width();
            }
        }
        // A full 100 percent bar gives the widest text, measured in the bold font.
        const QString widest_share = w.app._bar(100);
        EXPECT_GE(w.app.tree->columnWidth(2),
                  QFontMetrics(ui_font(10, true)).horizontalAdvance(widest_share));

        w.app.nb->select(2);
        w.app.dup_summary->setText(long_summary);
        QTest::qWait(50);
        const QString shown = w.app.dup_summary->shown_text();
        EXPECT_LE(w.app.dup_summary->fontMetrics().horizontalAdvance(shown),
                  w.app.dup_summary->contentsRect().width());
        EXPECT_TRUE(shown == long_summary || shown.contains(QChar(0x2026))) << shown.toStdString();

        // The step labels are found by their wording, so a changed wording must be changed here as
        // well.
        for (auto* words : w.app.findChildren<QLabel*>()) {
            const QString text = words->text();
            if (text != "اختر القرص" && text != "افحص" && text != "راجع النتائج واحذف ما لا تحتاجه")
                continue;
            auto* circle = words->parentWidget()->findChild<NumberCircle*>();
            ASSERT_NE(circle, nullptr);

            EXPECT_FALSE(circle->geometry().intersects(words->geometry()))
                << text.toStdString() << " at " << size.width();
            // A label narrower than its size hint would be cutting off its words.
            EXPECT_GE(words->width(), words->sizeHint().width()) << text.toStdString();
        }
    }
}
