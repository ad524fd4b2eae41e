/*
 * Finds files with the same content and helps to delete all copies but one. start_search gives a
 * worker a queue and a stop flag, and poll_search reads the queue on a timer until show_groups or
 * end_search closes the search. The queue is also the search's identity: polls of a replaced queue
 * stop by themselves. show_groups keeps the result in state_.groups and makes one top-level row
 * per group in the same order, and select_by pairs the two by index. prune removes rows but leaves
 * state_.groups as it was found, so the tree alone tells which copies are still listed.
 */
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "app/kit/btn.h"
#include "app/kit/elided_label.h"
#include "app/kit/labelled_combo.h"
#include "app/kit/palette.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/duplicates_page.h"

#include <unordered_set>

#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
#include "core/worker_control.h"
#include "duplicates/keep_rules.h"
#include "platform/files.h"

namespace dustora::app {

namespace {

enum DupColumn { name_column, size_column };
const std::vector<Qt::Alignment> alignments{cell_start, cell_end};
constexpr std::chrono::milliseconds dup_poll{120};
constexpr const char* idle_hint = "احتفظ بنسخة واحدة من كل مجموعة واحذف الباقي";

// One table for the drop-down's texts and for min_bytes, which looks a text up again. The units
// count by 1024: 500 KB is 500 * 1024 = 512000.
const std::vector<std::pair<QString, std::uint64_t>> min_sizes{
    {"100 KB", 102400}, {"500 KB", 512000},  {"1 MB", 1048576},
    {"5 MB", 5242880},  {"10 MB", 10485760}, {"50 MB", 52428800},
};

// What a row means is kept on the row itself, so that a path that begins
// with the group word is never taken for a group row.
constexpr int kind_role = Qt::UserRole + 1;
// `group` comes first on purpose of the lookup in member_path: a row with no kind set reads as 0
// and is so never taken for a member.
enum class DupRow { group, member };

// The path of a member row; nothing for a group row or an empty one.
std::optional<std::string> member_path(const QTreeWidgetItem* item) {
    if (item == nullptr || item->data(name_column, kind_role).toInt() != int(DupRow::member))
        return std::nullopt;
    return row_path(item, name_column);
}

// A tick in the window's blue, which judges nothing: the copy stays.
QIcon kept_icon() {
    // Drawn once, at the first call, and shared from then on. That call has to come after the
    // application object is made, as a QPixmap needs it.
    static const QIcon icon = [] {
        QPixmap tick(16, 16);
        tick.fill(Qt::transparent);
        QPainter p(&tick);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(palette::blue), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{3, 8.5}, {6.5, 12}, {13, 4}});
        return QIcon(tick);
    }();
    return icon;
}

// Marks the copy a keep rule keeps (bold, with a mark before it, told to a
// screen reader), or takes the mark away.
void mark_kept(QTreeWidgetItem* row, bool kept) {
    // Group rows are passed over, so select_by can hand in every row of the tree.
    if (!member_path(row))
        return;
    const QString words = "النسخة التي تبقى";
    QFont font = row->font(name_column);
    font.setBold(kept);
    row->setFont(name_column, font);
    row->setIcon(name_column, kept ? kept_icon() : QIcon());
    // An empty QVariant clears the description, so an unmarked row is not left with an empty text
    // in its place.
    row->setData(name_column, Qt::AccessibleDescriptionRole, kept ? words : QVariant());
    row->setToolTip(size_column, kept ? words : QString());
}

}  // namespace

