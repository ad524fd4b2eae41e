#pragma once

#include <cstdint>
#include <vector>

#include "scan/scan_result.h"

namespace dustora::scan {

// Keeps the BIG_FILES_KEPT largest of the big files met in walk order,
// largest first and ties in walk order, each with its space on disk
// (`disk[i]` belongs to `files[i]`).
void keep_largest(std::vector<SizedPath>& files, std::vector<std::uint64_t>& disk);

}  // namespace dustora::scan
