#include "app/kit/labelled_combo.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/kit/own_accessible.h"
#include "app/kit/path_field.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

class LabelledComboAccessible : public QAccessibleWidget {
  public:
    explicit LabelledComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // The name is the widget's accessible name, the label, as for every widget.
    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value) {
            // A path field shows its path shortened; the value is the whole path.
            if (const auto* field = dynamic_cast<const PathField*>(box->lineEdit()))
                return field->path();
            return without_marks(box->currentText());
        }
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

LabelledCombo::LabelledCombo(QWidget* parent, const QString& label) : QComboBox(parent) {
    own_accessible<LabelledCombo, LabelledComboAccessible>(this);
    setAccessibleName(label);
}

}  // namespace dustora::app
