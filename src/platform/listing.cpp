/*
 * Reads a folder's entries into one Listing, from a path or an earlier find.
 */
#include "platform/platform.h"

namespace dustora::platform {

namespace {

Listing read_all(DirListing& listing) {
    Listing out;
    DirEntry entry;
    while (listing.next(entry) == ReadStatus::entry) {
        // The handle is taken at the first subfolder, so a folder without any is not kept open.
        if (entry.kind == EntryKind::folder && !out.folder)
            out.folder = listing.folder();
        out.entries.push_back(entry);
    }
    return out;
}

}  // namespace

Listing read_listing(const std::string& path) {
    DirListing listing(path);
    return read_all(listing);
}

Listing read_listing(const std::string& path, const FoundFolder& found) {
    DirListing listing(path, found);
    return read_all(listing);
}

}  // namespace dustora::platform
