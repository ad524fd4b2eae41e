/*
 * Shows a scan result as a tree of folders, largest first, and fills a level of it only when its
 * row is opened. populate makes the root row and the level below it; add_children gives a row a
 * placeholder child when there is more beneath, and expand later swaps that placeholder for real
 * rows. The map nodes_ ties row pointers to paths and is what the methods share: a row missing
 * from it is not treated as a folder, and a row must leave it when it is deleted. Result, root,
 * separator and size kind are held by reference, so a change to them shows only after a refresh
 * method runs.
 */
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/folder_tree_page.h"
#include "app/pages/size_kind_choice.h"
#include "app/pages/unexplained_rows.h"
#include "app/shell/size_texts.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"
#include "platform/files.h"
#include "platform/listing.h"

namespace dustora::app {

namespace {

enum TreeColumn { name_column, size_column, pct_column };
// expand recognises an unfilled row by comparing its only child's text with this constant, so
// add_children must write the same one.
constexpr const char* placeholder_text = "...";
const QString follow_setting = "tree/follow_changes";
const std::vector<Qt::Alignment> alignments{cell_start, cell_end, cell_start};

}  // namespace

// The references are kept as members, so the objects behind them must outlive the page. The
// handlers on tree_ capture this, so the page must also live as long as the tree can emit signals.
FolderTreePage::FolderTreePage(QWidget* frame, const Shell& shell, PageHooks hooks,
                               const std::optional<scan::ScanResult>& result,
                               const std::optional<std::string>& root,
                               const std::optional<char>& saved_separator,
                               const scan::SizeKind& kind, Nodes& nodes)
    : result_(result), root_(root), saved_separator_(saved_separator), kind_(kind), nodes_(nodes) {
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* bar = _toolbar(frame);
    // The cast is unchecked and relies on the toolbar carrying a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    kind_choice_ = new SizeKindChoice(bar, row, kind, hooks.choose_size_kind);
    QLabel* hint = _hint(bar, "المجلدات مرتبة من الاكبر للاصغر، افتح اي مجلد لترى ما بداخله");
    hint->setAlignment(align_right);
    place(row, hint, {.left = 10, .right = 10});
    // The legend of the rows' marks, each in its own look.
    for (const RowStyle style : {RowStyle::big, RowStyle::mid}) {
        QLabel* mark = make_label(bar, size_mark_words(style), ui_font(10, style == RowStyle::big),
                                  palette::blue, palette::card);
        mark->setObjectName("size_mark_legend");
        place(row, mark, {.left = 6, .right = 6});
    }
    row->addStretch(1);
    follow_box_ = new QCheckBox("تابع التغييرات", bar);
    follow_box_->setFont(ui_font(10));
    // Any remembered value but "off" leaves the box checked. The state is set before toggled is
    // connected, so restoring it neither writes the setting nor calls the follow hook.
    follow_box_->setChecked(shell.ui.remembered(follow_setting) != "off");
    press_on_enter(follow_box_);
    place(row, follow_box_, {.left = 10, .right = 10});
    QObject::connect(follow_box_, &QCheckBox::toggled, follow_box_,
                     [ui = &shell.ui, follow = hooks.follow](bool on) {
                         ui->remember(follow_setting, on ? "on" : "off");
                         if (follow)
                             follow(on);
                     });

    tree_ = _scrolled(frame);
    tree_->setAccessibleName("شجرة المجلدات");
    set_columns(tree_, {"المجلد", "الحجم", "النسبة"}, alignments);
    // The share column always holds its widest text, in the bold of the root's row.
    const int share = std::max(shell.lpx(170), column_for(ui_font(10, true), share_bar(100)));
    fit_columns(tree_, name_column,
                {{}, {shell.lpx(120), column_for(ui_font(10, true), widest_size)}, {share, share}});
    // setExpanded called from code emits this signal too. refill_keeping_place and reveal depend
    // on that: opening a row fills it at once, so the next deeper row can be found.
    QObject::connect(tree_, &QTreeWidget::itemExpanded, tree_,
                     [this](QTreeWidgetItem* item) { expand(item); });
    wire_view(
        tree_, hooks, [this] { return details_path(); }, EnterKey::toggles);
    add_rescan_action(frame, tree_, hooks, [this] { return chosen_folder(); });
}

// Goes by tree order. Placeholders and the unexplained rows are not in nodes_ and so are left out.
std::vector<RowItem> FolderTreePage::selected_items() const {
    std::vector<RowItem> selected;
    for (QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::Selected); *it; ++it) {
        if (const auto found = nodes_.find(*it); found != nodes_.end())
            selected.push_back({RowItem::Kind::path, found->second});
    }
    return selected;
}

