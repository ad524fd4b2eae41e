#include <dirent.h>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

namespace {

// Folders kept open for their children at once. A walk keeps about one per
// level of depth; past this, in a tree deeper than any real one, children are
// opened by path (still without following a link, and still checked).
constexpr int max_kept_open = 256;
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
            return ListingFailure::changed;
        default:
            return ListingFailure::unreadable;
    }
}

}  // namespace

struct OpenFolder {
    posix::Fd fd;  // not valid when over the limit above
    ~OpenFolder() {
        if (fd.valid())
            --kept_open;
    }
};

struct DirListing::Impl {
    DIR* dir = nullptr;
    posix::ListedFolder self;
    ListingFailure failure = ListingFailure::none;

    // Takes `fd` (a folder opened by the caller, errno telling why when it
    // is not valid) and starts the listing.
    void start(int fd, const FileId* expected) {
        if (fd < 0) {
            failure = failure_of(errno);
            return;
        }
        if (!posix::listed_folder(fd, self) || (expected != nullptr && self.id != *expected)) {
            failure = ListingFailure::changed;
            close(fd);
            return;
        }
        dir = fdopendir(fd);
        if (dir == nullptr) {
            failure = failure_of(errno);
            close(fd);
        }
    }
};

DirListing::DirListing(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->start(posix::open_folder(path), nullptr);
}

DirListing::DirListing(const std::string& path, const FoundFolder& found)
    : impl_(std::make_unique<Impl>()) {
    const bool relative = found.parent != nullptr && found.parent->fd.valid();
    const int fd = relative ? openat(found.parent->fd.get(), found.name.c_str(),
                                     posix::folder_flags | O_NOFOLLOW)
                            : posix::open_folder(path, O_NOFOLLOW);
    impl_->start(fd, &found.id);
}

DirListing::~DirListing() {
    if (impl_->dir != nullptr)
        closedir(impl_->dir);
}

bool DirListing::is_open() const {
    return impl_->dir != nullptr;
}

ListingFailure DirListing::failure() const {
    return impl_->failure;
}

FolderHandle DirListing::folder() const {
    auto folder = std::make_shared<OpenFolder>();
    if (impl_->dir == nullptr)
        return folder;
    if (kept_open.fetch_add(1) < max_kept_open) {
        folder->fd = posix::Fd(fcntl(dirfd(impl_->dir), F_DUPFD_CLOEXEC, 0));
        if (folder->fd.valid())
            return folder;
    }
    --kept_open;
    return folder;
}

ReadStatus DirListing::next(DirEntry& entry) {
    if (impl_->dir == nullptr) {
        return ReadStatus::failed;
    }
    for (;;) {
        errno = 0;
        const dirent* d = readdir(impl_->dir);
        if (d == nullptr) {
            if (errno == 0)
                return ReadStatus::end;
            impl_->failure = failure_of(errno);
            return ReadStatus::failed;
        }
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        posix::describe_entry(dirfd(impl_->dir), d->d_name, impl_->self, entry);
        // A folder that may be read but not searched (r without x) names its
        // entries but tells nothing of them: its listing is refused, not
        // quietly empty.
        if (!entry.attributes_read && errno == EACCES) {
            impl_->failure = ListingFailure::denied;
            return ReadStatus::failed;
        }
        return ReadStatus::entry;
    }
}

namespace posix {

bool listed_folder(int fd, ListedFolder& folder) {
    struct statx st {};
    if (!stat_at(fd, "", AT_EMPTY_PATH, st) || !S_ISDIR(st.stx_mode))
        return false;
    folder.id = file_id(st);
    folder.mount = mount_id(st);
    return true;
}

void describe_entry(int dirfd, const char* name, const ListedFolder& folder, DirEntry& entry) {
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
    entry.disk_size = (st.stx_mask & STATX_BLOCKS) ? st.stx_blocks * 512 : 0;
    entry.links = st.stx_nlink;
    if (st.stx_mask & STATX_MTIME)
        entry.modified = st.stx_mtime.tv_sec;
    entry.owned_by_other = st.stx_uid != folder.user;
    entry.shared = S_ISDIR(st.stx_mode) && (st.stx_mode & (S_ISVTX | S_IWOTH)) != 0;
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
    const bool failed = errno != 0;
    closedir(dir);
    if (failed)
        return std::nullopt;
    return entries;
}

}  // namespace posix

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
