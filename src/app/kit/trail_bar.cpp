#include "app/kit/trail_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"

namespace dustora::app {

namespace {

// The steps shown whole at the end of a long way, after its first.
constexpr std::size_t last_shown = 3;
// A step's name is cut in its middle past this many pixels (at scale 1).
constexpr int widest_step = 220;

}  // namespace

TrailBar::TrailBar(QWidget* parent, std::function<void(std::size_t)> chosen)
    : QWidget(parent), chosen_(std::move(chosen)) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(2);
    setAccessibleName("المجلد المعروض");
}

void TrailBar::set_steps(const std::vector<QString>& names) {
    names_ = names;
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont font = ui_font(10);
    const QFontMetrics metrics(font);
    const auto separator = [this, &font] {
        auto* mark = new QLabel("›", this);
        mark->setFont(font);
        mark->setStyleSheet(QString("color: %1;").arg(palette::muted));
        mark->setAccessibleName(QString());
        row_->addWidget(mark);
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names.size() > last_shown + 1 && i > 0 && i < names.size() - last_shown) {
            // The middle of a long way, once.
            if (i == 1) {
                separator();
                auto* gap = new QLabel("…", this);
                gap->setFont(font);
                gap->setToolTip(names[i]);
                row_->addWidget(gap);
            }
            continue;
        }
        if (i > 0)
            separator();
        // Each name keeps its own order: a path reads left to right, an
        // Arabic name right to left.
        const QString shown =
            natural_run(metrics.elidedText(names[i], Qt::ElideMiddle, widest_step));
        const bool here = i + 1 == names.size();
        auto* step = new QPushButton(shown, this);
        step->setFont(ui_font(10, here));
        step->setFlat(true);
        step->setCursor(here ? Qt::ArrowCursor : Qt::PointingHandCursor);
        step->setAccessibleName(names[i]);
        step->setToolTip(names[i]);
        step->setEnabled(!here);
        step->setFocusPolicy(here ? Qt::NoFocus : Qt::TabFocus);
        step->setStyleSheet(
            QString("QPushButton { border: none; padding: 2px 4px; color: %1; background: "
                    "transparent; } QPushButton:hover { text-decoration: underline; } "
                    "QPushButton:focus { outline: none; text-decoration: underline; }")
                .arg(here ? palette::text : palette::blue));
        QObject::connect(step, &QPushButton::clicked, this, [this, i] {
            if (chosen_)
                chosen_(i);
        });
        row_->addWidget(step);
    }
    row_->addStretch(1);
}

}  // namespace dustora::app
