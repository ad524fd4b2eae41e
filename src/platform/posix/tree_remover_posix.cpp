/*
 * Deletes single files and empty folders beneath one root, working from open folder descriptors
 * instead of full paths. The constructor opens the root and records its device and mount. For each
 * removal parent_of walks down from that descriptor one component at a time, refusing links and
 * mount points, and the last name is then unlinked in the folder reached. That parent stays open,
 * so a run of items in one folder is walked once. The free functions at the end classify an item
 * and resolve paths.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/paths.h"
#include "platform/platform.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

namespace {

// Reads errno, so no other system call may come between the one that gave `rc` and this. On
// success `error` keeps its earlier text.
TreeRemover::Result result_of(int rc, std::string& error) {
    if (rc == 0)
        return TreeRemover::Result::ok;
    error = std::strerror(errno);
    return errno == EACCES || errno == EPERM ? TreeRemover::Result::access_denied
                                             : TreeRemover::Result::failed;
}

// A path outside the tree, or one whose folders changed since the listing.
constexpr const char* unreachable = "لم يعد العنصر في مكانه داخل المجلد";

}  // namespace

struct TreeRemover::Impl {
    std::string root;
    int root_fd = -1;
    std::uint64_t root_device = 0;
    std::uint64_t root_mount = 0;
    std::string cached_parent;  // relative path of the folder held in cached_fd
    int cached_fd = -1;
    std::string error;

    void drop_cache() {
        if (cached_fd >= 0)
            close(cached_fd);
        cached_fd = -1;
        cached_parent.clear();
    }

    // Nothing is deleted through a mount point, a bind mount of a folder of
    // the same file system included.
    bool inside_root_mount(int fd) const {
        struct statx st {};
        return posix::stat_at(fd, "", AT_EMPTY_PATH, st) &&
               posix::file_id(st).volume == root_device && !posix::is_mount_root(st, root_mount);
    }

    // The open parent folder of `path` and the item's name, or -1.
    int parent_of(const std::string& path, std::string& name) {
        // With root "/a", "/ab/c" fails the prefix test, while "/a/b/c/d" gives the name "d" and
        // the parent "b/c". A root of "/" already ends in its slash.
        std::string prefix = root;
        if (!prefix.ends_with('/'))
            prefix += '/';
        if (root_fd < 0 || !path.starts_with(prefix) || path.size() == prefix.size())
            return -1;
        const std::string rel = path.substr(prefix.size());
        const std::size_t slash = rel.rfind('/');
        name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return -1;
        // Impl keeps ownership of whichever descriptor is returned; callers must not close it.
        if (slash == std::string::npos)
            return root_fd;
        const std::string parent = rel.substr(0, slash);
        if (cached_fd >= 0 && cached_parent == parent)
            return cached_fd;
        drop_cache();
        int fd = root_fd;
        std::size_t start = 0;
        while (start <= parent.size()) {
            std::size_t stop = parent.find('/', start);
            if (stop == std::string::npos)
                stop = parent.size();
            const std::string part = parent.substr(start, stop - start);
            start = stop + 1;
            if (part.empty() || part == ".")
                continue;
            // O_NOFOLLOW guards just the final component of a path, so names are opened one by one
            // to make a link at any level fail. ".." could climb out of the tree and is refused
            // unopened.
            const int next =
                part == ".." ? -1 : openat(fd, part.c_str(), posix::folder_flags | O_NOFOLLOW);
            if (fd != root_fd)
                close(fd);
            if (next < 0)
                return -1;
            fd = next;
            if (!inside_root_mount(fd)) {
                close(fd);
                return -1;
            }
        }
        // A parent such as "." opens nothing. The root's descriptor must stay out of the cache, or
        // drop_cache would close it.
        if (fd == root_fd)
            return root_fd;
        cached_parent = parent;
        cached_fd = fd;
        return fd;
    }
};

TreeRemover::TreeRemover(const std::string& root) : impl_(std::make_unique<Impl>()) {
    impl_->root = root;
    // The root itself may not be a link either: what it points at is no
    // tree this remover was asked to empty.
    impl_->root_fd = posix::open_folder(root, O_NOFOLLOW);
    struct statx st {};
    if (impl_->root_fd >= 0 && posix::stat_at(impl_->root_fd, "", AT_EMPTY_PATH, st)) {
        impl_->root_device = posix::file_id(st).volume;
        impl_->root_mount = posix::mount_id(st);
    } else if (impl_->root_fd >= 0) {
        // Without a device and mount to compare with, the root counts as unopened, and every
        // removal then fails as unreachable.
        close(impl_->root_fd);
        impl_->root_fd = -1;
    }
}

TreeRemover::~TreeRemover() {
    impl_->drop_cache();
    if (impl_->root_fd >= 0)
        close(impl_->root_fd);
}

TreeRemover::Result TreeRemover::remove_file(const std::string& path) {
    std::string name;
    const int fd = impl_->parent_of(path, name);
    if (fd < 0) {
        impl_->error = unreachable;
        return Result::failed;
    }
    // Without flags unlinkat removes a link itself, not its target, and fails on a folder.
    return result_of(unlinkat(fd, name.c_str(), 0), impl_->error);
}

TreeRemover::Result TreeRemover::remove_empty_dir(const std::string& path) {
    std::string name;
    const int fd = impl_->parent_of(path, name);
    if (fd < 0) {
        impl_->error = unreachable;
        return Result::failed;
    }
    const Result result = result_of(unlinkat(fd, name.c_str(), AT_REMOVEDIR), impl_->error);
    // The removed folder may be the cached one: never reuse a handle to it.
    if (result == Result::ok)
        impl_->drop_cache();
    return result;
}

// There is no such attribute here to clear; last_error is left as it was.
TreeRemover::Result TreeRemover::clear_readonly(const std::string&) {
    return Result::failed;
}

const std::string& TreeRemover::last_error() const {
    return impl_->error;
}

std::optional<EntryKind> item_kind(const std::string& path) {
    struct statx st {};
    if (!posix::stat_path(path, AT_SYMLINK_NOFOLLOW, st))
        return std::nullopt;
    if (S_ISLNK(st.stx_mode))
        return EntryKind::link;
    if (S_ISDIR(st.stx_mode)) {
        struct statx up {};
        // A mounted folder is reported as a link, not as a folder of its parent's tree. A bind
        // mount within one file system has the same device on both sides, hence the second test.
        const bool mounted = posix::stat_path(paths::posix::parent(path), 0, up) &&
                             (posix::file_id(st).volume != posix::file_id(up).volume ||
                              posix::is_mount_root(st, posix::mount_id(up)));
        return mounted ? EntryKind::link : EntryKind::folder;
    }
    return S_ISREG(st.stx_mode) ? EntryKind::file : EntryKind::other;
}

bool has_readonly_attribute() {
    return false;
}

std::optional<std::string> resolve_path(const std::string& path) {
    // Given a null buffer, realpath allocates the result itself, so it must be freed here. It
    // fails when a component does not exist.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

std::string default_temp_dir() {
    return "/tmp";
}

}  // namespace dustora::platform
