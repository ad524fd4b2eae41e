/*
 * Builds the junk tab and runs its scan and cleaning. Both jobs follow one path: a detached thread
 * fills a shared queue, and a poll every 100 ms takes the messages out and changes the widgets, so
 * the thread never touches them. Each tree item carries an integer id that is also the key of its
 * record in _junk_rows; the record holds the kind and size, the item only the shown text. The
 * summary is computed from the records, so a record must be updated before the total is shown
 * again.
 */
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <thread>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/shell/poll.h"
#include "cleaner/cleaner.h"
#include "cleaner/junk_finder.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

namespace {

enum JunkColumn { size_column, type_column, path_column };
const std::vector<Qt::Alignment> alignments{cell_right, cell_left, cell_left};
constexpr std::chrono::milliseconds junk_poll{100};
// Limits only the names listed in the cleaning question: with 11 folders chosen, 8 are named, but
// all 11 are cleaned and counted in the size.
constexpr int named_targets = 8;
constexpr int row_id_role = Qt::UserRole + 1;
constexpr const char* idle_text = "ملفات مؤقتة وكاش وسلة المهملات، امنة للحذف عادة";

// The id sits in the size column's data, so it must be read from that same column; an item without
// one gives 0.
int row_id(const QTreeWidgetItem* item) {
    return item->data(size_column, row_id_role).toInt();
}

void write_cells(QTreeWidgetItem* item, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column)
        item->setText(column, cells[column]);
}

QStringList folder_cells(const App::JunkRow& row) {
    return {size_cell(row.size), QString::fromStdString(row.label), display_path(row.path)};
}

}  // namespace

void App::_build_junk_tab() {
    QWidget* page = _tab_frame("المخلفات");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(page);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    // In the right-to-left toolbar the first placed stands at the right.
    junk_scan_btn = new Btn(
        bar, "فحص المخلفات", [this] { _scan_junk(); }, "primary");
    place(row, junk_scan_btn, 0, 0);
    junk_summary = make_label(bar, idle_text, ui_font(10, true), palette::muted, palette::card);
    place(row, junk_summary, 12, 12);
    row->addStretch(1);
    junk_bin_btn = new Btn(
        bar, "تفريغ سلة المهملات", [this] { _clean_recycle_bin(); }, "navy");
    place(row, junk_bin_btn, 0, 0);

    junk_tree = _scrolled(page);
    junk_tree->setAccessibleName("المخلفات");
    junk_tree->setRootIsDecorated(false);
    junk_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    set_columns(junk_tree, {"الحجم", "النوع", "الموقع"}, alignments);
    fit_columns(junk_tree, path_column,
                {{lpx(100), column_for(ui_font(10), widest_size)}, {lpx(200), lpx(60)}});
    connect(junk_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (const auto path = _junk_sel_path())
            _show_details_for(*path);
    });
    // Ids without a record are dropped, so the list can be shorter than the selection. The bin
    // appears in it as RECYCLE_BIN_ITEM.
    tab_selection_rules[3] = [this] {
        std::vector<std::string> selected;
        for (const int id : _selected_junk_rows()) {
            if (auto path = _junk_path(id))
                selected.push_back(std::move(*path));
        }
        return selected;
    };
}

std::vector<cleaner::JunkCandidate> App::_junk_candidates() const {
    return cleaner::expand_candidates(cleaner::junk_candidates(environment_source()));
}

// A size of 0 changes the label to the empty bin's; the location is a fixed text, since the bin
// has no folder path to show.
QStringList App::_bin_row_values(std::uint64_t size) {
    return {size_cell(size), size != 0 ? "سلة المهملات" : "سلة المهملات فارغة", "Recycle Bin"};
}

