#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace dustora::app {

// What each colour of a picture means: a swatch, a label and a share per
// entry, in as many rows as its width needs. Pressing an entry asks for it
// to stand out; pressing it again, for none.
class LegendBar : public QWidget {
  public:
    struct Entry {
        QColor colour;
        QString label;
        QString share;  // "" when the entry has none
    };

    LegendBar(QWidget* parent, std::function<void(std::optional<std::size_t>)> picked);

    // The entries anew; the one picked stays picked while it is still there.
    void set_entries(const std::vector<Entry>& entries);
    std::optional<std::size_t> picked() const { return picked_; }
    // The button of each entry, in order.
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int margin = 6;
    static constexpr int spacing = 6;

    void pick(std::optional<std::size_t> entry);
    // Lays the entries out in rows `width` wide (only measures them unless
    // `move`); the height the rows take.
    int place_entries(int width, bool move = true) const;

    std::function<void(std::optional<std::size_t>)> picked_hook_;
    std::optional<std::size_t> picked_;
    std::vector<QAbstractButton*> buttons_;
};

}  // namespace dustora::app
