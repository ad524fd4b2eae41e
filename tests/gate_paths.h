#pragma once

// The removals and moves the tests ask for by path: the item is opened by
// the gate and acted on through its opened folder, the protection rules
// aside, so a test sees what the removal or the move itself does.

#include <optional>
#include <string>
#include <variant>

#include "cleaner/gate.h"
#include "cleaner/permanent_delete.h"

namespace dustora::testing {

inline std::optional<std::string> delete_path(const std::string& path) {
    const cleaner::Opening opening = cleaner::open_item(path);
    if (const auto* failure = std::get_if<cleaner::ActionOutcome>(&opening))
        return failure->reason;
    const auto& item = std::get<cleaner::OpenedItem>(opening);
    return cleaner::delete_permanently(item.folder, item.name);
}

inline std::optional<std::string> trash_path(const std::string& path, const Environment& env) {
    const cleaner::Opening opening = cleaner::open_item(path);
    if (const auto* failure = std::get_if<cleaner::ActionOutcome>(&opening))
        return failure->reason;
    const auto& item = std::get<cleaner::OpenedItem>(opening);
    return item.folder.move_to_recycle_bin(item.name, env);
}

}  // namespace dustora::testing
