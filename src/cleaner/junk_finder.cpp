#include "cleaner/junk_finder.h"

#include <set>

#include "cleaner/cleaner.h"
#include "core/paths.h"
#include "platform/files.h"
#include "platform/identity.h"

namespace dustora::cleaner {

void find_junk(const std::vector<JunkCandidate>& candidates, const Environment& env,
               const std::function<void(JunkFound)>& found) {
    std::set<std::string> seen;
    for (const JunkCandidate& c : candidates) {
        if (c.path.empty())
            continue;
        const std::string path = paths::native::normalise(c.path);
        const std::string folded = paths::native::case_fold(path);
        // A candidate that is a link (~/.cache/thumbnails pointing at the
        // pictures) is no junk folder: neither measured nor offered.
        if (seen.count(folded) || platform::item_kind(path) != platform::EntryKind::folder)
            continue;
        seen.insert(folded);
        if (const std::uint64_t size = measure(path).first; size > 0)
            found({path, c.label, c.kind, size});
    }
    found({BIN_ROW_PATH, "", JunkKind::bin, recycle_bin_info(env).first});
}

}  // namespace dustora::cleaner