// Clearing the tree deletes the items whose addresses are the keys of nodes_, so both must be
// emptied together.
void FolderTreePage::clear() {
    tree_->clear();
    nodes_.clear();
}

// Without a result or a root the tree is left empty. incomplete_ has to be filled before the first
// call of mark_if_incomplete, which add_children also makes for each row it adds.
void FolderTreePage::populate() {
    clear();
    if (!result_ || !root_)
        return;
    const std::string& root = *root_;
    const std::optional<std::uint64_t> root_total = total_of(root);
    // If the root itself was not counted, the shares are taken of the result's total instead. Zero
    // is raised to 1 because this is the divisor of each share.
    std::uint64_t grand_total = root_total ? *root_total : result_->total_bytes;
    if (grand_total == 0)
        grand_total = 1;

    auto* root_item = new QTreeWidgetItem(tree_);
    root_item->setText(name_column, display_path(root));
    set_row_path(root_item, name_column, root);
    root_item->setText(size_column, size_cell(root_total.value_or(0)));
    set_share_cell(root_item, pct_column, 100);
    align_row(root_item, alignments);
    style_row(root_item, RowStyle::group);
    nodes_ = {{root_item, root}};
    // The folders the scan could not read, and every folder above them up to
    // the root, are incomplete.
    incomplete_.clear();
    for (const scan::Unreadable& folder : result_->unreadable) {
        std::string path = folder.path;
        // A failed insert means an earlier walk already went up from this folder, so the rest can
        // be skipped. With root /r, an unreadable /r/a/b adds /r/a/b, /r/a and /r; a following
        // /r/a/c adds only itself and stops at /r/a.
        while (incomplete_.insert(path).second && path != root) {
            std::string up = paths::native::parent(path);
            // A path that is its own parent is the top of the file system; without this test a
            // folder outside the root would loop forever.
            if (up == path)
                break;
            path = std::move(up);
        }
    }
    mark_if_incomplete(root_item, root);
    add_children(root_item, root, grand_total);
    add_unexplained_rows(root_item, result_->unexplained);
    root_item->setExpanded(true);
}

std::vector<std::pair<std::string, std::uint64_t>> FolderTreePage::counted_children(
    const std::string& parent_path) const {
    std::vector<std::pair<std::string, std::uint64_t>> children;
    if (saved_separator_) {
        // Names in path order, so equal totals keep one order every time.
        for (const auto& [path, length] : result_->dir_sizes) {
            const std::size_t cut = path.rfind(*saved_separator_);
            // A path as long as the parent's cannot be its child. This keeps a parent such as "/"
            // from being listed as its own child, since its last separator is also at the expected
            // place.
            if (cut == std::string::npos || path.size() == parent_path.size())
                continue;
            // The position where a direct child has its last separator. For the parent "/r" it is
            // 2, so "/r/a" matches, while "/r/a/b" has its last separator at 4 and does not; for
            // "/" it is 0, which matches "/r".
            const std::size_t end = parent_path.ends_with(*saved_separator_)
                                        ? parent_path.size() - 1
                                        : parent_path.size();
            if (cut == end && path.starts_with(parent_path))
                children.emplace_back(path, total_of(path).value_or(0));
        }
        std::sort(children.begin(), children.end());
        return children;
    }
    // The names come from the disk as it is now and the totals from the scan, so a folder made
    // since and not counted is left out, as is one deleted since. The total is looked up first, so
    // the disk is asked only about counted names.
    for (const std::string& name : platform::list_names(parent_path)) {
        std::string child = paths::native::join(parent_path, name);
        const std::optional<std::uint64_t> total = total_of(child);
        if (total && platform::is_directory(child)) {
            children.emplace_back(std::move(child), *total);
        }
    }
    return children;
}

