/*
 * Lists the folders whose contents can be cleared, together with the Recycle Bin, and cleans the
 * chosen ones. A scan and a cleaning each run as a job that puts messages into a shared queue; a
 * poll every 100 ms turns these into rows, totals and status texts. Each row lives twice, as a
 * tree item carrying a number and as a record in `state_.rows` under that number, so both must be
 * added and cleared together. Cleaning works from those records, so it has nothing to do until
 * rows have been added.
 */
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/junk_page.h"
#include "app/shell/kept_text.h"
#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
#include "cleaner/cleaner.h"
#include "cleaner/cleaning_jobs.h"
#include "cleaner/junk_finder.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

namespace {

// The values are the tree's column numbers, so the header texts, `alignments` and the cell lists
// must keep this order.
enum JunkColumn { size_column, type_column, path_column };
const std::vector<Qt::Alignment> alignments{cell_end, cell_start, cell_start};
constexpr std::chrono::milliseconds junk_poll{100};
// The question before a cleaning names at most this many folders, while its size counts all of
// them: of ten folders, eight are named and ten are added up.
constexpr int named_targets = 8;
// Holds the row's identifier beside the size cell's text, so rewriting the text leaves the
// identifier alone.
constexpr int row_id_role = Qt::UserRole + 1;
constexpr const char* idle_text = "ملفات مؤقتة وكاش وسلة المهملات، امنة للحذف عادة";

// An item without an identifier gives 0, which matches no row because add_row() numbers from 1.
int row_id(const QTreeWidgetItem* item) {
    return item->data(size_column, row_id_role).toInt();
}

void write_cells(QTreeWidgetItem* item, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column)
        item->setText(column, cells[column]);
}

QStringList folder_cells(const JunkRow& row) {
    return {size_cell(row.size), QString::fromStdString(row.label), display_path(row.path)};
}

}  // namespace

// `state` holds references, so the map of rows and the busy flag must outlive the page.
JunkPage::JunkPage(QWidget* frame, Shell shell, Hooks hooks, State state)
    : shell_(std::move(shell)), hooks_(std::move(hooks)), state_(state) {
    // The parameters were moved from above; from here on only `shell_` and `hooks_` may be read.
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    // The cast is unchecked: it relies on _toolbar() giving its bar a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    // In the right-to-left toolbar the first placed stands at the right.
    junk_scan_btn_ = new Btn(bar, "فحص المخلفات", [this] { scan(); }, {.kind = Btn::Kind::primary});
    place(row, junk_scan_btn_);
    junk_summary_ = make_label(bar, idle_text, ui_font(10, true), palette::muted, palette::card);
    place(row, junk_summary_, {.left = 12, .right = 12});
    row->addStretch(1);
    junk_bin_btn_ = new Btn(bar, "تفريغ سلة المهملات", [this] { hooks_.empty_bin(); },
                            {.kind = Btn::Kind::navy});
    place(row, junk_bin_btn_);

    junk_tree_ = _scrolled(frame);
    junk_tree_->setAccessibleName("المخلفات");
    junk_tree_->setRootIsDecorated(false);
    junk_tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    set_columns(junk_tree_, {"الحجم", "النوع", "الموقع"}, alignments);
    fit_columns(junk_tree_, path_column,
                {{shell_.lpx(100), column_for(ui_font(10), widest_size)},
                 {shell_.lpx(200), shell_.lpx(60)}});
    // The list binds no double-click, and so no Enter.
    wire_view(
        junk_tree_, hooks_.page, [this] { return details_path(); }, EnterKey::nothing);
}

// The environment is asked for at each call, not kept from an earlier one.
std::vector<cleaner::JunkCandidate> JunkPage::candidates() const {
    return cleaner::expand_candidates(cleaner::junk_candidates(hooks_.environment()));
}

// The cells stand in the order of JunkColumn, as in folder_cells(); a size of 0 selects the text
// that says the bin is empty.
QStringList JunkPage::bin_row_values(std::uint64_t size) {
    return {size_cell(size), size != 0 ? "سلة المهملات" : "سلة المهملات فارغة", "Recycle Bin"};
}

