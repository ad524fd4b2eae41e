#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.h"

namespace dustora::cleaner {

// What the delete action does with a chosen item.
enum class ItemAction { to_recycle_bin, delete_permanently };

enum class ActionStatus { done, refused, failed };

struct ActionOutcome {
    ActionStatus status = ActionStatus::done;
    std::string reason;  // for a refusal or a failure
};

// The tests an item is judged by, each asked of a path text: a protected
// folder is never acted on, a system or program item only once confirmed.
struct ItemRules {
    std::function<bool(std::string_view)> is_protected;
    std::function<bool(std::string_view)> is_system;
};
// The rules of this run: the protected folders and mount points, and the
// system areas of `env`.
ItemRules item_rules(const Environment& env);

// Where the item a path names really lies: its folder's real location and
// its name there (the item itself is not followed); nothing when its folder
// cannot be opened.
std::optional<std::string> real_item_path(const std::string& path);

// The bytes of the files in the item a path names (a file: its own);
// links and mount points count nothing.
std::uint64_t item_bytes(const std::string& path);

// Protected, or a system item, by the path as given or by where the item
// really lies.
bool protected_item(const std::string& path, const ItemRules& rules);
bool system_item(const std::string& path, const ItemRules& rules);

// Moves one item to the Recycle Bin or deletes it for good. Its folder is
// opened once; the rules are asked of the path given and of the real
// location of what was opened, and the action goes through that folder, so
// a folder above swapped for a link meanwhile is never followed. A protected
// item is always refused, a system item unless `allow_system`.
ActionOutcome act_on_item(const std::string& path, ItemAction action, bool allow_system,
                          const Environment& env, const ItemRules& rules);

}  // namespace dustora::cleaner
