#include "app/status_line.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/view_kit.h"

namespace dustora::app {

namespace {

class StatusLineAccessible : public QAccessibleWidget {
  public:
    explicit StatusLineAccessible(QLabel* line)
        : QAccessibleWidget(line, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* status_line_accessibility(const QString&, QObject* object) {
    if (auto* line = dynamic_cast<StatusLine*>(object))
        return new StatusLineAccessible(line);
    return nullptr;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(status_line_accessibility);
        return true;
    }();
    static_cast<void>(installed);
    setAccessibleDescription("سطر الحالة");
    // An interface made while the base class was being built is Qt's own.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    if (made != nullptr && dynamic_cast<StatusLineAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void StatusLine::show_status(const QString& text, bool busy) {
    const bool progress_only = busy && busy_;
    busy_ = busy;
    setText(text);
    setAccessibleName(without_marks(text));
    if (progress_only)
        return;
    announced_ = accessibleName();
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace dustora::app
