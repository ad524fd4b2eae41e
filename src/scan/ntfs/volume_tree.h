#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/worker_control.h"
#include "scan/ntfs/volume_table.h"
#include "scan/scan_result.h"

namespace dustora::scan::ntfs {

// Files whose parent folder is gone (or is no folder, or one of a loop):
// no walk from the root reaches them, so they are counted apart.
struct OrphanBucket {
    std::uint64_t file_count = 0;
    std::uint64_t bytes = 0;
    std::uint64_t disk_bytes = 0;
    bool operator==(const OrphanBucket&) const = default;
};

struct VolumeScanResult {
    ScanResult result;
    OrphanBucket orphans;
    std::uint64_t damaged_records = 0;
};

// Called after each folder is counted, with its path and the totals so far.
using FolderDone = std::function<void(const std::string& folder, std::uint64_t total_bytes,
                                      std::uint64_t file_count)>;

// The ScanResult a walk of the volume from its root folder, named `root`,
// would build: each folder's entries in the order its index keeps them (the
// volume's own upper-case collation), folders visited depth first from an
// explicit stack, the volume's own files left out, links and cloud folders
// not entered. Nothing when `stop` was set.
std::optional<VolumeScanResult> build_volume_tree(const VolumeTable& table, const std::string& root,
                                                  const StopFlag& stop, const FolderDone& done);

// Compares two names as a folder's index orders them: by their upper-case
// forms, then unit by unit.
bool name_before(std::u16string_view a, std::u16string_view b, const std::vector<char16_t>& upcase);

}  // namespace dustora::scan::ntfs
