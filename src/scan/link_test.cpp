#include "scan/link_test.h"

namespace dustora::scan {

// The listing has already told links from other reparse points (see
// platform::classify_windows_entry), so the reparse bit alone is not asked.
bool is_link(const platform::DirEntry& entry) {
    return !entry.attributes_read || entry.kind == platform::EntryKind::link;
}

}  // namespace dustora::scan
