#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/platform.h"

namespace dustora::platform {

namespace {

constexpr int dir_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens a folder whose path may be longer than PATH_MAX by descending in
// pieces, each cut at a separator and short enough for openat.
int open_long_dir(std::string_view path) {
    int base = AT_FDCWD;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.size();
        if (end - pos >= PATH_MAX) {
            end = path.rfind('/', pos + PATH_MAX - 1);
            if (end == std::string_view::npos || end <= pos) {
                if (base != AT_FDCWD)
                    close(base);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        std::string piece(path.substr(pos, end == pos ? 1 : end - pos));
        const int fd = openat(base, piece.c_str(), dir_flags);
        const int saved = errno;
        if (base != AT_FDCWD)
            close(base);
        if (fd < 0) {
            errno = saved;
            return -1;
        }
        base = fd;
        pos = end == pos ? end + 1 : end;
        while (pos < path.size() && path[pos] == '/') {
            ++pos;
        }
    }
    return base;
}

int open_dir(const std::string& path) {
    const int fd = open(path.c_str(), dir_flags);
    if (fd >= 0 || errno != ENAMETOOLONG) {
        return fd;
    }
    return open_long_dir(path);
}

}  // namespace

struct DirListing::Impl {
    DIR* dir = nullptr;
    dev_t device = 0;
};

DirListing::DirListing(const std::string& path) : impl_(std::make_unique<Impl>()) {
    const int fd = open_dir(path);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return;
    }
    impl_->device = st.st_dev;
    impl_->dir = fdopendir(fd);
    if (impl_->dir == nullptr) {
        close(fd);
    }
}

DirListing::~DirListing() {
    if (impl_->dir != nullptr) {
        closedir(impl_->dir);
    }
}

bool DirListing::is_open() const {
    return impl_->dir != nullptr;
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
        struct stat st {};
        if (fstatat(dirfd(impl_->dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) !=
            0) {
            entry.attributes_read = false;
            entry.kind = EntryKind::other;
            return ReadStatus::entry;
        }
        entry.attributes_read = true;
        if (S_ISLNK(st.st_mode)) {
            entry.kind = EntryKind::link;
        } else if (S_ISDIR(st.st_mode)) {
            entry.kind = st.st_dev == impl_->device ? EntryKind::folder : EntryKind::link;
        } else if (S_ISREG(st.st_mode)) {
            entry.kind = EntryKind::file;
            entry.size = static_cast<std::uint64_t>(st.st_size);
        } else {
            entry.kind = EntryKind::other;
        }
        return ReadStatus::entry;
    }
}

std::vector<std::string> list_names(const std::string& path) {
    std::vector<std::string> names;
    const int fd = open_dir(path);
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
