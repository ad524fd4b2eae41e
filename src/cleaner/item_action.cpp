#include "cleaner/item_action.h"

namespace dustora::cleaner {

namespace {

// The gate's refusal of the item `path` names, when it would refuse it.
std::optional<ActionStatus> refusal(const std::string& path, bool allow_system,
                                    const ItemRules& rules) {
    const Opening opening = open_item(path);
    const auto* item = std::get_if<OpenedItem>(&opening);
    if (!item)
        return std::nullopt;
    if (const auto judged = judge_item(*item, allow_system, rules))
        return judged->status;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> real_item_path(const std::string& path) {
    Opening opening = open_item(path);
    if (auto* item = std::get_if<OpenedItem>(&opening))
        return std::move(item->real_path);
    return std::nullopt;
}

bool protected_item(const std::string& path, const ItemRules& rules) {
    // Protection outranks the system rule: with system items allowed, what
    // is still refused is protected. A root is protected by its text alone,
    // as it is never opened as an item.
    return rules.is_protected(path) || refusal(path, true, rules).has_value();
}

bool system_item(const std::string& path, const ItemRules& rules) {
    return !protected_item(path, rules) && refusal(path, false, rules).has_value();
}

}  // namespace dustora::cleaner
