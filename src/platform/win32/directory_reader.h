#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/listing.h"

namespace dustora::platform::win32 {

// The entries of a folder open at a handle, read in batches through the
// handle with everything a walk needs (attributes, reparse tag, lengths,
// allocated size, file id, time), so no entry is opened to describe it.
// Ids are the 128-bit ones where the system lists them (FileIdExtdDirectoryInfo,
// Windows 8 and later), else the 64-bit ones, as handle_id gives them.
class DirectoryReader {
  public:
    // `folder` stays the caller's and open while this reads it; `volume` is
    // the folder's own (handle_id).
    DirectoryReader(HANDLE folder, std::uint64_t volume);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // Fills `entry` with the next entry ("." and ".." passed over), or says
    // the listing ended or broke off; error() then tells why.
    ReadStatus next(DirEntry& entry);
    DWORD error() const { return error_; }

  private:
    bool fill();

    HANDLE folder_;
    std::uint64_t volume_;
    std::unique_ptr<std::uint64_t[]> buffer_;  // 8-byte aligned, as the entries need
    std::size_t at_ = 0;
    bool pending_ = false;  // entries of the last batch not yet handed out
    bool started_ = false;
    bool extended_ = true;
    bool done_ = false;
    DWORD error_ = ERROR_SUCCESS;
};

}  // namespace dustora::platform::win32
