/*
 * Draws a row-wrapping legend of checkable buttons and keeps at most one of them picked.
 * set_entries rebuilds the buttons, and a click goes through pick, which stores the choice, brings
 * every button in line with it and then calls the hook. One routine, place_entries, both measures
 * and places the rows, so the height told to a layout agrees with where the buttons end up. The
 * picked entry is held as an index into the buttons, which stand in entry order.
 */
#include "app/kit/legend_bar.h"

#include <QAbstractButton>
#include <QPainter>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/widget_kit.h"

namespace dustora::app {

namespace {

// One entry: its swatch on the side the reading starts from, then its text;
// drawn here so that nothing of the text is ever clipped beside the swatch.
class LegendEntry : public QAbstractButton {
  public:
    LegendEntry(QWidget* parent, QColor colour, const QString& text)
        : QAbstractButton(parent), colour_(std::move(colour)) {
        setText(text);
        setFont(ui_font(9));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(pad * 2 + swatch() + gap + metrics.horizontalAdvance(text()),
                     metrics.height() + pad);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The half-pixel inset puts the centre of the one-pixel outline on the middle of the edge
        // pixels, inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked())
            p.fillRect(box, QColor(palette::blue_t));
        if (isChecked() || hasFocus() || underMouse()) {
            p.setPen(QPen(QColor(hasFocus() || isChecked() ? palette::blue : palette::line), 1));
            p.drawRoundedRect(box, 3, 3);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int side = swatch();
        const QRect mark(rtl ? width() - pad - side : pad, (height() - side) / 2, side, side);
        p.fillRect(mark, colour_);
        p.setPen(QColor(palette::muted));
        // A one-pixel outline reaches one pixel past its rectangle's right and bottom, so the
        // rectangle is shrunk to keep it on the swatch.
        p.drawRect(mark.adjusted(0, 0, -1, -1));
        p.setPen(QColor(palette::text));
        const QRect words =
            rtl ? QRect(pad, 0, mark.left() - gap - pad, height())
                : QRect(mark.right() + gap, 0, width() - mark.right() - gap - pad, height());
        p.drawText(words, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }

  private:
    static constexpr int pad = 5;
    static constexpr int gap = 5;
    int swatch() const { return QFontMetrics(font()).height() - 4; }

    QColor colour_;
};

}  // namespace

LegendBar::LegendBar(QWidget* parent, std::function<void(std::optional<std::size_t>)> picked)
    : QWidget(parent), picked_hook_(std::move(picked)) {
    setAccessibleName("مفتاح الالوان");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LegendBar::set_entries(const std::vector<Entry>& entries) {
    for (QAbstractButton* button : buttons_)
        delete button;
    buttons_.clear();
    // The pick is kept by position, not by label: with four entries left, index 3 stays and index
    // 4 is dropped. The hook is not called for a dropped pick.
    if (picked_ && *picked_ >= entries.size())
        picked_.reset();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        auto* button = new LegendEntry(
            this, entry.colour,
            entry.share.isEmpty() ? entry.label : entry.label + " " + natural_run(entry.share));
        button->setChecked(picked_ == i);
        button->setAccessibleName(entry.share.isEmpty() ? entry.label
                                                        : entry.label + "، " + entry.share);
        button->setToolTip("اضغط لابراز هذا النوع في الخريطة");
        // A checkable button has already flipped itself when clicked arrives, so the choice is
        // made from picked_: with 2 picked, pressing 2 gives none and pressing 0 gives 0.
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this, i] { pick(picked_ == i ? std::nullopt : std::optional(i)); });
        press_on_enter(button);
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        buttons_.push_back(button);
    }
    place_entries(width());
    updateGeometry();
}

// For example, three entries 80 wide and 20 high in a width of 200: the second ends at 172, within
// 194, the third would end at 258 and starts a new row, and the height is 58.
int LegendBar::place_entries(int width, bool move) const {
    // Entries in rows from the side the reading starts, a new row when the
    // next would not fit, so that none is ever cut.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = margin;
    int y = margin;
    int row_height = 0;
    for (QAbstractButton* button : buttons_) {
        const QSize size = button->sizeHint();
        // The first entry of a row stays there even when it is wider than the bar; otherwise an
        // empty row would come before it.
        if (x > margin && x + size.width() > width - margin) {
            x = margin;
            y += row_height + spacing;
            row_height = 0;
        }
        if (move)
            button->setGeometry(rtl ? width - x - size.width() : x, y, size.width(), size.height());
        x += size.width() + spacing;
        row_height = std::max(row_height, size.height());
    }
    return y + row_height + margin;
}

bool LegendBar::hasHeightForWidth() const {
    return true;
}

int LegendBar::heightForWidth(int width) const {
    return place_entries(width, false);
}

QSize LegendBar::sizeHint() const {
    int wide = margin;
    // The spacing counted after the last entry is spare, so at this width all entries fit in one
    // row.
    for (QAbstractButton* button : buttons_)
        wide += button->sizeHint().width() + spacing;
    return QSize(wide + margin, heightForWidth(wide + margin));
}

QSize LegendBar::minimumSizeHint() const {
    // No minimum width is asked for, so the bar can be narrowed and wrap; the height follows its
    // present width.
    return QSize(0, heightForWidth(std::max(width(), 1)));
}

void LegendBar::resizeEvent(QResizeEvent*) {
    // A new width may need another number of rows.
    if (place_entries(width()) != height())
        updateGeometry();
}

void LegendBar::pick(std::optional<std::size_t> entry) {
    // Stored before the hook runs, so picked() already gives the new choice there. setChecked does
    // not emit clicked, so the loop does not come back here.
    picked_ = entry;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(picked_ == i);
    if (picked_hook_)
        picked_hook_(picked_);
}

}  // namespace dustora::app
