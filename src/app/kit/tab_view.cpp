#include "app/kit/tab_view.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"

namespace dustora::app {

namespace {

constexpr const char* strip_name = "dustora-tab-strip";
constexpr const char* title_property = "dustora-title";
// A tab's padding each side of its title, at most and at least, and the gap
// between two tabs.
constexpr int widest_padding = 18;
constexpr int least_padding = 4;
constexpr int tab_gap = 3;
constexpr const char* parked_current = "dustora-parked-current";

// Screen readers take a view's current cell as focused even when its page is
// hidden, so a hidden page's views hold no current cell: it is parked on the
// view and taken back when the page shows again. The selection stays.
void park_current_cells(QWidget* page) {
    for (auto* view : page->findChildren<QAbstractItemView*>()) {
        QItemSelectionModel* model = view->selectionModel();
        if (model == nullptr)
            continue;
        view->setProperty(parked_current, QPersistentModelIndex(model->currentIndex()));
        model->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void restore_current_cells(QWidget* page) {
    for (auto* view : page->findChildren<QAbstractItemView*>()) {
        QItemSelectionModel* model = view->selectionModel();
        const QVariant parked = view->property(parked_current);
        // A view given a new current cell while hidden keeps that one.
        if (model != nullptr && parked.isValid() && !model->currentIndex().isValid())
            model->setCurrentIndex(parked.value<QPersistentModelIndex>(),
                                   QItemSelectionModel::NoUpdate);
        view->setProperty(parked_current, QVariant());
    }
}

// A step past either end: a step of it reaches the first or the last tab.
constexpr int first_or_last = 1000;

// A tab label that reports clicks, keys and the pointer entering and leaving.
class TabLabel : public QLabel {
  public:
    TabLabel(const QString& title, QWidget* parent, std::function<void()> on_click,
             std::function<void(bool)> on_hover, std::function<void(int)> on_step)
        : QLabel(title, parent),
          on_click_(std::move(on_click)),
          on_hover_(std::move(on_hover)),
          on_step_(std::move(on_step)) {
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            on_click_();
    }
    // The tabs stand from right to left: Left goes to the next one; Home
    // and End go to the first and the last.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Left:
                on_step_(1);
                break;
            case Qt::Key_Right:
                on_step_(-1);
                break;
            case Qt::Key_Home:
                on_step_(-first_or_last);
                break;
            case Qt::Key_End:
                on_step_(first_or_last);
                break;
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                on_click_();
                break;
            default:
                QLabel::keyPressEvent(event);
        }
    }
    void enterEvent(QEnterEvent*) override { on_hover_(true); }
    void leaveEvent(QEvent*) override { on_hover_(false); }

  private:
    std::function<void()> on_click_;
    std::function<void(bool)> on_hover_;
    std::function<void(int)> on_step_;
};

// A tab as a screen reader knows it: a page tab with its selected state and
// a press action.
class TabAccessible : public QAccessibleWidget {
  public:
    explicit TabAccessible(QWidget* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->property(title_property).toString();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = widget()->property("selected").toBool();
        s.focusable = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction())
            return;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &press);
    }
};

QAccessibleInterface* tab_accessibility(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    // A tab is known by the strip it stands in: its own name is set only
    // after QLabel's constructor may already have asked for its interface.
    if (qobject_cast<QLabel*>(widget) != nullptr && widget->parentWidget() != nullptr &&
        widget->parentWidget()->objectName() == strip_name)
        return new TabAccessible(widget);
    if (widget->objectName() == strip_name)
        return new QAccessibleWidget(widget, QAccessible::PageTabList, "علامات التبويب");
    return nullptr;
}

// The words of `title` from its start that fit in `width` with an ellipsis
// after them; where not even the first word fits, as much of it as does.
QString whole_words(const QString& title, const QFontMetrics& metrics, int width) {
    const QString ellipsis(QChar(0x2026));
    const QStringList words = title.split(' ');
    QString shown = words.front();
    for (qsizetype n = 1; n < words.size(); ++n) {
        const QString longer = shown + ' ' + words[n];
        if (metrics.horizontalAdvance(longer + ellipsis) > width)
            break;
        shown = longer;
    }
    if (metrics.horizontalAdvance(shown + ellipsis) > width)
        return metrics.elidedText(title, Qt::ElideRight, width);
    return shown + ellipsis;
}

}  // namespace

TabView::TabView(QWidget* master, std::function<void()> on_change_)
    : QWidget(master), on_change(std::move(on_change_)) {
    setObjectName("TabView");
    setStyleSheet(QString("#TabView { background: %1; }").arg(palette::bg));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    static const bool installed = [] {
        QAccessible::installFactory(tab_accessibility);
        return true;
    }();
    static_cast<void>(installed);
    bar = new QWidget(this);
    bar->setObjectName(strip_name);
    auto* bar_row = new QHBoxLayout(bar);
    bar_row->setContentsMargins(0, 0, 0, 0);
    bar_row->setSpacing(0);
    bar_row->addStretch(1);
    column->addWidget(bar);

    body = new QWidget(this);
    body->setObjectName("TabBody");
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QString("#TabBody { background: %1; border: 1px solid %2; }")
                            .arg(palette::card, palette::line));
    pages_ = new QStackedLayout(body);
    pages_->setContentsMargins(1, 1, 1, 1);
    column->addWidget(body, 1);
}

