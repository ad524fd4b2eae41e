// Moving an item to the freedesktop.org Trash: the home trash when the item
// is on the same device, else the trash of the item's volume
// ($topdir/.Trash/$uid when an administrator made .Trash, else
// $topdir/.Trash-$uid). The info file is created first and exclusively, so
// two moves never take the same name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/paths.h"
#include "platform/platform.h"
#include "platform/posix/home_trash.h"

namespace dustora::platform {

namespace {

std::string error_text(int code) {
    return std::strerror(code);
}

// True when anything, a dangling link included, has this name.
bool present(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool make_private_folder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && is_directory(path));
}

// The top folder of the mount that holds `path` (same device, highest up).
std::string volume_top(const std::string& path, dev_t device) {
    std::string top = path;
    while (top != "/") {
        const std::string up = paths::posix::parent(top);
        struct stat st {};
        if (lstat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// Percent-encodes a path for the info file; '/' and unreserved bytes stay.
std::string encode(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct TrashPlace {
    std::string folder;     // the trash folder, holding files/ and info/
    std::string info_path;  // the path written into the info file
};

TrashPlace trash_for(const std::string& path, dev_t device, const Environment& env) {
    const std::string home_trash = home_trash_folder(env);
    if (!home_trash.empty()) {
        // The home trash serves its own device; it may not exist yet.
        std::string probe = home_trash;
        while (!exists(probe) && probe != "/")
            probe = paths::posix::parent(probe);
        struct stat st {};
        if (stat(probe.c_str(), &st) == 0 && st.st_dev == device)
            return TrashPlace{home_trash, path};
    }
    const std::string top = volume_top(path, device);
    const std::string relative = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
    const std::string uid = std::to_string(getuid());
    const std::string shared = paths::posix::join(top, ".Trash");
    struct stat st {};
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        return TrashPlace{paths::posix::join(shared, uid), relative};
    }
    return TrashPlace{paths::posix::join(top, ".Trash-" + uid), relative};
}

}  // namespace

std::optional<std::string> move_to_recycle_bin(const std::string& path, const Environment& env) {
    if (!path.starts_with('/'))
        return "المسار غير كامل";
    struct stat item {};
    if (lstat(path.c_str(), &item) != 0)
        return error_text(errno);
    const auto place = trash_for(path, item.st_dev, env);
    const std::string files = paths::posix::join(place.folder, "files");
    const std::string info = paths::posix::join(place.folder, "info");
    std::string parent = paths::posix::parent(place.folder);
    std::vector<std::string> missing;
    while (!exists(parent) && parent != "/") {
        missing.push_back(parent);
        parent = paths::posix::parent(parent);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        mkdir(it->c_str(), 0700);
    if (!make_private_folder(place.folder) || !make_private_folder(files) ||
        !make_private_folder(info)) {
        return error_text(errno);
    }

    const std::size_t slash = path.rfind('/');
    const std::string base = path.substr(slash + 1);
    char when[32];
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record =
        "[Trash Info]\nPath=" + encode(place.info_path) + "\nDeletionDate=" + when + "\n";

    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string info_file = paths::posix::join(info, name + ".trashinfo");
        const std::string target = paths::posix::join(files, name);
        const int fd = open(info_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return error_text(errno);
        }
        const bool written =
            write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        close(fd);
        if (!written || present(target)) {
            unlink(info_file.c_str());
            if (!written)
                return error_text(EIO);
            continue;
        }
        if (rename(path.c_str(), target.c_str()) != 0) {
            const int code = errno;
            unlink(info_file.c_str());
            return error_text(code);
        }
        return std::nullopt;
    }
    return "لا يوجد اسم متاح في سلة المهملات";
}

}  // namespace dustora::platform
