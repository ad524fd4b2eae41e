#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QWidget;

namespace dustora::app {

// A container with background `card` and a 1-pixel `line` border; not placed.
QFrame* card(QWidget* parent);
// A plain container painted in one palette colour.
QWidget* panel(QWidget* parent, const char* background);
// A label in a font and colours of the palette (background transparent when null).
QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const char* foreground,
                   const char* background = nullptr);
// Gives `label` the font and colours make_label gives.
void style_label(QLabel* label, const QFont& font, const char* foreground,
                 const char* background = nullptr);
// Recolours the text of a label that stands on a `card` background.
void set_card_label_colour(QLabel* label, const char* colour);
// The room around a widget in a row: pixels of gap on its left and on its
// right, and its share of the row's spare width.
struct Gaps {
    int left = 0;
    int right = 0;
    int stretch = 0;
};
// Adds `widget` to a row with its gaps; in the right-to-left window each
// next item stands left of the previous one.
void place(QBoxLayout* row, QWidget* widget, Gaps gaps = {});

// Enter and Return press `button` as Space does (a check box or a flat
// button outside a dialog answers Space alone).
void press_on_enter(QAbstractButton* button);

// Brings every layout under `top` up to date at once, inner ones first, so
// that a minimum size asked of `top` already counts every change inside it.
void settle_layouts(QWidget* top);
// Lays out `top` as if it were `size`, and every widget shown in it, at
// once: also where `top` is hidden, which Qt lays out only once shown.
void lay_out_now(QWidget* top, QSize size);

}  // namespace dustora::app
