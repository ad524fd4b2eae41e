#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/worker_control.h"
#include "platform/listing.h"
#include "scan/read_ahead.h"

namespace dustora::scan {

// A folder's entries as the walk hands them out: read from the system as
// they are asked for, or from a listing read ahead.
class FolderListing {
  public:
    bool is_open() const;
    // Fills `entry` and answers `entry`, or says the listing ended or broke off.
    platform::ReadStatus next(platform::DirEntry& entry);
    // This folder, kept open for opening the folders found in it later.
    platform::FolderHandle folder() const;
    // Why the folder is not open, or why its listing broke off.
    platform::ListingFailure failure() const;

  private:
    friend class FolderWalk;
    // The request made ahead for the folder `name` of this listing, if any.
    std::shared_ptr<ReadAhead::Request> request_for(const std::string& name);

    std::optional<platform::DirListing> live_;
    ReadListing read_;
    std::size_t at_ = 0;
    std::vector<std::shared_ptr<ReadAhead::Request>> inside_;
    std::size_t next_inside_ = 0;
};

// The folders under a root, depth first from an explicit stack, so depth
// never grows the call stack: the folder entered last is visited next. The
// caller lists each folder it is given and says which of its entries to
// enter; a folder so entered is opened relative to the folder it was found
// in, without following a link, and only while it is still the folder that
// was listed. The scan, the duplicate search and the cleaner all walk this
// way; each applies the link rule (scan::is_link) to what it enters.
//
// With more than one reader, folders entered are listed ahead on that many
// threads; the order of the walk and every listing are the same as with one.
class FolderWalk {
  public:
    static constexpr std::size_t NO_PARENT = std::numeric_limits<std::size_t>::max();

    // A folder of the walk: its path and its name (both the walk's own,
    // valid until the next call of next()), its place in visiting order and
    // its parent's, and the space it takes itself as its parent's listing
    // told (0 for the root, whose name is its path).
    struct Folder {
        std::string_view path;
        std::string_view name;
        std::size_t index = 0;
        std::size_t parent = NO_PARENT;
        std::uint64_t disk_size = 0;
    };

    // `stop` ends the readers' listings early.
    explicit FolderWalk(std::string root, unsigned readers = 1,
                        std::shared_ptr<StopFlag> stop = nullptr);

    // The next folder to visit; nothing when none is left.
    std::optional<Folder> next();
    // The listing of the folder next() gave; not open when the folder cannot
    // be listed.
    FolderListing& listing();
    // The same listing read whole before any entry is handled, so that
    // changes made while handling them cannot disturb it.
    std::vector<platform::DirEntry> read_listing();
    // Visits `entry`, a folder of the current listing, later.
    void enter(const platform::DirEntry& entry);

  private:
    // A folder entered and not visited yet: its name, not its path, so the
    // folders waiting take memory by their names and not by their depth.
    struct Pending {
        std::string name;
        std::size_t parent;
        std::uint64_t disk_size;
        std::optional<platform::FoundFolder> found;  // none for the root
        std::shared_ptr<ReadAhead::Request> ahead;   // when read ahead
    };

    std::vector<Pending> stack_;
    std::optional<Pending> current_;
    // The current folder's path, built from its parent's by cutting it back
    // and adding the name, so a chain of any depth costs each folder its
    // name only; the (index, length of the path) of the current folder and
    // of each one above it, which the next folder's parent is one of.
    std::string path_;
    std::vector<std::pair<std::size_t, std::size_t>> spine_;
    std::size_t visited_ = 0;
    std::optional<FolderListing> listing_;
    platform::FolderHandle handle_;  // the current folder, kept open for the folders entered
    std::unique_ptr<ReadAhead> read_ahead_;
};

// The folders a walk visited, each as its name and its parent's place, so
// that a caller keeping them all takes memory by their names, not their
// depth, and builds a path only where one is needed.
class WalkedFolders {
  public:
    // The folder next() gave; folders are added in visiting order.
    void add(const FolderWalk::Folder& folder);
    // The path of the folder visited `index`th, or of `name` inside it.
    std::string path(std::size_t index) const;
    std::string path(std::size_t index, std::string_view name) const;

  private:
    std::vector<std::pair<std::string, std::size_t>> folders_;  // (name, parent's place)
};

}  // namespace dustora::scan
