#include "platform/mount_table.h"

#include <set>
#include <sstream>

namespace dustora::platform {

namespace {

// mountinfo writes a space, tab, newline and backslash in a path as \ooo.
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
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

}  // namespace

std::vector<std::string> real_mount_points(std::string_view mountinfo) {
    std::vector<std::string> points;
    std::set<std::string> devices;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        if (!(fields >> type >> source))
            continue;
        if (root != "/" || !is_real(type, source) || !devices.insert(device).second)
            continue;
        points.push_back(unescape(point));
    }
    return points;
}

std::string mount_short_name(const std::string& mount_point) {
    const std::size_t slash = mount_point.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == mount_point.size())
        return mount_point;
    return mount_point.substr(slash + 1);
}

}  // namespace dustora::platform
