#pragma once

// Files by their paths: status, identity, kind, and reading.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/identity.h"

namespace dustora::platform {

// Status of a path, links followed. Like every call here that takes a path,
// it reaches paths longer than PATH_MAX.
struct FileStatus {
    bool is_dir = false;
    std::uint64_t size = 0;
    std::uint64_t disk_size = 0;  // allocated blocks, where the platform tells
    std::uint32_t links = 1;      // the file's names (hard links), where the platform tells
    bool cloud = false;           // a cloud placeholder: never opened for its content
    std::time_t modified = 0;
    std::optional<std::time_t> created;  // absent where the file system keeps no birth time
};
std::optional<FileStatus> file_status(const std::string& path);

// The real location of a path, links and junctions followed; nothing when
// it cannot be resolved.
std::optional<std::string> resolve_path(const std::string& path);

// What a walk saw of a file, so that a reader opens only that file and reads
// no further than the walk saw.
struct SeenFile {
    std::uint64_t size = 0;
    FileId id;  // not checked where it is not known
};

// A regular file opened for reading bytes, closed with the object. A link at
// its name is not followed (no reparse point on Windows), opening never waits
// (a FIFO or a device is refused, not opened), a cloud placeholder is
// refused before it is opened, as opening it could fetch it, and nothing past
// its size is read, so a file that grows endlessly cannot keep a reader busy.
class InputFile {
  public:
    // Any regular file; its size is the one it has when opened.
    explicit InputFile(const std::string& path);
    // Only the file the walk saw: the same identity (where known) and size.
    InputFile(const std::string& path, const SeenFile& seen);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const;
    // The bytes there are to read.
    std::uint64_t size() const { return size_; }
    // Reads up to `size` bytes at `offset`, never past size(); the count read
    // (0 at the end), or nothing on failure.
    std::optional<std::size_t> read_at(std::uint64_t offset, std::uint8_t* buffer,
                                       std::size_t size);
    // Tells the system these bytes will be read soon, so it can fetch them
    // while others are read; returns at once. Does nothing where
    // advice_taken() is false.
    void will_read(std::uint64_t offset, std::uint64_t length);
    // Whether the system takes read advice at all, so a file need not be
    // opened only to give it.
    static bool advice_taken();
    // Where the file's first bytes lie on its volume, in the volume's own
    // units, for reading files in the order the disk stores them: 0 for a
    // file with nothing stored apart from its record (empty, or kept inline);
    // nothing when the file system cannot tell.
    std::optional<std::uint64_t> disk_position() const;

  private:
    void open(const std::string& path, const SeenFile* seen);

    int handle_ = -1;
    std::uint64_t size_ = 0;
};

// The identity of the file a path names, links followed; nothing when its
// status cannot be read.
std::optional<FileId> file_identity(const std::string& path);

// The kind of the item at `path` itself: a link (or a mount point, or on
// Windows any reparse point) is not followed and counts as a link; nothing
// when there is no item.
std::optional<EntryKind> item_kind(const std::string& path);

// True when something exists at `path` (links followed).
bool exists(const std::string& path);
// True when `path` is a folder (links followed).
bool is_directory(const std::string& path);

}  // namespace dustora::platform
