#include <dirent.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

namespace {

// Folders kept open for their children at once. A walk keeps about one per
// level of depth; past this, in a tree deeper than any real one, children are
// opened by path (still without following a link, and still checked).
constexpr int max_kept_open = 256;
// Counts the OpenFolder objects with a valid descriptor, over all listings. DirListing::folder
// raises it and ~OpenFolder lowers it, so each path that ends without a descriptor must give its
// count back itself.
std::atomic<int> kept_open{0};

// What a failed open or read of a folder says about it.
ListingFailure failure_of(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return ListingFailure::denied;
        case ENOENT:
        case ENOTDIR:
            return ListingFailure::gone;
        case ELOOP:
        case EXDEV:
            return ListingFailure::changed;
        default:
            return ListingFailure::unreadable;
    }
}

// Whether the file system of the open folder `fd` gives a folder's own
// entry "." in its listing the folder's inode number, as its status does:
// those whose every folder stores "." as a real entry of its own. Any other
// (an overlay, a network or user-space file system) is asked for the status.
bool dots_tell_identity(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (fs.f_type) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case TMPFS_MAGIC:
        case XFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

// Set once the system (or a filter of its calls) refuses openat2.
std::atomic<bool> no_openat2{false};

// Opens the folder `name` of the open folder `dirfd` without following a
// link and without crossing onto another mount (a mount point put there
// fails with EXDEV); -1 with ENOSYS where the system cannot open so.
int open_on_same_mount(int dirfd, const char* name) {
    if (!no_openat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = posix::folder_flags | O_NOFOLLOW;
        how.resolve = RESOLVE_NO_XDEV;
        const long fd = syscall(SYS_openat2, dirfd, name, &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        no_openat2.store(true, std::memory_order_relaxed);
    }
    errno = ENOSYS;
    return -1;
}

// The inode number the listing in `buffer` (`n` bytes, its start) gives the
// folder's own entry "."; 0 when it does not begin with it.
std::uint64_t own_entry_inode(const char* buffer, long n) {
    long at = 0;
    for (int i = 0; i < 2 && at < n; ++i) {
        const auto* record = reinterpret_cast<const dirent64*>(buffer + at);
        if (std::strcmp(record->d_name, ".") == 0)
            return record->d_ino;
        at += record->d_reclen;
    }
    return 0;
}

}  // namespace

// The descriptor a listing reads, kept open after it for the folders found
// in it while there is room.
struct OpenFolder {
    posix::Fd fd;  // not valid when over the limit above
    posix::ListedFolder self;
    bool dots_tell_identity = false;  // see dots_tell_identity above
    bool kept = false;
    ~OpenFolder() {
        if (kept)
            --kept_open;
    }
};

// Read with getdents64 straight into a buffer of its own: no stream of the C
// library, whose opening would query and change the descriptor again, each
// time taking the process's table of descriptors, which all readers share.
struct DirListing::Impl {
    std::shared_ptr<OpenFolder> open;  // none when the folder is not open
    posix::ListedFolder self;
    ListingFailure failure = ListingFailure::none;
    static constexpr std::size_t buffer_size = 32768;
    std::unique_ptr<char[]> buffer;
    long filled = 0;
    long at = 0;
    int first_read_error = 0;  // of a read made before the first entry was asked for

    // Takes `fd` (a folder opened by the caller, errno telling why when it
    // is not valid) and starts the listing, judging the folder by its
    // status. `parent` is the open folder it was opened relative to.
    void start(int fd, const FileId* expected, const OpenFolder* parent) {
        if (fd < 0) {
            failure = failure_of(errno);
            return;
        }
        posix::Fd own(fd);
        if (!posix::listed_folder(fd, self) || (expected != nullptr && self.id != *expected)) {
            failure = ListingFailure::changed;
            return;
        }
        // A folder opened relative to its parent and found to be the folder
        // its parent listed lies on the parent's file system.
        const bool dots = parent != nullptr ? parent->dots_tell_identity : dots_tell_identity(fd);
        keep_open(std::move(own), dots);
    }

    // The same for `fd`, opened relative to `parent` without crossing a mount
    // (so on the parent's mount and device): on a file system whose "." is
    // the folder's inode, the listing's first read tells which folder it is
    // and no status is asked for; else, or when "." is not the inode
    // expected, its status judges it as above.
    void start_on_same_mount(int fd, const FileId& expected, const OpenFolder& parent) {
        buffer = std::make_unique<char[]>(buffer_size);
        const long n = getdents64(fd, buffer.get(), buffer_size);
        if (n < 0)
            first_read_error = errno;
        else
            filled = n;
        if (n > 0 && own_entry_inode(buffer.get(), n) == expected.index && expected.index != 0 &&
            expected.volume == parent.self.id.volume) {
            self.id = expected;
            self.mount = parent.self.mount;
            keep_open(posix::Fd(fd), true);
            return;
        }
        start(fd, &expected, &parent);
    }

    void keep_open(posix::Fd fd, bool dots) {
        open = std::make_shared<OpenFolder>();
        open->fd = std::move(fd);
        open->self = self;
        open->dots_tell_identity = dots;
        if (!buffer)
            buffer = std::make_unique<char[]>(buffer_size);
    }
};

DirListing::DirListing(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->start(posix::open_folder(path), nullptr, nullptr);
}

DirListing::DirListing(const std::string& path, const FoundFolder& found)
    : DirListing(found, [&path] { return path; }) {}

DirListing::DirListing(const FoundFolder& found, const std::function<std::string()>& path)
    : impl_(std::make_unique<Impl>()) {
    const OpenFolder* parent =
        found.parent != nullptr && found.parent->fd.valid() ? found.parent.get() : nullptr;
    if (parent != nullptr && parent->dots_tell_identity) {
        const int fd = open_on_same_mount(parent->fd.get(), found.name.c_str());
        if (fd >= 0) {
            impl_->start_on_same_mount(fd, found.id, *parent);
            return;
        }
        if (errno != ENOSYS) {
            impl_->start(fd, &found.id, parent);
            return;
        }
    }
    const int fd = parent != nullptr ? openat(parent->fd.get(), found.name.c_str(),
                                              posix::folder_flags | O_NOFOLLOW)
                                     : posix::open_folder(path(), O_NOFOLLOW);
    impl_->start(fd, &found.id, parent);
}

DirListing::~DirListing() = default;

bool DirListing::is_open() const {
    return impl_->open != nullptr;
}

ListingFailure DirListing::failure() const {
    return impl_->failure;
}

// The listing's own descriptor, shared: only its folder is used through a
// handle (to open what lies in it), never its reading position.
FolderHandle DirListing::folder() const {
    if (impl_->open == nullptr)
        return std::make_shared<OpenFolder>();
    if (impl_->open->kept)
        return impl_->open;
    if (kept_open.fetch_add(1) < max_kept_open) {
        impl_->open->kept = true;
        return impl_->open;
    }
    --kept_open;
    return std::make_shared<OpenFolder>();
}

ReadStatus DirListing::next(DirEntry& entry) {
    Impl& d = *impl_;
    if (d.open == nullptr)
        return ReadStatus::failed;
    for (;;) {
        if (d.at >= d.filled) {
            if (d.first_read_error != 0) {
                d.failure = failure_of(std::exchange(d.first_read_error, 0));
                return ReadStatus::failed;
            }
            const ssize_t n = getdents64(d.open->fd.get(), d.buffer.get(), Impl::buffer_size);
            if (n < 0) {
                d.failure = failure_of(errno);
                return ReadStatus::failed;
            }
            if (n == 0)
                return ReadStatus::end;
            d.filled = n;
            d.at = 0;
        }
        const auto* record = reinterpret_cast<const dirent64*>(d.buffer.get() + d.at);
        d.at += record->d_reclen;
        const std::string_view name(record->d_name);
        if (name == "." || name == "..")
            continue;
        posix::describe_entry(d.open->fd.get(), record->d_name, d.self, entry);
        // A folder that may be read but not searched (r without x) names its
        // entries but tells nothing of them: its listing is refused, not
        // quietly empty.
        if (!entry.attributes_read && errno == EACCES) {
            d.failure = ListingFailure::denied;
            return ReadStatus::failed;
        }
        return ReadStatus::entry;
    }
}

namespace posix {

// An empty name with AT_EMPTY_PATH asks for the status of the descriptor itself.
bool listed_folder(int fd, ListedFolder& folder) {
    struct statx st {};
    if (!stat_at(fd, "", AT_EMPTY_PATH, st) || !S_ISDIR(st.stx_mode))
        return false;
    folder.id = file_id(st);
    folder.mount = mount_id(st);
    return true;
}

void describe_entry(int dirfd, const char* name, const ListedFolder& folder, DirEntry& entry) {
    // Each field is reset first because next may be given the same entry again, and a failed statx
    // returns early with these values.
    entry.name.assign(name);
    entry.size = 0;
    entry.disk_size = 0;
    entry.links = 1;
    entry.cloud = false;
    entry.attributes = 0;
    entry.id = {};
    entry.modified.reset();
    entry.owned_by_other = false;
    entry.shared = false;
    struct statx st {};
    if (!stat_at(dirfd, name, AT_SYMLINK_NOFOLLOW, st)) {
        entry.attributes_read = false;
        entry.kind = EntryKind::other;
        return;
    }
    entry.attributes_read = true;
    entry.id = file_id(st);
    // stx_blocks counts units of 512 bytes whatever the block size of the file system: 8 blocks
    // are 4096 bytes.
    entry.disk_size = (st.stx_mask & STATX_BLOCKS) ? st.stx_blocks * 512 : 0;
    entry.links = st.stx_nlink;
    if (st.stx_mask & STATX_MTIME)
        entry.modified = st.stx_mtime.tv_sec;
    entry.owned_by_other = st.stx_uid != folder.user;
    entry.shared = S_ISDIR(st.stx_mode) && (st.stx_mode & (S_ISVTX | S_IWOTH)) != 0;
    // A different device reveals most mounts, and is_mount_root finds a bind mount from the same
    // device. Marking both as links is what keeps a walk from entering them.
    const bool mounted = entry.id.volume != folder.id.volume || is_mount_root(st, folder.mount);
    if (S_ISLNK(st.stx_mode)) {
        entry.kind = EntryKind::link;
    } else if (S_ISDIR(st.stx_mode)) {
        entry.kind = mounted ? EntryKind::link : EntryKind::folder;
    } else if (S_ISREG(st.stx_mode)) {
        entry.kind = mounted ? EntryKind::link : EntryKind::file;
        entry.size = st.stx_size;
    } else {
        entry.kind = EntryKind::other;
    }
}

std::optional<std::vector<DirEntry>> read_folder(int fd) {
    ListedFolder folder;
    // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller's
    // stays open.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0 || !listed_folder(own, folder)) {
        if (own >= 0)
            close(own);
        return std::nullopt;
    }
    DIR* dir = fdopendir(own);
    if (dir == nullptr) {
        close(own);
        return std::nullopt;
    }
    // A duplicate shares its position with `fd`: start from the beginning.
    rewinddir(dir);
    std::vector<DirEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (d == nullptr)
            break;
        const std::string_view name(d->d_name);
        if (name == "." || name == "..")
            continue;
        describe_entry(dirfd(dir), d->d_name, folder, entries.emplace_back());
    }
    // Saved before closedir can change errno. A listing cut short by an error is discarded, so a
    // caller never takes a part for the whole.
    const bool failed = errno != 0;
    closedir(dir);
    if (failed)
        return std::nullopt;
    return entries;
}

}  // namespace posix

// Reads names only, without a statx for each. A folder that cannot be opened gives the same empty
// list as an empty one.
std::vector<std::string> list_names(const std::string& path) {
    std::vector<std::string> names;
    const int fd = posix::open_folder(path);
    if (fd < 0)
        return names;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return names;
    }
    while (const dirent* d = readdir(dir)) {
        const std::string_view name(d->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace dustora::platform
