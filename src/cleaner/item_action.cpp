#include "cleaner/item_action.h"

namespace dustora::cleaner {

namespace {

// The gate's refusal of the item `path` names by `rules`, when it would
// refuse it.
bool refused(const std::string& path, bool allow_system, const ItemRules& rules) {
    const Opening opening = open_item(path);
    const auto* item = std::get_if<OpenedItem>(&opening);
    return item && judge_item(*item, allow_system, rules).has_value();
}

}  // namespace

std::optional<std::string> real_item_path(const std::string& path) {
    Opening opening = open_item(path);
    if (auto* item = std::get_if<OpenedItem>(&opening))
        return std::move(item->real_path);
    return std::nullopt;
}

bool protected_item(const std::string& path, const ItemRules& rules) {
    // With system items allowed, what is still refused is protected. A root
    // is protected by its text alone, as it is never opened as an item.
    return rules.is_protected(path) || refused(path, true, rules);
}

bool system_item(const std::string& path, const ItemRules& rules) {
    const ItemRules system_only{[](std::string_view) { return false; }, rules.is_system, {}};
    return refused(path, false, system_only);
}

}  // namespace dustora::cleaner
