#pragma once

#include <string>
#include <vector>

#include "core/environment.h"
#include "core/paths.h"

namespace dustora::cleaner {

// What the junk finder does with a location: empty it, open it for the user
// to review (never deleted), or, for the Recycle Bin's own row, empty the bin.
enum class JunkKind { clean, review, bin };

struct JunkCandidate {
    std::string path;
    std::string label;
    JunkKind kind = JunkKind::clean;
};

// The well-known temporary and cache folders to measure, in their order.
// Windows: variables written %NAME% are expanded, and one that is not set
// stays as written, so its folder is not found. Linux: the folders of the
// home and the system; a component "*" stands for every folder there
// (browser profiles), expanded by `expand_candidates`; without a home folder
// the home's rows are left out.
std::vector<JunkCandidate> junk_candidates(const Environment& env,
                                           paths::Style style = paths::native_style);

// The candidates with each "*" component replaced by every folder found at
// that place, in name order; one whose folder lists nothing is dropped.
std::vector<JunkCandidate> expand_candidates(const std::vector<JunkCandidate>& candidates);

}  // namespace dustora::cleaner
