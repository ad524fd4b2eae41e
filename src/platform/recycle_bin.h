#pragma once

// The Recycle Bin and, on POSIX, the freedesktop.org Trash.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/environment.h"
#include "platform/opened_folder.h"

namespace dustora::platform {

// The Recycle Bin the shell keeps (Windows): (bytes, items) of all drives,
// (0, 0) when the query fails; nothing where the platform has no such shell,
// as on POSIX, where the Trash folders below stand in.
std::optional<std::pair<std::uint64_t, std::uint64_t>> shell_recycle_bin_usage();
// Empties it without confirmation, progress window or sound: whether the
// shell reported success; nothing where the platform has no such shell.
std::optional<bool> shell_empty_recycle_bin();

// An item moves to the Recycle Bin only from a folder opened for it, through
// OpenedFolder::move_to_recycle_bin, as the cleaner's gate moves it: no move
// is made by path.

// One folder of the freedesktop.org Trash, opened with its files/ and info/.
struct TrashFolder {
    OpenedFolder folder;
    OpenedFolder files;
    OpenedFolder info;
};
// The folders of the freedesktop.org Trash, which stands in for the Recycle
// Bin on POSIX: the home trash and the .Trash/$uid and .Trash-$uid of every
// mount the user may write to (kernel file systems aside), each once, those
// that exist and are the user's own (no link, no folder of another user or
// writable by others; a shared .Trash owned by root with the sticky bit).
std::vector<TrashFolder> trash_folders(const Environment& env);
// After emptying a trash folder: its cache of folder sizes (directorysizes)
// keeps the lines of the items still in its files/, and goes when none is.
void trim_directory_sizes(const TrashFolder& trash);

// True when deleted items can go to the Recycle Bin: the shell's on Windows;
// on POSIX the user's home Trash, created when missing, must be usable (a
// home to hold it, the user's own folders, no link on the way).
bool has_recycle_bin(const Environment& env);

}  // namespace dustora::platform
