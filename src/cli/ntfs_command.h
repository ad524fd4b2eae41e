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

}  // namespace dustora::cli