void JunkPage::scan() {
    // The flag is shared with the window by reference, so a second request while it is set is
    // dropped rather than queued.
    if (state_.busy)
        return;
    state_.busy = true;
    // Items and records go together: an item left without its record could be selected and yet
    // stand for nothing.
    junk_tree_->clear();
    state_.rows.clear();
    junk_scan_btn_->configure(Btn::State::disabled);
    shell_.busy(true);
    shell_.set_status("جاري فحص المخلفات", Tone::busy);
    // Shared between the job that writes and the poll that reads, so the queue lives until both
    // have let go of it.
    auto q = std::make_shared<cleaner::JunkScanQueue>();
    // It reads only the list it was handed.
    shell_.jobs.run(JobEffect::reads, nullptr,
                    [q, candidates = candidates(), env = hooks_.environment()] {
                        // The list and the environment were copied when the lambda was made, so
                        // the job calls no hook and touches no member of the page.
                        cleaner::scan_junk(candidates, env, *q);
                    });
    // What a handler returns steers the poll: a found row keeps it going, the closing message ends
    // it.
    poll(junk_tree_, q, junk_poll,
         Overloaded{
             [this](const cleaner::JunkRowFound& found) {
                 add_row(found.path, found.label, found.row_kind, found.size);
                 return Polling::go_on;
             },
             [this](const cleaner::JunkScanDone&) {
                 // Without this reset every later scan() would return at its first check.
                 state_.busy = false;
                 shell_.busy(false);
                 junk_scan_btn_->configure(Btn::State::normal);
                 const std::uint64_t total = show_total();
                 set_card_label_colour(junk_summary_, palette::green);
                 shell_.set_status(
                     "اكتمل فحص المخلفات، نحو " + ar_size_text(total) + " قابلة للتحرير", Tone::ok);
                 return Polling::done;
             },
         });
}

// Adds up the records, not the cell texts, so a caller must store new sizes first. Review rows are
// left out because this page does not delete them: a clean row of 300 bytes, a bin of 200 and a
// review row of 5000 give 500.
std::uint64_t JunkPage::show_total() {
    std::uint64_t total = 0;
    for (const auto& [id, row] : state_.rows) {
        if (row.kind != cleaner::JunkKind::review)
            total += row.size;
    }
    junk_summary_->setText("اجمالي المخلفات القابلة للتنظيف نحو " + ar_size_text(total));
    return total;
}

void JunkPage::add_row(const std::string& path, const std::string& label, cleaner::JunkKind kind,
                       std::uint64_t size) {
    const JunkRow record{path, kind, size, label};
    auto* item = new QTreeWidgetItem(junk_tree_);
    write_cells(item, kind == cleaner::JunkKind::bin ? bin_row_values(size) : folder_cells(record));
    align_row(item, alignments);
    // Asked before the record goes in, so the second row sees one record and gets the stripe, the
    // fourth sees three, and so on.
    if (state_.rows.size() % 2 == 1)
        style_row(item, RowStyle::even);
    // The counter does not restart with a new scan, so a number held from an earlier list cannot
    // point at a row of the present one.
    const int id = ++last_row_;
    item->setData(size_column, row_id_role, id);
    state_.rows[id] = record;
}

// Searches the rows one by one and gives null when none carries `id`; callers must check for that.
QTreeWidgetItem* JunkPage::item_of(int id) const {
    for (int i = 0; i < junk_tree_->topLevelItemCount(); ++i) {
        if (row_id(junk_tree_->topLevelItem(i)) == id)
            return junk_tree_->topLevelItem(i);
    }
    return nullptr;
}

// Rewrites the bin's row in place, which keeps its position and selection. With no such row in the
// list, the summary keeps its text.
void JunkPage::bin_changed() {
    const std::uint64_t size = cleaner::recycle_bin_info(hooks_.environment()).first;
    bool shown = false;
    for (auto& [id, row] : state_.rows) {
        QTreeWidgetItem* item = row.kind == cleaner::JunkKind::bin ? item_of(id) : nullptr;
        if (item == nullptr)
            continue;
        // The record is changed through the reference, since show_total() below reads it from the
        // map.
        row.size = size;
        write_cells(item, bin_row_values(size));
        shown = true;
    }
    if (shown)
        show_total();
}

std::vector<int> JunkPage::selected_rows() const {
    std::vector<int> ids;
    for (QTreeWidgetItemIterator it(junk_tree_, QTreeWidgetItemIterator::Selected); *it; ++it)
        ids.push_back(row_id(*it));
    return ids;
}

// The bin's item has an empty path, so a caller must look at the kind before using the path.
std::optional<RowItem> JunkPage::row_item(int id) const {
    const auto found = state_.rows.find(id);
    if (found == state_.rows.end())
        return std::nullopt;
    if (found->second.kind == cleaner::JunkKind::bin)
        return RowItem{RowItem::Kind::recycle_bin, {}};
    return RowItem{RowItem::Kind::path, found->second.path};
}

// Identifiers without a record are dropped, so the result can be shorter than the selection.
std::vector<RowItem> JunkPage::selected_items() const {
    std::vector<RowItem> selected;
    for (const int id : selected_rows()) {
        if (auto item = row_item(id))
            selected.push_back(std::move(*item));
    }
    return selected;
}

// Only the topmost selected row counts: with the bin selected above a folder there is no path,
// although the folder has one.
std::optional<std::string> JunkPage::details_path() const {
    const std::vector<int> ids = selected_rows();
    const auto item = ids.empty() ? std::nullopt : row_item(ids.front());
    // The Recycle Bin has nothing to explain: the panel stays as it was.
    if (!item || item->kind != RowItem::Kind::path)
        return std::nullopt;
    return item->path;
}

