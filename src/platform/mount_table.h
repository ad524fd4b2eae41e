#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dustora::platform {

// The mount points of real file systems in a /proc/self/mountinfo text, in
// its order: block devices and network shares, each device once and only
// where its whole file system is mounted. Kernel and runtime file systems
// (proc, sysfs, cgroup, tmpfs, devtmpfs, ...), squashfs images and overlay
// layers are left out.
std::vector<std::string> real_mount_points(std::string_view mountinfo);

// The mount points of a /proc/self/mountinfo text that may hold a trash
// folder: every mount (tmpfs, loop, overlay and fuse included) but those of
// the kernel's own file systems (proc, sysfs, cgroup, devices, ...), in order.
std::vector<std::string> trash_mount_points(std::string_view mountinfo);

// Every mount point of a /proc/self/mountinfo text, in its order, escapes
// such as \040 (a space) undone.
std::vector<std::string> all_mount_points(std::string_view mountinfo);

// The short name shown in a drive card's letter slot: the mount point's
// final component, or the root itself for "/".
std::string mount_short_name(const std::string& mount_point);

}  // namespace dustora::platform
