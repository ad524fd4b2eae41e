/*
 * Lays out a row of step buttons that is torn down and built again when the names are set or the
 * bar's width changes. rebuild first finds what fits, dropping middle steps before it shortens
 * names, and then draws from the two results, last_shown and widest, so measuring and drawing must
 * agree on fonts, padding and separators. A click passes the step's index to the callback given at
 * construction.
 */
#include "app/kit/trail_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/widget_kit.h"

namespace dustora::app {

namespace {

// A step's name is cut in its middle past this many pixels (at scale 1).
constexpr int widest_step = 220;
constexpr int narrowest_step = 60;
// Matches the 4px the style sheet pads on each side of a step; change both together.
constexpr int step_padding = 8;

}  // namespace

TrailBar::TrailBar(QWidget* parent, std::function<void(std::size_t)> chosen)
    : QWidget(parent), chosen_(std::move(chosen)) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(2);
    setAccessibleName("المجلد المعروض");
    // The steps fit the width the bar is given; they never widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TrailBar::set_steps(const std::vector<QString>& names) {
    names_ = names;
    rebuild();
}

void TrailBar::resizeEvent(QResizeEvent*) {
    // A change of height alone does not alter what fits.
    if (width() != built_width_)
        rebuild();
}

void TrailBar::rebuild() {
    built_width_ = width();
    // takeAt hands over the item, but the item does not own its widget, so both are deleted; for
    // the closing stretch widget() is null.
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (names_.empty())
        return;
    const QFont font = ui_font(10);
    const QFont bold = ui_font(10, true);
    const QFontMetrics metrics(font);
    // The 4 is the row's spacing of 2 on each side of the mark.
    const int separator = metrics.horizontalAdvance("›") + 4;
    const int room = std::max(width(), 1);
    // The first step and as many of the last as fit, each name as wide as
    // the room allows; the middle of a long way is "…".
    std::size_t last_shown = names_.size() - 1;
    int widest = widest_step;
    // With 5 names and last_shown 2, steps 0, 3 and 4 are counted, plus the "…" and three
    // separators.
    const auto needed = [&] {
        int total = 0;
        const std::size_t shown = 1 + last_shown;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (i > 0 && i < names_.size() - last_shown)
                continue;
            total += std::min(widest, QFontMetrics(i + 1 == names_.size() ? bold : font)
                                          .horizontalAdvance(names_[i])) +
                     step_padding;
        }
        if (shown < names_.size())
            total += metrics.horizontalAdvance("…") + separator;
        return total + static_cast<int>(shown - 1) * separator;
    };
    while (needed() > room && last_shown > 1)
        --last_shown;
    // Names narrow only once no more steps can be dropped: from 220 by 20 down to 60, where it
    // stops even if the row is still too wide.
    while (needed() > room && widest > narrowest_step)
        widest -= 20;

    const auto add_separator = [this, &font] {
        auto* mark = new QLabel("›", this);
        mark->setFont(font);
        mark->setStyleSheet(QString("color: %1;").arg(palette::muted));
        row_->addWidget(mark);
    };
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i > 0 && i < names_.size() - last_shown) {
            // The one "…" stands for all the hidden steps, which begin at index 1.
            if (i == 1) {
                add_separator();
                auto* gap = new QLabel("…", this);
                gap->setFont(font);
                gap->setToolTip(names_[i]);
                row_->addWidget(gap);
            }
            continue;
        }
        if (i > 0)
            add_separator();
        const bool here = i + 1 == names_.size();
        // Each name keeps its own order: a path reads left to right, an
        // Arabic name right to left.
        const QString shown = natural_run(
            QFontMetrics(here ? bold : font).elidedText(names_[i], Qt::ElideMiddle, widest));
        auto* step = new QPushButton(shown, this);
        step->setFont(here ? bold : font);
        step->setFlat(true);
        step->setCursor(here ? Qt::ArrowCursor : Qt::PointingHandCursor);
        step->setAccessibleName(names_[i]);
        step->setToolTip(names_[i]);
        step->setEnabled(!here);
        step->setFocusPolicy(here ? Qt::NoFocus : Qt::TabFocus);
        step->setStyleSheet(
            QString("QPushButton { border: none; padding: 2px 4px; color: %1; background: "
                    "transparent; } QPushButton:hover { text-decoration: underline; } "
                    "QPushButton:focus { outline: none; text-decoration: underline; }")
                .arg(here ? palette::text : palette::blue));
        // i counts the hidden steps too: with 5 names and last_shown 2, the second button shown
        // reports 3.
        QObject::connect(step, &QPushButton::clicked, this, [this, i] {
            if (chosen_)
                chosen_(i);
        });
        press_on_enter(step);
        row_->addWidget(step);
    }
    row_->addStretch(1);
}

}  // namespace dustora::app
