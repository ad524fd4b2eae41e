#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/kit/geometry.h"
#include "app/pages/junk_row.h"
#include "app/pages/page.h"
#include "app/panels/release_fetch.h"
#include "app/shell/program.h"
#include "app/shell/shell.h"
#include "cleaner/cleaning_jobs.h"
#include "core/build_settings.h"
#include "core/data_folder.h"
#include "core/paths.h"
#include "duplicates/duplicate_engine.h"
#include "fileinfo/item_analysis.h"
#include "history/history_file.h"
#include "interchange/ncdu_import.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "scan/ntfs/elevated_read.h"
#include "scan/scan_engine.h"
#include "scan/size_kind.h"

class QCloseEvent;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QProgressBar;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace dustora::app {

class Btn;
enum class ButtonKind;
class ChangesPage;
class CleaningFlow;
class DeleteFlow;
class DetailsPanel;
class DrivePanel;
class DuplicatesPage;
class ElidedLabel;
class ExportFlow;
class FilterBar;
class FilterFlow;
class ImportFlow;
class FolderTreePage;
class HistoryFlow;
class JunkPage;
class LargestFilesPage;
class PathField;
class ReleaseBadge;
class FollowFlow;
class RescanFlow;
class ScanFlow;
class SpaceMapPage;
class StatsPage;
class TabView;

// Stands for the Recycle Bin's row among selected paths; no path holds a NUL.
// Only the window's path answers use it; pages tell the bin by its row kind.
inline const std::string RECYCLE_BIN_ITEM{"\0Recycle Bin", 12};
using dustora::APP_VERSION;

// The main window: every region, the shared status line and busy indicator,
// and the user's actions.
class App : public QMainWindow {
  public:
    // `ui` answers boxes, the folder chooser and the file manager (the real
    // ones when null); `assets_dir` holds the icon and logos.
    // `has_recycle` fixes the deletion mode of the run; by default it is
    // whether this system offers a usable Recycle Bin.
    explicit App(std::unique_ptr<UiSeam> ui = nullptr, const QString& assets_dir = resource(""),
                 std::optional<bool> has_recycle = std::nullopt);
    ~App() override;

    // Closing while a job deletes or moves files asks first, and closes
    // once it ended; jobs that only read are stopped.
    void closeEvent(QCloseEvent* event) override;
    // The parts above the lists give way as the window gets short.
    void resizeEvent(QResizeEvent* event) override;
    // The runner every background job of the window starts on.
    JobRunner& jobs() { return jobs_; }
    // Whether a deletion of selected items runs.
    bool deleting() const;

    int px(double n) const;
    static QString _bar(double pct);

    void _set_status(const QString& text, Tone tone = Tone::muted);
    // By the tone's name; an unknown name shows as muted.
    void _set_status(const QString& text, const QString& tone);
    void _busy(bool on);
    QWidget* _tab_frame(const QString& title);
    void _pick_folder();
    std::vector<std::string> _selected_paths() const;
    // What the current page's selected rows stand for, in view order.
    std::vector<RowItem> selected_items() const;
    void _open_selected();
    void open_in_explorer(const std::string& path);

    // A scan saved elsewhere, shown as a scan's result is; while it is shown
    // nothing of it is deleted, moved, emptied or opened, as its items may
    // not be on this computer.
    void _open_saved_scan();
    void show_saved_scan(interchange::ImportedScan scan, const std::string& file);
    // Why the actions on items are off while a saved scan is shown.
    static const QString SAVED_SCAN_ACTIONS_OFF;

    // Scan control.
    void _start_scan();
    // Scans the chosen drive by reading its table through dustora-cli started
    // with an administrator's rights; walks it, saying why, when that fails.
    void _start_fast_scan();
    void _stop_scan();
    void _poll_queue();
    void _finish_scan(const QString& text, Tone tone = Tone::muted);
    void _on_scan_done(scan::ScanResult scan_result);

