#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/worker_control.h"
#include "scan/ntfs/volume_table.h"
#include "scan/ntfs/volume_tree.h"
#include "scan/scan_engine.h"

namespace dustora::scan::ntfs {

// A scan that reads an NTFS volume's table instead of walking its folders:
// the image or device `volume`, read only, its root folder named `root` in
// the result. It posts the messages a walk posts: progress after folders,
// at most every 0.15 s, then exactly one of done, cancelled and error; a
// volume it cannot read ends in an error with the sentence of `failure`.
class VolumeScan : public WorkerControl {
  public:
    VolumeScan(std::string volume, std::string root, std::shared_ptr<ScanQueue> q,
               std::shared_ptr<StopFlag> stop);

    void run();

    std::string volume;
    std::string root;
    std::shared_ptr<ScanQueue> q;
    // Set once run() has ended: why the volume could not be read, or what
    // the result leaves out.
    std::optional<VolumeFailure> failure;
    OrphanBucket orphans;
    std::uint64_t damaged_records = 0;
};

}  // namespace dustora::scan::ntfs
