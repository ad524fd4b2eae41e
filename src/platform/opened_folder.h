#pragma once

// Judging and acting on items through a folder opened once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/environment.h"
#include "platform/identity.h"
#include "platform/listing.h"

namespace dustora::platform {

// The identities of the files that running processes hold open, as far as
// this process may see them (POSIX: every /proc/PID/fd); empty where the
// system itself refuses to delete an open file (Windows).
std::set<FileId> files_held_open();

// Why `name` can never be the target of an action, whatever it names: on
// Windows a stream name (see stream_name), which opens a part of an item or
// the item itself under another spelling; nothing for any other name.
std::optional<std::string> unactionable_name(const std::string& name);

// What became of one entry a removal took.
enum class Removal {
    removed,
    not_listed,  // a folder that could not be opened or listed: nothing inside was touched
    not_empty,   // a folder that still holds what stayed inside it
    moved,       // the tree changed under the removal (a folder swapped or moved away)
    failed,      // the system refused; its text comes with it
};

// How a removal treats what it meets inside a folder.
struct RemovalRules {
    // Whether to take an entry: a file or link goes (a link as a link), a
    // folder is entered, emptied and then removed. Unset: everything.
    std::function<bool(const std::string& path, const DirEntry& entry)> take;
    // Hears what became of each entry taken, with the system's text on a
    // failure; answering false stops the removal there. Unset: go on.
    std::function<bool(const std::string& path, const DirEntry& entry, Removal outcome,
                       const std::string& failure)>
        heard;
    // Where files carry a read-only attribute (Windows), a file it keeps
    // from going loses it and is tried once more.
    bool clear_readonly = false;
};

// A folder opened once, so that judging an item in it and acting on it
// concern the same item: nothing is reached through the folder's path again,
// and a folder above it swapped for a link afterwards changes nothing. The
// items in it are named by their names and never followed; a removal goes
// down through descriptors (POSIX) or handles (Windows), each folder opened
// relative to its parent without following a link and only while it is
// still the folder that was listed, and never crosses a mount point.
class OpenedFolder {
  public:
    // The folder `path` names. Links on the way are followed (a scan root
    // may be reached through one); `follow_link` false refuses a link at the
    // folder's own name.
    OpenedFolder(const std::string& path, bool follow_link);
    ~OpenedFolder();
    OpenedFolder(OpenedFolder&&) noexcept;
    OpenedFolder& operator=(OpenedFolder&&) noexcept;

    bool is_open() const;
    // Why the folder could not be opened: the system's code (errno on
    // POSIX, GetLastError on Windows), 0 when it is open or the path named
    // something that is not a folder.
    long open_error() const;
    // The path as given, and where the folder really was when opened.
    const std::string& path() const;
    const std::string& real_path() const;

    // The item `name` in this folder as a listing sees it: a link or a
    // mount point is a link; nothing when there is no such item (a name that
    // unactionable_name refuses included).
    std::optional<DirEntry> item(const std::string& name) const;
    // Where the item `name` itself really is, which protection is judged by:
    // on Windows the final path of the item opened through this folder
    // (without following it), so a short 8.3 name or any other spelling of
    // a folder gives that folder's own path (where it cannot be opened, this
    // folder's final path and the name); on POSIX this folder's real
    // location and the name. Nothing when this folder is not open.
    std::optional<std::string> real_item_path(const std::string& name) const;
    // Everything in this folder, as a listing sees it; nothing when it
    // cannot be listed (on POSIX errno then tells why).
    std::optional<std::vector<DirEntry>> entries() const;
    // (bytes, number) of the files inside the folder `name`, or of the file
    // `name` itself; links and mount points count nothing. Each file met is
    // also handed to `file`, when given.
    std::pair<std::uint64_t, std::uint64_t> measure(
        const std::string& name, const std::function<void(const DirEntry&)>& file = {}) const;
    // True when a mount point lies inside the folder `name` (POSIX: its
    // real location is judged against the mount table; Windows: a volume
    // mounted in a folder below it, found through handles).
    bool holds_mount_point(const std::string& name) const;

    // Removes `name` for good, a folder with what it holds, as `rules` let
    // it; the item itself is taken without asking and heard like the rest.
    // True when it is gone.
    bool remove(const std::string& name, const RemovalRules& rules = {}) const;
    // Removes what this folder holds, as `rules` let it; the folder stays.
    // False when it could not be listed, so nothing of it was seen.
    bool empty(const RemovalRules& rules = {}) const;

    // Moves `name` to the Recycle Bin (POSIX: the freedesktop.org Trash,
    // where it can be restored from), or fails with a message text and
    // leaves it where it is: a mount point, or an item whose only trash is
    // not the user's own, is refused. The one way an item reaches the bin.
    std::optional<std::string> move_to_recycle_bin(const std::string& name,
                                                   const Environment& env) const;

    struct Impl;

  private:
    friend struct OpenedFolderAccess;
    explicit OpenedFolder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace dustora::platform
