/*
 * Runs the search for duplicate files and lists the groups it finds in a tree, one parent row per
 * group and one child row per copy. A start makes a fresh stop flag and queue, hands them to a
 * detached worker, and a timer on the window's side then polls the queue until an ending message
 * arrives. A finished result fills the tree; progress, cancelling and errors change only the
 * texts, colours and the stop button. The queue pointer doubles as the search's identity, so a
 * poll for a replaced search can tell that it is stale. `dup_stop` must already point to a flag
 * before the first start or stop, because both store into it.
 */
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <thread>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/elided_label.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/shell/poll.h"

namespace dustora::app {

namespace {

enum DupColumn { name_column, size_column };
// Indexed by DupColumn, so its order must follow the enum's.
const std::vector<Qt::Alignment> alignments{cell_left, cell_right};
constexpr std::chrono::milliseconds dup_poll{120};
constexpr const char* idle_hint = "احتفظ بنسخة واحدة من كل مجموعة واحذف الباقي";

// The label is also the lookup key: the drop-down is filled from it and dup_min_bytes finds the
// size by it. Units are powers of 1024, so "5 MB" is 5 * 1024 * 1024 = 5242880.
const std::vector<std::pair<QString, std::uint64_t>> min_sizes{
    {"100 KB", 102400}, {"500 KB", 512000},  {"1 MB", 1048576},
    {"5 MB", 5242880},  {"10 MB", 10485760}, {"50 MB", 52428800},
};

// What a row means is kept on the row itself, so that a path that begins
// with the group word is never taken for a group row.
constexpr int kind_role = Qt::UserRole + 1;
// Stored as an int. A row without the mark reads as 0, which is `group`, so an unmarked row is
// never taken for a file.
enum class DupRow { group, member };

// The path of a member row; nothing for a group row or an empty one.
std::optional<std::string> member_path(const QTreeWidgetItem* item) {
    // Null arrives here when a selection iterator has nothing to point at, as in _dup_sel_path.
    if (item == nullptr || item->data(name_column, kind_role).toInt() != int(DupRow::member))
        return std::nullopt;
    return row_path(item, name_column);
}

}  // namespace

// Creates the widgets the other methods use without checking, so it has to run before them.
void App::_build_dup_tab() {
    QWidget* page = _tab_frame("الملفات المكررة");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(page);
    // The cast is unchecked: it relies on _toolbar giving the bar a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    dup_search_btn = new Btn(
        bar, "ابحث عن المكررات", [this] { _start_dup_scan(); }, "primary");
    place(row, dup_search_btn, 0, 0);
    place(row, make_label(bar, "الحد الادنى للحجم:", ui_font(10), palette::text, palette::card), 12,
          4);
    dup_min_combo = new LabelledCombo(bar, "الحد الادنى للحجم");
    for (const auto& [text, bytes] : min_sizes)
        dup_min_combo->addItem(text);
    // Must match a label in min_sizes exactly.
    dup_min_combo->setCurrentText("1 MB");
    dup_min_combo->setMinimumContentsLength(10);
    dup_min_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    place(row, dup_min_combo, 0, 0);
    // The flag is looked up at the click, not when the button is built, so it stops the current
    // search. The click only asks: the button stays enabled until an ending message is polled.
    dup_stop_btn = new Btn(
        bar, "ايقاف", [this] { dup_stop->store(true); }, "neutral", 10, 14, 6,
        Btn::State::disabled);
    place(row, dup_stop_btn, 8, 8);
    dup_summary = new ElidedLabel(idle_hint, bar);
    dup_summary->setFont(ui_font(10, true));
    set_card_label_colour(dup_summary, palette::muted);
    place(row, dup_summary, 10, 10, 1);

    dup_tree = _scrolled(page);
    dup_tree->setAccessibleName("الملفات المكررة");
    dup_tree->setRootIsDecorated(true);
    set_columns(dup_tree, {"مجموعات الملفات المتطابقة", "الحجم"}, alignments);
    fit_columns(dup_tree, name_column,
                {{}, {lpx(120), column_for(ui_font(10, true), widest_size)}});
    connect(dup_tree, &QTreeWidget::itemDoubleClicked, this, [this] { _open_selected(); });
    // A group row yields no path, so selecting one leaves the details as they were.
    connect(dup_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (const auto path = _dup_sel_path())
            _show_details_for(*path);
    });
    // A selected group row adds nothing and does not stand for its members: a group row and two of
    // its copies selected give two paths.
    tab_selection_rules[2] = [this] {
        std::vector<std::string> selected;
        for (QTreeWidgetItemIterator it(dup_tree, QTreeWidgetItemIterator::Selected); *it; ++it) {
            if (auto path = member_path(*it))
                selected.push_back(std::move(*path));
        }
        return selected;
    };
}

QString App::dup_min_var() const {
    return dup_min_combo->currentText();
}

// "50 MB" gives 52428800; a text that is no label falls through to 1 MB.
std::uint64_t App::dup_min_bytes(const QString& text) {
    for (const auto& [choice, bytes] : min_sizes) {
        if (choice == text)
            return bytes;
    }
    return 1048576;
}

