#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scan/result_upkeep.h"

class QTreeWidget;
class QWidget;

namespace dustora::app {

// What a selected row stands for: an item on disk, or the Recycle Bin,
// which has no path.
struct RowItem {
    enum class Kind { path, recycle_bin };
    Kind kind = Kind::path;
    std::string path;
    bool operator==(const RowItem&) const = default;
};

// What a page asks of the window; it knows no other page.
struct PageHooks {
    // A row was double-clicked or Enter pressed in the list.
    std::function<void()> open;
    // Delete was pressed in the list.
    std::function<void()> remove;
    // The selection has a new details path.
    std::function<void(const std::string&)> show_details;
    // The user chose which size the pages count by.
    std::function<void(scan::SizeKind)> choose_size_kind;
    // The user asked for the folder `path` to be scanned again.
    std::function<void(const std::string&)> rescan = {};
    // The user turned following the disk's changes on or off.
    std::function<void(bool)> follow = {};
};

// What Enter does in a page's list.
enum class EnterKey {
    opens,    // opens the selected row, as a double-click does
    toggles,  // opens or closes the current folder row; a double-click opens
    nothing,  // nothing, and a double-click neither
};

// Binds a page's list to the window: a double-click opens the selected row
// and Enter does as `enter` says, Delete deletes the selection, and a new
// selection shows its details path.
void wire_view(QTreeWidget* view, const PageHooks& hooks,
               std::function<std::optional<std::string>()> details_path,
               EnterKey enter = EnterKey::opens);

// The action "scan this folder again" on `view`'s context menu and on F5
// anywhere in `page`; `chosen` names the folder, nothing when there is none.
void add_rescan_action(QWidget* page, QWidget* view, const PageHooks& hooks,
                       std::function<std::optional<std::string>()> chosen);

// A tab of the main area. It owns its widgets and the rows they show, and
// answers for its own selection.
class Page {
  public:
    virtual ~Page() = default;

    // What the selected rows stand for, in view order; rows that stand for
    // nothing are left out.
    virtual std::vector<RowItem> selected_items() const = 0;
    // The path the details panel shows for the selection, if any.
    virtual std::optional<std::string> details_path() const = 0;
    // Removed items, and everything inside removed folders, leave the rows.
    virtual void prune(const scan::RemovedPaths& removed) = 0;
    // A new scan begins: rows drawn from the previous result go.
    virtual void clear() {}
    // A scan's result is in: pages drawn from it fill.
    virtual void show_result() {}
    // The folder totals of the result changed after a deletion.
    virtual void sizes_changed() {}
    // The result is about to change in place: nothing may point into it.
    virtual void result_changing() {}
    // A folder of the result was scanned again and its new totals put in:
    // pages drawn from it follow, keeping the user's place.
    virtual void result_spliced() { show_result(); }
    // The pages now count by the other size.
    virtual void size_kind_changed() {}
    // Deletes the selection by the page's own rules; false where the
    // window's deletion of paths applies.
    virtual bool delete_own_selection() { return false; }
    // The Recycle Bin is being emptied (true), or no longer (false).
    virtual void bin_emptying(bool /*on*/) {}
    // What the Recycle Bin holds may have changed.
    virtual void bin_changed() {}
};

}  // namespace dustora::app
