#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string_view>
#include <utility>

#include "platform/posix/open_at.h"
#include "platform/volume_facts.h"

namespace dustora::platform {

namespace {

// File systems whose statfs total leaves out their journal and tables.
bool leaves_structures_out(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // XFS
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
            return true;
        default:
            return false;
    }
}

bool is_ext_family(long type) {
    return static_cast<unsigned long>(type) == 0xEF53;
}

// The block device's kernel name ("sda1", "loop0", "dm-0"), as
// /sys/fs/ext4 names its folders.
std::string device_name(const struct statx& st) {
    const std::string link = "/sys/dev/block/" + std::to_string(st.stx_dev_major) + ":" +
                             std::to_string(st.stx_dev_minor);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    const std::string_view path(target, static_cast<std::size_t>(n));
    return std::string(path.substr(path.find_last_of('/') + 1));
}

std::optional<std::uint64_t> ext4_reserve(const struct statx& st, std::uint64_t cluster) {
    const std::string name = device_name(st);
    if (name.empty())
        return std::nullopt;
    std::ifstream in("/sys/fs/ext4/" + name + "/reserved_clusters");
    std::uint64_t clusters = 0;
    if (!(in >> clusters))
        return std::nullopt;
    return clusters * cluster;
}

bool all_digits(const char* name) {
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The deleted files of the volume `dev` that running programs hold open,
// each file once however many hold it. /proc answers from memory and never
// waits on a device; the look stops at `deadline` all the same, the programs
// not reached counted as unseen.
DeletedOpenFiles deleted_open_files(std::uint32_t major, std::uint32_t minor,
                                    std::chrono::steady_clock::time_point deadline) {
    DeletedOpenFiles found;
    DIR* proc = opendir("/proc");
    if (!proc) {
        found.unseen_programs = 1;
        return found;
    }
    std::set<std::uint64_t> seen;
    constexpr std::string_view deleted_mark = " (deleted)";
    while (const dirent* program = readdir(proc)) {
        if (!all_digits(program->d_name))
            continue;
        if (std::chrono::steady_clock::now() > deadline) {
            ++found.unseen_programs;
            continue;
        }
        const std::string fds = std::string("/proc/") + program->d_name + "/fd";
        DIR* dir = opendir(fds.c_str());
        if (!dir) {
            // A program that ended meanwhile holds nothing any more.
            if (errno == EACCES || errno == EPERM)
                ++found.unseen_programs;
            continue;
        }
        while (const dirent* fd = readdir(dir)) {
            if (!all_digits(fd->d_name))
                continue;
            const std::string link = fds + "/" + fd->d_name;
            char target[PATH_MAX];
            const ssize_t n = readlink(link.c_str(), target, sizeof target);
            if (n <= 0 ||
                !std::string_view(target, static_cast<std::size_t>(n)).ends_with(deleted_mark))
                continue;
            struct statx st {};
            if (!posix::stat_path(link, 0, st) || (st.stx_mode & S_IFMT) != S_IFREG ||
                st.stx_nlink != 0 || st.stx_dev_major != major || st.stx_dev_minor != minor)
                continue;
            if (!seen.insert(st.stx_ino).second)
                continue;
            ++found.files;
            found.disk_bytes += st.stx_blocks * 512;
        }
        closedir(dir);
    }
    closedir(proc);
    return found;
}

}  // namespace

VolumeFacts volume_facts(const std::string& root) {
    VolumeFacts facts;
    struct statx st {};
    if (!posix::stat_path(root, 0, st))
        return facts;
    // A mount's root: the kernel marks it, and "/" is always one.
    if (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        facts.volume_root = (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    else
        facts.volume_root = root == "/";
    // The volume's figures matter for its root alone; a folder's scan is
    // not held up by a share that does not answer.
    if (!facts.volume_root)
        return facts;
    facts.usage = volume_usage(root);
    if (!facts.usage)
        return facts;
    struct statfs fs {};
    if (statfs(root.c_str(), &fs) == 0) {
        facts.structures_left_out = leaves_structures_out(fs.f_type);
        if (is_ext_family(fs.f_type))
            facts.file_system_reserve = ext4_reserve(st, static_cast<std::uint64_t>(fs.f_bsize));
    }
    facts.deleted_open =
        deleted_open_files(st.stx_dev_major, st.stx_dev_minor,
                           std::chrono::steady_clock::now() + std::chrono::milliseconds(40));
    return facts;
}

}  // namespace dustora::platform
