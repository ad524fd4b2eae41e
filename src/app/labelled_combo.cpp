/*
 * Gives a LabelledCombo an accessibility interface that reports its label as the name and its
 * choice as the value. The constructor registers a factory with Qt, which then builds that
 * interface when one is asked for such a box.
 */
#include "app/labelled_combo.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/path_field.h"
#include "app/view_kit.h"

namespace dustora::app {

namespace {

class LabelledComboAccessible : public QAccessibleWidget {
  public:
    explicit LabelledComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Name)
            return box->accessibleName();
        if (t == QAccessible::Value) {
            // A path field shows its path shortened; the value is the whole path.
            if (const auto* field = dynamic_cast<const PathField*>(box->lineEdit()))
                return field->path();
            return without_marks(box->currentText());
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* labelled_accessibility(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<LabelledCombo*>(object))
        return new LabelledComboAccessible(box);
    // Null tells Qt that this factory does not serve the object, so it goes on to its others.
    return nullptr;
}

}  // namespace

LabelledCombo::LabelledCombo(QWidget* parent, const QString& label) : QComboBox(parent) {
    // The static initialiser runs once per process, so later boxes do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(labelled_accessibility);
        return true;
    }();
    static_cast<void>(installed);
    setAccessibleName(label);
    // An interface made while the base class was being built is Qt's own.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    // Once the cached interface is deleted, the next query goes through the factory, whose cast
    // succeeds now that the object is a LabelledCombo.
    if (made != nullptr && dynamic_cast<LabelledComboAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace dustora::app
