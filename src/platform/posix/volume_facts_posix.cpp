#include <dirent.h>
#include <linux/btrfs.h>
#include <linux/btrfs_tree.h>
#include <sys/ioctl.h>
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
        case 0x01021994:  // tmpfs
            return true;
        default:
            return false;
    }
}

bool is_ext_family(long type) {
    return static_cast<unsigned long>(type) == 0xEF53;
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

bool is_btrfs(long type) {
    return static_cast<unsigned long>(type) == 0x9123683E;
}

std::optional<std::uint64_t> read_number(const std::string& file) {
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

// The folder /sys/fs/btrfs names the volume by: its UUID as text.
std::string uuid_text(const unsigned char (&id)[BTRFS_FSID_SIZE]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < BTRFS_FSID_SIZE; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[id[i] >> 4];
        text += digits[id[i] & 0xF];
    }
    return text;
}

// Whether the subvolume of `fd` holds subvolumes of its own (snapshots
// kept inside it, say): asked through the one unprivileged query.
bool holds_subvolumes(int fd) {
    btrfs_ioctl_get_subvol_rootref_args refs{};
    const int rc = ioctl(fd, BTRFS_IOC_GET_SUBVOL_ROOTREF, &refs);
    return (rc == 0 || errno == EOVERFLOW) && refs.num_items > 0;
}

// What a btrfs volume tells any user of itself: the blocks its metadata
// takes (every copy) with its global reserve, which its used space counts;
// the free blocks it keeps back (allocated to metadata, unusable for files);
// and the subvolumes beside the scanned one, whose exclusive bytes the
// quota groups tell where quotas are on.
void add_btrfs_facts(const std::string& root, VolumeFacts& facts) {
    facts.file_system_reserve = facts.usage->held_back();
    const posix::Fd fd(posix::open_folder(root));
    btrfs_ioctl_fs_info_args info{};
    if (!fd.valid() || ioctl(fd.get(), BTRFS_IOC_FS_INFO, &info) != 0)
        return;
    const std::string sys = "/sys/fs/btrfs/" + uuid_text(info.fsid);
    const auto metadata = read_number(sys + "/allocation/metadata/disk_used");
    const auto system = read_number(sys + "/allocation/system/disk_used");
    const auto reserve = read_number(sys + "/allocation/global_rsv_size");
    if (metadata && system && reserve)
        facts.structures_bytes = *metadata + *system + *reserve;
    btrfs_ioctl_ino_lookup_args own{};
    own.objectid = BTRFS_FIRST_FREE_OBJECTID;
    if (ioctl(fd.get(), BTRFS_IOC_INO_LOOKUP, &own) != 0)
        return;
    if (DIR* groups = opendir((sys + "/qgroups").c_str())) {
        std::uint64_t exclusive = 0;
        bool all_told = true;
        while (const dirent* group = readdir(groups)) {
            // Level-0 groups are the subvolumes themselves: "0_<id>".
            const std::string name = group->d_name;
            if (!name.starts_with("0_") || !all_digits(name.c_str() + 2) ||
                std::stoull(name.substr(2)) == own.treeid)
                continue;
            facts.other_subvolumes = true;
            const auto bytes = read_number(sys + "/qgroups/" + name + "/exclusive");
            all_told &= bytes.has_value();
            exclusive += bytes.value_or(0);
        }
        closedir(groups);
        if (facts.other_subvolumes && all_told)
            facts.other_subvolumes_bytes = exclusive;
        return;
    }
    // Without quotas nothing tells their size: there are others where the
    // scanned one holds some, and may be where it is not the top one.
    facts.other_subvolumes = holds_subvolumes(fd.get()) || own.treeid != BTRFS_FS_TREE_OBJECTID;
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
    const auto clusters = read_number("/sys/fs/ext4/" + name + "/reserved_clusters");
    if (!clusters)
        return std::nullopt;
    return *clusters * cluster;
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
        if (is_btrfs(fs.f_type))
            add_btrfs_facts(root, facts);
    }
    facts.deleted_open =
        deleted_open_files(st.stx_dev_major, st.stx_dev_minor,
                           std::chrono::steady_clock::now() + std::chrono::milliseconds(40));
    return facts;
}

}  // namespace dustora::platform
