#include "app/kit/labelled_combo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWidget>
#include <QWindow>

#include "app/kit/own_accessible.h"
#include "app/kit/path_field.h"
#include "app/kit/reader_events.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

// A path field shows its path shortened; the value is the whole path.
QString value_of(const QComboBox* box) {
    if (const auto* field = dynamic_cast<const PathField*>(box->lineEdit()))
        return field->path();
    return without_marks(box->currentText());
}

// The choice of a drop-down that is not editable, as its one item: screen
// readers take a drop-down's changed name as redundant and speak the item the
// focus goes to, so a new choice is told as the focus going to this item.
class ChoiceAccessible : public QAccessibleInterface {
  public:
    explicit ChoiceAccessible(QComboBox* box) : box_(box) {}

    bool isValid() const override { return box_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return box_ != nullptr ? box_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(box_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && box_ != nullptr ? value_of(box_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return parent() != nullptr ? parent()->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State shown;
        shown.focusable = true;
        shown.focused = box_ != nullptr && box_->hasFocus();
        shown.selectable = true;
        shown.selected = true;
        return shown;
    }

  private:
    QPointer<QComboBox> box_;
};

class LabelledComboAccessible : public QAccessibleWidget {
  public:
    explicit LabelledComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {
        auto* choice = new ChoiceAccessible(box);
        choice_ = QAccessible::registerAccessibleInterface(choice);
    }
    ~LabelledComboAccessible() override { QAccessible::deleteAccessibleInterface(choice_); }
    // A new choice is a new item: a reader speaks the focus going to an item
    // it has not already the focus on.
    void renew_choice() {
        QAccessible::deleteAccessibleInterface(choice_);
        choice_ = QAccessible::registerAccessibleInterface(
            new ChoiceAccessible(static_cast<QComboBox*>(widget())));
    }
    LabelledComboAccessible(const LabelledComboAccessible&) = delete;
    LabelledComboAccessible& operator=(const LabelledComboAccessible&) = delete;

    // The name is the label (the widget's accessible name) and the choice.
    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Value)
            return value_of(box);
        if (t == QAccessible::Name)
            return labelled_value(box->accessibleName(), value_of(box));
        return QAccessibleWidget::text(t);
    }

    // An editable drop-down has its field as its child instead.
    int childCount() const override {
        return QAccessibleWidget::childCount() + (has_choice() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        if (has_choice() && index == QAccessibleWidget::childCount())
            return QAccessible::accessibleInterface(choice_);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (has_choice() && child == QAccessible::accessibleInterface(choice_))
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

  private:
    bool has_choice() const { return !static_cast<const QComboBox*>(widget())->isEditable(); }

    QAccessible::Id choice_;
};

// The drop-down's list draws each choice in its own direction.
class ChoiceDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = natural_run(option->text);
    }
};

}  // namespace

void LabelledCombo::paintEvent(QPaintEvent* event) {
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = natural_run(option.currentText);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

LabelledCombo::LabelledCombo(QWidget* parent, const QString& label) : QComboBox(parent) {
    own_accessible<LabelledCombo, LabelledComboAccessible>(this);
    setItemDelegate(new ChoiceDelegate(this));
    setAccessibleName(label);
    // The name tells the new choice; with the focus here, the focus goes to
    // the choice (a drop-down's last child), which readers speak.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        tell_readers(this, QAccessible::NameChanged);
        auto* shown =
            dynamic_cast<LabelledComboAccessible*>(QAccessible::queryAccessibleInterface(this));
        if (shown != nullptr && hasFocus() && !isEditable()) {
            shown->renew_choice();
            tell_readers(this, QAccessible::Focus, shown->childCount() - 1);
        }
    });
}

}  // namespace dustora::app
