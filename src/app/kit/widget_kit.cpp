/*
 * Builds and styles the small widgets that pages are made of, and runs Qt's layouts at once where
 * Qt would wait. The containers carry an object name that their style sheet selects by, so their
 * background and border stay off the widgets inside them. The two layout functions walk the widget
 * tree in opposite orders: settle_layouts from the inside out, lay_out_now from the top down.
 */
#include "app/kit/widget_kit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include "app/kit/palette.h"

namespace dustora::app {

namespace {

// The cast to QAbstractButton is unchecked, so this filter may sit on buttons alone;
// press_on_enter's parameter type sees to that.
class EnterPresses : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QAbstractButton*>(watched)->click();
                // True ends the event here: neither the button nor a parent widget handles the key
                // again.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void press_on_enter(QAbstractButton* button) {
    // The button is the filter's parent and deletes it with itself.
    button->installEventFilter(new EnterPresses(button));
}

QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName("card");
    frame->setStyleSheet(QString("QFrame#card { background: %1; border: 1px solid %2; }")
                             .arg(palette::card, palette::line));
    return frame;
}

QWidget* panel(QWidget* parent, const char* background) {
    auto* widget = new QWidget(parent);
    widget->setObjectName("panel");
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QString("QWidget#panel { background: %1; }").arg(background));
    return widget;
}

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const char* foreground,
                   const char* background) {
    auto* label = new QLabel(text, parent);
    style_label(label, font, foreground, background);
    return label;
}

void style_label(QLabel* label, const QFont& font, const char* foreground, const char* background) {
    label->setFont(font);
    label->setStyleSheet(QString("QLabel { color: %1; background: %2; }")
                             .arg(foreground, background ? background : "transparent"));
}

void set_card_label_colour(QLabel* label, const char* colour) {
    // A new style sheet replaces the old one whole, so the background has to be named again.
    label->setStyleSheet(
        QString("QLabel { color: %1; background: %2; }").arg(colour, palette::card));
}

void place(QBoxLayout* row, QWidget* widget, Gaps gaps) {
    // Rows of the right-to-left window are laid out from the right edge.
    row->addSpacing(gaps.right);
    row->addWidget(widget, gaps.stretch);
    row->addSpacing(gaps.left);
}

void settle_layouts(QWidget* top) {
    // Pre-order reversed: every widget's layout after those inside it.
    const QList<QWidget*> inner = top->findChildren<QWidget*>();
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
        if (QLayout* layout = (*it)->layout())
            layout->activate();
    }
    if (QLayout* layout = top->layout())
        layout->activate();
}

void lay_out_now(QWidget* top, QSize size) {
    QLayout* layout = top->layout();
    if (layout == nullptr)
        return;
    layout->activate();
    // The layout gets the size directly, without `top` being resized; the children then have their
    // new sizes, which the recursion passes on.
    layout->setGeometry(QRect(QPoint(0, 0), size));
    for (QWidget* child : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Asked relative to `top`, so a child counts as shown even while `top` itself is hidden.
        if (child->isVisibleTo(top))
            lay_out_now(child, child->size());
    }
}

}  // namespace dustora::app
