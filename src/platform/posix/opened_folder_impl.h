#pragma once

#include <string>

#include "platform/opened_folder.h"
#include "platform/posix/open_at.h"

namespace dustora::platform {

struct OpenedFolder::Impl {
    posix::Fd fd;
    posix::ListedFolder self;
    std::string path;
    std::string real;
    long error = 0;
    // Opened only to reach its items by name (O_PATH): the folder may be
    // entered but not read, so it cannot be listed. Told by the descriptor.
    bool listable = true;
};

// Makes an OpenedFolder of a folder the platform opened itself.
struct OpenedFolderAccess {
    static OpenedFolder adopt(posix::Fd fd, std::string path);
    static const OpenedFolder::Impl& impl(const OpenedFolder& folder) { return *folder.impl_; }
};

}  // namespace dustora::platform
