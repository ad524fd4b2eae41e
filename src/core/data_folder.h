#pragma once

#include <string>

#include "core/environment.h"
#include "core/paths.h"

namespace dustora {

// The folder where the program keeps what it stores for its user: on
// Windows %LOCALAPPDATA%\Dustora; elsewhere $XDG_DATA_HOME/dustora, or
// ~/.local/share/dustora when that variable is unset or not absolute. Empty
// when neither names an absolute folder (a home of "/" is no user's home).
std::string data_folder(const Environment& env, paths::Style style = paths::native_style);

}  // namespace dustora