DuplicatesPage::DuplicatesPage(QWidget* frame, Shell shell, PageHooks hooks, State state,
                               std::function<std::string()> search_root)
    : shell_(std::move(shell)), state_(state), search_root_(std::move(search_root)) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    dup_search_btn_ =
        new Btn(bar, "ابحث عن المكررات", [this] { start_search(); }, {.kind = Btn::Kind::primary});
    place(row, dup_search_btn_);
    place(row, make_label(bar, "الحد الادنى للحجم:", ui_font(10), palette::text, palette::card),
          {.left = 12, .right = 4});
    dup_min_combo_ = new LabelledCombo(bar, "الحد الادنى للحجم");
    for (const auto& [text, bytes] : min_sizes)
        dup_min_combo_->addItem(text);
    // Has to be a text of min_sizes, as this box cannot be typed in and ignores any other. It is
    // also the size min_bytes falls back to.
    dup_min_combo_->setCurrentText("1 MB");
    dup_min_combo_->setMinimumContentsLength(10);
    dup_min_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    place(row, dup_min_combo_);
    // The flag is looked up when the button is pressed, not when it is made, so the button stops
    // the current search although start_search puts in a new flag each time.
    dup_stop_btn_ = new Btn(
        bar, "ايقاف", [this] { state_.stop->store(true); }, {}, Btn::State::disabled);
    place(row, dup_stop_btn_, {.left = 8, .right = 8});
    dup_stop_btn_->hand_focus_to(dup_search_btn_);
    dup_summary_ = new ElidedLabel(idle_hint, bar);
    dup_summary_->setFont(ui_font(10, true));
    set_card_label_colour(dup_summary_, palette::muted);
    place(row, dup_summary_, {.left = 10, .right = 10, .stretch = 1});
    // The keep rules, on a row of their own under the search, at its far
    // end: the search's row keeps its room for the summary.
    QWidget* rules_bar = _toolbar(frame);
    auto* rules_row = static_cast<QHBoxLayout*>(rules_bar->layout());
    place(rules_row, _hint(rules_bar, "حدد في كل مجموعة كل النسخ الا واحدة:"));
    rules_row->addStretch(1);
    rule_combo_ = new LabelledCombo(rules_bar, "التحديد");
    // The order has to match the values of Selection: the button casts the chosen index straight
    // to it, so a rule added or moved here must move there too.
    rule_combo_->addItems(
        {"ابق الاحدث", "ابق الاقدم", "ابق اقصر مسار", "ابق ما في مجلد…", "الغ التحديد"});
    rule_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    place(rules_row, rule_combo_, {.left = 4, .right = 4});
    rule_btn_ = new Btn(rules_bar, "حدد الباقي",
                        [this] { select_by(static_cast<Selection>(rule_combo_->currentIndex())); });
    rule_btn_->setAccessibleDescription("يحدد في كل مجموعة كل النسخ الا التي تبقيها القاعدة");
    place(rules_row, rule_btn_);

    dup_tree_ = _scrolled(frame);
    dup_tree_->setAccessibleName("الملفات المكررة");
    dup_tree_->setRootIsDecorated(true);
    set_columns(dup_tree_, {"مجموعات الملفات المتطابقة", "الحجم"}, alignments);
    fit_columns(dup_tree_, name_column,
                {{}, {shell_.lpx(120), column_for(ui_font(10, true), widest_size)}});
    wire_view(dup_tree_, hooks, [this] { return details_path(); });
}

std::vector<RowItem> DuplicatesPage::selected_items() const {
    std::vector<RowItem> selected;
    for (QTreeWidgetItemIterator it(dup_tree_, QTreeWidgetItemIterator::Selected); *it; ++it) {
        // Group rows give no path, so a selected group does not stand for the copies under it.
        if (auto path = member_path(*it))
            selected.push_back({RowItem::Kind::path, std::move(*path)});
    }
    return selected;
}

std::uint64_t DuplicatesPage::min_bytes(const QString& text) {
    for (const auto& [choice, bytes] : min_sizes) {
        if (choice == text)
            return bytes;
    }
    // A text that is not in the table counts as 1 MB.
    return 1048576;
}

