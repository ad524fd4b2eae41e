/*
 * Turns the text of /proc/self/mountinfo into lists of mount points; the caller supplies the text,
 * as nothing here reads a file. Each list function runs it through parse, which keeps the lines
 * that parse_line understands in their order, then applies its own filter and moves the paths out.
 */
#include "platform/mount_table.h"

#include <optional>
#include <set>
#include <sstream>

namespace dustora::platform {

namespace {

// mountinfo writes a space, tab, newline and backslash in a path as \ooo.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash, so one nearer the end is copied as it
        // stands. In My\040Disk the digits 040 are octal for 32, a space, and i skips past them.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The type decides first, since a share such as host:/data has no /dev/ source and an image may
// have one. The rest must name a device under /dev/, which drops tmpfs.
bool is_real(const std::string& type, const std::string& source) {
    static const std::set<std::string> network{"nfs",   "nfs4",       "cifs", "smb3",
                                               "smbfs", "fuse.sshfs", "9p"};
    static const std::set<std::string> images{"squashfs", "overlay", "iso9660", "udf"};
    if (network.count(type))
        return true;
    if (images.count(type))
        return false;
    return source.starts_with("/dev/") && !source.starts_with("/dev/loop");
}

// One line of mountinfo: the fields the rules need, the mount point unescaped.
struct MountLine {
    std::string device;
    std::string root;
    std::string point;
    std::string type;
    std::string source;
};

std::optional<MountLine> parse_line(const std::string& line) {
    std::istringstream fields(line);
    MountLine m;
    std::string id, parent, field;
    if (!(fields >> id >> parent >> m.device >> m.root >> m.point))
        return std::nullopt;
    // The number of fields before the lone dash varies, so they are skipped unread. Without a dash
    // the stream runs out and the next read rejects the line.
    while (fields >> field && field != "-") {
    }
    if (!(fields >> m.type >> m.source))
        return std::nullopt;
    // Decoded only after the split, or a space in the path would cut it in two.
    m.point = unescape(m.point);
    return m;
}

std::vector<MountLine> parse(std::string_view mountinfo) {
    std::vector<MountLine> out;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        if (auto m = parse_line(line))
            out.push_back(std::move(*m));
    }
    return out;
}

}  // namespace

std::vector<std::string> real_mount_points(std::string_view mountinfo) {
    std::vector<std::string> points;
    std::set<std::string> devices;
    for (MountLine& m : parse(mountinfo)) {
        // The device is recorded last, so a bind mount of a subfolder listed earlier does not use
        // it up before the line with root / comes.
        if (m.root != "/" || !is_real(m.type, m.source) || !devices.insert(m.device).second)
            continue;
        points.push_back(std::move(m.point));
    }
    return points;
}

std::vector<std::string> trash_mount_points(std::string_view mountinfo) {
    static const std::set<std::string> kernel{
        "proc",      "sysfs",   "cgroup",      "cgroup2",  "devpts",    "devtmpfs",   "mqueue",
        "debugfs",   "tracefs", "securityfs",  "pstore",   "bpf",       "configfs",   "fusectl",
        "hugetlbfs", "autofs",  "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs"};
    std::vector<std::string> points;
    for (MountLine& m : parse(mountinfo)) {
        if (!kernel.count(m.type))
            points.push_back(std::move(m.point));
    }
    return points;
}

std::vector<std::string> all_mount_points(std::string_view mountinfo) {
    std::vector<std::string> points;
    for (MountLine& m : parse(mountinfo))
        points.push_back(std::move(m.point));
    return points;
}

std::string mount_short_name(const std::string& mount_point) {
    const std::size_t slash = mount_point.find_last_of('/');
    // /media/usb gives usb; a path that ends in a slash comes back whole.
    if (slash == std::string::npos || slash + 1 == mount_point.size())
        return mount_point;
    return mount_point.substr(slash + 1);
}

}  // namespace dustora::platform