void FolderTreePage::add_children(QTreeWidgetItem* parent_node, const std::string& parent_path,
                                  std::uint64_t grand_total) {
    std::vector<std::pair<std::string, std::uint64_t>> children = counted_children(parent_path);
    // The stable sort leaves equal totals in the order counted_children gave them.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // A child gets its placeholder when its folder, listed again, holds a
    // subfolder the scan counted bytes in. Only children the scan saw such a
    // subfolder in can, so only they are listed: opening a folder of
    // thousands of leaf folders lists none of them. A scanned path is its
    // parent's path, a separator and a name, so cutting at the last
    // separator gives the parent exactly.
    std::unordered_set<std::string_view> listed;
    // The sets hold views into the strings of children, so children must not be changed or
    // reordered from here on.
    for (const auto& [child, total] : children)
        listed.insert(child);
    std::unordered_set<std::string_view> with_sized_subfolder;
    const char separator = saved_separator_.value_or(paths::separator(paths::native_style));
    for (const auto& [path, length] : result_->dir_sizes) {
        // For "/r/a/x" the cut is at 4 and the text before it is "/r/a"; if that is a listed child
        // and the total is above 0, the child is noted as having something to open.
        const std::size_t cut = path.rfind(separator);
        if (cut == std::string::npos)
            continue;
        const auto parent = listed.find(std::string_view(path).substr(0, cut));
        if (parent != listed.end() && total_of(path).value_or(0) > 0)
            with_sized_subfolder.insert(*parent);
    }
    for (const auto& [child, total] : children) {
        // Folders of zero bytes get no row, which is also why a subfolder of zero bytes earns its
        // parent no placeholder.
        if (total == 0)
            continue;
        // The share is of the whole scan, not of the parent folder. With a grand total of 200, a
        // folder of 50 has 25 percent and is styled big, one of 30 has 15 and is styled mid, and
        // one of 8 has 4 and keeps the plain look.
        const double pct =
            grand_total ? static_cast<double>(total) / static_cast<double>(grand_total) * 100 : 0;
        auto* item = new QTreeWidgetItem(parent_node);
        item->setText(name_column, display_path(paths::display_name(paths::native_style, child)));
        item->setText(size_column, size_cell(total));
        set_share_cell(item, pct_column, pct);
        align_row(item, alignments);
        if (pct >= 20) {
            style_row(item, RowStyle::big);
        } else if (pct >= 5) {
            style_row(item, RowStyle::mid);
        }
        nodes_[item] = child;
        mark_if_incomplete(item, child);
        if (with_sized_subfolder.count(child) == 0)
            continue;
        // A saved scan may not be on this computer, so what the result says is enough and the disk
        // is not read.
        if (saved_separator_) {
            new QTreeWidgetItem(item, QStringList{placeholder_text});
            continue;
        }
        // One name that still exists and has a counted size is enough, so the search stops at the
        // first.
        for (const std::string& name : platform::list_names(child)) {
            if (total_of(paths::native::join(child, name)).value_or(0) > 0) {
                new QTreeWidgetItem(item, QStringList{placeholder_text});
                break;
            }
        }
    }
}