// True even for an empty selection, so that the window's own deletion, which removes paths, is not
// applied to folders that should stay.
bool JunkPage::delete_own_selection() {
    clean_rows(selected_rows());
    return true;
}

void JunkPage::bin_emptying(bool on) {
    junk_bin_btn_->configure(on ? Btn::State::disabled : Btn::State::normal);
}

void JunkPage::clean_rows(const std::vector<int>& ids) {
    // Copies, not references into `state_.rows`, so the hooks and dialogs below may change the map
    // meanwhile.
    std::vector<std::pair<int, JunkRow>> records;
    for (const int id : ids) {
        if (const auto found = state_.rows.find(id); found != state_.rows.end())
            records.emplace_back(id, found->second);
    }
    // Finds the first record of a kind; the end iterator means there is none.
    const auto any = [&](cleaner::JunkKind kind) {
        return std::find_if(records.begin(), records.end(),
                            [kind](const auto& r) { return r.second.kind == kind; });
    };
    // The bin and the review folder are dealt with before the question below, which covers only
    // the rows of kind `clean`.
    if (any(cleaner::JunkKind::bin) != records.end())
        hooks_.empty_bin();
    if (const auto review = any(cleaner::JunkKind::review); review != records.end()) {
        shell_.ui.info("راجعها بنفسك",
                       "مجلد التنزيلات فيه ملفاتك الشخصية لذلك لا يحذفه البرنامج.\n"
                       "سيتم فتحه لتراجعه وتحذف ما لا تحتاجه بنفسك.");
        hooks_.open_location(review->second.path);
    }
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
    // A selection of only the bin or the review folder ends here, without a question.
    if (targets.empty())
        return;
    // Asked before anything is marked busy, so a refusal has nothing to undo.
    if (!shell_.ui.ask_yes_no(
            "تنظيف المخلفات",
            "سيتم حذف محتويات هذه المجلدات نهائيا:\n\n" + names.join('\n') + "\n\nالحجم نحو " +
                ar_size_text(total) +
                ". المجلدات نفسها تبقى، والملفات المستخدمة حاليا ستبقى.\n\nمتابعة؟")) {
        return;
    }
    shell_.busy(true);
    junk_scan_btn_->configure(Btn::State::disabled);
    shell_.set_status("جاري تنظيف المخلفات", Tone::busy);
    auto q = std::make_shared<cleaner::JunkCleanQueue>();
    // Stopped only when the window closes, after the folder being cleared.
    auto stop = std::make_shared<StopFlag>(false);
    // Each target carries its row number so that the messages can name the row. The job's copy of
    // `stop` keeps the flag alive while clean_junk() uses the bare pointer.
    shell_.jobs.run(JobEffect::changes, stop,
                    [q, targets, stop] { cleaner::clean_junk(targets, *q, stop.get()); });
    poll(junk_tree_, q, junk_poll,
         Overloaded{
             [this](const cleaner::JunkRowCleaned& cleaned) {
                 QTreeWidgetItem* item = item_of(cleaned.row);
                 const auto found = state_.rows.find(cleaned.row);
                 // The row may have left the list in the meantime; its message is then ignored.
                 if (item != nullptr && found != state_.rows.end()) {
                     found->second.size = cleaned.size;
                     // The bin's cells need no case here, because only rows of kind `clean` became
                     // targets.
                     write_cells(item, folder_cells(found->second));
                 }
                 return Polling::go_on;
             },
             [this](const cleaner::JunkCleanDone& done) {
                 // Runs after the row messages have stored their new sizes, so the summary counts
                 // what is left.
                 show_total();
                 shell_.busy(false);
                 junk_scan_btn_->configure(Btn::State::normal);
                 hooks_.refresh_drives();
                 const QString first = "تم تنظيف المخلفات وتحرير " + ar_size_text(done.freed) + ".";
                 shell_.set_status(first, done.kept.empty() ? Tone::ok : Tone::warn);
                 QString text = first;
                 if (done.skipped > 0) {
                     text += QString("\n\nبقي %1 ملف لانه مستخدم حاليا او يحتاج صلاحيات مدير.")
                                 .arg(QString::fromStdString(fileinfo::with_commas(done.skipped)));
                 }
                 // Entries in `kept` turn the closing message into a warning; skipped files alone
                 // add a sentence and leave it an information.
                 if (!done.kept.empty()) {
                     text += "\n\n" + kept_whole(done.kept);
                     shell_.ui.warning("تنظيف المخلفات", text);
                 } else {
                     shell_.ui.info("تنظيف المخلفات", text);
                 }
                 return Polling::done;
             },
         });
}

}  // namespace dustora::app
