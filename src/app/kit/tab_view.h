#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <vector>

class QStackedLayout;

namespace dustora::app {

// A tab strip whose tabs stand at the right, over a page area. The strip is
// one stop of the Tab key, on the shown tab; the arrows move among the tabs.
// In a narrow strip the tabs' padding shrinks first; a title that still does
// not fit is cut after its last whole word that does, the whole title then
// in its tooltip (a screen reader always hears the whole title).
class TabView : public QWidget {
  public:
    explicit TabView(QWidget* master, std::function<void()> on_change = {});

    // Adds a page; `frame` must be a child of `body`.
    void add(QWidget* frame, const QString& title);
    // Shows page `idx`; selecting the current page does nothing.
    void select(int idx);
    // Shows the page `step` places after the current one, round the strip,
    // and focuses its tab.
    void step(int step);
    // A slim strip gives its tabs less room above and below their titles.
    void set_slim(bool slim);

    // Each tab's whole title, by tab.
    const QString& title(int idx) const;

    std::function<void()> on_change;
    QWidget* bar;
    QWidget* body;
    std::vector<QLabel*> tabs;
    std::vector<QWidget*> frames;
    int current = -1;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paint_tab(int idx, bool hovered);
    // Padding and titles as the strip's width allows.
    void fit_tabs();

    std::vector<QString> titles_;
    int padding_ = 18;  // each side of a tab's title
    bool slim_ = false;

    QStackedLayout* pages_;
};

}  // namespace dustora::app