void FolderTreePage::expand(QTreeWidgetItem* node) {
    const auto found = nodes_.find(node);
    if (found == nodes_.end() || !result_)
        return;
    // Any other children mean the row was filled before; opening it again must not add them twice.
    if (node->childCount() != 1 || node->child(0)->text(name_column) != placeholder_text)
        return;
    // takeChild hands the item over to the caller, so it has to be deleted here.
    delete node->takeChild(0);
    const std::uint64_t grand_total = std::max<std::uint64_t>(total_of(*root_).value_or(1), 1);
    // Copied out because add_children inserts into nodes_, and a rehash would invalidate the
    // iterator.
    const std::string path = found->second;
    add_children(node, path, grand_total);
}

// Only the first selected row in tree order counts. A row that is no folder answers with its
// unexplained row key instead of a path.
std::optional<std::string> FolderTreePage::details_path() const {
    for (QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const auto found = nodes_.find(*it);
        return found != nodes_.end() ? std::optional(found->second) : unexplained_row_key(*it);
    }
    return std::nullopt;
}

// Removes rows only; the sizes and shares of the folders above them stay as they were until
// sizes_changed runs.
void FolderTreePage::prune(const scan::RemovedPaths& removed) {
    std::unordered_set<QTreeWidgetItem*> doomed;
    for (const auto& [node, path] : nodes_) {
        if (removed.gone(path))
            doomed.insert(node);
    }
    // A row goes with its parent: only the highest doomed rows are deleted,
    // before which every pointer is still valid.
    std::vector<QTreeWidgetItem*> highest;
    for (QTreeWidgetItem* node : doomed) {
        bool under_doomed = false;
        for (QTreeWidgetItem* up = node->parent(); up != nullptr && !under_doomed;
             up = up->parent())
            under_doomed = doomed.count(up) > 0;
        if (!under_doomed)
            highest.push_back(node);
    }
    // The whole doomed set leaves the map, not just the highest rows, because deleting an item
    // deletes its descendants too and their keys would dangle.
    for (QTreeWidgetItem* node : doomed)
        nodes_.erase(node);
    for (QTreeWidgetItem* node : highest)
        delete node;
}

// Rewrites the texts and bars in place. The order of the rows and their big or mid look stay as
// populate or expand made them, and a folder without a total keeps its old figures.
void FolderTreePage::sizes_changed() {
    if (!result_)
        return;
    const std::uint64_t root_total =
        std::max<std::uint64_t>(root_ ? total_of(*root_).value_or(1) : 1, 1);
    for (const auto& [node, path] : nodes_) {
        const std::optional<std::uint64_t> total = total_of(path);
        if (!total)
            continue;
        // The root is set to 100 outright, since a root total of 0 divided by the minimum of 1
        // would show an empty bar.
        const double pct =
            path == root_ ? 100
                          : static_cast<double>(*total) / static_cast<double>(root_total) * 100;
        node->setText(size_column, size_cell(*total));
        set_share_cell(node, pct_column, pct);
    }
}

void FolderTreePage::size_kind_changed() {
    kind_choice_->show_kind(kind_);
    // Sorted anew, the selected row is brought into view.
    refill_keeping_place(false);
}

void FolderTreePage::result_spliced() {
    refill_keeping_place(true);
}

std::optional<std::string> FolderTreePage::chosen_folder() const {
    // With no current item the lookup is for a null pointer, which is not in the map, so the root
    // is returned.
    if (const auto found = nodes_.find(tree_->currentItem()); found != nodes_.end())
        return found->second;
    return root_;
}

