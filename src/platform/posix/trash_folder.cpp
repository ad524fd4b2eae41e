#include "platform/posix/trash_folder.h"

#include "core/paths.h"

namespace dustora::platform::posix {

namespace {

bool owned_and_private(int fd) {
    struct statx st {};
    return stat_at(fd, "", AT_EMPTY_PATH, st) && S_ISDIR(st.stx_mode) && st.stx_uid == geteuid() &&
           (st.stx_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether the folder `fd` is mounted on `parent` (a bind mount of another
// folder of the same file system included): emptying it would empty that.
bool mounted_on(int parent, int fd) {
    struct statx up {};
    struct statx here {};
    if (!stat_at(parent, "", AT_EMPTY_PATH, up) || !stat_at(fd, "", AT_EMPTY_PATH, here))
        return true;
    if (up.stx_dev_major != here.stx_dev_major || up.stx_dev_minor != here.stx_dev_minor)
        return true;
    const std::uint64_t above = mount_id(up);
    const std::uint64_t own = mount_id(here);
    return above != 0 && own != 0 && above != own;
}

// The folder `name` in `parent`, made when missing and `create` is set; never
// a mount point. One its owner may enter but not read is opened as a path
// only, so that it is still known to be there (and what it holds is not
// taken for nothing).
Fd open_private(int parent, const std::string& name, bool create) {
    if (create)
        mkdirat(parent, name.c_str(), 0700);
    Fd fd(openat(parent, name.c_str(), folder_flags | O_NOFOLLOW));
    if (!fd.valid() && errno == EACCES)
        fd = Fd(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid() && (!owned_and_private(fd.get()) || mounted_on(parent, fd.get())))
        fd.reset();
    return fd;
}

// $topdir/.Trash, made by an administrator for every user: a real folder
// owned by root with the sticky bit. One another user made could hand each
// user's $uid folder to whoever owns it.
Fd open_shared(int top) {
    Fd fd(openat(top, ".Trash", folder_flags | O_NOFOLLOW));
    struct statx st {};
    if (fd.valid() && (!stat_at(fd.get(), "", AT_EMPTY_PATH, st) || (st.stx_mode & S_ISVTX) == 0 ||
                       st.stx_uid != 0)) {
        fd.reset();
    }
    return fd;
}

// `path`, its missing folders made (the user's own, 0700) below the deepest
// one that exists, each opened without following a link.
Fd open_or_make(const std::string& path) {
    Fd fd(open_folder(path));
    if (fd.valid() || path == "/" || !path.starts_with('/'))
        return fd;
    const Fd up = open_or_make(paths::posix::parent(path));
    if (!up.valid())
        return fd;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return fd;
    mkdirat(up.get(), name.c_str(), 0700);
    return Fd(openat(up.get(), name.c_str(), folder_flags | O_NOFOLLOW));
}

}  // namespace

std::optional<OpenTrash> open_trash(const std::string& parent, TrashKind kind, bool create) {
    // A new account has no ~/.local/share yet; the home trash may be made there.
    const Fd base(create && kind == TrashKind::home ? open_or_make(paths::posix::normalise(parent))
                                                    : Fd(open_folder(parent)));
    if (!base.valid())
        return std::nullopt;
    const std::string uid = std::to_string(geteuid());
    Fd folder;
    std::string path;
    switch (kind) {
        case TrashKind::home:
            folder = open_private(base.get(), "Trash", create);
            path = paths::posix::join(parent, "Trash");
            break;
        case TrashKind::shared_top:
            if (const Fd shared = open_shared(base.get()); shared.valid())
                folder = open_private(shared.get(), uid, create);
            path = paths::posix::join(parent, ".Trash/" + uid);
            break;
        case TrashKind::own_top:
            folder = open_private(base.get(), ".Trash-" + uid, create);
            path = paths::posix::join(parent, ".Trash-" + uid);
            break;
    }
    if (!folder.valid())
        return std::nullopt;
    Fd files = open_private(folder.get(), "files", create);
    Fd info = open_private(folder.get(), "info", create);
    OpenTrash trash{std::move(path), std::move(folder), std::move(files), std::move(info)};
    if (!trash.files.valid() || !trash.info.valid())
        return std::nullopt;
    return trash;
}

}  // namespace dustora::platform::posix
