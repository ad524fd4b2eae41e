#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/worker_control.h"
#include "scan/ntfs/volume_table.h"
#include "scan/ntfs/volume_tree.h"
#include "scan/scan_engine.h"

namespace dustora::scan::ntfs {

// A scan that reads an NTFS volume's table instead of walking its folders,
// its root folder named `root` in the result. It posts the messages a walk
// posts: progress after folders, at most every 0.15 s, then one of done,
// cancelled and error.
class VolumeScan : public WorkerControl {
  public:
    VolumeScan(std::string volume, std::string root, std::shared_ptr<ScanQueue> q,
               std::shared_ptr<StopFlag> stop);

    // Opens the image or device `volume`, read only; a volume it cannot
    // read ends in an error with the sentence of `failure`.
    void run();
    // Reads `source`. When its table cannot be read, posts nothing and
    // returns why, so the caller may walk instead; a stop and any other
    // failure end with their message as run()'s do.
    std::optional<VolumeFailure> read(platform::VolumeSource& source);

    std::string volume;
    std::string root;
    std::shared_ptr<ScanQueue> q;
    // A mounted drive read from its table: its result is reconciled with the
    // drive's usage, as a walk's is. An image is not the volume of its root.
    bool reconcile_with_volume = false;
    // Set once run() has ended: why the volume could not be read, or what
    // the result leaves out.
    std::optional<VolumeFailure> failure;
    OrphanBucket orphans;
    std::uint64_t damaged_records = 0;
};

// The note that says the drive `root` is walked, and why.
ScanProgress walk_note(const std::string& root, const std::string& reason);

// The scan engine's way to a local NTFS drive: when `engine`'s root is one
// and its volume opens, reads the table and posts the engine's messages,
// returning true. Otherwise returns false for the engine to walk, having
// posted a progress note that says why, unless the root is no NTFS drive's.
bool read_drive_instead_of_walking(ScanEngine& engine);

}  // namespace dustora::scan::ntfs
