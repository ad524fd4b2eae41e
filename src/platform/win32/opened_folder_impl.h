/*
 * Holds the handle behind OpenedFolder, closed on destruction, and the folder's two paths.
 */
#pragma once

#include <windows.h>

#include <string>

#include "platform/opened_folder.h"

namespace dustora::platform {

struct OpenedFolder::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
    std::string real;
    ~Impl();
};

}  // namespace dustora::platform
