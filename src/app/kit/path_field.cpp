#include "app/kit/path_field.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyle>
#include <QStyleOptionFrame>

#include "app/kit/own_accessible.h"
#include "app/kit/reader_events.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

// The pixels QLineEdit keeps between its contents and its text, at each side.
constexpr int text_margin = 2;

// Screen readers hear the whole path, not the shortened text with its marks,
// after the field's label in its name, where every reader finds it.
class PathFieldAccessible : public QAccessibleWidget {
  public:
    explicit PathFieldAccessible(PathField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        const QString& path = static_cast<const PathField*>(widget())->path();
        if (t == QAccessible::Value)
            return path;
        if (t == QAccessible::Name)
            return labelled_value(widget()->accessibleName(), path);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.readOnly = true;
        return shown;
    }
};

}  // namespace

PathField::PathField(QWidget* parent) : QLineEdit(parent) {
    // Runs in the constructor's body, where the object already counts as a PathField, which the
    // factory's cast needs.
    own_accessible<PathField, PathFieldAccessible>(this);
    setReadOnly(true);
}

void PathField::set_path(const QString& path) {
    const bool changed = path != path_;
    path_ = path;
    show_path();
    if (changed)
        tell_readers(this, QAccessible::NameChanged);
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
    // What remains is the room for text: contents 200 wide with no margins leave 196.
    const int width = contents.width() - margins.left() - margins.right() - 2 * text_margin;
    setText(elided_path(path_, fontMetrics(), width));
    // Setting the text moves the cursor to its end; going back to 0 keeps the start in view.
    setCursorPosition(0);
}

}  // namespace dustora::app
