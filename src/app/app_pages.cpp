// The window's pages: building them into the tab view, and the operations
// the window answers for them.
#include <QComboBox>
#include <QTreeWidget>

#include "app/app.h"
#include "app/flows/history_flow.h"
#include "app/kit/btn.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "app/kit/widget_kit.h"
#include "app/pages/changes_page.h"
#include "app/pages/duplicates_page.h"
#include "app/pages/folder_tree_page.h"
#include "app/pages/junk_page.h"
#include "app/pages/largest_files_page.h"
#include "app/pages/size_kind_choice.h"
#include "app/pages/space_map_page.h"
#include "platform/listing.h"

namespace dustora::app {

// The callbacks capture the window, so a Shell may be handed on by value to a page or a flow but
// must not be used once the App is gone.
Shell App::shell() {
    return Shell{[this](const QString& text, Tone tone) { _set_status(text, tone); },
                 [this](bool on) { _busy(on); }, *ui_, [this](double n) { return lpx(n); }, jobs_};
}

// The lambdas look at the buttons when the key is pressed, not when the hooks are built, so the
// same hooks stay right as scans start and end.
PageHooks App::page_hooks() {
    // Enter and Delete act only while their buttons may be pressed: no
    // deletion during a scan.
    return PageHooks{[this] {
                         if (open_btn->isEnabled())
                             _open_selected();
                     },
                     [this] {
                         if (del_btn->isEnabled())
                             _delete_selected();
                     },
                     [this](const std::string& path) { _show_details_for(path); },
                     [this](scan::SizeKind kind) { choose_size_kind(kind); },
                     [this](const std::string& folder) { rescan_folder(folder); },
                     [this](bool on) { follow_changes(on); }};
}

// The frame joins the tab view at once, so the order in which the builders run is the order of the
// tabs. Each call must be followed by add_page() for the same page before another frame is made,
// or tab indexes and pages_ drift apart.
QWidget* App::_tab_frame(const QString& title) {
    QWidget* page = panel(nb->body, palette::card);
    nb->add(page, title);
    return page;
}

// pages_ holds plain pointers while the unique_ptr members own the pages. Replacing one of those
// pages later would need its entry here replaced as well.
void App::add_page(Page* page) {
    // A page's tab index is its place here: the tab view added its frame last.
    pages_.push_back(page);
}

void App::_build_tree_tab() {
    tree_page_ =
        std::make_unique<FolderTreePage>(_tab_frame("شجرة المجلدات"), shell(), page_hooks(), result,
                                         current_root, saved_separator, size_kind, _tree_nodes);
    // A shortcut to a widget the page made: it is good only as long as this tree_page_ lives.
    tree = tree_page_->view();
    add_page(tree_page_.get());
}

void App::_build_files_tab() {
    files_page_ = std::make_unique<LargestFilesPage>(_tab_frame("اكبر الملفات"), shell(),
                                                     page_hooks(), result, size_kind);
    files_tree = files_page_->view();
    // filter_var() reads its text through this pointer, so it can be asked only after this tab is
    // built.
    filter_combo = files_page_->filter();
    add_page(files_page_.get());
}

void App::_build_dup_tab() {
    dup_page_ = std::make_unique<DuplicatesPage>(
        _tab_frame("الملفات المكررة"), shell(), page_hooks(),
        DuplicatesPage::State{dup_stop, dup_q, dup_groups},
        // A saved scan's root is not this computer's to read.
        [this] {
            // Asked each time the page wants a root, so it follows later scans. A saved scan gives
            // an empty string even though current_root may be set; otherwise the shown scan's root
            // wins, and before the first scan the trimmed text of drive_var() is used.
            if (saved_from)
                return std::string();
            return current_root ? *current_root : path_bytes(drive_var().trimmed());
        });
    dup_tree = dup_page_->view();
    dup_min_combo = dup_page_->min_combo();
    dup_search_btn = dup_page_->search_button();
    dup_stop_btn = dup_page_->stop_button();
    dup_summary = dup_page_->summary();
    add_page(dup_page_.get());
}

void App::_build_junk_tab() {
    JunkPage::Hooks hooks{
        page_hooks(), [this] { return environment_source(); }, [this] { _clean_recycle_bin(); },
        [this](const std::string& path) { open_in_explorer(path); }, [this] { _refresh_drives(); }};
    junk_page_ = std::make_unique<JunkPage>(_tab_frame("المخلفات"), shell(), std::move(hooks),
                                            JunkPage::State{_junk_rows, _junk_busy});
    junk_tree = junk_page_->view();
    junk_scan_btn = junk_page_->scan_button();
    junk_bin_btn = junk_page_->bin_button();
    junk_summary = junk_page_->summary();
    add_page(junk_page_.get());
}

// A kind already in force ends here, so nothing is stored or drawn again; a page that calls back
// with the same kind while it is being told of the change also stops here.
void App::choose_size_kind(scan::SizeKind kind) {
    if (kind == size_kind)
        return;
    // Set before the pages are told and the details shown again, so that what reads size_kind in
    // answer finds the new one.
    size_kind = kind;
    remember_size_kind(*ui_, kind);
    tell_pages([](Page& page) { page.size_kind_changed(); });
    if (_details_path)
        _show_details_for(*_details_path);
}

// The lambda reaches for tree_page_ only when a path is to be revealed. The tree tab must exist by
// then, but need not be built before this one.
void App::build_map_tab() {
    map_page_ = std::make_unique<SpaceMapPage>(
        _tab_frame("خريطة المساحة"), shell(), page_hooks(),
        [this](const std::string& path) { tree_page_->reveal_quietly(path); },
        [this] { return environment_source(); }, result, current_root, size_kind);
    add_page(map_page_.get());
}

void App::build_changes_tab() {
    ChangesPage::Hooks hooks{page_hooks(),
                             [this](std::int64_t id) {
                                 // A comparison needs a scan to compare with: without a result and
                                 // its root the request is dropped without a message.
                                 if (result && current_root)
                                     history_flow_->compare(id, *current_root, *result);
                             },
                             [this] { history_flow_->clear(); },
                             [this](const std::string& path) { tree_page_->reveal(path); }};
    changes_page_ =
        std::make_unique<ChangesPage>(_tab_frame("ما الذي تغير"), shell(), std::move(hooks));
    add_page(changes_page_.get());
}

std::vector<RowItem> App::selected_items() const {
    // The tab view's index is used directly on pages_, which works because add_page() keeps both
    // in the same order. With six pages, an index of -1 (no tab) or 6 gives an empty list.
    if (nb->current < 0 || nb->current >= static_cast<int>(pages_.size()))
        return {};
    return pages_[nb->current]->selected_items();
}

std::vector<std::string> App::_selected_paths() const {
    // When set, this source replaces the page's selection altogether; the two are not merged.
    if (selection_source)
        return selection_source();
    std::vector<std::string> paths;
    // The bin's row is passed on as the RECYCLE_BIN_ITEM marker instead of its own path, so code
    // that receives these strings must test for the marker before using one as a file path.
    // _junk_path() translates the same way.
    for (const RowItem& item : selected_items())
        paths.push_back(item.kind == RowItem::Kind::recycle_bin ? RECYCLE_BIN_ITEM : item.path);
    return paths;
}

// The Part-named operations of each page, answered by the page.

std::vector<std::string> App::_safe_listdir(const std::string& path) {
    return platform::list_names(path);
}

// Needs _build_tree_tab() to have run. The same holds for the forwards below that go through a
// page pointer, each with its own tab; those that call a page class directly need no page.
void App::_populate_tree() {
    tree_page_->populate();
}

void App::_on_tree_expand(QTreeWidgetItem* node) {
    tree_page_->expand(node);
}

std::optional<std::string> App::_tree_sel_path() const {
    return tree_page_->details_path();
}

void App::_populate_files() {
    files_page_->populate();
}

std::string App::_light_owner(const std::string& path, const Environment& env) {
    return LargestFilesPage::light_owner(path, env);
}

std::optional<std::string> App::_files_sel_path() const {
    return files_page_->details_path();
}

QString App::filter_var() const {
    return filter_combo->currentText();
}

void App::_start_dup_scan() {
    dup_page_->start_search();
}

void App::_poll_dup() {
    dup_page_->poll_search();
}

// The payload is moved on, so the groups are handed to the page without another copy here.
void App::_on_dup_done(duplicates::DuplicateResult payload) {
    dup_page_->show_groups(std::move(payload));
}

std::optional<std::string> App::_dup_sel_path() const {
    return dup_page_->details_path();
}

QString App::dup_min_var() const {
    return dup_min_combo->currentText();
}

std::uint64_t App::dup_min_bytes(const QString& text) {
    return DuplicatesPage::min_bytes(text);
}

std::vector<cleaner::JunkCandidate> App::_junk_candidates() const {
    return junk_page_->candidates();
}

void App::_scan_junk() {
    junk_page_->scan();
}

void App::_add_junk_row(const std::string& path, const std::string& label, cleaner::JunkKind kind,
                        std::uint64_t size) {
    junk_page_->add_row(path, label, kind, size);
}

QStringList App::_bin_row_values(std::uint64_t size) {
    return JunkPage::bin_row_values(size);
}

void App::_update_bin_row() {
    junk_page_->bin_changed();
}

void App::_clean_junk_rows(const std::vector<int>& ids) {
    junk_page_->clean_rows(ids);
}

std::optional<std::string> App::_junk_path(int id) const {
    // An id the page does not know gives no path, which is different from the bin's row: that one
    // answers with the marker.
    const auto item = junk_page_->row_item(id);
    if (!item)
        return std::nullopt;
    return item->kind == RowItem::Kind::recycle_bin ? RECYCLE_BIN_ITEM : item->path;
}

std::optional<std::string> App::_junk_sel_path() const {
    // Only the first selected row counts: with rows 4 and 7 selected the answer is the path of 4,
    // and with none it is empty.
    const std::vector<int> ids = junk_page_->selected_rows();
    return ids.empty() ? std::nullopt : _junk_path(ids.front());
}

}  // namespace dustora::app
