#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/posix/open_at.h"
#include "platform/private_files.h"

namespace dustora::platform {

bool make_private_folder(const std::string& folder) {
    if (folder.empty())
        return false;
    // Each folder on the way, from the top down.
    for (std::size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
        const std::string step = folder.substr(0, cut);
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (cut == std::string::npos)
            break;
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_private_file(const std::string& path) {
    posix::Fd made(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made.valid())
        return true;
    if (errno != EEXIST)
        return false;
    // Opening never waits (O_NONBLOCK for a FIFO) and never follows a link.
    posix::Fd there(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!there.valid() || fstat(there.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid())
        return false;
    // One left readable by others by an older copy, or by hand, is closed again.
    return (st.st_mode & 077) == 0 || fchmod(there.get(), 0600) == 0;
}

bool rename_aside(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second name, then the first one gone.
    return link(from.c_str(), to.c_str()) == 0 && unlink(from.c_str()) == 0;
}

NewPrivateFile::NewPrivateFile(const std::string& path)
    : handle_(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) {}

NewPrivateFile::~NewPrivateFile() {
    close();
}

bool NewPrivateFile::write(std::string_view bytes) {
    while (is_open() && !bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return is_open();
}

bool NewPrivateFile::close() {
    if (!is_open())
        return false;
    const int fd = static_cast<int>(std::exchange(handle_, -1));
    const bool synced = fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace dustora::platform
