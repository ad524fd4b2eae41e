#pragma once

// The used space of a volume that the scan's files do not explain, named
// part by part: a pure function of the volume's figures, the scan's result
// and what the system's reports told.

#include <string>
#include <vector>

#include "platform/volume_facts.h"
#include "scan/scan_result.h"
#include "scan/system_reports.h"
#include "scan/unexplained_part.h"

namespace dustora::scan {

// At most this many unreadable folders are named one by one; the others
// are one part.
inline constexpr std::size_t NAMED_UNREADABLE = 20;

// The parts of `root`'s volume's used space (total - available) beyond the
// scan's size on disk, each with its size or unknown and a reason, the
// unexplained rest last: never negative (a scan that counted more than the
// volume uses says so) and never left out. For a folder that is not its
// volume's root only the parts inside it are named: the volume's figures
// say nothing of the folder, and the rest's size is unknown.
std::vector<UnexplainedPart> reconcile(const ScanResult& result, const std::string& root,
                                       const platform::VolumeFacts& facts,
                                       const SystemReports& reports);

}  // namespace dustora::scan