void App::_start_dup_scan() {
    // The scanned root wins; the drive field counts only when there is none.
    const std::string target = current_root ? *current_root : path_bytes(drive_var().trimmed());
    if (target.empty() || !platform::exists(target)) {
        ui_->warning("تنبيه", "اختر قرصا او مجلدا وافحصه اولا.");
        return;
    }
    // The search this one replaces stops: two searches never read the disk at once.
    dup_stop->store(true);
    dup_tree->clear();
    // A new flag, not the old one reset: the replaced worker still holds the old flag, and setting
    // that back to false could let it carry on.
    dup_stop = std::make_shared<duplicates::StopFlag>(false);
    // The replaced worker keeps writing to its own queue, so its late messages cannot mix with
    // this search's.
    dup_q = std::make_shared<duplicates::DupQueue>();
    dup_stop_btn->configure(Btn::State::normal);
    dup_summary->setText("جاري البحث");
    set_card_label_colour(dup_summary, palette::blue);
    _set_status("جاري البحث عن الملفات المكررة", Tone::busy);

    // Never joined, as the scan's worker: it owns its engine and shares only
    // the queue and the flag.
    std::thread([engine = std::make_unique<duplicates::DuplicateEngine>(
                     target, dup_min_bytes(dup_min_var()), dup_q, dup_stop)] {
        // The captures, the drop-down's text among them, were evaluated on the calling thread, so
        // the worker is handed plain values and shared pointers.
        engine->run();
    }).detach();
    // If another search starts within these 120 ms, `q` no longer equals `dup_q` and this timer
    // does nothing; the newer search has its own.
    QTimer::singleShot(dup_poll, this, [this, q = dup_q] {
        if (q == dup_q)
            _poll_dup();
    });
}

void App::_poll_dup() {
    const auto q = dup_q;
    // Only progress keeps the polling going; the three endings return `done`. The last argument
    // lets poll_now see that the queue has been replaced.
    poll_now(this, q, dup_poll,
             Overloaded{
                 [this](const duplicates::DupProgress& p) {
                     _set_status(QString::fromStdString(p.text), Tone::busy);
                     return Polling::go_on;
                 },
                 [this](duplicates::DupDone& done) {
                     // Taken by non-const reference so that the groups are moved out, not copied.
                     _on_dup_done(std::move(done.result));
                     return Polling::done;
                 },
                 [this](const duplicates::DupCancelled&) {
                     dup_stop_btn->configure(Btn::State::disabled);
                     dup_summary->setText("تم الايقاف");
                     set_card_label_colour(dup_summary, palette::amber);
                     _set_status("تم ايقاف بحث المكررات", Tone::warn);
                     return Polling::done;
                 },
                 [this](const duplicates::DupError& error) {
                     dup_stop_btn->configure(Btn::State::disabled);
                     dup_summary->setText("تعذر البحث عن المكررات");
                     set_card_label_colour(dup_summary, palette::red);
                     _set_status("خطأ اثناء بحث المكررات", Tone::error);
                     ui_->error("خطأ", QString::fromStdString(error.text));
                     return Polling::done;
                 },
             },
             [this, q] { return q == dup_q; });
}

void App::_on_dup_done(duplicates::DuplicateResult payload) {
    dup_stop_btn->configure(Btn::State::disabled);
    // Only `groups` is moved from; `payload.wasted` is still read below.
    dup_groups = std::move(payload.groups);
    dup_tree->clear();
    // One batch with updates suspended: thousands of groups fill at once.
    dup_tree->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(dup_groups.size()));
    int number = 0;
    for (const duplicates::DuplicateGroup& group : dup_groups) {
        auto* head = new QTreeWidgetItem;
        // The saving counts all copies but one: 3 copies of 1048576 bytes give 2 * 1048576 =
        // 2097152.
        head->setText(name_column, QString("مجموعة %1: %2 نسخ متطابقة، يمكن توفير %3")
                                       .arg(++number)
                                       .arg(group.count)
                                       .arg(ar_size_text(group.size * (group.count - 1))));
        // The size of one copy, not the group's total.
        head->setText(size_column, size_cell(group.size));
        head->setData(name_column, kind_role, int(DupRow::group));
        align_row(head, alignments);
        style_row(head, RowStyle::group);
        for (const std::string& path : group.paths) {
            auto* member = new QTreeWidgetItem(head);
            member->setText(name_column, "   " + display_path(path));
            member->setText(size_column, size_cell(group.size));
            member->setData(name_column, kind_role, int(DupRow::member));
            // The visible text is indented and formatted for display, so the real path is kept
            // separately for row_path.
            set_row_path(member, name_column, path);
            align_row(member, alignments);
        }
        rows.append(head);
    }
    // The heads have no parent until now; from here the tree owns them and their children.
    dup_tree->addTopLevelItems(rows);
    dup_tree->setUpdatesEnabled(true);

    dup_summary->setText(QString("وجد %1 مجموعة مكررة، توفير محتمل %2")
                             .arg(dup_groups.size())
                             .arg(ar_size_text(payload.wasted)));
    set_card_label_colour(dup_summary, dup_groups.empty() ? palette::muted : palette::green);
    _set_status("اكتمل بحث المكررات، يمكن توفير " + ar_size_text(payload.wasted), Tone::ok);
    if (dup_groups.empty())
        ui_->info("نتيجة", "لا توجد ملفات مكررة بهذا الحجم.");
}

std::optional<std::string> App::_dup_sel_path() const {
    // The topmost selected row in list order decides.
    QTreeWidgetItemIterator first(dup_tree, QTreeWidgetItemIterator::Selected);
    // With a group row topmost there is no path, even if members below it are selected too.
    return member_path(*first);
}

void App::_prune_dups(const GoneTest& gone) {
    // Group rows stay, with their text, even when no member is left.
    for (int g = 0; g < dup_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = dup_tree->topLevelItem(g);
        // Backwards, because a deletion shifts the later children down: going forwards, removing
        // child 1 would move child 2 into its place and skip it.
        for (int m = group->childCount() - 1; m >= 0; --m) {
            const auto path = member_path(group->child(m));
            if (path && !path->empty() && gone(*path))
                delete group->child(m);
        }
    }
}

}  // namespace dustora::app
