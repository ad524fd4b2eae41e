#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace dustora::cleaner {

// FILE_ATTRIBUTE_REPARSE_POINT: junctions, mount points and symbolic links.
inline constexpr std::uint32_t REPARSE_POINT = 1024;

// True for an entry no walk may follow or count: a link, a reparse point, or
// an entry whose attributes could not be read.
bool is_link(const platform::DirEntry& entry);

}  // namespace dustora::cleaner
