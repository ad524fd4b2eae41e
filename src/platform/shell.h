#pragma once

// The desktop shell: its file manager and the program's identity in it.

#include <optional>
#include <string>

#include "core/environment.h"

namespace dustora::platform {

// Shows `path` in the desktop's file manager: a folder is opened, for a file
// (or a path that no longer exists) its folder is opened with the item
// selected where the file manager can. Returns the failure's text.
std::optional<std::string> show_in_file_manager(const std::string& path);

// Shows the Recycle Bin in the file manager (on POSIX the home Trash's files
// folder); the failure's text, or nothing.
std::optional<std::string> show_recycle_bin(const Environment& env);

// Start-up: sharp rendering on high-DPI screens and the shell's application identity.
void enable_dpi_awareness();
void set_app_user_model_id(const std::string& id);

}  // namespace dustora::platform
