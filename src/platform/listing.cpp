#include "platform/platform.h"

namespace dustora::platform {

std::vector<DirEntry> read_listing(const std::string& path) {
    std::vector<DirEntry> entries;
    DirListing listing(path);
    DirEntry entry;
    while (listing.next(entry) == ReadStatus::entry) {
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace dustora::platform