void DuplicatesPage::start_search() {
    const std::string target = search_root_();
    // The folder is looked for again, as it may have gone since it was scanned, for instance with
    // a drive that was taken out.
    if (target.empty() || !platform::exists(target)) {
        shell_.ui.warning("تنبيه", "اختر قرصا او مجلدا وافحصه اولا.");
        return;
    }
    // The search this one replaces stops: two searches never read the disk at once.
    state_.stop->store(true);
    dup_tree_->clear();
    // The flag and the queue are made anew, not reset. Lowering the old flag could let the old
    // worker miss its stop, and its late messages would land among those of the new search; now
    // they go to a queue the page no longer reads.
    state_.stop = std::make_shared<duplicates::StopFlag>(false);
    state_.queue = std::make_shared<duplicates::DupQueue>();
    dup_stop_btn_->configure(Btn::State::normal);
    dup_summary_->setText("جاري البحث");
    set_card_label_colour(dup_summary_, palette::blue);
    shell_.set_status("جاري البحث عن الملفات المكررة", Tone::busy);

    // The worker owns its engine and shares only the queue and the flag.
    if (!shell_.jobs.start(JobEffect::reads, state_.stop,
                           [engine = std::make_shared<duplicates::DuplicateEngine>(
                                target, min_bytes(dup_min_combo_->currentText()), state_.queue,
                                state_.stop)] { engine->run(); })) {
        // A worker that could not start is told through the queue like any other failure, so
        // poll_search closes the search and shows the error in one place.
        state_.queue->post(duplicates::DupError{NO_WORKER_TEXT});
    }
    // The timer is tied to dup_tree_ and does not fire once the tree is gone. It holds the queue
    // of its own search, so if another search has begun within the 120 ms, it does nothing and
    // leaves the polling to the newer timer.
    QTimer::singleShot(dup_poll, dup_tree_, [this, q = state_.queue] {
        if (q == state_.queue)
            poll_search();
    });
}

// The common end of a stopped and of a failed search. A finished one ends in show_groups, which
// sets the same button, summary and status itself.
void DuplicatesPage::end_search(const QString& summary, const char* colour, const QString& status,
                                Tone tone) {
    dup_stop_btn_->configure(Btn::State::disabled);
    dup_summary_->setText(summary);
    set_card_label_colour(dup_summary_, colour);
    shell_.set_status(status, tone);
}

void DuplicatesPage::poll_search() {
    const auto q = state_.queue;
    // Progress keeps the polling going, and each of the other three messages ends it. The last
    // function tells whether this queue is still the page's own, so an older search cannot write
    // over a newer one.
    poll_now(dup_tree_, q, dup_poll,
             Overloaded{
                 [this](const duplicates::DupProgress& p) {
                     shell_.set_status(QString::fromStdString(p.text), Tone::busy);
                     return Polling::go_on;
                 },
                 [this](duplicates::DupDone& done) {
                     // The result is moved out of the message, which is why this handler takes it
                     // by a reference that is not const.
                     show_groups(std::move(done.result));
                     return Polling::done;
                 },
                 [this](const duplicates::DupCancelled&) {
                     end_search("تم الايقاف", palette::amber, "تم ايقاف بحث المكررات", Tone::warn);
                     return Polling::done;
                 },
                 [this](const duplicates::DupError& error) {
                     end_search("تعذر البحث عن المكررات", palette::red, "خطأ اثناء بحث المكررات",
                                Tone::error);
                     // Comes after end_search, so that the page already shows the search as ended
                     // when the message opens.
                     shell_.ui.error("خطأ", QString::fromStdString(error.text));
                     return Polling::done;
                 },
             },
             [this, q] { return q == state_.queue; });
}

