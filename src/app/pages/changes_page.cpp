/*
 * Shows how a folder changed between two scans. show_scans fills the drop-down with the earlier
 * scans and asks through the compare hook for the first one; choosing another asks the same way.
 * show_changes takes a finished comparison and writes the header sentence and the rows. The
 * drop-down and earlier_ must keep the same order, as the chosen index is looked up in earlier_.
 * Each row carries its path and its kind of change as data, and details_path and prune work from
 * these rather than from the shown text.
 */
#include "app/pages/changes_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/announced_label.h"
#include "app/kit/btn.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/shell/size_texts.h"
#include "core/paths.h"
#include "platform/system.h"

namespace dustora::app {

namespace {

// The values are the column numbers, so the alignments below, the headings and the widths in the
// constructor have to follow the same order.
enum ChangesColumn { change_column, pct_column, per_day_column, kind_column, path_column };
const std::vector<Qt::Alignment> alignments{cell_end, cell_end, cell_end, cell_start, cell_start};
// More rows than a person reads; the largest changes come first.
constexpr std::size_t max_rows = 1000;

QString when_text(std::int64_t when) {
    return QString::fromStdString(
        platform::format_local_time(static_cast<std::time_t>(when), "%Y-%m-%d %H:%M"));
}

// The sizes are unsigned, so the smaller is taken from the larger and the sign put in front: from
// 3 to 5 gives a plus and the size 2, from 5 to 3 a minus and the size 2, where 3 - 5 would wrap
// round. Equal sizes get a plus.
QString signed_size(std::uint64_t before, std::uint64_t after) {
    return after >= before ? "+" + size_cell(after - before) : "-" + size_cell(before - after);
}

// A size for a sentence, in the window's Arabic units, its number and unit
// joined by a no-break space: a wrapped line never parts them.
QString sentence_size(std::uint64_t bytes) {
    return ar_size_text(bytes).replace(' ', QChar(0x00A0));
}

// A change of size for a sentence: the sign with the number as one
// left-to-right run, then the unit ("+9.0 ميغابايت").
QString signed_sentence_size(std::uint64_t before, std::uint64_t after) {
    const bool grew = after >= before;
    const QString size = sentence_size(grew ? after - before : before - after);
    // sentence_size has made the space a no-break one, so an ordinary space would not be found
    // here. The unit keeps it, outside the left-to-right run.
    const qsizetype space = size.indexOf(QChar(0x00A0));
    return ltr_run((grew ? "+" : "-") + size.left(space)) + size.mid(space);
}

// When a scan was made, and for a saved scan opened here, the file it came from.
QString scan_when(const history::ScanSummary& scan) {
    QString text = ltr_run(when_text(scan.finished));
    if (!scan.source.empty()) {
        text += "، مستورد من " +
                natural_run(display_path(paths::display_name(paths::native_style, scan.source)));
    }
    return text;
}

QString scan_choice(const history::ScanSummary& scan) {
    return scan_when(scan) + "، " + ar_size_text(scan.total_bytes);
}

QString kind_text(const history::Change& c) {
    const bool folder = c.item == history::ChangedItem::folder;
    switch (c.kind) {
        case history::ChangeKind::grown:
            return folder ? "مجلد نما" : "ملف كبر";
        case history::ChangeKind::shrunk:
            return folder ? "مجلد تقلص" : "ملف صغر";
        case history::ChangeKind::added:
            return folder ? "مجلد جديد" : "ملف جديد";
        case history::ChangeKind::gone:
            return folder ? "مجلد اختفى" : "ملف اختفى";
    }
    return {};
}

}  // namespace

ChangesPage::ChangesPage(QWidget* frame, const Shell& shell, Hooks hooks)
    : shell_(shell), hooks_(std::move(hooks)) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->addWidget(make_label(bar, "قارن مع:", ui_font(10, true), palette::text, palette::card));
    scans_ = new LabelledCombo(bar, "قارن مع");
    // The width follows this many characters and not the longest entry, so long scan texts do not
    // widen the toolbar.
    scans_->setMinimumContentsLength(26);
    scans_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    place(row, scans_, {.left = 6, .right = 6});
    row->addStretch(1);
    clear_btn_ = new Btn(bar, "مسح السجل", [this] {
        if (shell_.ui.ask_yes_no("مسح السجل",
                                 "سيتم حذف كل الفحوص المحفوظة في السجل. هل انت متأكد؟"))
            hooks_.clear_history();
    });
    row->addWidget(clear_btn_);
    // `activated` comes from the user's choice alone, so filling the drop-down in show_scans
    // starts no comparison by itself. Choosing the same scan again does compare again.
    QObject::connect(scans_, &QComboBox::activated, scans_, [this](int index) {
        if (index >= 0 && index < static_cast<int>(earlier_.size()))
            hooks_.compare(earlier_[static_cast<std::size_t>(index)].id);
    });

