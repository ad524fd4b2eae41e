#include "cleaner/cleaner.h"

#include <algorithm>
#include <set>

#include "cleaner/link_test.h"
#include "core/case_fold.h"
#include "platform/platform.h"
#include "scan/folder_walk.h"

namespace dustora::cleaner {

namespace {

constexpr std::uint64_t progress_every = 250;

// Deletes a file; where files carry a read-only attribute, an access denied
// is answered by clearing it and trying once more.
bool _unlink(platform::TreeRemover& remover, const std::string& path) {
    using Result = platform::TreeRemover::Result;
    const Result first = remover.remove_file(path);
    if (first == Result::ok)
        return true;
    if (first != Result::access_denied || !platform::has_readonly_attribute())
        return false;
    return remover.clear_readonly(path) == Result::ok && remover.remove_file(path) == Result::ok;
}

}  // namespace

void _walk(const std::string& root, const std::vector<std::string>& skip,
           const std::function<void(const WalkEntry&)>& yield) {
    std::set<std::string> skipped;
    for (const std::string& s : skip)
        skipped.insert(paths::native::case_fold(s));
    scan::FolderWalk walk(root);
    std::vector<std::string> found;
    while (const auto folder = walk.next()) {
        for (const platform::DirEntry& e : walk.read_listing()) {
            // Another user's items, and folders everyone shares (the sockets
            // folders of a shared /tmp), are theirs to keep.
            if (e.owned_by_other || (e.shared && e.kind == platform::EntryKind::folder))
                continue;
            std::string path = paths::native::join(folder->path, e.name);
            if (!skipped.empty() && skipped.count(paths::native::case_fold(path)))
                continue;
            if (is_link(e)) {
                yield({"link", std::move(path), 0, e.id});
            } else if (e.kind == platform::EntryKind::folder) {
                walk.enter(path, e);
                found.push_back(std::move(path));
            } else if (e.kind == platform::EntryKind::file) {
                yield({"file", std::move(path), e.size, e.id});
            }
        }
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        yield({"dir", std::move(*it), 0, {}});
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
                  const ClearProgress& progress) {
    using Result = platform::TreeRemover::Result;
    ClearResult result;
    platform::TreeRemover remover(root);
    const std::set<platform::FileId> in_use = platform::files_held_open();
    _walk(root, skip, [&](const WalkEntry& e) {
        if (e.kind == "file") {
            if ((e.id.known() && in_use.count(e.id)) || !_unlink(remover, e.path)) {
                ++result.skipped;
                return;
            }
            result.freed += e.size;
            ++result.deleted;
            if (progress && result.deleted % progress_every == 0)
                progress(result.deleted, result.freed);
        } else if (e.kind == "link") {
            // Only the link goes: a folder link is removed as a folder, a
            // file link as a file; its target is never reached.
            if (remover.remove_empty_dir(e.path) != Result::ok)
                remover.remove_file(e.path);
        } else {
            remover.remove_empty_dir(e.path);
        }
    });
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
        // TMPDIR only when it is the user's own: a folder others write into
        // would let them choose what is cleared. /tmp is shared, but
        // clearing keeps other users' files.
        if (const auto own = env.get("TMPDIR")) {
            if (auto candidate = checked_temp_dir(*own);
                candidate && platform::is_private_folder(*candidate))
                return candidate;
        }
        return checked_temp_dir(platform::default_temp_dir());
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
    for (const std::string& trash : platform::trash_folders(env)) {
        const std::string files = paths::native::join(trash, "files");
        platform::DirListing listing(files);
        platform::DirEntry entry;
        while (listing.next(entry) == platform::ReadStatus::entry) {
            ++total.second;
            if (entry.kind == platform::EntryKind::file)
                total.first += entry.size;
            if (entry.kind == platform::EntryKind::folder && !is_link(entry)) {
                total.first += measure(paths::native::join(files, entry.name)).first;
            }
        }
    }
    return total;
}

bool empty_recycle_bin(const Environment& env) {
    if (const auto emptied = platform::shell_empty_recycle_bin())
        return *emptied;
    bool all = true;
    for (const std::string& trash : platform::trash_folders(env)) {
        if (!platform::is_directory(trash))
            continue;
        for (const char* part : {"files", "info"}) {
            const std::string folder = paths::native::join(trash, part);
            if (platform::is_directory(folder))
                all = clear(folder).skipped == 0 && all;
        }
        const std::string sizes = paths::native::join(trash, "directorysizes");
        if (platform::exists(sizes)) {
            all = platform::TreeRemover(trash).remove_file(sizes) ==
                      platform::TreeRemover::Result::ok &&
                  all;
        }
    }
    return all;
}

}  // namespace dustora::cleaner
