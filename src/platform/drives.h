#pragma once

// Drives, mounts and the devices under them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dustora::platform {

// A drive (on POSIX a mounted file system) with its volume's total bytes and
// the free bytes the user can write (blocks kept for the administrator and
// a per-user quota's limit are not free to them).
struct Drive {
    std::string root;    // the path to scan: "C:\\" or a mount point
    std::string letter;  // the short name of the card: the letter, or the mount's name
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};
// The drives in their order; a drive whose usage cannot be read is left out.
std::vector<Drive> list_drives();

// Every mount point of the mount table (POSIX), kernel and runtime file
// systems included; empty on Windows, where drive roots are told by their form.
std::vector<std::string> mount_points();

// Whether the storage that holds `path` is a spinning disk, which pays for
// every seek; nothing when the device cannot tell (virtual disks and network
// shares often cannot).
std::optional<bool> is_rotational(const std::string& path);

}  // namespace dustora::platform
