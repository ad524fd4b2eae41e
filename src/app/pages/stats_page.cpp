/*
 * Shows statistics of a scan's files in three tables, by year of last change, by size range and by
 * extension, under a line naming the folder counted and one with the total, the median and two
 * percentiles. A refresh asks the hooks for the scan, the chosen folder and the filter, has the
 * statistics computed from them and fills the tables. The page keeps a copy of what it filled in,
 * and table rows and that copy share one order. Activating a row goes the other way: its index
 * finds the entry in the copy, which becomes filter fields handed to a hook.
 */
#include "app/pages/stats_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/shell/size_texts.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

namespace {

// One alignment per column, so a table that uses this list needs exactly four headings and four
// cells in a row.
const std::vector<Qt::Alignment> four_columns{cell_start, cell_end, cell_end, cell_end};

QString count_cell(std::uint64_t count) {
    return QString::fromStdString(fileinfo::with_commas(count));
}

// Takes a fraction of one, not a percentage: 0.256 gives "25.6%".
QString share_cell(double share) {
    return QString::number(share * 100, 'f', 1) + "%";
}

// A table of its own column, headed by `title`.
QTreeWidget* table(QWidget* parent, QHBoxLayout* row, const QString& title,
                   const QStringList& headings) {
    // Each table's first heading names what it counts: no title row above it.
    QWidget* box = panel(parent, palette::card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QTreeWidget* view = _scrolled(box);
    view->setAccessibleName(title);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    set_columns(view, headings, four_columns);
    // The equal stretch of 1 lets the three tables share the width evenly.
    row->addWidget(box, 1);
    return view;
}

}  // namespace

StatsPage::StatsPage(QWidget* frame, Shell shell, Hooks hooks)
    : frame_(frame), shell_(std::move(shell)), hooks_(std::move(hooks)) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    // The cast is unchecked: it relies on the toolbar's layout being a horizontal box.
    auto* top = static_cast<QHBoxLayout*>(bar->layout());
    scope_ = make_label(bar, "", ui_font(10, true), palette::text, palette::card);
    place(top, scope_, {.left = 10});
    percentiles_ = _hint(bar, "");
    place(top, percentiles_, {.left = 10});
    top->addStretch(1);
    bar->setToolTip("اضغط صفا لتصفية ما يطابقه");
    QWidget* tables = panel(frame, palette::card);
    auto* row = new QHBoxLayout(tables);
    row->setContentsMargins(4, 0, 4, 4);
    row->setSpacing(8);
    // Placed right to left: the first table stands rightmost.
    tables->setLayoutDirection(Qt::RightToLeft);
    years_ =
        table(tables, row, "حسب سنة اخر تعديل", {"سنة اخر تعديل", "الملفات", "الحجم", "النسبة"});
    sizes_ = table(tables, row, "حسب الحجم", {"الحجم من", "الى", "الملفات", "الحجم"});
    extensions_ = table(tables, row, "حسب الامتداد", {"الامتداد", "الملفات", "الحجم", "النسبة"});
    column->addWidget(tables, 1);
    for (QTreeWidget* view : {years_, sizes_, extensions_}) {
        // The view is the context object, so the connection ends with the view, not with the page;
        // the page must live as long as its tables do.
        QObject::connect(view, &QTreeWidget::itemActivated, view,
                         [this, view](QTreeWidgetItem* item) {
                             activate(view, view->indexOfTopLevelItem(item));
                         });
    }
}

void StatsPage::clear() {
    for (QTreeWidget* view : {years_, sizes_, extensions_})
        view->clear();
    scope_->setText("");
    percentiles_->setText("");
    // Emptied together with the tables, so that no row index can reach entries of an earlier scan.
    shown_ = {};
}

