/*
 * Finds the user's existing trash folders and hands each back as three open folders. trash_folders
 * tries the home trash first, then both per-volume places under each mount point, opening without
 * creating anything. home_trash_folder works out the home location from the environment. The two
 * shell queries answer nothing here.
 */
#include <set>

#include "core/paths.h"
#include "platform/identity.h"
#include "platform/mount_table.h"
#include "platform/posix/home_trash.h"
#include "platform/posix/mount_info.h"
#include "platform/posix/opened_folder_impl.h"
#include "platform/posix/trash_folder.h"
#include "platform/recycle_bin.h"

namespace dustora::platform {

std::optional<std::pair<std::uint64_t, std::uint64_t>> shell_recycle_bin_usage() {
    return std::nullopt;
}

std::optional<bool> shell_empty_recycle_bin() {
    return std::nullopt;
}

std::string home_trash_folder(const Environment& env) {
    // Relative values are invalid, and a home of "/" is no user's home.
    const std::string data_home = paths::posix::normalise(env.get("XDG_DATA_HOME").value_or(""));
    // "/data" gives "/data/Trash". A value that does not start with a slash falls through to HOME,
    // where "/home/u" gives "/home/u/.local/share/Trash".
    if (data_home.starts_with('/'))
        return paths::posix::join(data_home, "Trash");
    const std::string home = paths::posix::normalise(env.get("HOME").value_or(""));
    if (!home.starts_with('/') || home == "/")
        return {};
    return paths::posix::join(home, ".local/share/Trash");
}

std::vector<TrashFolder> trash_folders(const Environment& env) {
    using posix::TrashKind;
    std::vector<TrashFolder> folders;
    // A volume mounted in several places (bind mounts) shows one trash under
    // each of its names; it is taken once.
    std::set<FileId> seen;
    const auto add = [&](const std::string& parent, TrashKind kind) {
        auto trash = posix::open_trash(parent, kind, false);
        struct statx st {};
        // insert reports false for an id already in the set, so a folder met twice keeps the paths
        // it was first found under.
        if (!trash || !posix::stat_at(trash->folder.get(), "", AT_EMPTY_PATH, st) ||
            !seen.insert(posix::file_id(st)).second)
            return;
        const std::string files = paths::posix::join(trash->path, "files");
        const std::string info = paths::posix::join(trash->path, "info");
        folders.push_back({OpenedFolderAccess::adopt(std::move(trash->folder), trash->path),
                           OpenedFolderAccess::adopt(std::move(trash->files), files),
                           OpenedFolderAccess::adopt(std::move(trash->info), info)});
    };
    // open_trash takes the data home for this kind, so the last component comes off again.
    if (const std::string home = home_trash_folder(env); !home.empty())
        add(paths::posix::parent(home), TrashKind::home);
    for (const std::string& top : trash_mount_points(posix::read_mountinfo())) {
        add(top, TrashKind::shared_top);
        add(top, TrashKind::own_top);
    }
    return folders;
}

}  // namespace dustora::platform
