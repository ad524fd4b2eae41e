#pragma once

// The process, its environment and its user's folders.

#include <ctime>
#include <string>

#include "core/environment.h"

namespace dustora::platform {

// A time as local time in the given strftime format.
std::string format_local_time(std::time_t when, const char* format);

// The process environment. On POSIX, the user's folders named in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default) are added as their
// XDG_*_DIR variables, unless the environment sets them itself.
Environment current_environment();

// The system's default temporary folder.
std::string default_temp_dir();
// True for a folder (links followed) that belongs to this process's user and
// that no one else may write into, below folders none of which others may
// write into without the sticky bit; Windows answers true for any folder.
bool is_private_folder(const std::string& path);

bool stderr_is_terminal();
// Standard input and output pass bytes as they are (Windows would turn line
// ends into CRLF and stop reading at a ^Z), for a file written or read
// through them.
void binary_standard_streams();

// Ends the process now with `code`, without waiting for or unloading
// anything: a thread still waiting on the network cannot hold the exit up.
[[noreturn]] void end_process(int code);

}  // namespace dustora::platform
