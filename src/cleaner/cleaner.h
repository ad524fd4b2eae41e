#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleaner/gate.h"
#include "core/environment.h"
#include "core/paths.h"
#include "core/temp_folder.h"
#include "platform/identity.h"

namespace dustora::cleaner {

using dustora::looks_like_temp_dir;
using dustora::TEMP_NAMES;

// One entry of a walk: kind "file", "link" or "dir", the full path, the
// size of a file (0 for the other kinds) and the identity the listing saw.
struct WalkEntry {
    std::string kind;
    std::string path;
    std::uint64_t size = 0;
    platform::FileId id;
};

// Everything inside `root` that belongs to this user, never following a link
// and never entering a folder of the skip list, a folder others share (as
// the sockets folders of /tmp), or a protected folder or one holding a
// protected folder (a home inside /tmp): files and links first, folders
// listed depth first (the last found next), then every folder, children
// before parents. The root itself is never yielded. Entries go to `yield`
// as they are found.
// Sockets, pipes and devices are passed over: a program is using them.
void _walk(const std::string& root, const std::vector<std::string>& skip,
           const std::function<void(const WalkEntry&)>& yield);

// (bytes, number) of the files inside `root`.
std::pair<std::uint64_t, std::uint64_t> measure(const std::string& root,
                                                const std::vector<std::string>& skip = {});

// An item an action left where it was, and why.
struct ItemFailure {
    std::string path;
    std::string reason;
};

struct ClearResult {
    std::uint64_t freed = 0;
    std::uint64_t deleted = 0;
    std::uint64_t skipped = 0;
    // The folders left whole because they are protected or hold a protected
    // folder (the user's home directly inside a shared temporary folder).
    std::vector<ItemFailure> kept;
};
using ClearProgress = std::function<void(std::uint64_t deleted, std::uint64_t freed)>;
// Why a folder met while clearing, at its real location, must stay whole;
// nothing when it may go. Clearing asks the gate's kept_inside.
using KeepWhole = std::function<std::optional<std::string>(const std::string& real_path)>;

// Deletes everything inside `root` that can go, never following a link (a
// root that is a link is left alone); the root itself stays, and so does
// every file a process holds open and every folder above a file that stays.
// A folder inside that is protected, or holds a protected folder (as `keep`
// says), is never entered: it is kept whole and listed in `kept` with the
// reason.
// Skipped counts the files that stayed and the folders that could not be
// listed or removed for a reason of their own. Progress is reported after
// every 250 deleted files.
ClearResult clear(const std::string& root, const std::vector<std::string>& skip = {},
                  const ClearProgress& progress = {}, const KeepWhole& keep = kept_inside);

// The folders cleaning must leave alone. This program has no self-extracting
// bundle, so the list is empty.
std::vector<std::string> default_skip();

// The user's temporary folder, resolved and normalised, or nothing when it
// is missing or suspicious. Windows: from TEMP, TMP or the system's default;
// POSIX: TMPDIR when it is the user's own folder, else /tmp.
std::optional<std::string> temp_dir(const Environment& env);

// (bytes, items) in the Recycle Bin of all drives; (0, 0) when it cannot be queried.
std::pair<std::uint64_t, std::uint64_t> recycle_bin_info(const Environment& env);

// What emptying the Recycle Bin did: the bytes it freed (a file's only once
// its last name went) and the items that stayed (each with its path and
// reason where the platform tells them).
struct EmptyResult {
    std::uint64_t freed = 0;
    std::uint64_t remaining = 0;
    std::vector<ItemFailure> stayed;
    bool all_gone() const { return remaining == 0; }
};
// Empties the Recycle Bin (POSIX: every trash folder of the user); an item's
// restore record goes only with the item.
EmptyResult empty_recycle_bin(const Environment& env);

}  // namespace dustora::cleaner
