#pragma once

#include <cstdint>
#include <string>

#include "cleaner/junk_candidates.h"

namespace dustora::app {

// A row of the junk page: a folder whose contents are junk, the downloads
// folder to review, or the Recycle Bin.
struct JunkRow {
    std::string path;  // "Recycle Bin" for the bin's row
    cleaner::JunkKind kind = cleaner::JunkKind::clean;
    std::uint64_t size = 0;
    std::string label;
};

}  // namespace dustora::app
