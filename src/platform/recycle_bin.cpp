/*
 * Splits a path into its folder and item name, opens the folder and lets it do the move; a failure
 * at any step returns message text.
 */
#include "platform/recycle_bin.h"
#include "core/paths.h"
#include "platform/opened_folder.h"

namespace dustora::platform {

std::optional<std::string> move_to_recycle_bin(const std::string& path, const Environment& env) {
    const auto place = paths::item_place(paths::native_style, path);
    if (!place)
        return "المسار غير كامل او جذر قرص";
    const OpenedFolder folder(place->folder, true);
    if (!folder.is_open())
        return "العنصر غير موجود";
    return folder.move_to_recycle_bin(place->name, env);
}

}  // namespace dustora::platform