void App::_scan_junk() {
    if (_junk_busy)
        return;
    _junk_busy = true;
    // Items and records go together, so no item is left with an id that finds nothing. The id
    // counter is not reset here, so ids of an earlier scan do not come back.
    junk_tree->clear();
    _junk_rows.clear();
    junk_scan_btn->configure(Btn::State::disabled);
    _busy(true);
    _set_status("جاري فحص المخلفات", Tone::busy);
    // Held by both the thread and the poll, so the queue lives until the last of them lets go. The
    // candidates and the environment are gathered in the capture list, that is, on the calling
    // thread before the new one starts.
    auto q = std::make_shared<JunkScanQueue>();
    // Never joined; it reads only the list it was handed.
    std::thread([q, candidates = _junk_candidates(), env = environment_source()] {
        cleaner::scan_junk(candidates, env, *q);
    }).detach();
    poll(this, q, junk_poll,
         Overloaded{
             [this](const JunkRowFound& found) {
                 _add_junk_row(found.path, found.label, found.row_kind, found.size);
                 return Polling::go_on;
             },
             [this](const JunkScanDone&) {
                 _junk_busy = false;
                 _busy(false);
                 junk_scan_btn->configure(Btn::State::normal);
                 const std::uint64_t total = _show_junk_total();
                 set_card_label_colour(junk_summary, palette::green);
                 _set_status("اكتمل فحص المخلفات، نحو " + ar_size_text(total) + " قابلة للتحرير",
                             Tone::ok);
                 return Polling::done;
             },
         });
}

// Review rows are left out because their folder is not cleaned here: 300 MB of cache, 200 MB in
// the bin and 4 GB of downloads show as 500 MB.
std::uint64_t App::_show_junk_total() {
    std::uint64_t total = 0;
    for (const auto& [id, row] : _junk_rows) {
        if (row.kind != cleaner::JunkKind::review)
            total += row.size;
    }
    junk_summary->setText("اجمالي المخلفات القابلة للتنظيف نحو " + ar_size_text(total));
    return total;
}

void App::_add_junk_row(const std::string& path, const std::string& label, cleaner::JunkKind kind,
                        std::uint64_t size) {
    const JunkRow record{path, kind, size, label};
    auto* item = new QTreeWidgetItem(junk_tree);
    write_cells(item,
                kind == cleaner::JunkKind::bin ? _bin_row_values(size) : folder_cells(record));
    align_row(item, alignments);
    // Tested before the record is stored, so the count is that of the rows above: 0 for the first
    // row, 1 for the second, which gets the style.
    if (_junk_rows.size() % 2 == 1)
        style_row(item, RowStyle::even);
    const int id = ++_last_junk_row;
    item->setData(size_column, row_id_role, id);
    _junk_rows[id] = record;
}

QTreeWidgetItem* App::_junk_item(int id) const {
    for (int i = 0; i < junk_tree->topLevelItemCount(); ++i) {
        if (row_id(junk_tree->topLevelItem(i)) == id)
            return junk_tree->topLevelItem(i);
    }
    return nullptr;
}

// Reads the bin's size again and corrects its row. Without a bin row the summary stays untouched,
// so the idle text is not replaced by a total before a scan.
void App::_update_bin_row() {
    const std::uint64_t size = cleaner::recycle_bin_info(environment_source()).first;
    bool shown = false;
    for (auto& [id, row] : _junk_rows) {
        QTreeWidgetItem* item = row.kind == cleaner::JunkKind::bin ? _junk_item(id) : nullptr;
        if (item == nullptr)
            continue;
        row.size = size;
        write_cells(item, _bin_row_values(size));
        shown = true;
    }
    if (shown)
        _show_junk_total();
}

// The iterator walks the tree from the top, so the ids come in view order whatever order the rows
// were clicked in.
std::vector<int> App::_selected_junk_rows() const {
    std::vector<int> ids;
    for (QTreeWidgetItemIterator it(junk_tree, QTreeWidgetItemIterator::Selected); *it; ++it)
        ids.push_back(row_id(*it));
    return ids;
}

std::optional<std::string> App::_junk_path(int id) const {
    const auto found = _junk_rows.find(id);
    if (found == _junk_rows.end())
        return std::nullopt;
    if (found->second.kind == cleaner::JunkKind::bin)
        return RECYCLE_BIN_ITEM;
    return found->second.path;
}

