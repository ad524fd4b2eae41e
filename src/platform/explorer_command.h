#pragma once

#include <string>
#include <string_view>

namespace dustora::platform {

// The command line that shows `path` selected in the Windows file manager:
// "/select," and the normalised path in quotes. The file manager takes the
// plain form only, so a long path is not given the \\?\ prefix.
std::string explorer_select_command(std::string_view path);

}  // namespace dustora::platform
