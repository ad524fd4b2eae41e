#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/identity.h"
#include "platform/listing.h"

// Opening and querying paths relative to folder descriptors, shared by the
// POSIX side of the seam.
namespace dustora::platform::posix {

// Owns one file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

inline constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A path made reachable for the *at calls: `dirfd` with `name` names the
// same item as the path. A path shorter than PATH_MAX stays whole beside
// AT_FDCWD; a longer one has its parent folder opened piece by piece (links
// on the way followed, as the kernel would) and keeps only its final name.
struct PathAt {
    Fd folder;
    int dirfd = AT_FDCWD;
    std::string name;
    bool valid = false;
};
PathAt path_at(const std::string& path);

// Opens a folder by path, also past PATH_MAX; `extra` adds flags such as
// O_NOFOLLOW, which then applies to the final component.
int open_folder(const std::string& path, int extra = 0);

// statx of `name` in `dirfd` (AT_EMPTY_PATH with an empty name) with the
// fields the walks need; false when it fails.
bool stat_at(int dirfd, const char* name, int flags, struct statx& st);
// The same for a whole path, also past PATH_MAX (through path_at).
bool stat_path(const std::string& path, int flags, struct statx& st);

// The identity a status gives: (device, inode).
FileId file_id(const struct statx& st);

// The mount a status belongs to: its mount id where the kernel reports one.
std::uint64_t mount_id(const struct statx& st);

// True when the item is the root of a mount of its own: a bind mount of a
// folder or file of the same file system included, which its device alone
// does not reveal. `parent_mount` is the mount of the folder it was found in.
bool is_mount_root(const struct statx& st, std::uint64_t parent_mount);

// What a listing needs of the folder it lists.
struct ListedFolder {
    FileId id;
    std::uint64_t mount = 0;
    uid_t user = geteuid();
};
// Fills `folder` from the open folder `fd`; false when it is no folder.
bool listed_folder(int fd, ListedFolder& folder);
// Fills `entry` for `name` in the open folder `dirfd`, as every listing
// describes an entry: links, and mount points of any kind, are links.
void describe_entry(int dirfd, const char* name, const ListedFolder& folder, DirEntry& entry);
// The whole listing of the open folder `fd` (which stays the caller's);
// nothing when it cannot be read to its end.
std::optional<std::vector<DirEntry>> read_folder(int fd);

}  // namespace dustora::platform::posix
