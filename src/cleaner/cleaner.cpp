#include "cleaner/cleaner.h"

#include <algorithm>
#include <set>

#include "cleaner/freed_bytes.h"
#include "core/case_fold.h"
#include "core/paths.h"
#include "fileinfo/linux_rules.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"
#include "platform/recycle_bin.h"
#include "platform/system.h"
#include "platform/system_errors.h"
#include "scan/folder_walk.h"
#include "scan/link_test.h"

namespace dustora::cleaner {

namespace {

constexpr std::uint64_t progress_every = 250;

// Where `path`, found below the folder `root` (the text it was reached by),
// really lies when that folder really is `real_root`.
std::string real_below(const std::string& real_root, const std::string& root,
                       const std::string& path) {
    std::size_t start = root.size();
    while (start < path.size() && paths::is_separator(paths::native_style, path[start]))
        ++start;
    return paths::native::join(real_root, path.substr(start));
}

}  // namespace

void _walk(const std::string& root, const std::vector<std::string>& skip,
           const std::function<void(const WalkEntry&)>& yield) {
    std::set<std::string> skipped;
    for (const std::string& s : skip)
        skipped.insert(paths::native::case_fold(s));
    const std::string real_root = platform::resolve_path(root).value_or(root);
    scan::FolderWalk walk(root);
    // Folders by name and parent, not by path, so that a chain of any depth
    // keeps each folder's name only: each folder entered as its parent's
    // place and its name, in the order found, its path built when it is
    // yielded.
    scan::WalkedFolders visited;
    std::vector<std::pair<std::size_t, std::string>> found;
    while (const auto folder = walk.next()) {
        visited.add(*folder);
        for (const platform::DirEntry& e : walk.read_listing()) {
            // Another user's items, and folders everyone shares (the sockets
            // folders of a shared /tmp), are theirs to keep.
            if (e.owned_by_other || (e.shared && e.kind == platform::EntryKind::folder))
                continue;
            std::string path = paths::native::join(folder->path, e.name);
            if (!skipped.empty() && skipped.count(paths::native::case_fold(path)))
                continue;
            if (scan::is_link(e)) {
                yield({"link", std::move(path), 0, e.id});
            } else if (e.kind == platform::EntryKind::folder) {
                if (kept_by_identity(e.id) || kept_inside(real_below(real_root, root, path)))
                    continue;
                walk.enter(e);
                found.emplace_back(folder->index, e.name);
            } else if (e.kind == platform::EntryKind::file) {
                yield({"file", std::move(path), e.size, e.id});
            }
        }
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        yield({"dir", visited.path(it->first, it->second), 0, {}});
    }
}

std::pair<std::uint64_t, std::uint64_t> measure(const std::string& root,
                                                const std::vector<std::string>& skip) {
    std::pair<std::uint64_t, std::uint64_t> total{0, 0};
    _walk(root, skip, [&](const WalkEntry& e) {
        if (e.kind == "file") {
            total.first += e.size;
            ++total.second;
        }
    });
    return total;
}

ClearResult clear(const std::string& root, const std::vector<std::string>& skip,
                  const ClearProgress& progress, const KeepWhole& keep) {
    using platform::EntryKind;
    using platform::Removal;
    ClearResult result;
    // A root that is a link is not the folder asked for: nothing is cleared.
    const platform::OpenedFolder folder(root, false);
    if (!folder.is_open())
        return result;
    std::set<std::string> skipped;
    for (const std::string& s : skip)
        skipped.insert(paths::native::case_fold(s));
    const std::set<platform::FileId> in_use = platform::files_held_open();
    FreedBytes freed;
    platform::RemovalRules rules;
    rules.clear_readonly = true;
    rules.take = [&](const std::string& path, const platform::DirEntry& e) {
        // Another user's items, and folders everyone shares (the sockets
        // folders of a shared /tmp), are theirs to keep; sockets, pipes and
        // devices are in use by a program.
        if (e.owned_by_other || (e.shared && e.kind == EntryKind::folder) ||
            e.kind == EntryKind::other)
            return false;
        if (!skipped.empty() && skipped.count(paths::native::case_fold(path)))
            return false;
        if (e.kind == EntryKind::folder) {
            // A protected folder is known by its identity too: the same
            // folder mounted here again is still that folder.
            auto reason = kept_by_identity(e.id);
            if (!reason)
                reason = keep(real_below(folder.real_path(), root, path));
            if (reason) {
                result.kept.push_back({path, std::move(*reason)});
                return false;
            }
        }
        if (e.kind == EntryKind::file && e.id.known() && in_use.count(e.id)) {
            ++result.skipped;
            return false;
        }
        return true;
    };
    rules.heard = [&](const std::string&, const platform::DirEntry& e, Removal outcome,
                      const std::string&) {
        if (e.kind == EntryKind::file && outcome == Removal::removed) {
            freed.removed(e);
            result.freed = freed.total();
            ++result.deleted;
            if (progress && result.deleted % progress_every == 0)
                progress(result.deleted, result.freed);
        } else if (e.kind == EntryKind::file ||
                   (e.kind == EntryKind::folder && outcome != Removal::removed &&
                    outcome != Removal::not_empty)) {
            // A file that stayed, and a folder that could not be listed or
            // removed (not one that only keeps what stayed inside it).
            ++result.skipped;
        }
        return true;
    };
    // A folder that may be entered but not listed holds what was not seen.
    if (!folder.empty(rules))
        ++result.skipped;
    return result;
}

std::vector<std::string> default_skip() {
    return {};
}

namespace {

// The real location of `value` when it is an existing folder that looks like
// a temporary folder.
std::optional<std::string> checked_temp_dir(const std::string& value) {
    const auto resolved = platform::resolve_path(value);
    if (!resolved)
        return std::nullopt;
    std::string candidate = paths::native::normalise(*resolved);
    if (!looks_like_temp_dir(candidate) || !platform::is_directory(candidate))
        return std::nullopt;
    return candidate;
}

}  // namespace

std::optional<std::string> temp_dir(const Environment& env) {
    if (paths::native_style == paths::Style::posix) {
        // A temporary folder that is the home itself (HOME=/tmp) is the home.
        const auto home = fileinfo::linux_rules::home(env);
        // TMPDIR only when it is the user's own: a folder others write into
        // would let them choose what is cleared. /tmp is shared, but
        // clearing keeps other users' files.
        if (const auto own = env.get("TMPDIR")) {
            if (auto candidate = checked_temp_dir(*own);
                candidate && candidate != home && platform::is_private_folder(*candidate))
                return candidate;
        }
        auto candidate = checked_temp_dir(platform::default_temp_dir());
        return candidate == home ? std::nullopt : candidate;
    }
    std::string value = env.get("TEMP").value_or("");
    if (value.empty())
        value = env.get("TMP").value_or("");
    if (value.empty())
        value = platform::default_temp_dir();
    return checked_temp_dir(value);
}

std::pair<std::uint64_t, std::uint64_t> recycle_bin_info(const Environment& env) {
    if (const auto usage = platform::shell_recycle_bin_usage())
        return *usage;
    std::pair<std::uint64_t, std::uint64_t> total{0, 0};
    for (const platform::TrashFolder& trash : platform::trash_folders(env)) {
        for (const platform::DirEntry& entry :
             trash.files.entries().value_or(std::vector<platform::DirEntry>{})) {
            ++total.second;
            total.first += trash.files.measure(entry.name).first;
        }
    }
    return total;
}

namespace {

// Empties one trash folder through its open folders: an item's info file
// goes only once the item itself is gone, so what stays can still be restored.
// Freed counts the files whose last name went, as the removal hears of them.
void empty_trash(const platform::TrashFolder& trash, EmptyResult& result, FreedBytes& freed) {
    const std::string info_suffix = ".trashinfo";
    const auto listing = trash.files.entries();
    // What a files folder that cannot be listed holds is unknown, not none.
    // Trash folders are POSIX's alone, where errno tells why.
    if (!listing) {
        ++result.remaining;
        result.stayed.push_back({trash.files.path(), platform::system_error_text(errno)});
        return;
    }
    for (const platform::DirEntry& entry : *listing) {
        std::string failure;
        platform::RemovalRules rules;
        rules.heard = [&](const std::string&, const platform::DirEntry& gone,
                          platform::Removal outcome, const std::string& text) {
            if (outcome == platform::Removal::removed)
                freed.removed(gone);
            if (outcome != platform::Removal::removed && failure.empty())
                failure = text;
            return true;
        };
        if (trash.files.remove(entry.name, rules)) {
            trash.info.remove(entry.name + info_suffix);
        } else {
            ++result.remaining;
            result.stayed.push_back({paths::native::join(trash.files.path(), entry.name), failure});
        }
    }
    // Info files left without their item describe nothing that can be restored.
    for (const platform::DirEntry& entry :
         trash.info.entries().value_or(std::vector<platform::DirEntry>{})) {
        if (entry.name.size() > info_suffix.size() && entry.name.ends_with(info_suffix) &&
            !trash.files.item(entry.name.substr(0, entry.name.size() - info_suffix.size())))
            trash.info.remove(entry.name);
    }
    platform::trim_directory_sizes(trash);
}

}  // namespace

EmptyResult empty_recycle_bin(const Environment& env) {
    EmptyResult result;
    if (const auto before = platform::shell_recycle_bin_usage()) {
        const bool emptied = platform::shell_empty_recycle_bin().value_or(false);
        const auto after = platform::shell_recycle_bin_usage().value_or(std::pair{0, 0});
        result.freed = before->first > after.first ? before->first - after.first : 0;
        result.remaining = after.second;
        if (!emptied && result.remaining == 0)
            result.remaining = 1;
        return result;
    }
    FreedBytes freed;
    for (const platform::TrashFolder& trash : platform::trash_folders(env))
        empty_trash(trash, result, freed);
    result.freed = freed.total();
    return result;
}

}  // namespace dustora::cleaner
