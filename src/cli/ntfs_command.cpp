/*
 * Scans an NTFS volume with a VolumeScan job and either prints the result as JSON or writes it to
 * a new private file. Both functions run the job through run_to_final, ignore its progress and
 * branch on the final message, which holds the result only when it is a ScanDone. The writing
 * function checks the destination before the scan and creates the file after it, so a failed scan
 * leaves no file behind.
 */
#include "cli/ntfs_command.h"

#include <memory>
#include <sstream>

#include "cli/run_to_final.h"
#include "cli/scan_command.h"
#include "core/paths.h"
#include "interchange/result_file.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/system.h"
#include "scan/ntfs/volume_scan.h"

namespace dustora::cli {

int ntfs_scan_command(const std::string& volume, bool detail, std::ostream& out,
                      std::ostream& err) {
    auto queue = std::make_shared<scan::ScanQueue>();
    // The volume's own name serves as the root's name too; the writing command gives the two
    // separately.
    scan::ntfs::VolumeScan job(volume, volume, queue, std::make_shared<scan::StopFlag>(false));
    const scan::ScanMessage message =
        run_to_final<scan::ScanProgress>([&job] { job.run(); }, *queue, [](const auto&) {});
    if (const auto* done = std::get_if<scan::ScanDone>(&message)) {
        // The worker has ended once run_to_final returns, so the job's counters are final here.
        // The text begins with a comma because write_result puts it straight after its last field.
        std::ostringstream extra;
        extra << ", \"orphans\": {\"file_count\": " << job.orphans.file_count
              << ", \"bytes\": " << job.orphans.bytes
              << ", \"disk_bytes\": " << job.orphans.disk_bytes
              << "}, \"damaged_records\": " << job.damaged_records;
        write_result(volume, done->result, detail, out, extra.str());
        // Flushed first, so that a failure held back by buffering shows in the stream's state and
        // in the exit code.
        out.flush();
        return out.good() ? 0 : 1;
    }
    const auto* error = std::get_if<scan::ScanError>(&message);
    err << "dustora-cli: " << volume << ": " << (error ? error->text : kind_of(message)) << "\n";
    return 1;
}

int ntfs_write_command(const std::string& volume, const std::string& root, const std::string& file,
                       std::ostream& err) {
    const auto place = paths::item_place(paths::native_style, file);
    // The folder is checked before the volume is read: a result meant for
    // a place others may write into is never made. Nor one reached through
    // a link or junction, which could lead this reader, running with more
    // rights than its caller, to write where the caller may not.
    const auto real = place ? platform::resolve_path(place->folder) : std::nullopt;
    // Compares the paths normalised and case-folded, so a different spelling alone does not count
    // as a link; a folder that resolves to somewhere else does.
    const auto same = [](const std::string& a, const std::string& b) {
        return paths::case_fold(paths::native_style, paths::normalise(paths::native_style, a)) ==
               paths::case_fold(paths::native_style, paths::normalise(paths::native_style, b));
    };
    // The order matters: `place` and `real` are tested before they are dereferenced.
    if (!place || !real || !same(*real, place->folder) ||
        !platform::is_private_folder(place->folder)) {
        err << "dustora-cli: " << file << ": not in a folder only this user may write into\n";
        return 1;
    }
    auto queue = std::make_shared<scan::ScanQueue>();
    scan::ntfs::VolumeScan job(volume, root, queue, std::make_shared<scan::StopFlag>(false));
    const scan::ScanMessage message =
        run_to_final<scan::ScanProgress>([&job] { job.run(); }, *queue, [](const auto&) {});
    const auto* done = std::get_if<scan::ScanDone>(&message);
    if (!done) {
        const auto* error = std::get_if<scan::ScanError>(&message);
        err << "dustora-cli: " << volume << ": " << (error ? error->text : kind_of(message))
            << "\n";
        return 1;
    }
    platform::NewPrivateFile out(file);
    if (!out.is_open()) {
        err << "dustora-cli: " << file << ": cannot be made new (something is there already)\n";
        return 1;
    }
    const bool written = interchange::write_result_file(
        done->result, [&out](std::string_view bytes) { return out.write(bytes); });
    // close comes first in the condition so that it runs even when writing has failed; a failure
    // of either one is reported.
    if (!out.close() || !written) {
        err << "dustora-cli: " << file << ": could not be written whole\n";
        return 1;
    }
    return 0;
}

}  // namespace dustora::cli