void DuplicatesPage::show_groups(duplicates::DuplicateResult payload) {
    dup_stop_btn_->configure(Btn::State::disabled);
    // A reference, so the assignment below replaces the page's own groups. They stay in this
    // order, as select_by takes the group at index g for top-level row g.
    std::vector<duplicates::DuplicateGroup>& dup_groups = state_.groups;
    dup_groups = std::move(payload.groups);
    dup_tree_->clear();
    // One batch with updates suspended: thousands of groups fill at once.
    dup_tree_->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(dup_groups.size()));
    int number = 0;
    for (const duplicates::DuplicateGroup& group : dup_groups) {
        auto* head = new QTreeWidgetItem;
        // All copies but one can go, so three copies of 10 MB promise 20 MB. The number shown is
        // the index plus one, and select_by and last_copies name groups by the same number.
        head->setText(name_column, QString("مجموعة %1: %2 نسخ متطابقة، يمكن توفير %3")
                                       .arg(++number)
                                       .arg(group.count)
                                       .arg(ar_size_text(group.size * (group.count - 1))));
        // The size of one copy, not the sum of the group.
        head->setText(size_column, size_cell(group.size));
        head->setData(name_column, kind_role, int(DupRow::group));
        align_row(head, alignments);
        style_row(head, RowStyle::group);
        // The index is the copy's place in all of the group's lists. Those beside `paths` may be
        // shorter, so each is checked against its own size before it is read.
        for (std::size_t i = 0; i < group.paths.size(); ++i) {
            const std::string& path = group.paths[i];
            auto* member = new QTreeWidgetItem(head);
            member->setText(name_column, "   " + display_path(path));
            member->setText(size_column, size_cell(group.size));
            member->setData(name_column, kind_role, int(DupRow::member));
            // The shown text has three spaces before it and has gone through display_path, so it
            // cannot serve as the path; member_path reads the one stored here.
            set_row_path(member, name_column, path);
            align_row(member, alignments);
            // One row per file; its other names (hard links) are told on it,
            // as deleting this one alone frees nothing while they stay.
            if (i < group.other_names.size() && !group.other_names[i].empty()) {
                QStringList names;
                for (const std::string& name : group.other_names[i])
                    names << display_path(name);
                member->setToolTip(name_column,
                                   "لهذا الملف اسماء اخرى، ولا تتحرر مساحته "
                                   "الا بحذفها كلها:\n" +
                                       names.join('\n'));
            }
        }
        rows.append(head);
    }
    // The group rows had no parent until now; from here on the tree owns them and the members
    // under them.
    dup_tree_->addTopLevelItems(rows);
    dup_tree_->setUpdatesEnabled(true);

    QString summary = QString("وجد %1 مجموعة مكررة، توفير محتمل %2")
                          .arg(dup_groups.size())
                          .arg(ar_size_text(payload.wasted));
    // Files kept in the cloud were not read: the summary says so.
    if (payload.cloud_skipped > 0)
        summary += QString("، وترك %1 ملف في السحابة").arg(payload.cloud_skipped);
    dup_summary_->setText(summary);
    set_card_label_colour(dup_summary_, dup_groups.empty() ? palette::muted : palette::green);
    shell_.set_status("اكتمل بحث المكررات، يمكن توفير " + ar_size_text(payload.wasted), Tone::ok);
    if (dup_groups.empty())
        shell_.ui.info("نتيجة", "لا توجد ملفات مكررة بهذا الحجم.");
}

std::optional<std::string> DuplicatesPage::details_path() const {
    // The topmost selected row in list order decides.
    QTreeWidgetItemIterator first(dup_tree_, QTreeWidgetItemIterator::Selected);
    // With nothing selected the iterator gives null, which member_path answers with no path. A
    // group row on top also gives none, even when copies below it are selected.
    return member_path(*first);
}

