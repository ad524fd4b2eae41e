#include "app/kit/elided_label.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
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
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // Whole words leave from the middle, the start keeping the odd one: a
    // word cut inside ("…غابايت") reads as another word.
    const QStringList words = whole.split(' ');
    const QString ellipsis(QChar(0x2026));
    for (qsizetype kept = words.size() - 1; kept >= 2; --kept) {
        const qsizetype head = (kept + 1) / 2;
        const QString shown = QStringList(words.mid(0, head)).join(' ') + " " + ellipsis + " " +
                              QStringList(words.mid(words.size() - (kept - head))).join(' ');
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    return metrics.elidedText(whole, Qt::ElideMiddle, width);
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