    // Drive panel.
    void _refresh_drives();
    QWidget* _drive_card(const std::string& root, const std::string& letter, std::uint64_t total,
                         std::uint64_t used, std::uint64_t free);
    // Where the drive panel finds the drives; tests hand in their own.
    std::function<std::vector<platform::Drive>()> drive_source = platform::list_drives;
    // Where the deletion's rules and the Recycle Bin read the environment.
    std::function<Environment()> environment_source = platform::current_environment;
    // The volume of a drive's root folder, which the elevated reader reads.
    std::function<std::string(const std::string&)> volume_of_root =
        scan::ntfs::volume_of_drive_root;
    // The folder only this user may write into where the elevated reader
    // writes its result; empty when no data folder is known.
    std::function<std::string()> elevated_folder = [this] {
        const std::string data = data_folder(environment_source());
        return data.empty() ? data : paths::native::join(data, "elevated");
    };
    // Where finished scans are kept; the tests give each window its own.
    std::function<std::string()> history_file = [this] {
        return history::history_path(environment_source());
    };

    // Scans the folder `folder` of the shown scan again and puts its new
    // totals into the result, the views keeping the user's place.
    void rescan_folder(const std::string& folder);
    // Follows the shown scan's folders and scans again those that change
    // (`on`), or stops.
    void follow_changes(bool on);

    // Folder tree tab.
    void _populate_tree();
    static std::vector<std::string> _safe_listdir(const std::string& path);
    void _on_tree_expand(QTreeWidgetItem* node);
    std::optional<std::string> _tree_sel_path() const;

    // Largest files tab.
    void _populate_files();
    static std::string _light_owner(const std::string& path, const Environment& env);
    std::optional<std::string> _files_sel_path() const;
    QString filter_var() const;

    // Duplicates tab.
    void _start_dup_scan();
    void _poll_dup();
    void _on_dup_done(duplicates::DuplicateResult payload);
    std::optional<std::string> _dup_sel_path() const;
    QString dup_min_var() const;
    // Drop-down text -> minimum size in bytes; any other text counts as 1 MB.
    static std::uint64_t dup_min_bytes(const QString& text);

    // Deletion of the selected items, and the views kept in step with it.
    void _delete_selected();
    // Announces the removed items to the result, the pages and the details
    // panel; then lowers the folder totals above them.
    void _remove_deleted_from_views(const std::vector<std::string>& removed_paths);
    // `removed` lowers the totals by length, `removed_on_disk` those on disk.
    void _apply_removed_sizes(const std::vector<std::pair<std::string, std::uint64_t>>& removed,
                              const std::vector<scan::SizedPath>& removed_on_disk = {});

    // Which size the tree, the largest files and the deletion count by;
    // remembered for the next run.
    void choose_size_kind(scan::SizeKind kind);

    // Speed-up and the Recycle Bin action.
    void _speed_up();
    void _poll_boost();
    void _run_clear(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
                    std::uint64_t rb_items);
    void _end_boost();
    void _on_boost_done(std::uint64_t freed, std::uint64_t deleted, std::uint64_t skipped,
                        std::uint64_t bin_freed, bool bin_ok, const cleaner::EmptyResult& bin);
    void _clean_recycle_bin();

    // Junk tab.
    std::vector<cleaner::JunkCandidate> _junk_candidates() const;
    void _scan_junk();
    void _add_junk_row(const std::string& path, const std::string& label, cleaner::JunkKind kind,
                       std::uint64_t size);
    static QStringList _bin_row_values(std::uint64_t size);
    void _update_bin_row();
    void _clean_junk_rows(const std::vector<int>& ids);
    std::optional<std::string> _junk_path(int id) const;
    std::optional<std::string> _junk_sel_path() const;

    // Release check and about dialog.
    void _check_updates();
    void _show_update(const std::string& tag, const std::string& url);
    void _show_license();
    // How the release check reaches the server; tests hand in their own.
    updater::Fetch release_fetch = fetch_release;

    // Details panel.
    void _clear_details();
    void _show_details_for(const std::string& path);

    // The scan target: the text of the drive drop-down.
    QString drive_var() const;
    void set_drive_var(const QString& text);

