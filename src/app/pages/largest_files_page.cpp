/*
 * Fills a list with the biggest files of a scan result and an owner suggested by each path.
 * populate() is the one place that makes rows: the filter, a new result and a change of size kind
 * all lead to it, and it reads the result and the kind through references each time. Each row also
 * carries its path, which the selection, the details and the pruning read instead of the displayed
 * text.
 */
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/file_categories.h"
#include "app/pages/largest_files_page.h"
#include "app/pages/size_kind_choice.h"
#include "app/shell/size_texts.h"
#include "fileinfo/file_types.h"
#include "fileinfo/item_analysis.h"
#include "fileinfo/size_text.h"
#include "platform/system.h"

namespace dustora::app {

namespace {

// Column numbers, in the order of the header texts and of `alignments`.
enum FilesColumn { size_column, cat_column, owner_column, path_column };
constexpr int max_rows = 800;
const std::vector<Qt::Alignment> alignments{cell_end, cell_start, cell_start, cell_start};

}  // namespace

// The result and the size kind are kept by reference: they must outlive the page, and a change in
// them shows at the next populate().
LargestFilesPage::LargestFilesPage(QWidget* frame, const Shell& shell, PageHooks hooks,
                                   const std::optional<scan::ScanResult>& result,
                                   const scan::SizeKind& kind)
    : result_(result), kind_(kind), owner_least_(shell.lpx(60)) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->addWidget(make_label(bar, "اعرض:", ui_font(10, true), palette::text, palette::card));
    filter_combo_ = new LabelledCombo(bar, "اعرض");
    // This entry is no category, so populate() finds no key for it and filters nothing.
    filter_combo_->addItem("الكل");
    for (const auto& [label, key] : file_categories())
        filter_combo_->addItem(label);
    // With the policy below, the width follows this count of characters and not the longest label.
    filter_combo_->setMinimumContentsLength(22);
    filter_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    place(row, filter_combo_, {.left = 6, .right = 6});
    kind_choice_ = new SizeKindChoice(bar, row, kind, hooks.choose_size_kind);
    place(row, _hint(bar, "الملفات الاكبر من 5 ميكا"), {.left = 10, .right = 10});
    row->addStretch(1);
    // `activated` fires for the user's choices only, so setting the index from code does not
    // refill the list.
    QObject::connect(filter_combo_, &QComboBox::activated, filter_combo_, [this] { populate(); });

    files_tree_ = _scrolled(frame);
    files_tree_->setAccessibleName("اكبر الملفات");
    files_tree_->setRootIsDecorated(false);
    set_columns(files_tree_, {"الحجم", "النوع", "تابع لـ", "المسار"}, alignments);
    fit_columns(files_tree_, path_column,
                {{shell.lpx(100), column_for(ui_font(10), widest_size)},
                 {shell.lpx(150), shell.lpx(60)},
                 {shell.lpx(220), owner_least_}});
    wire_view(files_tree_, hooks, [this] { return details_path(); });
}

// Walking from the top row down gives the view order that the base class promises.
std::vector<RowItem> LargestFilesPage::selected_items() const {
    std::vector<RowItem> selected;
    for (int i = 0; i < files_tree_->topLevelItemCount(); ++i) {
        if (files_tree_->topLevelItem(i)->isSelected())
            selected.push_back(
                {RowItem::Kind::path, row_path(files_tree_->topLevelItem(i), path_column)});
    }
    return selected;
}

void LargestFilesPage::clear() {
    files_tree_->clear();
}

std::string LargestFilesPage::light_owner(const std::string& path, const Environment& env) {
    const fileinfo::Owner owner = fileinfo::_owner_from_path(path, env);
    return owner ? owner->first : "-";
}

void LargestFilesPage::populate() {
    files_tree_->clear();
    // The list is already cleared here, so a missing result leaves it empty rather than stale.
    if (!result_)
        return;
    // Stays empty when the chosen text matches no category label, which means every category
    // passes.
    std::optional<std::string> wanted;
    for (const auto& [label, key] : file_categories()) {
        if (label == filter_combo_->currentText())
            wanted = key;
    }
    // Read once for the whole list: it includes the user's folders file.
    const Environment env = platform::current_environment();
    int shown = 0;
    // Nothing is sorted here: the rows keep the order big_files_by() gives, and the cut at
    // `max_rows` relies on the largest coming first.
    for (const auto& [path, size] : scan::big_files_by(*result_, kind_)) {
        const std::string_view category = fileinfo::category_of(path);
        if (wanted && category != *wanted)
            continue;
        auto* item = new QTreeWidgetItem(files_tree_);
        item->setText(size_column, size_cell(size));
        align_row(item, alignments);
        item->setText(cat_column, QString::fromUtf8(fileinfo::_category_label(category)));
        item->setText(owner_column, QString::fromStdString(light_owner(path, env)));
        item->setText(path_column, display_path(path));
        // The cell shows display_path(), a text for reading; the path itself is stored for later
        // comparisons.
        set_row_path(item, path_column, path);
        if (shown % 2 == 1)
            style_row(item, RowStyle::even);
        // Counts rows that passed the filter, not files looked at: with 5000 files of which 900
        // match, the first 800 matches are shown.
        if (++shown == max_rows)
            break;
    }
    // The owner column takes what its texts need ("-" alone needs little),
    // so that the paths keep the room.
    const int owner = content_width(files_tree_, owner_column, ui_font(10), ui_font(10, true));
    // The least width may not exceed the wanted one. With `owner_least_` at 60, a content of 35
    // gives {35, 35} and a content of 180 gives {180, 60}.
    refit_column(files_tree_, owner_column, {owner, std::min(owner, owner_least_)});
}

// With several rows selected, the topmost one supplies the path.
std::optional<std::string> LargestFilesPage::details_path() const {
    for (int i = 0; i < files_tree_->topLevelItemCount(); ++i) {
        if (files_tree_->topLevelItem(i)->isSelected())
            return row_path(files_tree_->topLevelItem(i), path_column);
    }
    return std::nullopt;
}

void LargestFilesPage::size_kind_changed() {
    kind_choice_->show_kind(kind_);
    // Taken before populate(), which deletes the items; a path can be found again in the new rows,
    // an item pointer could not.
    const std::optional<std::string> selected = details_path();
    populate();
    for (int i = 0; selected && i < files_tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = files_tree_->topLevelItem(i);
        // If the file is not among the rows for the new size kind, the loop ends without a match
        // and nothing is selected.
        if (row_path(row, path_column) == *selected) {
            files_tree_->setCurrentItem(row);
            files_tree_->scrollToItem(row);
            break;
        }
    }
}

void LargestFilesPage::prune(const scan::RemovedPaths& removed) {
    // Goes backwards because deleting a row moves the later ones up; the indexes still to be
    // visited stay right.
    for (int i = files_tree_->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = files_tree_->topLevelItem(i);
        const std::string path = row_path(row, path_column);
        if (!path.empty() && removed.gone(path))
            delete row;
    }
}

}  // namespace dustora::app
