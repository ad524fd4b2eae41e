#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cleaner/junk_candidates.h"
#include "core/environment.h"

namespace dustora::cleaner {

// The path text of the Recycle Bin's row among the junk rows.
inline constexpr const char* BIN_ROW_PATH = "Recycle Bin";

// One row the junk finder offers: a location and the bytes of its files.
struct JunkFound {
    std::string path;
    std::string label;
    JunkKind kind = JunkKind::clean;
    std::uint64_t size = 0;
};

// Measures the candidates in their order, each folder once: one that is
// missing, a link or empty offers nothing. The Recycle Bin's row comes last,
// whatever it holds. Each row goes to `found` as it is measured.
void find_junk(const std::vector<JunkCandidate>& candidates, const Environment& env,
               const std::function<void(JunkFound)>& found);

}  // namespace dustora::cleaner
