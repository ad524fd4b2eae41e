#pragma once

#include <optional>
#include <string>

#include "cleaner/gate.h"

namespace dustora::cleaner {

// Where the item a path names really lies, as the gate opens it: its
// folder's real location and its name there (the item itself is not
// followed); nothing when there is no such item.
std::optional<std::string> real_item_path(const std::string& path);

// The gate's judgement of the item a path names, asked before an action
// (to refuse it, or to ask first): protected, or a system item, by where the
// opened item really lies. An item that cannot be opened is neither: the
// action itself then fails.
bool protected_item(const std::string& path, const ItemRules& rules);
bool system_item(const std::string& path, const ItemRules& rules);

}  // namespace dustora::cleaner
