#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/windows_attributes.h"

namespace dustora::cleaner {

// FILE_ATTRIBUTE_REPARSE_POINT (1024): junctions, mount points, symbolic links
// and other reparse points.
inline constexpr std::uint32_t REPARSE_POINT = platform::ATTRIBUTE_REPARSE_POINT;

// True for an entry no walk may follow or count: a link (a symbolic link, a
// junction or mount point, a folder on another device, a file whose data is
// not on this disk), or an entry whose attributes could not be read.
bool is_link(const platform::DirEntry& entry);

}  // namespace dustora::cleaner
