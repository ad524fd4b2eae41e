#pragma once

// Folder listings.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/identity.h"

namespace dustora::platform {

// One entry of a folder enumeration, with everything the walks need, so no
// per-entry status query is made after the listing.
struct DirEntry {
    std::string name;
    EntryKind kind = EntryKind::other;
    std::uint64_t size = 0;  // logical length of a file
    // The space a file or folder takes on disk: its allocated blocks, less
    // than its length for a sparse or compressed file.
    std::uint64_t disk_size = 0;
    std::uint64_t links = 1;  // the names a file has (hard links); 0 where the listing cannot tell
    std::uint32_t attributes = 0;  // Windows file attributes; 0 where the platform has none
    // A cloud placeholder (see cloud_placeholder): never opened for its content.
    bool cloud = false;
    bool attributes_read = false;  // false when the entry's attributes could not be read
    FileId id;                     // what the listing saw, where it tells
    // When its content last changed, in seconds since 1970 (UTC), where the
    // listing tells.
    std::optional<std::int64_t> modified;
    // POSIX ownership, false where the platform has none: the entry belongs
    // to another user than this process's; a folder others may write into
    // (world-writable or sticky, as /tmp and the sockets folders in it).
    bool owned_by_other = false;
    bool shared = false;
};

enum class ReadStatus { entry, end, failed };

// Why a folder could not be listed, or its listing broke off: access was
// refused, it is gone, it was no longer the folder that was found (a link
// or another folder put in its place), or the system could not read it.
enum class ListingFailure { none, denied, gone, changed, unreadable };

// A listed folder kept open after its listing, so that the folders found in
// it are opened relative to it (POSIX), not through their path again.
struct OpenFolder;
using FolderHandle = std::shared_ptr<const OpenFolder>;

// A folder a listing found: the folder it was found in, its name there, and
// which folder it was.
struct FoundFolder {
    FolderHandle parent;
    std::string name;
    FileId id;
};

// One enumeration of one folder, open for the lifetime of the object. Links
// are reported as links and never followed; so are mount points (a folder on
// another device, or the root of a bind mount of the same file system) and a
// file mounted over another.
class DirListing {
  public:
    // A walk's root, as the caller named it.
    explicit DirListing(const std::string& path);
    // A folder an earlier listing found, at `path`: opened relative to the
    // folder it was found in without following a link, and not open when it
    // is no longer the folder that was listed (swapped for a link or another
    // folder in between). Where the parent could not be kept open, or the
    // platform tells no identity, it is opened by `path`.
    DirListing(const std::string& path, const FoundFolder& found);
    // The same, with the path built only where the folder is opened by it,
    // so that a walk need not keep every folder's path.
    DirListing(const FoundFolder& found, const std::function<std::string()>& path);
    ~DirListing();
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;

    bool is_open() const;
    // Fills `entry` and answers `entry`, or says the listing ended or broke off.
    ReadStatus next(DirEntry& entry);
    // This folder, kept open for opening the folders found in it later.
    FolderHandle folder() const;
    // Why the folder is not open, or why the listing broke off; none else.
    ListingFailure failure() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The entry names of a folder, without the status of each; empty when the
// folder cannot be listed.
std::vector<std::string> list_names(const std::string& path);

}  // namespace dustora::platform