    // A screen reader hears the summary when it changes.
    header_ = new AnnouncedLabel(frame);
    style_label(header_, ui_font(10), palette::text, palette::card);
    header_->setWordWrap(true);
    header_->setAlignment(align_right);
    set_page_heading(header_, shell.lpx(12), shell.lpx(6));
    header_->setAccessibleDescription("ما الذي تغير");
    column->addWidget(header_);

    list_ = _scrolled(frame);
    list_->setAccessibleName("التغيرات");
    list_->setRootIsDecorated(false);
    set_columns(list_, {"التغير", "النسبة", "في اليوم", "الحالة", "المسار"}, alignments);
    // The size columns are measured with a sign before the widest size, as their cells carry one.
    fit_columns(list_, path_column,
                {{shell.lpx(100), column_for(ui_font(10), "+" + widest_size)},
                 {shell.lpx(70), shell.lpx(50)},
                 {shell.lpx(100), column_for(ui_font(10), "+" + widest_size)},
                 {shell.lpx(110), shell.lpx(70)}});
    // A copy is changed, and the given hook is captured by value as `show`, so the new function
    // calls the original one and not itself.
    PageHooks page = hooks_.page;
    // The chosen row shows in the folder tree as well as in the details.
    page.show_details = [this, show = hooks_.page.show_details](const std::string& path) {
        hooks_.reveal(path);
        show(path);
    };
    wire_view(list_, page, [this] { return details_path(); });
    // Comes last, as it empties the drop-down and the list and writes to the header, which must
    // all exist by then.
    clear();
}

void ChangesPage::say(const QString& text) {
    header_->show_text(text);
}

void ChangesPage::show_scans(const std::vector<history::ScanSummary>& scans, bool readable,
                             std::optional<std::int64_t> current_id) {
    earlier_.clear();
    for (const history::ScanSummary& scan : scans) {
        // An empty current_id equals no id, so every scan is then kept.
        if (scan.id != current_id)
            earlier_.push_back(scan);
    }
    scans_->clear();
    for (const history::ScanSummary& scan : earlier_)
        scans_->addItem(scan_choice(scan));
    scans_->setEnabled(!earlier_.empty());
    if (!readable) {
        say("تعذر قراءة السجل");
    } else if (earlier_.empty()) {
        say("لا يوجد فحص سابق لهذا المجلد للمقارنة. افحصه مرة اخرى لاحقا لترى ما تغير.");
    } else {
        say("جاري المقارنة مع الفحص السابق");
        // A combo box makes the first item added to it the current one, so the choice it shows is
        // the scan compared here.
        hooks_.compare(earlier_.front().id);
    }
}

