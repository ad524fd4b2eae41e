#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dustora::scan {

// The folders under a root, depth first from an explicit stack, so depth
// never grows the call stack: the folder entered last is visited next. The
// caller lists each folder it is given and says which of its entries to
// enter; a folder so entered is opened relative to the folder it was found
// in, without following a link, and only while it is still the folder that
// was listed. The scan, the duplicate search and the cleaner all walk this
// way; each applies the link rule (cleaner::is_link) to what it enters.
class FolderWalk {
  public:
    static constexpr std::size_t NO_PARENT = std::numeric_limits<std::size_t>::max();

    // A folder of the walk: its path, its place in visiting order and its parent's.
    struct Folder {
        std::string path;
        std::size_t index = 0;
        std::size_t parent = NO_PARENT;
    };

    explicit FolderWalk(std::string root);

    // The next folder to visit; nothing when none is left.
    std::optional<Folder> next();
    // The listing of the folder next() gave, entry by entry; not open when
    // the folder cannot be listed.
    platform::DirListing& listing();
    // The same listing read whole before any entry is handled, so that
    // changes made while handling them cannot disturb it.
    std::vector<platform::DirEntry> read_listing();
    // Visits `entry`, a folder of the current listing at `path`, later.
    void enter(std::string path, const platform::DirEntry& entry);

  private:
    struct Pending {
        std::string path;
        std::size_t parent;
        std::optional<platform::FoundFolder> found;  // none for the root
    };

    std::vector<Pending> stack_;
    std::optional<Pending> current_;
    std::size_t visited_ = 0;
    std::optional<platform::DirListing> listing_;
    platform::FolderHandle handle_;  // the current folder, kept open for the folders entered
};

}  // namespace dustora::scan
