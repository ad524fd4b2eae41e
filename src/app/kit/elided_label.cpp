/*
 * Lets a layout squeeze a label below its text's width and paints a shortened copy to fit.
 * Painting and the tooltip both ask for the same shortened text, so the tooltip appears only when
 * something is really left out.
 */
#include "app/kit/elided_label.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace dustora::app {

namespace {

// The least a shortened text keeps: about this many characters.
constexpr int fewest_characters = 12;

}  // namespace

QSize ElidedLabel::minimumSizeHint() const {
    // QLabel would ask for the whole text's width; the cap lowers that, and a shorter text keeps
    // its own smaller width.
    const QSize whole = QLabel::minimumSizeHint();
    return {std::min(whole.width(), fontMetrics().averageCharWidth() * fewest_characters),
            whole.height()};
}

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

bool ElidedLabel::event(QEvent* event) {
    // A shortened text shows whole as the label's tooltip.
    if (event->type() == QEvent::ToolTip && shown_text() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The alignment is resolved first so that left and right swap in a right-to-left layout.
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown_text(), foregroundRole());
}

}  // namespace dustora::app
