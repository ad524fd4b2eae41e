#include "cleaner/gate.h"

#include "cleaner/freed_bytes.h"
#include "cleaner/permanent_delete.h"
#include "core/paths.h"
#include "fileinfo/protection.h"
#include "platform/system_errors.h"

namespace dustora::cleaner {

namespace {

const char* const protected_reason = "مجلد من مجلدات النظام او مجلداتك الاساسية، فلا يحذف";
const char* const system_reason = "العنصر يبدو تابعا للنظام او لبرنامج مثبت، ولم يؤكد حذفه";
const char* const no_place = "المسار غير كامل او جذر قرص";
const char* const dot_name = "لا يحذف المجلد \".\" ولا \"..\"";
const char* const missing = "العنصر غير موجود";
const char* const not_a_folder = "العنصر ليس مجلدا";
const char* const changed = "تغير العنصر منذ ان فحص، فلم يمس";

// The folder and the name a path gives, each as the system will read it.
struct GivenPlace {
    std::string folder;
    std::string name;
    bool folder_only = false;  // written with a trailing separator
};
using Placing = std::variant<GivenPlace, ActionOutcome>;

// POSIX: the path is cut at its last separator and nothing else is done to
// it, so the kernel resolves the folder part, links and ".." in their order.
Placing posix_place(const std::string& path) {
    std::string item = path;
    bool folder_only = false;
    while (item.size() > 1 && item.ends_with('/')) {
        item.pop_back();
        folder_only = true;
    }
    if (item.empty() || item == "/")
        return ActionOutcome{ActionStatus::failed, no_place};
    const std::size_t slash = item.rfind('/');
    std::string name = slash == std::string::npos ? item : item.substr(slash + 1);
    if (name == "." || name == "..")
        return ActionOutcome{ActionStatus::refused, dot_name};
    std::string folder = slash == std::string::npos ? std::string(".")
                         : slash == 0               ? std::string("/")
                                                    : item.substr(0, slash);
    return GivenPlace{std::move(folder), std::move(name), folder_only};
}

// Windows reads ".." and "." out of a path's text itself before it opens
// anything, so the normalised text is what the system opens.
Placing windows_place(const std::string& path) {
    // "." or ".." as the last name is refused before normalising would
    // take it for the folder it names.
    const std::size_t end = path.find_last_not_of("\\/");
    if (end != std::string::npos) {
        const std::size_t slash = path.find_last_of("\\/", end);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string last = path.substr(begin, end + 1 - begin);
        if (last == "." || last == "..")
            return ActionOutcome{ActionStatus::refused, dot_name};
    }
    const auto place = paths::item_place(paths::Style::windows, path);
    if (!place)
        return ActionOutcome{ActionStatus::failed, no_place};
    const bool folder_only =
        !path.empty() && paths::is_separator(paths::Style::windows, path.back());
    return GivenPlace{place->folder, place->name, folder_only};
}

bool same_entry(const platform::DirEntry& seen, const platform::DirEntry& now) {
    return seen.kind == now.kind && (!seen.id.known() || seen.id == now.id);
}

}  // namespace

bool matches(const platform::DirEntry& entry, const ExpectedEntry& expected) {
    return entry.kind == expected.kind &&
           (expected.kind != platform::EntryKind::file || entry.size == expected.size) &&
           (!expected.id.known() || entry.id == expected.id) &&
           (!expected.modified || !entry.modified || *entry.modified == *expected.modified);
}

ItemRules item_rules(const Environment& env) {
    return {[](std::string_view path) { return fileinfo::is_protected(path); },
            [env](std::string_view path) { return fileinfo::_is_system_file(path, env); },
            [](const platform::FileId& id) { return fileinfo::is_protected_folder(id); }};
}

Opening open_item(const std::string& path) {
    Placing placing =
        paths::native_style == paths::Style::posix ? posix_place(path) : windows_place(path);
    if (auto* failure = std::get_if<ActionOutcome>(&placing))
        return std::move(*failure);
    GivenPlace& place = std::get<GivenPlace>(placing);
    if (const auto refusal = platform::unactionable_name(place.name))
        return ActionOutcome{ActionStatus::refused, *refusal};
    platform::OpenedFolder folder(place.folder, true);
    if (!folder.is_open() || folder.real_path().empty()) {
        const long code = folder.open_error();
        // A folder that is there but cannot be opened is not a missing item.
        if (code == 0 || platform::failure_kind(code) == platform::SystemFailure::not_found)
            return ActionOutcome{ActionStatus::failed, missing};
        return ActionOutcome{ActionStatus::failed, platform::system_error_text(code)};
    }
    auto entry = folder.item(place.name);
    if (!entry)
        return ActionOutcome{ActionStatus::failed, missing};
    // A name in a folder that may not be searched: there, but nothing is
    // known of it, so it is neither judged nor touched.
    if (!entry->attributes_read)
        return ActionOutcome{ActionStatus::failed,
                             platform::failure_sentence(platform::SystemFailure::denied, 0)};
    // A link named with a trailing separator is still taken as the link
    // alone, never the folder it points to.
    if (place.folder_only && entry->kind != platform::EntryKind::folder &&
        entry->kind != platform::EntryKind::link)
        return ActionOutcome{ActionStatus::failed, not_a_folder};
    // On Windows the item's own final path, so a short 8.3 name of a folder
    // is that folder.
    std::string real = folder.real_item_path(place.name)
                           .value_or(paths::native::join(folder.real_path(), place.name));
    return OpenedItem{std::move(folder), std::move(place.name), std::move(*entry), std::move(real)};
}

Opening open_item(const std::string& path, const ExpectedEntry& expected) {
    Opening opening = open_item(path);
    if (const auto* item = std::get_if<OpenedItem>(&opening)) {
        if (!matches(item->entry, expected))
            return ActionOutcome{ActionStatus::refused, changed};
    }
    return opening;
}

std::optional<ActionOutcome> judge_item(const OpenedItem& item, bool allow_system,
                                        const ItemRules& rules) {
    // The real location names the item itself, and is protected when a
    // protected folder or a mount point lies inside it.
    if (rules.is_protected(item.real_path) ||
        (item.entry.kind == platform::EntryKind::folder && rules.is_protected_folder &&
         rules.is_protected_folder(item.entry.id)))
        return ActionOutcome{ActionStatus::refused, protected_reason};
    if (!allow_system &&
        (item.entry.kind == platform::EntryKind::other || rules.is_system(item.real_path)))
        return ActionOutcome{ActionStatus::refused, system_reason};
    return std::nullopt;
}

ActionOutcome act_on_opened(const OpenedItem& item, ItemAction action, const Environment& env) {
    const auto now = item.folder.item(item.name);
    if (!now)
        return {ActionStatus::failed, missing};
    if (!same_entry(item.entry, *now))
        return {ActionStatus::refused, changed};
    FreedBytes freed;
    if (action == ItemAction::to_recycle_bin) {
        // What leaves the view: a file's bytes only when no other name keeps
        // them, within the item or outside it.
        item.folder.measure(item.name, [&freed](const platform::DirEntry& e) { freed.removed(e); });
        if (const auto failure = item.folder.move_to_recycle_bin(item.name, env))
            return {ActionStatus::failed, *failure};
        return {ActionStatus::done, {}, freed.total()};
    }
    if (const auto failure = delete_permanently(item.folder, item.name, &freed))
        return {ActionStatus::failed, *failure};
    return {ActionStatus::done, {}, freed.total()};
}

ActionOutcome act_on_item(const std::string& path, ItemAction action, bool allow_system,
                          const Environment& env, const ItemRules& rules) {
    // The text as given is judged too: a refusal it earns only adds safety.
    if (rules.is_protected(path))
        return {ActionStatus::refused, protected_reason};
    Opening opening = open_item(path);
    if (auto* failure = std::get_if<ActionOutcome>(&opening))
        return std::move(*failure);
    const OpenedItem& item = std::get<OpenedItem>(opening);
    if (auto refusal = judge_item(item, allow_system, rules))
        return std::move(*refusal);
    return act_on_opened(item, action, env);
}

std::optional<std::string> kept_by_identity(const platform::FileId& id) {
    if (fileinfo::is_protected_folder(id))
        return std::string(protected_reason);
    return std::nullopt;
}

std::optional<std::string> kept_inside(const std::string& real_path) {
    if (fileinfo::is_protected(real_path, fileinfo::PROTECTED()))
        return std::string(protected_reason);
    return std::nullopt;
}

}  // namespace dustora::cleaner
