#include <time.h>
#include <cstdlib>

#include "core/paths.h"
#include "core/user_dirs.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/posix/open_at.h"
#include "platform/system.h"

extern char** environ;

namespace dustora::platform {

std::optional<FileStatus> file_status(const std::string& path) {
    struct statx st {};
    if (!posix::stat_path(path, 0, st))
        return std::nullopt;
    FileStatus status;
    status.is_dir = S_ISDIR(st.stx_mode);
    status.size = S_ISREG(st.stx_mode) ? st.stx_size : 0;
    // statx counts blocks in units of 512 bytes whatever the file system's own block size: 8
    // blocks are 4096 bytes, even for a sparse file with a far larger size.
    status.disk_size = (st.stx_mask & STATX_BLOCKS) ? st.stx_blocks * 512 : 0;
    status.links = st.stx_nlink;
    status.modified = static_cast<std::time_t>(st.stx_mtime.tv_sec);
    // Some file systems report the field with a zero time when they keep none.
    if ((st.stx_mask & STATX_BTIME) && st.stx_btime.tv_sec != 0) {
        status.created = static_cast<std::time_t>(st.stx_btime.tv_sec);
    }
    return status;
}

std::string format_local_time(std::time_t when, const char* format) {
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr)
        return "-";
    char text[64];
    // strftime returns 0 when the result does not fit in 64 bytes, which gives an empty string
    // here, not "-".
    const std::size_t n = strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

namespace {

// Larger than any real user-dirs.dirs; a bigger file is not read at all.
constexpr std::uint64_t user_dirs_limit = 64 * 1024;

// The text of a small regular file, read without waiting on a FIFO or a
// device; empty when it cannot be read.
std::string read_small_file(const std::string& path) {
    InputFile file(path);
    if (!file.is_open() || file.size() > user_dirs_limit)
        return {};
    std::string text(file.size(), '\0');
    const auto n = file.read_at(0, reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    // A short read trims the text to what arrived; a failed one leaves it empty.
    text.resize(n.value_or(0));
    return text;
}

}  // namespace

Environment current_environment() {
    std::vector<std::pair<std::string, std::string>> variables;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        variables.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    const Environment process(variables);
    const std::string home = process.get("HOME").value_or("");
    std::string config = process.get("XDG_CONFIG_HOME").value_or("");
    if (config.empty() && !home.empty())
        config = paths::posix::join(home, ".config");
    if (!config.empty()) {
        const std::string text = read_small_file(paths::posix::join(config, "user-dirs.dirs"));
        for (auto& [name, folder] : parse_user_dirs(text, home)) {
            if (!process.get(name))
                variables.emplace_back(std::move(name), std::move(folder));
        }
    }
    // The places the program reads from the environment, as the system finds
    // them: a ".." after a link leads where the kernel leads, never where the
    // text, shortened, would.
    for (auto& [name, value] : variables) {
        if ((name == "HOME" || name == "TMPDIR" || name.starts_with("XDG_")) &&
            value.starts_with('/')) {
            if (const auto real = resolve_path(value))
                value = *real;
        }
    }
    return Environment(std::move(variables));
}

bool is_private_folder(const std::string& path) {
    struct statx st {};
    const auto real = resolve_path(path);
    if (!real || !posix::stat_path(*real, 0, st) || !S_ISDIR(st.stx_mode) ||
        st.stx_uid != geteuid() || (st.stx_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    // Whoever may write into a folder above could swap the folder for another.
    for (std::string up = *real; up != "/";) {
        // Stepping up before the test means "/" is checked too. The sticky bit excuses a parent
        // with mode 1777 but not one with 0777.
        up = paths::posix::parent(up);
        if (!posix::stat_path(up, 0, st) ||
            ((st.stx_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.stx_mode & S_ISVTX) == 0))
            return false;
    }
    return true;
}

std::optional<EntryKind> item_kind(const std::string& path) {
    struct statx st {};
    if (!posix::stat_path(path, AT_SYMLINK_NOFOLLOW, st))
        return std::nullopt;
    if (S_ISLNK(st.stx_mode))
        return EntryKind::link;
    if (S_ISDIR(st.stx_mode)) {
        struct statx up {};
        // A mount point counts as a link even when its volume matches the parent's, as with a bind
        // mount. If the parent's status cannot be read, the entry stays a plain folder.
        const bool mounted = posix::stat_path(paths::posix::parent(path), 0, up) &&
                             (posix::file_id(st).volume != posix::file_id(up).volume ||
                              posix::is_mount_root(st, posix::mount_id(up)));
        return mounted ? EntryKind::link : EntryKind::folder;
    }
    return S_ISREG(st.stx_mode) ? EntryKind::file : EntryKind::other;
}

std::optional<std::string> resolve_path(const std::string& path) {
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
