#include "cli/ntfs_command.h"

#include <memory>
#include <sstream>

#include "cli/run_to_final.h"
#include "cli/scan_command.h"
#include "scan/ntfs/volume_scan.h"

namespace dustora::cli {

int ntfs_scan_command(const std::string& volume, bool detail, std::ostream& out,
                      std::ostream& err) {
    auto queue = std::make_shared<scan::ScanQueue>();
    scan::ntfs::VolumeScan job(volume, volume, queue, std::make_shared<scan::StopFlag>(false));
    const scan::ScanMessage message =
        run_to_final<scan::ScanProgress>([&job] { job.run(); }, *queue, [](const auto&) {});
    if (const auto* done = std::get_if<scan::ScanDone>(&message)) {
        std::ostringstream extra;
        extra << ", \"orphans\": {\"file_count\": " << job.orphans.file_count
              << ", \"bytes\": " << job.orphans.bytes
              << ", \"disk_bytes\": " << job.orphans.disk_bytes
              << "}, \"damaged_records\": " << job.damaged_records;
        write_result(volume, done->result, detail, out, extra.str());
        out.flush();
        return out.good() ? 0 : 1;
    }
    const auto* error = std::get_if<scan::ScanError>(&message);
    err << "dustora-cli: " << volume << ": " << (error ? error->text : kind_of(message)) << "\n";
    return 1;
}

}  // namespace dustora::cli
