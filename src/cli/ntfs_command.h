#pragma once

#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli scan --ntfs IMAGE_OR_DEVICE [--detail]`: reads an NTFS image
// or unmounted partition without mounting it, read only, and writes the
// result as `scan` does, its root named by `volume`, followed by
// "orphans" (files no folder holds: "file_count", "bytes", "disk_bytes")
// and "damaged_records". Exit code 1 with a sentence when the volume cannot
// be read.
int ntfs_scan_command(const std::string& volume, bool detail, std::ostream& out, std::ostream& err);

// `dustora-cli scan --ntfs VOLUME --root ROOT --write FILE`: the reader the
// window starts with an administrator's rights. Reads `volume`, its root
// folder named `root`, and writes the result (interchange/result_file.h) to
// `file`, an absolute path in a folder only this user may write into, made
// new there; it writes nothing else. Exit code 1 with a sentence otherwise.
int ntfs_write_command(const std::string& volume, const std::string& root, const std::string& file,
                       std::ostream& err);

}  // namespace dustora::cli
