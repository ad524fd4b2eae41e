#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/message_queue.h"
#include "core/worker_control.h"
#include "scan/scan_result.h"

namespace dustora::scan {

// The end of a rescan of one folder: its new scan, named as the folder was,
// or nothing when no folder is there any more (removed, or replaced by a
// file or a link, which a scan does not enter).
struct RescanDone {
    static constexpr std::string_view kind = "done";
    std::string folder;
    std::optional<ScanResult> fresh;
};
using RescanMessage = std::variant<RescanDone, ScanCancelled, ScanError>;
using RescanQueue = MessageQueue<RescanMessage>;

// Scans one folder of a finished scan again, with the scan's own engine, for
// scan::splice_folder; ends with exactly one message. The volume's
// unexplained space is not looked at again: it belongs to the whole scan.
class FolderRescan : public WorkerControl {
  public:
    FolderRescan(std::string folder, std::shared_ptr<RescanQueue> q,
                 std::shared_ptr<StopFlag> stop);
    void run();

    std::string folder;
    std::shared_ptr<RescanQueue> q;
};

}  // namespace dustora::scan
