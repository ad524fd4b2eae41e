#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <vector>

class QStackedLayout;

namespace dustora::app {

// A tab strip whose tabs stand at the right, over a page area.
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

    std::function<void()> on_change;
    QWidget* bar;
    QWidget* body;
    std::vector<QLabel*> tabs;
    std::vector<QWidget*> frames;
    int current = -1;

  private:
    void paint_tab(int idx, bool hovered);

    QStackedLayout* pages_;
};

}  // namespace dustora::app
