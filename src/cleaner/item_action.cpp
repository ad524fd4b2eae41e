/*
 * Judges an item by its path text and by its real location, then recycles or deletes it. The real
 * location comes from opening the parent folder and joining the item's name to that folder's real
 * path, so the item itself is not resolved. The rule tests answer from both paths, and act_on_item
 * repeats them against the one folder handle it also acts through. Keeping check and action on the
 * same handle is what ties the verdict to the item removed.
 */
#include "cleaner/item_action.h"

#include "cleaner/permanent_delete.h"
#include "core/paths.h"
#include "fileinfo/protection.h"
#include "platform/opened_folder.h"

namespace dustora::cleaner {

namespace {

const char* const protected_reason = "مجلد من مجلدات النظام او مجلداتك الاساسية، فلا يحذف";
const char* const system_reason = "العنصر يبدو تابعا للنظام او لبرنامج مثبت، ولم يؤكد حذفه";
const char* const no_place = "المسار غير كامل او جذر قرص";
const char* const missing = "العنصر غير موجود";

std::string real_path_in(const platform::OpenedFolder& folder, const std::string& name) {
    return paths::native::join(folder.real_path(), name);
}

}  // namespace

ItemRules item_rules(const Environment& env) {
    // The system rule holds its own copy of env, so the returned rules can outlive the caller's
    // reference.
    return {[](std::string_view path) { return fileinfo::is_protected(path); },
            [env](std::string_view path) { return fileinfo::_is_system_file(path, env); }};
}

std::optional<std::string> real_item_path(const std::string& path) {
    const auto place = paths::item_place(paths::native_style, path);
    if (!place)
        return std::nullopt;
    const platform::OpenedFolder folder(place->folder, true);
    if (!folder.is_open())
        return std::nullopt;
    return real_path_in(folder, place->name);
}

std::uint64_t item_bytes(const std::string& path) {
    const auto place = paths::item_place(paths::native_style, path);
    if (!place)
        return 0;
    return platform::OpenedFolder(place->folder, true).measure(place->name).first;
}

namespace {

// `test` holds for the path as given or for where the item really lies.
bool holds_here_or_really(const std::string& path,
                          const std::function<bool(std::string_view)>& test) {
    // The path as given is tested first, which spares opening the folder when it already matches.
    if (test(path))
        return true;
    const auto real = real_item_path(path);
    // When the folder cannot be opened, only the path as given has been judged and the answer is
    // false.
    return real && test(*real);
}

}  // namespace

bool protected_item(const std::string& path, const ItemRules& rules) {
    return holds_here_or_really(path, rules.is_protected);
}

bool system_item(const std::string& path, const ItemRules& rules) {
    return holds_here_or_really(path, rules.is_system);
}

ActionOutcome act_on_item(const std::string& path, ItemAction action, bool allow_system,
                          const Environment& env, const ItemRules& rules) {
    if (rules.is_protected(path))
        return {ActionStatus::refused, protected_reason};
    const auto place = paths::item_place(paths::native_style, path);
    if (!place)
        return {ActionStatus::failed, no_place};
    const platform::OpenedFolder folder(place->folder, true);
    if (!folder.is_open() || !folder.item(place->name))
        return {ActionStatus::failed, missing};
    const std::string real = real_path_in(folder, place->name);
    // A harmless looking path can reach a protected folder through a link above it, hence the
    // second test. Both protection tests come before allow_system is looked at, so confirming a
    // system item does not lift protection.
    if (rules.is_protected(real))
        return {ActionStatus::refused, protected_reason};
    if (!allow_system && (rules.is_system(path) || rules.is_system(real)))
        return {ActionStatus::refused, system_reason};
    const auto failure = action == ItemAction::to_recycle_bin
                             ? folder.move_to_recycle_bin(place->name, env)
                             : delete_permanently(folder, place->name);
    if (failure)
        return {ActionStatus::failed, *failure};
    // The default outcome is done with an empty reason.
    return {};
}

}  // namespace dustora::cleaner
