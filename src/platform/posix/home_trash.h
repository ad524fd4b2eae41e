#pragma once

#include <string>

#include "core/environment.h"

namespace dustora::platform {

// The home trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty
// when neither variable is set.
std::string home_trash_folder(const Environment& env);

}  // namespace dustora::platform
