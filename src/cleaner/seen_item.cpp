#include "cleaner/seen_item.h"

namespace dustora::cleaner {

ActionOutcome act_on_seen_item(const std::string& path, const ExpectedEntry& expected,
                               ItemAction action, bool allow_system, const Environment& env,
                               const ItemRules& rules, platform::DirEntry* opened) {
    Opening opening = open_item(path, expected);
    if (auto* failure = std::get_if<ActionOutcome>(&opening))
        return std::move(*failure);
    const OpenedItem& item = std::get<OpenedItem>(opening);
    if (opened != nullptr)
        *opened = item.entry;
    if (auto refusal = judge_item(item, allow_system, rules))
        return std::move(*refusal);
    return act_on_opened(item, action, env);
}

}  // namespace dustora::cleaner
