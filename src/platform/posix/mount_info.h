#pragma once

#include <string>

namespace dustora::platform::posix {

// The text of /proc/self/mountinfo; empty when it cannot be read.
std::string read_mountinfo();

}  // namespace dustora::platform::posix
