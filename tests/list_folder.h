/*
 * Reads one folder through DirListing into a map, so tests can look entries up by name, whatever
 * the listing order.
 */
#pragma once

#include <map>
#include <string>

#include "platform/listing.h"

namespace dustora::testing {

// A folder's entries by name.
inline std::map<std::string, platform::DirEntry> list_folder(const std::string& path) {
    std::map<std::string, platform::DirEntry> out;
    platform::DirListing listing(path);
    platform::DirEntry e;
    // Stops at the first status other than entry.
    while (listing.next(e) == platform::ReadStatus::entry)
        out[e.name] = e;
    return out;
}

}  // namespace dustora::testing
