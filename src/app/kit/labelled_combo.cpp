#include "app/kit/labelled_combo.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/kit/own_accessible.h"
#include "app/kit/path_field.h"
#include "app/kit/reader_events.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

class LabelledComboAccessible : public QAccessibleWidget {
  public:
    explicit LabelledComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // The name is the label (the widget's accessible name) and the choice.
    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value)
            return value_of(box);
        if (t == QAccessible::Name)
            return labelled_value(box->accessibleName(), value_of(box));
        return QAccessibleWidget::text(t);
    }

  private:
    static QString value_of(const QComboBox* box) {
        // A path field shows its path shortened; the value is the whole path.
        if (const auto* field = dynamic_cast<const PathField*>(box->lineEdit()))
            return field->path();
        return without_marks(box->currentText());
    }
};

}  // namespace

LabelledCombo::LabelledCombo(QWidget* parent, const QString& label) : QComboBox(parent) {
    own_accessible<LabelledCombo, LabelledComboAccessible>(this);
    setAccessibleName(label);
    // A reader speaks a changed name of what has the focus: the new choice.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this] { tell_readers(this, QAccessible::NameChanged); });
}

}  // namespace dustora::app
