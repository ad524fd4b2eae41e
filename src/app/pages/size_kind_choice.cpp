/*
 * Offers the two size kinds as a drop-down and keeps the choice between runs as text under one
 * settings key. The item's position stands for the kind, in both directions: index_of turns a kind
 * into it and the kinds array turns it back.
 */
#include "app/pages/size_kind_choice.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/widget_kit.h"

namespace dustora::app {

namespace {

// In the order of the drop-down's items.
constexpr scan::SizeKind kinds[] = {scan::SizeKind::length, scan::SizeKind::on_disk};

const QString setting = "sizes/kind";

int index_of(scan::SizeKind kind) {
    return kind == scan::SizeKind::on_disk ? 1 : 0;
}

}  // namespace

SizeKindChoice::SizeKindChoice(QWidget* bar, QHBoxLayout* row, scan::SizeKind kind,
                               std::function<void(scan::SizeKind)> chosen)
    : LabelledCombo(bar, "الحجم") {
    row->addWidget(make_label(bar, "الحجم:", ui_font(10, true), palette::text, palette::card));
    addItems({"حجم الملفات", "الحجم على القرص"});
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    show_kind(kind);
    place(row, this, {.left = 6, .right = 6});
    // activated is not sent by setCurrentIndex, so show_kind does not come back as a choice.
    QObject::connect(this, &QComboBox::activated, this,
                     [chosen = std::move(chosen)](int index) { chosen(kinds[index]); });
}

void SizeKindChoice::show_kind(scan::SizeKind kind) {
    setCurrentIndex(index_of(kind));
}

scan::SizeKind remembered_size_kind(UiSeam& ui) {
    // Any other text, including none, falls back to length.
    return ui.remembered(setting) == "on_disk" ? scan::SizeKind::on_disk : scan::SizeKind::length;
}

void remember_size_kind(UiSeam& ui, scan::SizeKind kind) {
    ui.remember(setting, kind == scan::SizeKind::on_disk ? "on_disk" : "length");
}

}  // namespace dustora::app
