#pragma once

#include "platform/listing.h"

namespace dustora::scan {

// True for an entry no walk may follow or count: a link (a symbolic link, a
// junction or mount point, a folder on another device, a file whose data is
// not on this disk), or an entry whose attributes could not be read.
bool is_link(const platform::DirEntry& entry);

}  // namespace dustora::scan
