#include "cleaner/freed_bytes.h"

namespace dustora::cleaner {

void FreedBytes::removed(const platform::DirEntry& entry) {
    if (entry.kind != platform::EntryKind::file)
        return;
    // A listing that cannot tell the names, or the identity, counts the file.
    if (entry.links <= 1 || !entry.id.known()) {
        total_ += entry.size;
        return;
    }
    if (++names_gone_[entry.id] == entry.links)
        total_ += entry.size;
}

}  // namespace dustora::cleaner
