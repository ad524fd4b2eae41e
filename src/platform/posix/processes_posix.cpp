#include <dirent.h>

#include <string_view>

#include "platform/identity.h"
#include "platform/opened_folder.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

namespace {

bool is_number(std::string_view name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

// Calls `visit` with each entry name of the folder `name` in `parent`.
template <typename Visit>
void each_name(int parent, const char* name, Visit visit) {
    const int fd = openat(parent, name, posix::folder_flags);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    while (const dirent* d = readdir(dir))
        visit(dirfd(dir), d->d_name);
    closedir(dir);
}

}  // namespace

std::set<FileId> files_held_open() {
    std::set<FileId> open;
    each_name(AT_FDCWD, "/proc", [&](int proc, const char* pid) {
        if (!is_number(pid))
            return;
        const std::string fds = std::string(pid) + "/fd";
        each_name(proc, fds.c_str(), [&](int fd_folder, const char* fd) {
            // Each entry is a link to what the process holds; following it
            // gives that file's status even when its name was deleted.
            struct statx st {};
            if (is_number(fd) && posix::stat_at(fd_folder, fd, 0, st) && S_ISREG(st.stx_mode))
                open.insert(posix::file_id(st));
        });
    });
    return open;
}

}  // namespace dustora::platform
