// The window's deletion: which rule deletes the selection, and the
// announcement of what was removed to the result and every page.
#include "app/app.h"
#include "app/flows/delete_flow.h"
#include "app/flows/filter_flow.h"
#include "app/flows/rescan_flow.h"
#include "app/kit/btn.h"
#include "app/kit/tab_view.h"
#include "app/pages/duplicates_page.h"
#include "scan/result_upkeep.h"

namespace dustora::app {

// Deletes what the current page has selected and keeps the result, the filter, the pages and the
// details panel in step with what went. A request first passes refuses_change, then goes to the
// current page if that page deletes by its own rule, and otherwise to a DeleteFlow. The flow
// reports removals through a hook that drops the paths first, then lowers the sizes, then
// refreshes the drives. The finished flow may stay in delete_flow_, so deleting() asks whether it
// runs, not just whether it exists.
bool App::refuses_change() {
    if (saved_from) {
        ui_->info("معلومة", SAVED_SCAN_ACTIONS_OFF);
        return true;
    }
    if (deleting()) {
        ui_->info("معلومة", "جاري الحذف، انتظر حتى ينتهي.");
        return true;
    }
    return false;
}

void App::_delete_selected() {
    if (refuses_change())
        return;
    std::vector<std::string> batch = _selected_paths();
    if (batch.empty()) {
        ui_->info("معلومة", "اختر عنصرا او اكثر للحذف.");
        return;
    }
    // The page answers true when it took the deletion over, and nothing more happens here. The
    // index is tested first, as it may be negative or past the last page.
    if (nb->current >= 0 && nb->current < static_cast<int>(pages_.size()) &&
        pages_[nb->current]->delete_own_selection()) {
        return;
    }
    DeleteFlow::Hooks hooks{
        [this] { return environment_source(); },
        [this](const DeleteFlow::Removed& removed) {
            std::vector<std::string> removed_paths;
            for (const auto& [path, size] : removed.length)
                removed_paths.push_back(path);
            _remove_deleted_from_views(removed_paths);
            _apply_removed_sizes(removed.length, removed.on_disk);
            _refresh_drives();
        },
        [this](const std::vector<std::string>& paths) { return dup_page_->last_copies(paths); },
        [this](const std::vector<std::string>& paths) { return dup_page_->changed_copies(paths); },
        [this](const std::vector<std::string>& paths) { return dup_page_->seen_copies(paths); },
        // No scan replaces the result the removals are taken from, and no
        // second deletion starts, while one runs.
        [this](bool on) {
            rescan_flow_->hold(on);
            const Btn::State state = on ? Btn::State::disabled : Btn::State::normal;
            scan_btn->configure(state);
            del_btn->configure(state);
            open_saved_btn->configure(state);
        },
        [this] { return filter_note(); }};
    // A filtered view shows what matched; a deletion takes the items whole,
    // so it estimates by the whole result's totals.
    const bool filtered = filter_flow_->active();
    // Without a filter the copy is reset, or _apply_removed_sizes would go on lowering totals left
    // from an earlier filtered deletion.
    if (filtered)
        unfiltered_sizes_ = scan::without_records(*filter_flow_->whole());
    else
        unfiltered_sizes_.reset();
    // This destroys the former flow, which refuses_change has found not running.
    delete_flow_ = std::make_unique<DeleteFlow>(this, shell(), HAS_RECYCLE,
                                                filtered ? unfiltered_sizes_ : result, size_kind,
                                                std::move(hooks));
    delete_flow_->run(std::move(batch));
}

bool App::deleting() const {
    return delete_flow_ && delete_flow_->running();
}

void App::_remove_deleted_from_views(const std::vector<std::string>& removed_paths) {
    const scan::RemovedPaths removed(removed_paths);
    tell_pages([&](Page& page) { page.prune(removed); });
    if (result)
        scan::drop_removed_files(*result, removed);
    filter_flow_->removed(removed, {}, {});
    // What was said of a deleted item no longer holds.
    std::erase_if(_info_cache, [&](const auto& entry) { return removed.gone(entry.first); });
    // The panel is emptied only when the item it shows is gone; details of an item that remains
    // stay up.
    if (_details_path && removed.gone(*_details_path))
        _clear_details();
}

void App::_apply_removed_sizes(const std::vector<std::pair<std::string, std::uint64_t>>& removed,
                               const std::vector<scan::SizedPath>& removed_on_disk) {
    if (!result)
        return;
    // Each count has its own list: for a file of 300 bytes that takes 4096 on disk, the totals
    // lose 300 by length and 4096 on disk.
    scan::subtract_removed_sizes(*result, removed, scan::SizeKind::length);
    scan::subtract_removed_sizes(*result, removed_on_disk, scan::SizeKind::on_disk);
    if (unfiltered_sizes_) {
        scan::subtract_removed_sizes(*unfiltered_sizes_, removed, scan::SizeKind::length);
        scan::subtract_removed_sizes(*unfiltered_sizes_, removed_on_disk, scan::SizeKind::on_disk);
    }
    // The path list is empty here because _remove_deleted_from_views has already handed the paths
    // over, with empty size lists.
    filter_flow_->removed(scan::RemovedPaths({}), removed, removed_on_disk);
    tell_pages([](Page& page) { page.sizes_changed(); });
}

}  // namespace dustora::app