void DuplicatesPage::select_by(Selection selection, std::optional<std::string> folder) {
    std::vector<std::string> folders;
    if (selection == Selection::in_folder) {
        if (!folder) {
            // A cancelled chooser changes nothing.
            const auto chosen =
                shell_.ui.choose_folder("اختر المجلد الذي تبقى نسخه", display_path(search_root_()));
            if (!chosen)
                return;
            folder = path_bytes(*chosen);
        }
        // The folder stands here twice, as it was given and as resolve_path gives it, so that
        // copies listed under either spelling can match. If it cannot be resolved, the first
        // spelling is simply repeated.
        folders = {*folder, platform::resolve_path(*folder).value_or(*folder)};
    }
    // Taken before the selection is cleared, as the loop below compares against it to find the
    // groups that changed.
    const QList<QTreeWidgetItem*> before = dup_tree_->selectedItems();
    const std::unordered_set<QTreeWidgetItem*> was_selected(before.begin(), before.end());
    dup_tree_->clearSelection();
    // The marks go from all rows first, since the loop below passes over some groups and would
    // leave an old mark there.
    for (QTreeWidgetItemIterator it(dup_tree_); *it; ++it)
        mark_kept(*it, false);
    if (selection == Selection::none) {
        shell_.set_status("الغي التحديد", Tone::ok);
        return;
    }
    // `none` has returned above, so what the last branch catches is in_folder.
    const duplicates::KeepRule rule =
        selection == Selection::newest          ? duplicates::KeepRule::newest
        : selection == Selection::oldest        ? duplicates::KeepRule::oldest
        : selection == Selection::shortest_path ? duplicates::KeepRule::shortest_path
                                                : duplicates::KeepRule::in_folder;
    int selected = 0;
    int groups = 0;
    QStringList undecided;
    QTreeWidgetItem* first_changed = nullptr;
    // Bounded by both lists, as they can differ in length: start_search empties the tree at once,
    // while state_.groups keeps the last result until the new one comes.
    for (int g = 0;
         g < dup_tree_->topLevelItemCount() && g < static_cast<int>(state_.groups.size()); ++g) {
        // The copies still listed: a deleted one is neither kept nor selected.
        QTreeWidgetItem* head = dup_tree_->topLevelItem(g);
        const duplicates::DuplicateGroup& all = state_.groups[static_cast<std::size_t>(g)];
        // Holds the listed copies alone, in the order of `rows`, so that the index kept_member
        // returns fits `rows` as well.
        duplicates::DuplicateGroup left{all.size, 0, {}, {}, {}, {}};
        std::vector<QTreeWidgetItem*> rows;
        for (int m = 0; m < head->childCount(); ++m) {
            const auto path = member_path(head->child(m));
            // Looked up by path, as a row's number is no longer the copy's index once prune has
            // deleted a row above it. Of copies a, b and c with a deleted, row 0 is b, whose data
            // stands at index 1.
            const auto at =
                path ? std::find(all.paths.begin(), all.paths.end(), *path) : all.paths.end();
            if (at == all.paths.end())
                continue;
            const auto i = static_cast<std::size_t>(at - all.paths.begin());
            left.paths.push_back(*path);
            // A copy without a known time still gets an entry, as otherwise the later ones would
            // slip to the wrong path.
            left.modified.push_back(i < all.modified.size() ? all.modified[i] : std::nullopt);
            left.other_names.push_back(i < all.other_names.size() ? all.other_names[i]
                                                                  : std::vector<std::string>{});
            rows.push_back(head->child(m));
        }
        left.count = left.paths.size();
        // A single copy that is left is never selected: the selection was cleared above and the
        // group is passed over, and it is not counted in the status either.
        if (rows.size() < 2)
            continue;
        const duplicates::KeptMember kept = duplicates::kept_member(left, rule, folders);
        ++groups;
        if (!kept.decided)
            undecided << QString::number(g + 1);
        bool changed = false;
        for (std::size_t m = 0; m < rows.size(); ++m) {
            // With three rows and index 1 kept, rows 0 and 2 are selected and row 1 gets the mark,
            // which adds 2 to the count.
            const bool chosen = m != kept.index;
            rows[m]->setSelected(chosen);
            mark_kept(rows[m], !chosen);
            selected += chosen ? 1 : 0;
            // Compared with the selection before this call, not with the cleared one. Using the
            // same rule twice therefore opens no group the second time and does not scroll.
            changed = changed || chosen != was_selected.contains(rows[m]);
        }
        // A group the rule changed opens, so that what it chose is seen.
        if (changed) {
            head->setExpanded(true);
            if (first_changed == nullptr)
                first_changed = head;
        }
    }
    if (first_changed != nullptr)
        dup_tree_->scrollToItem(first_changed);
    QString text = QString("حدد %1 نسخة في %2 مجموعة").arg(selected).arg(groups);
    // The groups left undecided are named, the first five by number, and
    // each keeps the first of its best copies.
    if (!undecided.isEmpty()) {
        QString numbers = undecided.mid(0, 5).join("، ");
        if (undecided.size() > 5)
            numbers += "…";
        text += QString("، و%1 مجموعة لم تحسمها القاعدة (%2) فابقيت في كل منها اول نسخة من افضلها")
                    .arg(undecided.size())
                    .arg(numbers);
    }
    // An undecided group turns the status into a warning, as the copy kept there was not settled
    // by the rule.
    shell_.set_status(text, undecided.isEmpty() ? Tone::ok : Tone::warn);
}

