#pragma once

// The one gate every action that deletes, moves to the Recycle Bin or clears
// passes. A path is resolved once, as the system resolves it; the item's
// folder is opened once and its entry taken through that folder; protection
// and the system rule are judged on where the opened item really lies; and
// the action goes through the same folder, never through the path again.
//
// Use: open_item (or open_item with what a search saw), then judge_item,
// then act_on_opened; act_on_item does all three for one path.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/environment.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"

namespace dustora::cleaner {

// What the delete action does with a chosen item.
enum class ItemAction { to_recycle_bin, delete_permanently };

enum class ActionStatus { done, refused, failed };

struct ActionOutcome {
    ActionStatus status = ActionStatus::done;
    std::string reason;       // for a refusal or a failure
    std::uint64_t freed = 0;  // done: the bytes of files whose last name went
};

// The tests an item is judged by, each asked of the real location of what
// was opened: a protected folder (or one holding a protected folder) is
// never acted on, a system or program item only once confirmed.
struct ItemRules {
    std::function<bool(std::string_view)> is_protected;
    std::function<bool(std::string_view)> is_system;
    // A folder known by its identity as a protected one (or one above), under
    // whatever name it was reached: a bind mount of the home is the home.
    // Unset: none is.
    std::function<bool(const platform::FileId&)> is_protected_folder;
};
// The rules of this run: the protected folders and mount points, and the
// system areas of `env`.
ItemRules item_rules(const Environment& env);

// What an action expects to find at an entry: what a search or a listing
// saw of it. The identity is compared where it is known.
struct ExpectedEntry {
    platform::EntryKind kind = platform::EntryKind::file;
    std::uint64_t size = 0;
    platform::FileId id;
    // When its content last changed, where known: a file rewritten in place
    // keeps its size and identity but is no longer what was seen.
    std::optional<std::int64_t> modified;
};
// Whether `entry` is still what `expected` describes (kind, a file's size,
// and identity and time where both are known).
bool matches(const platform::DirEntry& entry, const ExpectedEntry& expected);

// An item opened for an action: its folder, opened once; its name there;
// its entry as read through that folder (a link is a link); and where it
// really lies (OpenedFolder::real_item_path: the opened folder's real
// location joined with the name, or on Windows the item's own final path).
struct OpenedItem {
    platform::OpenedFolder folder;
    std::string name;
    platform::DirEntry entry;
    std::string real_path;
};
using Opening = std::variant<OpenedItem, ActionOutcome>;

// Opens the item `path` names, the path taken as given. On POSIX the folder
// part is handed to the system whole, so a ".." after a link leads where the
// kernel leads (beside the link's target), and a relative path is resolved
// against the working folder; "." or ".." as the last name is refused, as
// rm refuses it, and a trailing separator asks for a folder ("not a
// folder" for a file). The item itself is never followed: a link, with a
// trailing separator or not, is the link. Fails with an
// outcome when there is no such item.
Opening open_item(const std::string& path);
// The same, refused unless the entry is still the one `expected` describes
// (kind, size, and identity where known).
Opening open_item(const std::string& path, const ExpectedEntry& expected);

// Why an action may not touch the opened item: protected (the item is a
// protected folder, a mount point, or holds one), or a system item (by its
// real location, or a device, pipe or socket) unless `allow_system`.
std::optional<ActionOutcome> judge_item(const OpenedItem& item, bool allow_system,
                                        const ItemRules& rules);

// Moves the opened item to the Recycle Bin or deletes it for good, through
// its opened folder, and only while the entry there is still the one that
// was opened and judged (the same identity and kind).
ActionOutcome act_on_opened(const OpenedItem& item, ItemAction action, const Environment& env);

// The whole gate for one path: opened, judged, acted on.
ActionOutcome act_on_item(const std::string& path, ItemAction action, bool allow_system,
                          const Environment& env, const ItemRules& rules);

// Why a folder met inside a folder being cleared or emptied stays whole: it
// is protected or holds a protected folder (the user's home directly in a
// shared temporary folder, say). `real_path` is where it really lies.
std::optional<std::string> kept_inside(const std::string& real_path);
// The same for a folder known by its identity: a protected folder, or one
// above a protected folder, under whatever name it was reached.
std::optional<std::string> kept_by_identity(const platform::FileId& id);

}  // namespace dustora::cleaner
