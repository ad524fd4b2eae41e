/*
 * Builds the window's side panel, which shows either a short how-to guide or the details of one
 * item. The guide and the text view sit in the same column, and showing one goes with hiding the
 * other. Building ends by clearing the details, so the panel opens on the guide.
 */
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/app.h"
#include "app/number_circle.h"
#include "app/palette.h"
#include "app/ui_font.h"
#include "app/widget_kit.h"

namespace dustora::app {

QWidget* App::_build_details_panel(QWidget* parent) {
    QFrame* frame = card(parent);
    frame->setFixedWidth(lpx(330));
    auto* column = new QVBoxLayout(frame);
    // The one pixel margin keeps the children off the frame's outermost line, which the heading's
    // background would otherwise cover.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    QLabel* heading =
        make_label(frame, "تفاصيل العنصر", ui_font(11, true), palette::text, palette::head);
    heading->setAlignment(align_right);
    // setStyleSheet replaces the whole sheet, so the padding is appended to what the label already
    // has.
    heading->setStyleSheet(heading->styleSheet() + "QLabel { padding: 8px 12px; }");
    column->addWidget(heading);

    guide = _build_guide(frame);
    guide->hide();
    // Guide and details both have stretch 1. A hidden widget takes no room in a layout, so
    // whichever is shown fills the panel below the heading.
    column->addWidget(guide, 1);

    details = new QTextEdit(frame);
    details->setReadOnly(true);
    details->setFont(ui_font(10));
    details->setFrameShape(QFrame::NoFrame);
    // Without focus, a click on the text doesn't take the keyboard away from the list in use.
    details->setFocusPolicy(Qt::NoFocus);
    // The text area draws its cursor from the viewport, so setting it on the editor itself would
    // leave the text beam there.
    details->viewport()->setCursor(Qt::ArrowCursor);
    details->setStyleSheet(
        QString("QTextEdit { background: %1; color: %2; }").arg(palette::card, palette::text));
    details->document()->setDocumentMargin(0);
    details->setContentsMargins(12, 10, 12, 10);
    details->hide();
    column->addWidget(details, 1);
    // Must come after guide and details are both created, as it uses both pointers.
    _clear_details();
    return frame;
}

QWidget* App::_build_guide(QWidget* panel_frame) {
    QWidget* box = panel(panel_frame, palette::card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    QLabel* title = make_label(box, "كيف تستخدم البرنامج", ui_font(13, true), palette::navy);
    title->setAlignment(align_right);
    column->addWidget(title);
    column->addSpacing(10);

    const char* steps[] = {
        "اختر القرص من الاعلى واضغط ابدأ الفحص",
        "تصفح المجلدات واكبر الملفات",
        "اضغط على اي عنصر لتعرف ما هو ولمن يتبع",
        "اللون الاخضر يعني امن للحذف، البرتقالي راجعه، الاحمر لا تحذفه",
        "حدد ما لا تحتاجه واضغط حذف المحدد",
    };
    // Raised before each use, so the five circles read 1 to 5 in the order of the array.
    int number = 0;
    for (const char* text : steps) {
        auto* row_widget = new QWidget(box);
        auto* row = new QHBoxLayout(row_widget);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(0);
        row->addWidget(new NumberCircle(row_widget, ++number, lpx(22), QColor(palette::blue_t),
                                        QColor(palette::blue), ui_font(9, true)),
                       0, Qt::AlignTop);
        QLabel* label = make_label(row_widget, text, ui_font(10), palette::text, palette::card);
        label->setWordWrap(true);
        // Wrapping needs a width limit. If lpx leaves its input unchanged, 330 less 2 for the
        // frame margins and 24 for the box margins leaves 304, which holds the 22 wide circle, a
        // label of 250 and the gap.
        label->setMaximumWidth(lpx(250));
        label->setAlignment(align_right);
        place(row, label, 0, 8, 1);
        column->addWidget(row_widget);
    }

    column->addSpacing(16);
    QLabel* tip = make_label(
        box,
        "زر تسريع الحاسوب ينظف الملفات المؤقتة وسلة المهملات، وزر تفريغ السلة يحرر مساحة ما "
        "حذفته سابقا",
        ui_font(10, true), palette::green, palette::green_t);
    tip->setWordWrap(true);
    tip->setMaximumWidth(lpx(270));
    tip->setAlignment(align_right);
    tip->setStyleSheet(tip->styleSheet() + "QLabel { padding: 8px 10px; }");
    column->addWidget(tip);
    // The stretch takes the spare height, so the steps and the tip stay at the top.
    column->addStretch(1);
    return box;
}

void App::_clear_details() {
    details->hide();
    guide->show();
}

}  // namespace dustora::app
