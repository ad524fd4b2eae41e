/*
 * Shows a path fitted to the width of a read-only field. The full path stays in path_, and the
 * text is derived from it again at each resize, never from the text already shortened.
 */
#include "app/path_field.h"

#include <QStyle>
#include <QStyleOptionFrame>

#include "app/view_kit.h"

namespace dustora::app {

namespace {

// The pixels QLineEdit keeps between its contents and its text, at each side.
constexpr int text_margin = 2;

}  // namespace

PathField::PathField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}

void PathField::set_path(const QString& path) {
    path_ = path;
    show_path();
}

void PathField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    show_path();
}

void PathField::show_path() {
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this);
    const QMargins margins = textMargins();
    // Contents 200 pixels wide with no text margins leave 196 for the text.
    const int width = contents.width() - margins.left() - margins.right() - 2 * text_margin;
    setText(elided_path(path_, fontMetrics(), width));
    // setText puts the cursor at the end, which can scroll the start out of view.
    setCursorPosition(0);
}

}  // namespace dustora::app
