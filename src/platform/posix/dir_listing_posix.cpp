#include <dirent.h>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

namespace {

// Folders kept open for their children at once. A walk keeps about one per
// level of depth; past this, in a tree deeper than any real one, children are
// opened by path (still without following a link, and still checked).
constexpr int max_kept_open = 256;
std::atomic<int> kept_open{0};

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
    FileId self;
    std::uint64_t mount = 0;
    uid_t user = geteuid();

    // Takes `fd` (a folder opened by the caller) and starts the listing.
    void start(int fd, const FileId* expected) {
        struct statx st {};
        if (fd < 0 || !posix::stat_at(fd, "", AT_EMPTY_PATH, st) || !S_ISDIR(st.stx_mode) ||
            (expected != nullptr && posix::file_id(st) != *expected)) {
            if (fd >= 0)
                close(fd);
            return;
        }
        self = posix::file_id(st);
        mount = posix::mount_id(st);
        dir = fdopendir(fd);
        if (dir == nullptr)
            close(fd);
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
            return errno == 0 ? ReadStatus::end : ReadStatus::failed;
        }
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        entry.name.assign(name);
        entry.size = 0;
        entry.attributes = 0;
        entry.id = {};
        entry.owned_by_other = false;
        entry.shared = false;
        struct statx st {};
        if (!posix::stat_at(dirfd(impl_->dir), d->d_name, AT_SYMLINK_NOFOLLOW, st)) {
            entry.attributes_read = false;
            entry.kind = EntryKind::other;
            return ReadStatus::entry;
        }
        entry.attributes_read = true;
        entry.id = posix::file_id(st);
        entry.owned_by_other = st.stx_uid != impl_->user;
        entry.shared = S_ISDIR(st.stx_mode) && (st.stx_mode & (S_ISVTX | S_IWOTH)) != 0;
        const bool mounted =
            entry.id.volume != impl_->self.volume || posix::is_mount_root(st, impl_->mount);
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
        return ReadStatus::entry;
    }
}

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