std::optional<std::string> App::_junk_sel_path() const {
    const std::vector<int> ids = _selected_junk_rows();
    return ids.empty() ? std::nullopt : _junk_path(ids.front());
}

// Splits a mixed selection by kind and handles bin, review and clean rows in that order; the first
// two do not stop the third. Records are copied first, so the later steps do not depend on
// _junk_rows staying unchanged.
void App::_clean_junk_rows(const std::vector<int>& ids) {
    std::vector<std::pair<int, JunkRow>> records;
    for (const int id : ids) {
        if (const auto found = _junk_rows.find(id); found != _junk_rows.end())
            records.emplace_back(id, found->second);
    }
    const auto any = [&](cleaner::JunkKind kind) {
        return std::find_if(records.begin(), records.end(),
                            [kind](const auto& r) { return r.second.kind == kind; });
    };
    if (any(cleaner::JunkKind::bin) != records.end())
        _clean_recycle_bin();
    if (const auto review = any(cleaner::JunkKind::review); review != records.end()) {
        ui_->info("راجعها بنفسك",
                  "مجلد التنزيلات فيه ملفاتك الشخصية لذلك لا يحذفه البرنامج.\n"
                  "سيتم فتحه لتراجعه وتحذف ما لا تحتاجه بنفسك.");
        open_in_explorer(review->second.path);
    }
    // The id travels with the path so that the thread's message can be matched to its row.
    std::vector<std::pair<int, std::string>> targets;
    std::uint64_t total = 0;
    QStringList names;
    for (const auto& [id, row] : records) {
        if (row.kind != cleaner::JunkKind::clean)
            continue;
        targets.emplace_back(id, row.path);
        total += row.size;
        if (names.size() < named_targets)
            names << "  " + QString::fromStdString(row.label);
    }
    // A selection of only the bin or the downloads ends here, without the question.
    if (targets.empty())
        return;
    if (!ui_->ask_yes_no("تنظيف المخلفات",
                         "سيتم حذف محتويات هذه المجلدات نهائيا:\n\n" + names.join('\n') +
                             "\n\nالحجم نحو " + ar_size_text(total) +
                             ". المجلدات نفسها تبقى، والملفات المستخدمة حاليا ستبقى.\n\nمتابعة؟")) {
        return;
    }
    _busy(true);
    junk_scan_btn->configure(Btn::State::disabled);
    _set_status("جاري تنظيف المخلفات", Tone::busy);
    auto q = std::make_shared<JunkCleanQueue>();
    std::thread([q, targets] { cleaner::clean_junk(targets, *q); }).detach();
    poll(this, q, junk_poll,
         Overloaded{
             [this](const JunkRowCleaned& cleaned) {
                 QTreeWidgetItem* item = _junk_item(cleaned.row);
                 const auto found = _junk_rows.find(cleaned.row);
                 // A message for a row that is no longer listed is ignored. The record is updated
                 // before the cells, as they are written from it.
                 if (item != nullptr && found != _junk_rows.end()) {
                     found->second.size = cleaned.size;
                     write_cells(item, folder_cells(found->second));
                 }
                 return Polling::go_on;
             },
             [this](const JunkCleanDone& done) {
                 _show_junk_total();
                 _busy(false);
                 junk_scan_btn->configure(Btn::State::normal);
                 _refresh_drives();
                 const QString first = "تم تنظيف المخلفات وتحرير " + ar_size_text(done.freed) + ".";
                 _set_status(first, Tone::ok);
                 QString text = first;
                 if (done.skipped > 0) {
                     text += QString("\n\nبقي %1 ملف لانه مستخدم حاليا او يحتاج صلاحيات مدير.")
                                 .arg(QString::fromStdString(fileinfo::with_commas(done.skipped)));
                 }
                 // Shown last, so the button, the drives and the status line have already been
                 // handled while the message is open.
                 ui_->info("تنظيف المخلفات", text);
                 return Polling::done;
             },
         });
}

}  // namespace dustora::app
