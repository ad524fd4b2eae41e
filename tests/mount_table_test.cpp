/*
 * Checks how the text of a Linux mount table becomes lists of mount points, and how one is
 * shortened for display. The same sample feeds a filtered reading and a full one, and both must
 * keep the table's order.
 */
#include <gtest/gtest.h>

#include "platform/mount_table.h"

using namespace dustora::platform;

namespace {

// The fields before the lone "-" vary in number (none, "shared:5", or "shared:1 master:2"), so the
// type is found from the dash. "\\040" stays four characters here, an octal escape for a space.
const char* const mountinfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw\n"
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
    "28 27 0:25 / /run/user/1000 rw shared:5 - tmpfs tmpfs rw\n"
    "29 27 254:1 / /home rw shared:1 master:2 - xfs /dev/vdb1 rw\n"
    "30 27 254:1 /ann /srv/ann rw - xfs /dev/vdb1 rw\n"
    "31 27 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "32 27 0:40 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "33 27 0:41 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "34 27 8:17 / /media/ann/My\\040Disk rw - exfat /dev/sdb1 rw\n"
    "35 27 0:42 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
    "36 27 254:0 / /var/lib/bind rw - ext4 /dev/vda rw\n"
    "garbage line\n";

}  // namespace

// Device 254:1 appears at /home and again at /srv/ann, and 254:0 at / and /var/lib/bind; the first
// mount of each stays.
TEST(MountTable, KeepsRealFileSystemsOnce) {
    const std::vector<std::string> want{"/", "/home", "/mnt/nas", "/media/ann/My Disk"};
    EXPECT_EQ(real_mount_points(mountinfo), want);
}

TEST(MountTable, EveryMountPointForProtection) {
    const std::vector<std::string> want{
        "/proc",
        "/sys",
        "/dev",
        "/",
        "/run/user/1000",
        "/home",
        "/srv/ann",
        "/snap/core/1",
        "/var/lib/docker/overlay2/x/merged",
        "/mnt/nas",
        "/media/ann/My Disk",
        "/sys/fs/cgroup/cpu",
        "/var/lib/bind",
    };
    EXPECT_EQ(all_mount_points(mountinfo), want);
}

TEST(MountTable, ShortNames) {
    EXPECT_EQ(mount_short_name("/"), "/");
    EXPECT_EQ(mount_short_name("/home"), "home");
    EXPECT_EQ(mount_short_name("/media/ann/My Disk"), "My Disk");
}
