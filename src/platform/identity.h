#pragma once

// What kind an entry is and which file it is.

#include <cstdint>

namespace dustora::platform {

enum class EntryKind { file, folder, link, other };

// The identity of a file: (volume, file index), the same for every hard link
// of one file. Zero where a listing cannot tell it. A Windows file system
// with 128-bit file ids (ReFS) gives their upper half in `index_high`, 0
// everywhere else, as only the whole id is unique there.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t index_high = 0;

    bool known() const { return volume != 0 || index != 0 || index_high != 0; }
    auto operator<=>(const FileId&) const = default;
};

}  // namespace dustora::platform
