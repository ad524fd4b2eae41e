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
};

// Makes an OpenedFolder of a folder the platform opened itself.
struct OpenedFolderAccess {
    static OpenedFolder adopt(posix::Fd fd, std::string path);
    static const OpenedFolder::Impl& impl(const OpenedFolder& folder) { return *folder.impl_; }
};

}  // namespace dustora::platform
