/*
 * Works on finished duplicate groups: picks the copy a rule keeps, checks that a file on disk is
 * still the one the search saw, and finds the groups a deletion would leave with nothing. The path
 * and folder rules and the deletion check look at every name a file has, since its data stays
 * while a hard link elsewhere does; names_of supplies those names to all three.
 */
#include "duplicates/keep_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/paths.h"
#include "core/utf8.h"
#include "platform/files.h"

namespace dustora::duplicates {

namespace {

// The member with the best key, or the first of those that share it (not
// decided then); the first member, not decided, when no member has a key.
template <typename Key, typename Better>
KeptMember best_of(std::size_t count, Key key, Better better) {
    // Times 5, 9, 9 under `newest` give index 1, not decided; a further 12 would win and clear
    // `shared`. Members without a key are passed over, so a single timed one among untimed ones
    // counts as decided.
    std::optional<std::size_t> best;
    bool shared = false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto k = key(i);
        if (!k)
            continue;
        if (!best || better(*k, *key(*best))) {
            best = i;
            shared = false;
        } else if (*k == *key(*best)) {
            shared = true;
        }
    }
    if (!best)
        return {0, false};
    return {*best, !shared};
}

// Characters, each byte that is not valid UTF-8 counting as one.
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8(text, i, cp);
        // The step of 1 keeps the loop moving where nothing can be decoded.
        i += length ? length : 1;
    }
    return n;
}

}  // namespace

std::vector<std::string> names_of(const DuplicateGroup& group, std::size_t i) {
    std::vector<std::string> names{group.paths[i]};
    if (i < group.other_names.size())
        names.insert(names.end(), group.other_names[i].begin(), group.other_names[i].end());
    return names;
}

KeptMember kept_member(const DuplicateGroup& group, KeepRule rule,
                       const std::vector<std::string>& folders) {
    const std::size_t count = group.paths.size();
    const auto time_of = [&](std::size_t i) {
        return i < group.modified.size() ? group.modified[i] : std::nullopt;
    };
    switch (rule) {
        case KeepRule::newest:
            return best_of(count, time_of, [](std::int64_t a, std::int64_t b) { return a > b; });
        case KeepRule::oldest:
            return best_of(count, time_of, [](std::int64_t a, std::int64_t b) { return a < b; });
        case KeepRule::shortest_path:
            // Counted in characters, so a name in Arabic is not longer for
            // taking two bytes a letter; a file is as short as its shortest name.
            return best_of(
                count,
                [&](std::size_t i) {
                    // names_of gives at least one name, so SIZE_MAX is always replaced.
                    std::size_t shortest = SIZE_MAX;
                    for (const std::string& name : names_of(group, i))
                        shortest = std::min(shortest, characters(name));
                    return std::optional(shortest);
                },
                [](std::size_t a, std::size_t b) { return a < b; });
        case KeepRule::in_folder: {
            // A file with any name inside the folder is in it.
            std::vector<std::size_t> inside;
            for (std::size_t i = 0; i < count; ++i) {
                const std::vector<std::string> names = names_of(group, i);
                if (std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                        return std::any_of(
                            folders.begin(), folders.end(), [&](const std::string& folder) {
                                return !folder.empty() && paths::native::inside(name, folder);
                            });
                    }))
                    inside.push_back(i);
            }
            if (inside.empty())
                return {0, false};
            // Several members inside leave the choice open: the first is kept, not decided.
            return {inside.front(), inside.size() == 1};
        }
    }
    return {0, false};
}

bool still_as_seen(const std::string& path, const platform::SeenFile& seen) {
    if (platform::item_kind(path) != platform::EntryKind::file)
        return false;
    const auto status = platform::file_status(path);
    if (!status || status->size != seen.size)
        return false;
    // A lookup that fails gives nothing, which equals no identity, so the file then counts as
    // changed. Where the walk knew no identity, kind and size have to do.
    return !seen.id.known() || platform::file_identity(path) == seen.id;
}

std::vector<std::size_t> whole_groups(const std::vector<DuplicateGroup>& groups,
                                      const std::function<bool(const std::string&)>& removed,
                                      const std::function<bool(const std::string&)>& gone) {
    // With members A, B and C where C is gone, removing A and B lists the group, while removing A
    // alone does not. A group whose members are all gone has nothing left to remove, so `any`
    // stays false and it is left out.
    std::vector<std::size_t> whole;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        bool any = false;
        bool all = true;
        for (std::size_t i = 0; i < groups[g].paths.size(); ++i) {
            const std::string& path = groups[g].paths[i];
            // `gone` may be an empty function, and then no member is passed over; `removed` must
            // be set.
            if (gone && gone(path))
                continue;
            const std::vector<std::string> names = names_of(groups[g], i);
            if (std::all_of(names.begin(), names.end(), removed))
                any = true;
            else
                all = false;
        }
        if (any && all)
            whole.push_back(g);
    }
    return whole;
}

}  // namespace dustora::duplicates
