#include "app/kit/view_speech.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QTimer>
#include <QTreeWidget>

#include "app/kit/own_accessible.h"

namespace dustora::app {

namespace {

std::function<void(QAccessibleEvent*)>& views_ear() {
    static std::function<void(QAccessibleEvent*)> ear;
    return ear;
}

bool heard() {
    return QAccessible::isActive() || views_ear();
}

void tell(QAccessibleEvent* event) {
    if (views_ear())
        views_ear()(event);
    else
        QAccessible::updateAccessibility(event);
}

// A notice a screen reader speaks when it is shown: Qt's bridge passes no
// change of a row's expanded state on, so the change is also told in words.
// It is a notice only while it has words, which it keeps a few seconds:
// Qt shows it again with the tab that holds its view, and an old or empty
// notice would be spoken then.
class RowNews : public QWidget {
  public:
    explicit RowNews(QWidget* parent);
    void say(const QString& words) {
        setAccessibleName(words);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        tell(&shown);
        forget_.start();
    }

  private:
    QTimer forget_;
};

class RowNewsAccessible : public QAccessibleWidget {
  public:
    explicit RowNewsAccessible(RowNews* news) : QAccessibleWidget(news) {}
    QAccessible::Role role() const override {
        return widget()->accessibleName().isEmpty() ? QAccessible::Client
                                                    : QAccessible::Notification;
    }
};

RowNews::RowNews(QWidget* parent) : QWidget(parent) {
    own_accessible<RowNews, RowNewsAccessible>(this);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    forget_.setSingleShot(true);
    forget_.setInterval(3000);
    QObject::connect(&forget_, &QTimer::timeout, this, [this] { setAccessibleName({}); });
}

// The index among a tree view's accessible children of the cell at `index`:
// the rows as shown, the header row first, each row as many cells as there
// are columns.
int accessible_child(const QTreeWidget* view, const QModelIndex& index) {
    int row = 1;
    for (QModelIndex above = view->indexAbove(index); above.isValid();
         above = view->indexAbove(above))
        ++row;
    return row * view->columnCount() + index.column();
}

void speak_current(QTreeWidget* view) {
    const QModelIndex current = view->currentIndex();
    if (!heard() || !current.isValid() || !view->hasFocus())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(accessible_child(view, current.siblingAtColumn(0)));
    tell(&event);
}

void speak_expansion(QTreeWidget* view, QTreeWidgetItem* item, RowNews* news) {
    // Only a change of the row the user is on: a fill that opens the root
    // says nothing.
    if (!heard() || !view->hasFocus() || item != view->currentItem())
        return;
    QAccessible::State changed;
    changed.expanded = true;
    QAccessibleStateChangeEvent event(view, changed);
    event.setChild(accessible_child(view, view->indexFromItem(item, 0)));
    tell(&event);
    news->say(item->isExpanded() ? "مفتوح" : "مغلق");
}

// Selects the row the focus lands on when nothing is selected and tells it.
void take_focus(QTreeWidget* view, bool select) {
    QTreeWidgetItem* row = view->currentItem();
    if (row == nullptr)
        row = view->topLevelItem(0);
    if (!view->hasFocus() || row == nullptr)
        return;
    const bool moved = row != view->currentItem();
    if (select && !view->selectionModel()->hasSelection())
        view->setCurrentItem(row);
    // A row made current is told by Qt itself.
    if (!moved)
        speak_current(view);
}

class FocusSpeaker : public QObject {
  public:
    explicit FocusSpeaker(QTreeWidget* view) : QObject(view), view_(view) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt announces the view itself after its focus-in event is handled,
        // so the current row is told once that is done. A click selects a
        // row of its own.
        if (event->type() == QEvent::FocusIn) {
            const bool select = static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
            QTimer::singleShot(0, view_, [view = view_, select] { take_focus(view, select); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeWidget* view_;
};

}  // namespace

void hear_views(std::function<void(QAccessibleEvent*)> ear) {
    views_ear() = std::move(ear);
}

void speak_rows(QTreeWidget* view) {
    view->installEventFilter(new FocusSpeaker(view));
    auto* news = new RowNews(view);
    QObject::connect(view, &QTreeWidget::itemExpanded, view,
                     [view, news](QTreeWidgetItem* item) { speak_expansion(view, item, news); });
    QObject::connect(view, &QTreeWidget::itemCollapsed, view,
                     [view, news](QTreeWidgetItem* item) { speak_expansion(view, item, news); });
}

void toggle_current_row(QTreeWidget* view) {
    QTreeWidgetItem* row = view->currentItem();
    if (row != nullptr && row->childCount() > 0)
        row->setExpanded(!row->isExpanded());
}

}  // namespace dustora::app
