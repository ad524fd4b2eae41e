// Moving an item to the freedesktop.org Trash: the home trash when the item
// is on the same mount, else the trash of the item's volume
// ($topdir/.Trash/$uid when an administrator made a sticky .Trash, else
// $topdir/.Trash-$uid). Every trash folder is opened without following a link
// and must be the user's own (posix/trash_folder.h); when none is, the item
// stays where it is. The info file is created first and exclusively, so two
// moves never take the same name.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "core/paths.h"
#include "platform/files.h"
#include "platform/opened_folder.h"
#include "platform/posix/home_trash.h"
#include "platform/posix/opened_folder_impl.h"
#include "platform/posix/trash_folder.h"
#include "platform/recycle_bin.h"
#include "platform/recycle_policy.h"
#include "platform/system_errors.h"

namespace dustora::platform {

namespace {

using posix::stat_at;

std::string error_text(int code) {
    if (code == ENOSPC || code == EDQUOT)
        return "القرص ممتلئ، فلم ينقل العنصر الى سلة المهملات";
    return system_error_text(code);
}

// The name an item takes in files/ at the n-th try: its own, or with ".n"
// added; a name too long for its info file (the name and ".trashinfo" in
// 255 bytes) is cut at a whole character and marked with its try, while the
// info file keeps the whole original path for restoring it.
std::string trash_name(const std::string& name, int n) {
    constexpr std::size_t longest = 255 - std::char_traits<char>::length(".trashinfo");
    const std::string suffix = n == 1 ? "" : "." + std::to_string(n);
    if (name.size() + suffix.size() <= longest)
        return name + suffix;
    const std::string mark = "~" + std::to_string(n);
    std::size_t cut = longest - mark.size();
    // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + mark;
}

const char* const changed_meanwhile = "تغير العنصر منذ ان فحص، فلم يمس";

// The same file system object: its identity and its kind.
bool same_object(const struct statx& a, const struct statx& b) {
    return posix::file_id(a) == posix::file_id(b) && (a.stx_mode & S_IFMT) == (b.stx_mode & S_IFMT);
}

bool same_mount(const struct statx& a, const struct statx& b) {
    return a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor &&
           posix::mount_id(a) == posix::mount_id(b);
}

// The top folder of the mount that holds `path` (same mount, highest up).
std::string volume_top(const std::string& path, const struct statx& item) {
    std::string top = path;
    while (top != "/") {
        const std::string up = paths::posix::parent(top);
        struct statx st {};
        if (!posix::stat_path(up, AT_SYMLINK_NOFOLLOW, st) || !same_mount(st, item))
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

// True when the home trash, or the nearest folder above it that exists, is
// on the item's mount, so the item can be renamed into it.
bool home_trash_serves(const std::string& home_trash, const struct statx& item) {
    std::string probe = home_trash;
    struct statx st {};
    while (!posix::stat_path(probe, 0, st)) {
        if (probe == "/")
            return false;
        probe = paths::posix::parent(probe);
    }
    return same_mount(st, item);
}

// Makes the folders above the home trash that are missing, private to the user.
void make_data_home(const std::string& data_home) {
    std::vector<std::string> missing;
    std::string folder = data_home;
    while (folder != "/" && !exists(folder)) {
        missing.push_back(folder);
        folder = paths::posix::parent(folder);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        mkdir(it->c_str(), 0700);
}

struct TrashPlace {
    posix::OpenTrash trash;
    std::string info_path;  // the path written into the info file
};

const char* const foreign_trash =
    "سلة المهملات في هذا الموقع ليست مجلدا خاصا بك (رابط او مجلد لمستخدم اخر)، فلم ينقل العنصر";

// The trash for an item, or the reason there is none.
std::variant<TrashPlace, std::string> trash_for(const std::string& path, const struct statx& item,
                                                const Environment& env) {
    const std::string home_trash = home_trash_folder(env);
    if (!home_trash.empty() && home_trash_serves(home_trash, item)) {
        const std::string data_home = paths::posix::parent(home_trash);
        make_data_home(data_home);
        if (auto trash = posix::open_trash(data_home, posix::TrashKind::home, true))
            return TrashPlace{std::move(*trash), path};
        return std::string(foreign_trash);
    }
    const std::string top = volume_top(path, item);
    if (top == path)
        return std::string(MOUNT_POINT_REFUSED);
    const std::string relative = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
    for (const auto kind : {posix::TrashKind::shared_top, posix::TrashKind::own_top}) {
        if (auto trash = posix::open_trash(top, kind, true))
            return TrashPlace{std::move(*trash), relative};
    }
    return std::string(foreign_trash);
}

}  // namespace

std::optional<std::string> OpenedFolder::move_to_recycle_bin(const std::string& name,
                                                             const Environment& env) const {
    if (!is_open())
        return error_text(ENOENT);
    if (!item(name))
        return error_text(ENOENT);
    const int folder = impl_->fd.get();
    struct statx item {};
    struct statx parent {};
    if (!stat_at(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, item) ||
        !stat_at(folder, "", AT_EMPTY_PATH, parent))
        return error_text(errno);
    // A mount point cannot be renamed, and what is mounted there or inside
    // is not the user's to throw away with the folder it hangs in.
    if (!same_mount(item, parent) || posix::is_mount_root(item, posix::mount_id(parent)))
        return std::string(MOUNT_POINT_REFUSED);
    if (S_ISDIR(item.stx_mode) && holds_mount_point(name))
        return std::string(HOLDS_MOUNT_REFUSED);
    // Judged and recorded where it really is, whatever name it was reached by.
    const std::string path = paths::posix::join(impl_->real, name);
    auto place = trash_for(path, item, env);
    if (const auto* refusal = std::get_if<std::string>(&place))
        return *refusal;
    const auto& [trash, info_path] = std::get<TrashPlace>(place);

    char when[32];
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record =
        "[Trash Info]\nPath=" + encode(info_path) + "\nDeletionDate=" + when + "\n";

    for (int n = 1; n < 10000; ++n) {
        const std::string stored = trash_name(name, n);
        const std::string info_name = stored + ".trashinfo";
        posix::Fd fd(openat(trash.info.get(), info_name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return error_text(errno);
        }
        errno = EIO;
        const bool written =
            write(fd.get(), record.data(), record.size()) == static_cast<ssize_t>(record.size());
        const int write_error = errno;
        fd.reset();
        struct statx taken {};
        if (!written || stat_at(trash.files.get(), stored.c_str(), AT_SYMLINK_NOFOLLOW, taken)) {
            unlinkat(trash.info.get(), info_name.c_str(), 0);
            if (!written)
                return error_text(write_error);
            continue;
        }
        // The item was judged by what stood at its name; the system moves by
        // name alone. It is looked at again just before the move and once
        // moved: anything else that took the name meanwhile goes back.
        struct statx before {};
        if (!stat_at(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, before) ||
            !same_object(before, item)) {
            unlinkat(trash.info.get(), info_name.c_str(), 0);
            return std::string(changed_meanwhile);
        }
        if (renameat(folder, name.c_str(), trash.files.get(), stored.c_str()) != 0) {
            const int code = errno;
            unlinkat(trash.info.get(), info_name.c_str(), 0);
            return error_text(code);
        }
        struct statx moved {};
        if (!stat_at(trash.files.get(), stored.c_str(), AT_SYMLINK_NOFOLLOW, moved) ||
            !same_object(moved, item)) {
            if (renameat2(trash.files.get(), stored.c_str(), folder, name.c_str(),
                          RENAME_NOREPLACE) == 0)
                unlinkat(trash.info.get(), info_name.c_str(), 0);
            return std::string(changed_meanwhile);
        }
        return std::nullopt;
    }
    return "لا يوجد اسم متاح في سلة المهملات";
}

}  // namespace dustora::platform
