/*
 * Builds a row of clickable labels above a stack of pages and keeps exactly one label painted as
 * current. add() registers a page and its label under the same index in tabs, frames and the
 * stacked layout, and select() relies on those indexes agreeing. Clicks go through select(), while
 * hovering only repaints the label through paint_tab().
 */
#include "app/tab_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/palette.h"
#include "app/ui_font.h"

namespace dustora::app {

namespace {

// A tab label that reports clicks and the pointer entering and leaving.
class TabLabel : public QLabel {
  public:
    TabLabel(const QString& title, QWidget* parent, std::function<void()> on_click,
             std::function<void(bool)> on_hover)
        : QLabel(title, parent), on_click_(std::move(on_click)), on_hover_(std::move(on_hover)) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            on_click_();
    }
    void enterEvent(QEnterEvent*) override { on_hover_(true); }
    void leaveEvent(QEvent*) override { on_hover_(false); }

  private:
    std::function<void()> on_click_;
    std::function<void(bool)> on_hover_;
};

}  // namespace

TabView::TabView(QWidget* master, std::function<void()> on_change_)
    : QWidget(master), on_change(std::move(on_change_)) {
    setObjectName("TabView");
    setStyleSheet(QString("#TabView { background: %1; }").arg(palette::bg));
    // A QWidget subclass paints its style sheet's background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar = new QWidget(this);
    auto* bar_row = new QHBoxLayout(bar);
    bar_row->setContentsMargins(0, 0, 0, 0);
    bar_row->setSpacing(0);
    // This stretch stays the last item of the row and pushes the tabs to its starting edge; add()
    // counts on it being there.
    bar_row->addStretch(1);
    column->addWidget(bar);

    body = new QWidget(this);
    body->setObjectName("TabBody");
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QString("#TabBody { background: %1; border: 1px solid %2; }")
                            .arg(palette::card, palette::line));
    pages_ = new QStackedLayout(body);
    // One pixel on each side keeps the pages from covering the border of the body.
    pages_->setContentsMargins(1, 1, 1, 1);
    column->addWidget(body, 1);
}

// Adds a page without selecting it. The lambdas keep the index by value, so tabs must not be
// removed or reordered afterwards.
void TabView::add(QWidget* frame, const QString& title) {
    const int idx = static_cast<int>(tabs.size());
    auto* tab = new TabLabel(
        title, bar, [this, idx] { select(idx); }, [this, idx](bool in) { paint_tab(idx, in); });
    tab->setFont(ui_font(10, true));
    tab->setCursor(Qt::PointingHandCursor);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    // Before the closing stretch: each new tab stands left of the previous one.
    const int at = row->count() - 1;
    // With only the stretch, count is 1 and at is 0: the gap goes to 0, the tab to 1 and the
    // stretch moves to 2. The next tab then gets its gap at 2 and lands at 3.
    row->insertSpacing(at, 3);
    row->insertWidget(at + 1, tab);
    tabs.push_back(tab);
    frames.push_back(frame);
    pages_->addWidget(frame);
    // A stacked layout makes its first page current and shows it, so the page is hidden until
    // select() asks for it.
    frame->hide();
    paint_tab(idx, false);
}

// Makes idx the current page; it must be an index that add() has handed out, as no range is
// checked. Selecting the current page again does nothing and does not call on_change.
void TabView::select(int idx) {
    if (idx == current)
        return;
    // A negative current means no page has been selected yet.
    if (current >= 0)
        frames[current]->hide();
    current = idx;
    pages_->setCurrentIndex(idx);
    // The layout does nothing when idx is already its current page, as page 0 is at the first
    // selection, so the frame hidden in add() needs showing here.
    frames[idx]->show();
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        paint_tab(i, false);
    }
    // Runs last, so the callback already sees the new current page and the repainted tabs.
    if (on_change)
        on_change();
}

void TabView::paint_tab(int idx, bool hovered) {
    const bool is_current = idx == current;
    // The current tab looks the same with the pointer over it, so entering it changes nothing.
    if (!is_current || !hovered) {
        const char* background = is_current ? palette::card
                                 : hovered  ? palette::gray_h
                                            : palette::gray;
        const char* foreground = is_current ? palette::blue : palette::muted;
        tabs[idx]->setStyleSheet(QString("QLabel { background: %1; color: %2; padding: 8px 18px; }")
                                     .arg(background, foreground));
    }
}

}  // namespace dustora::app
