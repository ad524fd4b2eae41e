/*
 * Fixes the widget's size at construction and paints from its width, so circle and number share
 * one centre.
 */
#include "app/kit/number_circle.h"

#include <QPainter>

namespace dustora::app {

NumberCircle::NumberCircle(QWidget* parent, int number, int diameter, QColor fill, QColor text,
                           QFont font)
    : QWidget(parent), number_(number), fill_(fill), text_(text), font_(std::move(font)) {
    setFixedSize(diameter, diameter);
}

void NumberCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = width();
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    // The one-pixel inset keeps the smoothed edge inside the widget: a diameter of 30 draws a
    // circle 28 wide.
    p.drawEllipse(QRectF(1, 1, d - 2, d - 2));
    p.setPen(text_);
    p.setFont(font_);
    p.drawText(QRect(0, 0, d, d), Qt::AlignCenter, QString::number(number_));
}

}  // namespace dustora::app
