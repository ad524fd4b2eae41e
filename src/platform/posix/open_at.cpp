/*
 * Lets the other code reach paths longer than one system call accepts, and reads the identity and
 * mount of what it finds. A long path is opened piece by piece, each from the descriptor of the
 * one before; path_at stops at the parent and leaves the last name for the caller's own call,
 * while open_folder goes to the end. The status helpers interpret a statx result that stat_at or
 * stat_path filled.
 */
#include "platform/posix/open_at.h"

#include <limits.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <string_view>

namespace dustora::platform::posix {

namespace {

// Opens the folder `path` names (it may be longer than PATH_MAX) by
// descending in pieces, each cut at a separator and short enough for openat.
// `last_flags` apply to the final piece only.
int open_in_pieces(std::string_view path, int last_flags) {
    int base = AT_FDCWD;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.size();
        if (end - pos >= PATH_MAX) {
            // The piece may have at most PATH_MAX - 1 bytes, which leaves room for the final null.
            // With a limit of 4096 and 5000 bytes whose last usable slash is at 4090, the first
            // piece has 4090 bytes and the second 909.
            end = path.rfind('/', pos + PATH_MAX - 1);
            if (end == std::string_view::npos || end <= pos) {
                if (base != AT_FDCWD)
                    close(base);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const std::string piece(path.substr(pos, end == pos ? 1 : end - pos));
        const bool last = end >= path.size();
        const int fd = openat(base, piece.c_str(), folder_flags | (last ? last_flags : 0));
        // close may change errno, and the caller needs the reason openat gave.
        const int saved = errno;
        if (base != AT_FDCWD)
            close(base);
        if (fd < 0) {
            errno = saved;
            return -1;
        }
        base = fd;
        pos = end == pos ? end + 1 : end;
        // A piece that began with a slash would be absolute, and openat would ignore base.
        while (pos < path.size() && path[pos] == '/')
            ++pos;
    }
    return base;
}

}  // namespace

PathAt path_at(const std::string& path) {
    PathAt at;
    if (path.size() < PATH_MAX) {
        at.name = path;
        at.valid = !path.empty();
        return at;
    }
    // Trailing slashes are passed over first, so for a path ending in /a/b// the cut falls before
    // b.
    std::size_t slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash == std::string::npos || slash == 0)
        return at;
    at.folder = Fd(open_in_pieces(std::string_view(path).substr(0, slash), 0));
    if (!at.folder.valid())
        return at;
    // dirfd only borrows the descriptor that folder owns, so it is good as long as the PathAt
    // lives.
    at.dirfd = at.folder.get();
    at.name = path.substr(slash + 1);
    // With a slash left at its end, a link would be followed even under a no-follow flag.
    while (at.name.size() > 1 && at.name.ends_with('/'))
        at.name.pop_back();
    at.valid = true;
    return at;
}

int open_folder(const std::string& path, int extra) {
    const int fd = open(path.c_str(), folder_flags | extra);
    // A single name that is too long gives the same error; the pieces then fail with it again.
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    return open_in_pieces(path, extra);
}

bool stat_at(int dirfd, const char* name, int flags, struct statx& st) {
    // The mask is only a request: a field the file system or kernel cannot give is missing from
    // stx_mask, so optional fields are tested there before use. AT_NO_AUTOMOUNT keeps a mere look
    // from mounting something.
    return statx(dirfd, name, flags | AT_STATX_SYNC_AS_STAT | AT_NO_AUTOMOUNT,
                 STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &st) == 0;
}

bool stat_path(const std::string& path, int flags, struct statx& st) {
    const PathAt at = path_at(path);
    return at.valid && stat_at(at.dirfd, at.name.c_str(), flags, st);
}

FileId file_id(const struct statx& st) {
    // An inode number is unique only within its device, so both are needed.
    return {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
}

std::uint64_t mount_id(const struct statx& st) {
    return (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
}

bool is_mount_root(const struct statx& st, std::uint64_t parent_mount) {
    // The kernel's own answer counts where it gives one. Otherwise the mount ids are compared, and
    // 0, meaning unknown, on either side gives false.
    if (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    const std::uint64_t own = mount_id(st);
    return own != 0 && parent_mount != 0 && own != parent_mount;
}

}  // namespace dustora::platform::posix
