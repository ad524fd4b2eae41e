#pragma once

// What a handle tells of the item it holds open.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/identity.h"

namespace dustora::platform::win32 {

// A file id as the system gives it in 128 bits (FILE_ID_128): the lower half
// is the 64-bit file index of file systems that have only that.
FileId file_id(std::uint64_t volume, const FILE_ID_128& id);
// The identity of the item open at `h`: the 128-bit id of FILE_ID_INFO where
// the file system gives it (ReFS ids are unique only whole), else the 64-bit
// file index; nothing when neither can be read. Every Windows identity comes
// from here or from a listing of a folder whose volume came from here, so
// the two always compare alike.
std::optional<FileId> handle_id(HANDLE h);
// Where the item open at `h` is now, as the system names it (long names for
// short 8.3 ones, the folders above as they really are), in the plain form
// (C:\x, \\server\share\x); nothing when the system cannot tell.
std::optional<std::string> final_path(HANDLE h);

}  // namespace dustora::platform::win32