    // State.
    // Whether deleted items go to the Recycle Bin (else they are deleted for
    // good), fixed at start for the whole run.
    const bool HAS_RECYCLE;
    double scale = 1.0;
    std::optional<QPixmap> _logo;
    std::shared_ptr<scan::StopFlag> stop_event;
    std::shared_ptr<scan::ScanQueue> progress_q;
    std::optional<scan::ScanResult> result;
    std::optional<std::string> current_root;
    // While the result is a saved scan: what the window says it is, and the
    // separator its paths are joined with.
    std::optional<QString> saved_from;
    std::optional<char> saved_separator;
    scan::SizeKind size_kind = scan::SizeKind::length;
    std::unordered_map<QTreeWidgetItem*, std::string> _tree_nodes;
    std::unordered_map<std::string, fileinfo::ItemInfo> _info_cache;
    std::optional<std::string> _details_path;  // the item the details panel shows
    std::shared_ptr<duplicates::StopFlag> dup_stop;
    std::shared_ptr<duplicates::DupQueue> dup_q;
    std::vector<duplicates::DuplicateGroup> dup_groups;
    std::shared_ptr<cleaner::BoostQueue> boost_q = std::make_shared<cleaner::BoostQueue>();
    std::map<int, JunkRow> _junk_rows;
    QPointer<QDialog> _license_win;
    bool _junk_busy = false;
    // Where the actions find the selected paths instead of the current
    // page, when set; tests choose a selection with it.
    std::function<std::vector<std::string>()> selection_source;

    // Widgets.
    QComboBox* drive_combo = nullptr;
    // The drive combo box's field, which holds the chosen path.
    PathField* drive_field = nullptr;
    Btn* scan_btn = nullptr;
    Btn* stop_btn = nullptr;
    Btn* fast_btn = nullptr;  // shown when an administrator could read the drive whole
    Btn* del_btn = nullptr;
    Btn* open_btn = nullptr;
    Btn* save_scan_btn = nullptr;   // the scanned folder in ncdu's format
    Btn* save_sheet_btn = nullptr;  // as a CSV sheet
    Btn* open_saved_btn = nullptr;  // a scan saved elsewhere
    Btn* boost_btn = nullptr;
    Btn* bin_btn = nullptr;
    StatusLine* status = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* update_box = nullptr;
    QWidget* drives_frame = nullptr;
    TabView* nb = nullptr;
    QTreeWidget* tree = nullptr;
    QTreeWidget* files_tree = nullptr;
    QComboBox* filter_combo = nullptr;
    QTreeWidget* dup_tree = nullptr;
    QComboBox* dup_min_combo = nullptr;
    Btn* dup_search_btn = nullptr;
    Btn* dup_stop_btn = nullptr;
    ElidedLabel* dup_summary = nullptr;
    QTreeWidget* junk_tree = nullptr;
    Btn* junk_scan_btn = nullptr;
    Btn* junk_bin_btn = nullptr;
    QLabel* junk_summary = nullptr;
    QWidget* guide = nullptr;
    QTextEdit* details = nullptr;
    FilterBar* filter_bar = nullptr;  // above the tabs