void FolderTreePage::refill_keeping_place(bool keep_scroll) {
    // The opened folders in tree order, so each is opened after its parent.
    std::vector<std::string> opened;
    // Paths are saved rather than rows, because populate deletes every item.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const auto found = nodes_.find(*it);
        if ((*it)->isExpanded() && found != nodes_.end())
            opened.push_back(found->second);
    }
    const std::optional<std::string> selected = details_path();
    const int scrolled = tree_->verticalScrollBar()->value();
    populate();
    // A folder that is gone, or whose parent was not opened again, has no row and is skipped.
    for (const std::string& path : opened) {
        if (QTreeWidgetItem* row = row_of(path))
            row->setExpanded(true);
    }
    // The selected folder, or the nearest one above it still shown.
    QTreeWidgetItem* row = nullptr;
    // If /r/a/b was selected and is gone, /r/a is tried next, then /r. The climb ends without a
    // row once a path is its own parent.
    for (std::optional<std::string> at = selected; at && !(row = row_of(*at));) {
        std::string up = paths::native::parent(*at);
        at = up != *at ? std::optional(std::move(up)) : std::nullopt;
    }
    if (row != nullptr)
        tree_->setCurrentItem(row);
    // Restored after setCurrentItem, which can itself scroll the view to the current row.
    if (keep_scroll)
        tree_->verticalScrollBar()->setValue(scrolled);
    else if (row != nullptr)
        tree_->scrollToItem(row);
}

void FolderTreePage::reveal(const std::string& path) {
    if (!result_ || !root_)
        return;
    // The folders from the root down to the one holding the item.
    std::vector<std::string> chain;
    // A path the scan has no folder entry for is taken as a file, so its parent is revealed.
    std::string folder = result_->dir_sizes.count(path) ? path : paths::native::parent(path);
    for (;;) {
        chain.push_back(folder);
        if (folder == *root_)
            break;
        std::string up = paths::native::parent(folder);
        if (up == folder)
            return;  // not under the root
        folder = std::move(up);
    }
    QTreeWidgetItem* row = nullptr;
    // The chain was gathered from the bottom up and is walked from the root down, each row being
    // opened before the next is looked up. For the file /r/a/b/f it opens /r and /r/a and selects
    // /r/a/b unopened. If a folder has no row, the last one found above it is selected.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QTreeWidgetItem* next = row_of(*it);
        if (next == nullptr)
            break;
        row = next;
        if (it + 1 != chain.rend())
            row->setExpanded(true);
    }
    if (row != nullptr) {
        tree_->setCurrentItem(row);
        tree_->scrollToItem(row);
    }
}

void FolderTreePage::reveal_quietly(const std::string& path) {
    // The view tells a screen reader of its current row from the selection's
    // signals, focused or not; without them the rows' own marks of being
    // selected are kept here.
    {
        // Only the selection model is silenced. The tree's own itemExpanded still fires, so reveal
        // can fill rows on the way down.
        const QSignalBlocker quiet(tree_->selectionModel());
        for (QTreeWidgetItem* was : tree_->selectedItems())
            was->setSelected(false);
        reveal(path);
        if (QTreeWidgetItem* now = tree_->currentItem())
            now->setSelected(true);
    }
    // The blocked signals would normally cause the repaint, so it is asked for here.
    tree_->viewport()->update();
}

// Dereferences result_ without a test, so a caller must test it first, as populate, expand and
// sizes_changed do.
std::optional<std::uint64_t> FolderTreePage::total_of(const std::string& path) const {
    return scan::folder_total(*result_, kind_, path);
}

// nodes_ is keyed by row, so finding a path walks the map entry by entry. Folders not yet listed
// in the tree give null.
QTreeWidgetItem* FolderTreePage::row_of(const std::string& path) const {
    for (const auto& [row, row_path] : nodes_) {
        if (row_path == path)
            return row;
    }
    return nullptr;
}

// incomplete_ already holds the folders above each unreadable one, so a single lookup also covers
// trouble deeper down.
void FolderTreePage::mark_if_incomplete(QTreeWidgetItem* item, const std::string& path) const {
    if (!incomplete_.contains(path))
        return;
    const QString note = "تعذر قراءة بعض المجلدات داخله";
    item->setToolTip(name_column, note);
    item->setData(name_column, Qt::AccessibleDescriptionRole, note);
    // Starts from the font the row already has, so callers style the row first and the italic is
    // added to that look.
    QFont font = item->font(name_column);
    font.setItalic(true);
    item->setFont(name_column, font);
}

}  // namespace dustora::app
