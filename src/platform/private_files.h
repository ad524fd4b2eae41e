#pragma once

// Files the program keeps for its user alone.

#include <string>

namespace dustora::platform {

// Makes `folder` and every missing folder above it; the new ones only the
// user may enter (0700 on POSIX; on Windows they take the rights of the
// folder they are made in). True when `folder` is a folder afterwards.
bool make_private_folder(const std::string& folder);

// Makes `path` an empty file only its owner may read and write (0600 on
// POSIX) unless a regular file of this user is already there. False when
// something else stands there: a link, a folder, a device, or a file of
// another user.
bool make_private_file(const std::string& path);

// Gives a file a new name in the same folder, never over an item already
// there; false when it could not.
bool rename_aside(const std::string& from, const std::string& to);

}  // namespace dustora::platform
