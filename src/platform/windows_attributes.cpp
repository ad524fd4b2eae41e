#include "platform/windows_attributes.h"

namespace dustora::platform {

EntryKind classify_windows_entry(std::uint32_t attributes, std::uint32_t reparse_tag) {
    if (attributes == INVALID_ATTRIBUTES)
        return EntryKind::other;
    // A reparse point whose tag was not reported cannot be told apart from a
    // junction, so it is not followed either.
    if ((attributes & ATTRIBUTE_REPARSE_POINT) &&
        (reparse_tag == 0 || (reparse_tag & TAG_NAME_SURROGATE_BIT))) {
        return EntryKind::link;
    }
    if (cloud_folder(attributes))
        return EntryKind::link;
    return (attributes & ATTRIBUTE_DIRECTORY) ? EntryKind::folder : EntryKind::file;
}

bool cloud_placeholder(std::uint32_t attributes) {
    return attributes != INVALID_ATTRIBUTES &&
           (attributes &
            (ATTRIBUTE_OFFLINE | ATTRIBUTE_RECALL_ON_OPEN | ATTRIBUTE_RECALL_ON_DATA_ACCESS)) != 0;
}

bool cloud_folder(std::uint32_t attributes) {
    return attributes != INVALID_ATTRIBUTES && (attributes & ATTRIBUTE_DIRECTORY) &&
           (attributes & (ATTRIBUTE_OFFLINE | ATTRIBUTE_RECALL_ON_OPEN)) != 0;
}

}  // namespace dustora::platform
