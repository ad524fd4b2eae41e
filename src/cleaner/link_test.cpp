/*
 * Judges an entry by fields already listed, treating unread attributes as a link.
 */
#include "cleaner/link_test.h"

namespace dustora::cleaner {

bool is_link(const platform::DirEntry& entry) {
    return !entry.attributes_read || entry.kind == platform::EntryKind::link ||
           (entry.attributes & REPARSE_POINT) != 0;
}

}  // namespace dustora::cleaner