std::vector<std::string> DuplicatesPage::changed_copies(
    const std::vector<std::string>& batch) const {
    const std::unordered_set<std::string> asked(batch.begin(), batch.end());
    std::vector<std::string> changed;
    for (const duplicates::DuplicateGroup& group : state_.groups) {
        for (std::size_t i = 0; i < group.paths.size() && i < group.seen.size(); ++i) {
            // The batch is asked first, so still_as_seen runs only for its own paths. A path in no
            // group, or one without an entry in `seen`, is not reported.
            if (asked.contains(group.paths[i]) &&
                !duplicates::still_as_seen(group.paths[i], group.seen[i]))
                changed.push_back(group.paths[i]);
        }
    }
    return changed;
}

std::map<std::string, cleaner::ExpectedEntry> DuplicatesPage::seen_copies(
    const std::vector<std::string>& batch) const {
    const std::unordered_set<std::string> asked(batch.begin(), batch.end());
    std::map<std::string, cleaner::ExpectedEntry> seen;
    for (const duplicates::DuplicateGroup& group : state_.groups) {
        for (std::size_t i = 0; i < group.paths.size() && i < group.seen.size(); ++i) {
            if (asked.contains(group.paths[i])) {
                // Records what the search saw, not what is on the disk now, so a later change can
                // be told by comparing. A path without an entry in `seen` is left out of the map,
                // and a missing time is passed on as none.
                seen.emplace(group.paths[i],
                             cleaner::ExpectedEntry{
                                 platform::EntryKind::file, group.seen[i].size, group.seen[i].id,
                                 i < group.modified.size() ? group.modified[i] : std::nullopt});
            }
        }
    }
    return seen;
}

QStringList DuplicatesPage::last_copies(const std::vector<std::string>& batch) const {
    // Read from the tree, as state_.groups still names the copies that prune has taken out of it.
    std::unordered_set<std::string> listed;
    for (QTreeWidgetItemIterator it(dup_tree_); *it; ++it) {
        if (auto path = member_path(*it))
            listed.insert(std::move(*path));
    }
    // Treats the batch as if it were deleted already, so prune's own test tells which paths would
    // go.
    const scan::RemovedPaths removed(batch);
    QStringList names;
    // One function tells what the batch would take, the other what the list has already lost. With
    // copies a, b and c, a pruned before and b in the batch, the first holds for b, the second for
    // a, and c is left. If c is in the batch too, no copy remains.
    for (const std::size_t g : duplicates::whole_groups(
             state_.groups, [&](const std::string& path) { return removed.gone(path); },
             [&](const std::string& path) { return !listed.contains(path); })) {
        // The first path names the group even if that copy is no longer listed. It is read without
        // a check, so each group needs at least one path.
        names << QString("مجموعة %1 (%2)")
                     .arg(g + 1)
                     .arg(natural_run(display_path(
                         paths::display_name(paths::native_style, state_.groups[g].paths[0]))));
    }
    return names;
}

void DuplicatesPage::prune(const scan::RemovedPaths& removed) {
    // Group rows stay, with their text, even when no member is left.
    for (int g = 0; g < dup_tree_->topLevelItemCount(); ++g) {
        // Deleting a group row would move the later ones up, and select_by would then pair them
        // with the wrong entries of state_.groups.
        QTreeWidgetItem* group = dup_tree_->topLevelItem(g);
        // Runs backwards, as each deleted member moves those after it up by one.
        for (int m = group->childCount() - 1; m >= 0; --m) {
            const auto path = member_path(group->child(m));
            if (path && !path->empty() && removed.gone(*path))
                delete group->child(m);
        }
    }
}

}  // namespace dustora::app
