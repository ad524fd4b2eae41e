/*
 * Shows a status text and has screen readers speak it as a notification. show_status changes the
 * text and the accessible name each time, but raises the notification only when the text is not
 * further progress of work already announced, which busy_ remembers between calls.
 */
#include "app/status_line.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/own_accessible.h"
#include "app/view_kit.h"

namespace dustora::app {

namespace {

// Its name is the status (the widget's accessible name, without marks).
class StatusLineAccessible : public QAccessibleWidget {
  public:
    explicit StatusLineAccessible(QLabel* line)
        : QAccessibleWidget(line, QAccessible::Notification) {}
};

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    own_accessible<StatusLine, StatusLineAccessible>(this);
    setAccessibleDescription("سطر الحالة");
}

void StatusLine::show_status(const QString& text, bool busy) {
    // Uses the previous call's busy_, so it must come before the assignment below.
    const bool progress_only = busy && busy_;
    busy_ = busy;
    setText(text);
    setAccessibleName(without_marks(text));
    if (progress_only)
        return;
    // Set only for announced statuses, so progress texts in between leave it unchanged.
    announced_ = accessibleName();
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace dustora::app
