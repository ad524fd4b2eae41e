#pragma once

#include <cstdint>
#include <map>

#include "platform/identity.h"
#include "platform/listing.h"

namespace dustora::cleaner {

// The bytes a removal frees: a file's bytes count only once its last name
// has gone, so a file that keeps another hard link frees nothing. Names are
// counted per file across one removal, which may take several of them.
class FreedBytes {
  public:
    // One entry the removal took.
    void removed(const platform::DirEntry& entry);
    std::uint64_t total() const { return total_; }

  private:
    std::map<platform::FileId, std::uint64_t> names_gone_;
    std::uint64_t total_ = 0;
};

}  // namespace dustora::cleaner