void ChangesPage::show_changes(const history::ScansCompared& compared) {
    // Emptied before the check, so that a comparison that could not be read leaves no rows of the
    // one before it.
    list_->clear();
    if (!compared.readable) {
        say("تعذر قراءة الفحص المحفوظ");
        return;
    }
    const history::ScanSummary& from = compared.from;
    const history::ScanSummary& to = compared.to;
    const QString difference = signed_sentence_size(from.total_bytes, to.total_bytes);
    QString text = "من " + scan_when(from) + " (" + sentence_size(from.total_bytes) + ") الى " +
                   scan_when(to) + " (" + sentence_size(to.total_bytes) + ")، الفرق " + difference;
    if (compared.changes.empty())
        text += ". لم يتغير شيء";
    else if (compared.changes.size() > max_rows)
        text += ". يعرض اكبر " + QString::number(max_rows) + " تغير من " +
                QString::number(compared.changes.size());
    say(text);

    // The times are in seconds: 129600 apart make 1.5 days. If `to` lies before `from`, as after
    // the clock was set back, this is 0 and the per-day column shows dashes.
    const double days = std::max(0.0, static_cast<double>(to.finished - from.finished) / 86400);
    std::size_t shown = 0;
    for (const history::Change& c : compared.changes) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(change_column, signed_size(c.before, c.after));
        // A share of what was there, for an item there in both scans.
        if (c.before > 0 && c.kind != history::ChangeKind::gone) {
            // Both sizes become doubles before the subtraction, as an unsigned difference would
            // wrap for an item that shrank. From 200 to 150 gives -50 / 200 * 100 = -25.
            const double pct = (static_cast<double>(c.after) - static_cast<double>(c.before)) /
                               static_cast<double>(c.before) * 100;
            // A negative number brings its own minus, so only the plus is added: "-25.0%" but
            // "+25.0%".
            item->setText(
                pct_column,
                QString("%1%2%").arg(pct >= 0 ? "+" : "").arg(QString::number(pct, 'f', 1)));
        } else {
            item->setText(pct_column, "-");
        }
        // Per day only across a day or more: a rate over minutes says little.
        if (days >= 1) {
            // Taken without its sign, as size_cell gets an unsigned number; the sign is put before
            // it below. A loss of 3000 bytes over 2 days becomes a minus and the size 1500.
            const double per_day =
                std::abs(static_cast<double>(c.after) - static_cast<double>(c.before)) / days;
            item->setText(per_day_column,
                          (c.after >= c.before ? "+" : "-") +
                              size_cell(static_cast<std::uint64_t>(std::llround(per_day))));
        } else {
            item->setText(per_day_column, "-");
        }
        item->setText(kind_column, kind_text(c));
        // Lets details_path tell a gone item by its kind, whatever the words in the column are.
        item->setData(kind_column, Qt::UserRole, static_cast<int>(c.kind));
        item->setText(path_column, display_path(c.path));
        set_row_path(item, path_column, c.path);
        align_row(item, alignments);
        // `shown` still counts only the rows above this one, so the second, the fourth and so on
        // take this style.
        if (shown % 2 == 1)
            style_row(item, RowStyle::even);
        // Counted before the test, so the list ends at exactly max_rows rows.
        if (++shown == max_rows)
            break;
    }
}

void ChangesPage::history_cleared(bool done) {
    if (!done) {
        // After a failure the page keeps its scans and rows, and only the status line changes.
        shell_.set_status("تعذر مسح السجل", Tone::warn);
        return;
    }
    earlier_.clear();
    scans_->clear();
    scans_->setEnabled(false);
    list_->clear();
    say("تم مسح السجل");
    shell_.set_status("تم مسح السجل", Tone::ok);
}

std::vector<RowItem> ChangesPage::selected_items() const {
    if (const auto path = details_path())
        return {{RowItem::Kind::path, *path}};
    return {};
}

std::optional<std::string> ChangesPage::details_path() const {
    const QTreeWidgetItem* row = list_->currentItem();
    // A row can stay the current one after its selection is taken away; it then counts as not
    // chosen.
    if (!row || !row->isSelected())
        return std::nullopt;
    const std::string path = row_path(row, path_column);
    // A gone item has nothing left to show or delete.
    if (row->data(kind_column, Qt::UserRole).toInt() == static_cast<int>(history::ChangeKind::gone))
        return std::nullopt;
    return path;
}

void ChangesPage::prune(const scan::RemovedPaths& removed) {
    // From the last row to the first: deleting a row moves those after it up by one, and a forward
    // loop would skip the next.
    for (int i = list_->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = list_->topLevelItem(i);
        if (removed.gone(row_path(row, path_column)))
            delete row;
    }
}

void ChangesPage::clear() {
    earlier_.clear();
    scans_->clear();
    scans_->setEnabled(false);
    list_->clear();
    say("افحص قرصا او مجلدا، ثم افحصه مرة اخرى لاحقا لترى ما تغير بينهما.");
}

}  // namespace dustora::app
