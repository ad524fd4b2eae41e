#include "cleaner/permanent_delete.h"

#include "cleaner/freed_bytes.h"
#include "core/paths.h"

namespace dustora::cleaner {

namespace {

const char* const missing = "العنصر غير موجود";

}  // namespace

std::optional<std::string> delete_permanently(const platform::OpenedFolder& folder,
                                              const std::string& name, FreedBytes* freed) {
    std::optional<std::string> failure;
    platform::RemovalRules rules;
    rules.heard = [&](const std::string&, const platform::DirEntry& entry,
                      platform::Removal outcome, const std::string& text) {
        if (outcome == platform::Removal::removed) {
            if (freed)
                freed->removed(entry);
            return true;
        }
        failure = text;
        return false;
    };
    if (folder.remove(name, rules))
        return std::nullopt;
    return failure.value_or(missing);
}

std::optional<std::string> delete_permanently(const std::string& path) {
    const auto place = paths::item_place(paths::native_style, path);
    if (!place)
        return std::string(missing);
    const platform::OpenedFolder folder(place->folder, true);
    if (!folder.is_open())
        return std::string(missing);
    return delete_permanently(folder, place->name);
}

}  // namespace dustora::cleaner
