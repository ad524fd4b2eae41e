#pragma once

// Files the program keeps for its user alone.

#include <cstdint>
#include <string>
#include <string_view>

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

// A file made new at `path` for its owner alone (0600 on POSIX), never over
// anything already there and never through a link, written through the
// handle it was made with; closed with the object.
class NewPrivateFile {
  public:
    explicit NewPrivateFile(const std::string& path);
    ~NewPrivateFile();
    NewPrivateFile(const NewPrivateFile&) = delete;
    NewPrivateFile& operator=(const NewPrivateFile&) = delete;

    bool is_open() const { return handle_ != -1; }
    // Writes every byte; false when any could not be written.
    bool write(std::string_view bytes);
    // Puts the bytes on the disk and closes; false when that failed.
    bool close();

  private:
    std::intptr_t handle_ = -1;
};

}  // namespace dustora::platform