void TabView::add(QWidget* frame, const QString& title) {
    const int idx = static_cast<int>(tabs.size());
    auto* tab = new TabLabel(
        title, bar, [this, idx] { select(idx); }, [this, idx](bool in) { paint_tab(idx, in); },
        [this, idx](int step) {
            const int last = static_cast<int>(tabs.size()) - 1;
            const int next = std::clamp(idx + step, 0, last);
            if (next == idx)
                return;
            select(next);
            tabs[next]->setFocus(Qt::TabFocusReason);
        });
    tab->setFont(ui_font(10, true));
    tab->setCursor(Qt::PointingHandCursor);
    tab->setProperty(title_property, title);
    // Only the shown tab is a stop of the Tab key.
    tab->setFocusPolicy(Qt::ClickFocus);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    // Before the closing stretch: each new tab stands left of the previous one.
    const int at = row->count() - 1;
    row->insertSpacing(at, tab_gap);
    row->insertWidget(at + 1, tab);
    tabs.push_back(tab);
    titles_.push_back(title);
    frames.push_back(frame);
    pages_->addWidget(frame);
    frame->hide();
    fit_tabs();
}

const QString& TabView::title(int idx) const {
    return titles_.at(static_cast<std::size_t>(idx));
}

void TabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_tabs();
}

void TabView::fit_tabs() {
    const int count = static_cast<int>(tabs.size());
    if (count == 0)
        return;
    const QFontMetrics metrics = tabs.front()->fontMetrics();
    // Measured as the labels measure themselves.
    std::vector<int> widths;
    int words = 0;
    for (const QString& title : titles_) {
        widths.push_back(metrics.boundingRect(QRect(), Qt::TextSingleLine, title).width() + 1);
        words += widths.back();
    }
    // The padding is the same on every tab; the spare width sets it.
    const int room = width() - count * tab_gap;
    padding_ = std::clamp((room - words) / (2 * count), least_padding, widest_padding);
    // Where the titles do not fit, the shorter ones stay whole and the rest
    // share what they leave.
    std::vector<bool> whole(widths.size(), false);
    int left = room - 2 * count * padding_;
    int cut = count;
    for (bool settled = false; !settled && cut > 0;) {
        settled = true;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (!whole[i] && widths[i] <= left / cut) {
                whole[i] = true;
                left -= widths[i];
                --cut;
                settled = false;
            }
        }
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const QString& title = titles_[i];
        const QString shown = whole[i] ? title : whole_words(title, metrics, left / cut - 1);
        tabs[i]->setText(shown);
        tabs[i]->setToolTip(shown == title ? QString() : title);
        paint_tab(static_cast<int>(i), false);
    }
}

void TabView::select(int idx) {
    if (idx == current)
        return;
    if (current >= 0) {
        park_current_cells(frames[current]);
        frames[current]->hide();
    }
    current = idx;
    pages_->setCurrentIndex(idx);
    frames[idx]->show();
    restore_current_cells(frames[idx]);
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        paint_tab(i, false);
        tabs[i]->setProperty("selected", i == idx);
        tabs[i]->setFocusPolicy(i == idx ? Qt::StrongFocus : Qt::ClickFocus);
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(tabs[i], changed);
        QAccessible::updateAccessibility(&event);
    }
    if (on_change)
        on_change();
}

void TabView::step(int step) {
    const int count = static_cast<int>(tabs.size());
    if (count == 0)
        return;
    select(((current + step) % count + count) % count);
    // The shown tab takes the focus, so a screen reader names it, and the
    // focus of a page that went away does not fall on whatever is next.
    tabs[current]->setFocus(Qt::TabFocusReason);
}

void TabView::set_slim(bool slim) {
    if (slim == slim_)
        return;
    slim_ = slim;
    for (int idx = 0; idx < static_cast<int>(tabs.size()); ++idx)
        paint_tab(idx, false);
}

void TabView::paint_tab(int idx, bool hovered) {
    const bool is_current = idx == current;
    if (!is_current || !hovered) {
        const char* background = is_current ? palette::card
                                 : hovered  ? palette::gray_h
                                            : palette::gray;
        const char* foreground = is_current ? palette::blue : palette::muted;
        tabs[idx]->setStyleSheet(
            QString("QLabel { background: %1; color: %2; padding: %3px %4px; }")
                .arg(background, foreground)
                .arg(slim_ ? 3 : 8)
                .arg(padding_));
    }
}

}  // namespace dustora::app
