#include "cleaner/permanent_delete.h"

#include "cleaner/freed_bytes.h"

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

}  // namespace dustora::cleaner
