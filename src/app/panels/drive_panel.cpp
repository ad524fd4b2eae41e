/*
 * Draws one card per drive, with its share in use, fill state and free space. show_drives keeps a
 * copy of the list it is given and builds the cards through card_for. set_slim and
 * show_unexplained each store one more piece of state, then run show_drives again on that copy.
 * Cards are replaced, not updated, so a pointer to one is dead after any of these rebuilds.
 */
#include "app/panels/drive_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/widget_kit.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

double fill_percentage(std::uint64_t total, std::uint64_t used) {
    // The casts come before the division, since whole numbers would give 0 for a partly full
    // drive: 150 used of 200 gives 75.0.
    return total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total) * 100.0;
}

FillState fill_state(double percentage) {
    // Both bounds are strict and the higher is tested first: 95 is red, exactly 90 is amber and
    // exactly 75 is green.
    if (percentage > 90)
        return {"ممتلئ", palette::red, palette::red_t};
    if (percentage > 75)
        return {"شبه ممتلئ", palette::amber, palette::amber_t};
    return {"جيد", palette::green, palette::green_t};
}

FillBar::FillBar(QWidget* parent, double percentage, const char* colour, int height)
    : QWidget(parent), percentage_(percentage), colour_(colour) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FillBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(palette::gray));
    const double w = width();
    // The free part lies on the left: at width 200 and 25 percent, left is 150 and the colour
    // covers 150 to 200.
    const double left = w - w * percentage_ / 100.0;
    p.fillRect(QRectF(left, 0, w - left, height()), colour_);
}

DrivePanel::DrivePanel(QWidget* parent, const Shell& shell) : QWidget(parent), lpx_(shell.lpx) {
    setObjectName("panel");
    // Without this attribute Qt does not paint a stylesheet background on a plain QWidget
    // subclass.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("QWidget#panel { background: %1; }").arg(palette::bg));
}

void DrivePanel::show_unexplained(const std::string& root, std::uint64_t bytes) {
    // A later scan of the same root replaces its figure.
    unexplained_[root] = bytes;
    show_drives(std::vector<platform::Drive>(drives_));
}

void DrivePanel::show_drives(const std::vector<platform::Drive>& drives) {
    drives_ = drives;
    // A widget takes a new layout only once the old one is gone. Deleting the layout leaves its
    // widgets alive, hence the loop after it.
    delete layout();
    // Direct children only: each card deletes its own labels and bar, so a list with those in it
    // would delete them twice.
    for (QWidget* old : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(8);
    // Six drives give n = 4, so the last, at index 5, lands in row 1, column 1.
    const int n = std::max(1, std::min(4, static_cast<int>(drives.size())));
    for (int column = 0; column < 4; ++column) {
        grid->setColumnStretch(column, column < n ? 1 : 0);
    }
    // The grid of the right-to-left window counts its columns from the
    // right, so the first drive stands rightmost.
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const platform::Drive& d = drives[i];
        // The sizes are unsigned, so free space above the total would wrap to a huge used value;
        // the min makes it 0.
        QWidget* card =
            card_for(d.root, d.letter, d.total, d.total - std::min(d.free, d.total), d.free);
        grid->addWidget(card, static_cast<int>(i) / n, static_cast<int>(i) % n);
        // Shown now, not at the next turn of the event loop, so that the
        // window's height is measured with it.
        card->show();
    }
}

void DrivePanel::set_slim(bool slim) {
    if (slim == slim_)
        return;
    slim_ = slim;
    show_drives(std::vector<platform::Drive>(drives_));
}

QWidget* DrivePanel::card_for(const std::string& root, const std::string& letter,
                              std::uint64_t total, std::uint64_t used, std::uint64_t free) {
    const double pct = fill_percentage(total, used);
    const FillState state = fill_state(pct);
    QFrame* box = card(this);
    box->setToolTip(QString::fromStdString(root));
    QLabel* heading = make_label(box, "القرص", ui_font(11, true), palette::text);
    QLabel* name =
        make_label(box, ltr_run(QString::fromStdString(letter)), ui_font(12, true), palette::blue);
    name->setAccessibleName(QString::fromStdString(letter));
    QLabel* chip = make_label(box, state.text, ui_font(9, true), state.colour, state.tint);
    // Appended, so that the style the label already has is kept.
    chip->setStyleSheet(chip->styleSheet() + "QLabel { padding: 1px 10px; }");
    auto* bar = new FillBar(box, pct, state.colour, lpx_(10));
    QLabel* left = make_label(
        box,
        "متبقي " + QString::fromStdString(fileinfo::ar_size(static_cast<double>(free))) + " من " +
            QString::fromStdString(fileinfo::ar_size(static_cast<double>(total))),
        ui_font(9), palette::muted);
    // Only the text is rounded: 90.4 reads 90% yet is red, because fill_state saw the exact value.
    QLabel* share =
        make_label(box, QString::number(static_cast<long long>(std::nearbyint(pct))) + "%",
                   ui_font(10, true), state.colour);
    QLabel* hidden = nullptr;
    // Found only if `root` is spelled exactly as it was given to show_unexplained; otherwise the
    // card has no such line.
    if (const auto found = unexplained_.find(root); found != unexplained_.end()) {
        hidden = make_label(box,
                            "لا تظهر في المجلدات " + QString::fromStdString(fileinfo::ar_size(
                                                         static_cast<double>(found->second))),
                            ui_font(9), palette::muted);
    }
    if (slim_) {
        // One line, read from the right: the drive, its state, the bar, the
        // share and what is left.
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 4, 12, 4);
        row->setSpacing(8);
        row->addWidget(heading);
        row->addWidget(name);
        row->addWidget(chip);
        // The bar alone stretches, taking the width the labels leave.
        row->addWidget(bar, 1);
        row->addWidget(share);
        row->addWidget(left);
        if (hidden != nullptr)
            row->addWidget(hidden);
        return box;
    }
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);

    // Made without a parent; addLayout below hands it to the column.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(heading);
    place(top, name, {.right = 6});
    top->addStretch(1);
    top->addWidget(chip);
    column->addLayout(top);

    column->addSpacing(7);
    column->addWidget(bar);
    column->addSpacing(7);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    footer->addWidget(left);
    footer->addStretch(1);
    footer->addWidget(share);
    column->addLayout(footer);
    if (hidden != nullptr)
        column->addWidget(hidden);
    return box;
}

}  // namespace dustora::app