  private:
    // True, with a box that says why, when nothing may change the shown
    // result now: it is a saved scan, or a deletion runs.
    bool refuses_change();
    int lpx(double n) const;
    void place_window();
    void load_artwork(const QString& assets_dir);
    void _build_style();
    void _build_widgets(QVBoxLayout* column);
    QWidget* _build_header();
    QWidget* _header_action(QWidget* parent, const QString& text, const QString& caption,
                            ButtonKind kind, std::function<void()> command);
    QWidget* _build_steps();
    // Folds the parts above the lists as far as the window's height needs.
    void fit_to_height();
    // The steps' words on two lines, their dividers closer and their
    // buttons tight, where the window is narrower than the steps bar on one
    // line.
    void fold_step_words();
    void apply_fold(Fold fold);
    // Whether every page, at the shown page's size, has each of its lists
    // whole and at least as tall as the list keeps room for.
    bool pages_hold_their_lists();
    QWidget* _step_badge(QWidget* parent, int number, const QString& text);
    QWidget* _build_bottom();
    QWidget* _build_credits();
    QWidget* _build_main_area();
    QWidget* _build_details_panel(QWidget* parent);
    void _build_tree_tab();
    void _build_files_tab();
    void _build_dup_tab();
    void _build_junk_tab();
    void build_map_tab();
    void build_changes_tab();
    // The statistics, in a window of their own beside the main one.
    void build_stats_panel();
    void show_stats();
    // The filter bar changed: the views are filtered again, or say why not.
    void filter_changed();
    // The views show `matched` files of the filter, or the whole result.
    void filter_shown(std::optional<std::uint64_t> matched);
    // What the deletion's question says of a filtered view; empty when none is.
    QString filter_note() const;
    // Another tab is shown: the filter bar stands above the tabs it applies
    // to alone.
    void filter_tab_changed();
    void bind_keys();
    void build_flows();
    void build_rescan_flow();
    // The window back to a scan of this computer's own.
    void leave_saved_scan();
    // Opens a web or mail address; a failure is told in a box.
    void open_link(const std::string& url);
    // What the pages may use of the window, and what they ask of it.
    Shell shell();
    PageHooks page_hooks();
    // Adds a page; its tab index is its place among the pages.
    void add_page(Page* page);
    // Each page in the order of its tab.
    template <typename Event>
    void tell_pages(Event event) {
        for (Page* page : pages_)
            event(*page);
    }

    // Declared before every page and flow, so it ends after them.
    JobRunner jobs_;
    // The window closes once the jobs that change files have ended.
    bool close_when_changes_end_ = false;
    void close_once_changes_ended();
    std::unique_ptr<UiSeam> ui_;
    double device_ratio_ = 1.0;
    std::unique_ptr<FolderTreePage> tree_page_;
    std::unique_ptr<LargestFilesPage> files_page_;
    std::unique_ptr<DuplicatesPage> dup_page_;
    std::unique_ptr<JunkPage> junk_page_;
    std::unique_ptr<SpaceMapPage> map_page_;
    std::unique_ptr<ChangesPage> changes_page_;
    QWidget* stats_window_ = nullptr;
    std::unique_ptr<StatsPage> stats_page_;
    std::vector<Page*> pages_;  // by tab index
    std::unique_ptr<ScanFlow> scan_flow_;
    std::unique_ptr<RescanFlow> rescan_flow_;
    std::unique_ptr<FollowFlow> follow_flow_;
    std::unique_ptr<CleaningFlow> cleaning_flow_;
    std::unique_ptr<HistoryFlow> history_flow_;
    std::unique_ptr<ExportFlow> export_flow_;
    std::unique_ptr<ImportFlow> import_flow_;
    std::unique_ptr<DeleteFlow> delete_flow_;
    std::unique_ptr<FilterFlow> filter_flow_;
    // The whole result's totals a deletion from a filtered view counts by.
    std::optional<scan::ScanResult> unfiltered_sizes_;
    std::unique_ptr<DetailsPanel> details_panel_;
    ReleaseBadge* release_badge_ = nullptr;
    DrivePanel* drive_panel_ = nullptr;
    // What the folds change: the header's words under its name and actions
    // and its logo, the margins of the bars, the drive cards' holder, the
    // steps' words and the credits.
    std::vector<QWidget*> header_words_;
    QWidget* header_ = nullptr;
    QLabel* logo_ = nullptr;
    QWidget* steps_holder_ = nullptr;
    QFrame* steps_bar_ = nullptr;
    QWidget* drives_holder_ = nullptr;
    QWidget* main_area_ = nullptr;
    QWidget* bottom_bar_ = nullptr;
    QWidget* credits_ = nullptr;
    Fold fold_ = Fold::none;
    std::vector<QLabel*> step_words_;
    std::vector<QWidget*> step_dividers_;
    int steps_line_width_ = 0;  // the steps bar's least width on one line
};

}  // namespace dustora::app
