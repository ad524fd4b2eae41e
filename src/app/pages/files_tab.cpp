/*
 * Fills a tab with the scan result's big files, narrowed by a category combo. Building the tab
 * wires the combo to a refill; the refill reads the combo's text back, matches it against the
 * label table and takes files in the result's own order until the row cap is reached. Rows are
 * tied to their paths as they are added, and selection, details and pruning read the path back
 * from the row, so they work on what is listed and not on the whole result.
 */
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/app.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "fileinfo/file_types.h"
#include "fileinfo/item_analysis.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

namespace {

enum FilesColumn { size_column, cat_column, owner_column, path_column };
// Counts the rows shown, not the files examined, so a narrow category is searched for beyond the
// first 800 files of the result.
constexpr int max_rows = 800;
const std::vector<Qt::Alignment> alignments{cell_right, cell_left, cell_left, cell_left};

}  // namespace

// The label doubles as the lookup key when the list is filled, so labels must differ from each
// other and from the combo's first entry, which stands for no filter.
const std::vector<std::pair<QString, std::string>> App::FILTER_CAT{
    {"وسائط", "media"},           {"مستندات", "doc"}, {"مضغوط", "archive"},  {"تنفيذي", "exec"},
    {"نظام او برنامج", "system"}, {"مخلفات", "junk"}, {"غير مصنف", "other"},
};

void App::_build_files_tab() {
    QWidget* page = _tab_frame("اكبر الملفات");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(page);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->addWidget(make_label(bar, "اعرض:", ui_font(10, true), palette::text, palette::card));
    filter_combo = new LabelledCombo(bar, "اعرض");
    filter_combo->addItem("الكل");
    for (const auto& [label, key] : FILTER_CAT)
        filter_combo->addItem(label);
    filter_combo->setMinimumContentsLength(22);
    filter_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    place(row, filter_combo, 6, 6);
    place(row, _hint(bar, "الملفات الاكبر من 5 ميكا"), 10, 10);
    row->addStretch(1);
    // activated fires when the user picks an entry, even the same one again, and not when code
    // changes the combo.
    connect(filter_combo, &QComboBox::activated, this, [this] { _populate_files(); });

    files_tree = _scrolled(page);
    files_tree->setAccessibleName("اكبر الملفات");
    files_tree->setRootIsDecorated(false);
    set_columns(files_tree, {"الحجم", "النوع", "تابع لـ", "المسار"}, alignments);
    fit_columns(files_tree, path_column,
                {{lpx(100), column_for(ui_font(10), widest_size)},
                 {lpx(150), lpx(60)},
                 {lpx(220), lpx(60)}});
    connect(files_tree, &QTreeWidget::itemDoubleClicked, this, [this] { _open_selected(); });
    // Clearing the selection yields no path, so the details stay as they were.
    connect(files_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (const auto path = _files_sel_path())
            _show_details_for(*path);
    });
    // Gives the selected paths from the top of the list down, whatever order they were selected
    // in.
    tab_selection_rules[1] = [this] {
        std::vector<std::string> selected;
        for (int i = 0; i < files_tree->topLevelItemCount(); ++i) {
            if (files_tree->topLevelItem(i)->isSelected()) {
                selected.push_back(row_path(files_tree->topLevelItem(i), path_column));
            }
        }
        return selected;
    };
}

QString App::filter_var() const {
    return filter_combo->currentText();
}

std::string App::_light_owner(const std::string& path, const Environment& env) {
    const fileinfo::Owner owner = fileinfo::_owner_from_path(path, env);
    return owner ? owner->first : "-";
}

// The old rows go before the result is checked, so without a result the tab is left empty.
void App::_populate_files() {
    files_tree->clear();
    if (!result)
        return;
    // Stays empty when the combo's text matches no label in the table, as with its first entry,
    // and then no file is filtered out.
    std::optional<std::string> wanted;
    for (const auto& [label, key] : FILTER_CAT) {
        if (label == filter_var())
            wanted = key;
    }
    // Read once for the whole list: it includes the user's folders file.
    const Environment env = platform::current_environment();
    int shown = 0;
    for (const auto& [path, size] : result->big_files) {
        const std::string_view category = fileinfo::category_of(path);
        if (wanted && category != *wanted)
            continue;
        auto* item = new QTreeWidgetItem(files_tree);
        item->setText(size_column, size_cell(size));
        align_row(item, alignments);
        item->setText(cat_column, QString::fromUtf8(fileinfo::_category_label(category)));
        item->setText(owner_column, QString::fromStdString(_light_owner(path, env)));
        item->setText(path_column, display_path(path));
        set_row_path(item, path_column, path);
        // shown still holds the number of rows before this one, so the second, fourth and later
        // even rows get the style.
        if (shown % 2 == 1)
            style_row(item, RowStyle::even);
        // The count rises before the comparison, so the loop ends right after row 800 is added.
        if (++shown == max_rows)
            break;
    }
}

// With several rows selected, the topmost one is returned.
std::optional<std::string> App::_files_sel_path() const {
    for (int i = 0; i < files_tree->topLevelItemCount(); ++i) {
        if (files_tree->topLevelItem(i)->isSelected())
            return row_path(files_tree->topLevelItem(i), path_column);
    }
    return std::nullopt;
}

// Runs from the last row up: deleting a row shifts those below it, which have been visited
// already, so the indexes still to come stay right. A row without a path is kept.
void App::_prune_files(const GoneTest& gone) {
    for (int i = files_tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = files_tree->topLevelItem(i);
        const std::string path = row_path(row, path_column);
        if (!path.empty() && gone(path))
            delete row;
    }
}

}  // namespace dustora::app
