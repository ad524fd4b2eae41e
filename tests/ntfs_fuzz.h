#pragma once

#include <cstddef>
#include <cstdint>

#include "ntfs_builder.h"
#include "scan/ntfs/file_record.h"

namespace dustora::ntfs_test {

// The valid volume the fuzz target patches: a file whose second name and
// data are in an extension record, a folder with a file.
const Bytes& fuzz_volume();
// The geometry of the records it holds.
extern const scan::ntfs::RecordGeometry geometry;

}  // namespace dustora::ntfs_test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
