#pragma once

// What the system can tell of a volume beyond its files: the figures the
// reconciliation of a scan with its volume's usage needs. Every figure is
// read, never computed by running a tool; one that cannot be read is empty.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/volume_usage.h"

namespace dustora::platform {

// Files deleted while a program still holds them open: their blocks stay
// taken until the last program closes them.
struct DeletedOpenFiles {
    std::uint64_t disk_bytes = 0;
    std::uint64_t files = 0;
    // Programs whose open files could not be looked at (another user's,
    // without privileges): their deleted files are not in the count.
    std::uint64_t unseen_programs = 0;
};

struct VolumeFacts {
    std::optional<VolumeUsage> usage;
    // Whether the scanned folder is the root of its volume.
    bool volume_root = false;
    // The blocks the file system keeps back for itself beside those kept
    // for the administrator (ext4's reserved clusters), inside held_back().
    std::optional<std::uint64_t> file_system_reserve;
    // Whether the volume's total already leaves its own structures (journal,
    // tables) out, as ext2/3/4, XFS, btrfs and tmpfs report it; otherwise
    // they are inside the used space and their size is not told.
    bool structures_left_out = false;
    // The size of those structures where the volume tells it: NTFS's Master
    // File Table (through a handle to the root folder, no administrator
    // needed); btrfs's metadata and system blocks, copies included, and its
    // global reserve, which its used space counts.
    std::optional<std::uint64_t> structures_bytes;
    // btrfs: the volume holds subvolumes or snapshots beside the scanned one,
    // which a scan never enters (each is a file system of its own), and the
    // blocks only they hold: their exclusive bytes, known where quotas are on.
    bool other_subvolumes = false;
    std::optional<std::uint64_t> other_subvolumes_bytes;
    std::optional<DeletedOpenFiles> deleted_open;
};

// The facts of the volume that holds the folder `root`. Reads only: the
// volume's figures (bounded in time), /sys and /proc where readable.
VolumeFacts volume_facts(const std::string& root);

}  // namespace dustora::platform