// Returns early while the frame is hidden and leaves the old contents in place, so it has to be
// called again once the page comes into view.
void StatsPage::refresh() {
    // Counting a large scan takes a while: only a page in view does it.
    if (!frame_->isVisible())
        return;
    const scan::ScanResult* whole = hooks_.whole();
    // No scan leaves the line blank, while a scan without file records says so.
    if (!whole || whole->records.empty()) {
        clear();
        scope_->setText(whole ? "لا تتوفر سجلات الملفات لهذا الفحص" : "");
        return;
    }
    const scan::FileRecords& records = whole->records;
    // Folder 0 stands for the root of the scan. It also serves when the chosen path matches no
    // recorded folder.
    std::uint32_t folder = 0;
    QString where = "جذر الفحص";
    if (const auto chosen = hooks_.chosen_folder()) {
        for (std::uint32_t i = 0; i < records.folder_count(); ++i) {
            if (records.folder_path(i) == *chosen) {
                folder = i;
                where = display_path(*chosen);
                break;
            }
        }
    }
    // Declared outside the branch because the statistics take a pointer into it; without a filter
    // that pointer is null.
    std::optional<filter::FilterOutcome> outcome;
    if (const auto& compiled = hooks_.filter())
        outcome = filter::apply(records, *compiled, folder);
    fill(filter::statistics(records, folder, outcome ? &outcome->matches : nullptr));
    scope_->setText("احصاءات " + where + (outcome ? "، ما يطابق التصفية" : ""));
}

void StatsPage::fill(const filter::FileStatistics& stats) {
    shown_ = stats;
    for (QTreeWidget* view : {years_, sizes_, extensions_})
        view->clear();
    for (const auto& row : stats.years) {
        // Building an item with the table as parent appends it, which keeps row n equal to entry n
        // of the copy. Sorting the view or skipping an entry here would make a row activate the
        // wrong filter.
        auto* item = new QTreeWidgetItem(
            years_, {row.year ? QString::number(*row.year) : "غير معروفة", count_cell(row.count),
                     size_cell(row.bytes), share_cell(row.share)});
        align_row(item, four_columns);
    }
    for (const auto& row : stats.sizes) {
        auto* item = new QTreeWidgetItem(sizes_, {size_cell(row.low), size_cell(row.high),
                                                  count_cell(row.count), size_cell(row.bytes)});
        align_row(item, four_columns);
    }
    for (const auto& row : stats.extensions) {
        auto* item = new QTreeWidgetItem(
            extensions_,
            {row.extension.empty() ? "بلا امتداد" : QString::fromStdString("." + row.extension),
             count_cell(row.count), size_cell(row.bytes), share_cell(row.share)});
        align_row(item, four_columns);
    }
    percentiles_->setText("الملفات: " + count_cell(stats.count) + " بحجم " +
                          ar_size_text(stats.bytes) + "، الوسيط " + ar_size_text(stats.median) +
                          "، المئين 90 " + ar_size_text(stats.p90) + "، المئين 99 " +
                          ar_size_text(stats.p99));
}

void StatsPage::activate(QTreeWidget* view, int row) {
    // The index is -1 when the item is not a top-level one.
    if (row < 0)
        return;
    FilterBar::Fields fields;
    if (view == years_ && row < static_cast<int>(shown_.years.size())) {
        const auto& year = shown_.years[static_cast<std::size_t>(row)].year;
        if (!year)
            return;  // no filter picks the files whose time is unknown
        // The two bounds are the first days of neighbouring years: 2023 gives 2023-01-01 and
        // 2024-01-01.
        fields.newer = QString("%1-01-01").arg(*year);
        fields.older = QString("%1-01-01").arg(*year + 1);
    } else if (view == sizes_ && row < static_cast<int>(shown_.sizes.size())) {
        const auto& bucket = shown_.sizes[static_cast<std::size_t>(row)];
        // The bounds go out as plain digits, not as the formatted text of the cells, so no
        // rounding shifts them.
        fields.min = QString::number(bucket.low);
        fields.max = QString::number(bucket.high);
    } else if (view == extensions_ && row < static_cast<int>(shown_.extensions.size())) {
        const std::string& extension = shown_.extensions[static_cast<std::size_t>(row)].extension;
        // Extensions are counted without case, so the filter matches them so.
        fields.name = extension.empty() ? "" : QString::fromStdString("*." + extension);
        fields.fold_case = true;
        // Leaves before the hook is called, so the current filter stays as it was.
        if (extension.empty())
            return;  // no pattern picks a name without a dot alone
    } else {
        return;
    }
    // The fields start out fresh on each activation, so only those of the activated table are set
    // here.
    hooks_.set_filter(fields);
}

}  // namespace dustora::app
