#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;

namespace dustora::app {

// The way from a top folder down to the one shown, as steps from the right
// ("/ › مستندات › تقارير"): each step but the last is a button that goes
// back to its folder; the last is where the user is. A way longer than the
// bar keeps its first step and as many of its last as fit, the middle left
// out as "…", and shortens the names in their middle.
class TrailBar : public QWidget {
  public:
    TrailBar(QWidget* parent, std::function<void(std::size_t step)> chosen);

    void set_steps(const std::vector<QString>& names);
    // The names as given, first to last.
    const std::vector<QString>& steps() const { return names_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuild();

    std::function<void(std::size_t)> chosen_;
    std::vector<QString> names_;
    QHBoxLayout* row_;
    int built_width_ = -1;
};

}  // namespace dustora::app
