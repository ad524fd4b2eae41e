#pragma once

#include <optional>
#include <string>

#include "core/environment.h"

namespace dustora::cleaner {

// What the delete action does with a chosen item.
enum class ItemAction { to_recycle_bin, delete_permanently };

enum class ActionStatus { done, refused, failed };

struct ActionOutcome {
    ActionStatus status = ActionStatus::done;
    std::string reason;  // for a refusal or a failure
};

// Where the item a path names really lies: its folder's real location and
// its name there (the item itself is not followed); nothing when its folder
// cannot be opened.
std::optional<std::string> real_item_path(const std::string& path);

// Protected by the path as given or by where the item really lies.
bool protected_item(const std::string& path);
// A system or program item by the path as given or by where it really lies.
bool system_item(const std::string& path, const Environment& env);

// Moves one item to the Recycle Bin or deletes it for good. Its folder is
// opened once; protection and system items are judged on the path given and
// on the real location of what was opened, and the action goes through that
// folder, so a folder above swapped for a link meanwhile is never followed.
// A protected item is always refused, a system item unless `allow_system`.
ActionOutcome act_on_item(const std::string& path, ItemAction action, bool allow_system,
                          const Environment& env);

}  // namespace dustora::cleaner
