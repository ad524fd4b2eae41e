#pragma once

// A volume's size and the space left on it, as the user can write it.

#include <cstdint>
#include <optional>
#include <string>

namespace dustora::platform {

// The volume's own counts: POSIX statvfs's blocks (f_blocks, f_bfree,
// f_bavail in units of f_frsize), or Windows' bytes with a unit of 1.
struct VolumeFigures {
    std::uint64_t blocks = 0;
    std::uint64_t free_blocks = 0;       // free, the blocks kept for the administrator included
    std::uint64_t available_blocks = 0;  // free to the caller
    std::uint64_t unit = 1;
};

struct VolumeUsage {
    std::uint64_t total = 0;
    std::uint64_t available = 0;  // what the user can write: the free space shown
    std::uint64_t free_all = 0;   // available plus what is held back from the user
    // Used as the user sees it: everything that is not available to them.
    std::uint64_t used() const { return total - available; }
    // Free blocks the user cannot write (kept for the administrator and the
    // file system itself).
    std::uint64_t held_back() const { return free_all - available; }
    bool operator==(const VolumeUsage&) const = default;
};

// The usage told by a volume's figures. A volume that reports nonsense
// (free past its total, more available than free, products past 2^64) is
// clamped so that available <= free_all <= total always holds.
VolumeUsage usage_from_figures(const VolumeFigures& figures);

// The usage of the volume that holds `path`; nothing when it cannot be read
// or does not answer within two seconds (a network share that hangs).
std::optional<VolumeUsage> volume_usage(const std::string& path);

}  // namespace dustora::platform
