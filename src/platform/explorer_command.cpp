/*
 * Builds the file manager's command line from a path's normalised Windows form.
 */
#include "platform/explorer_command.h"

#include "core/paths.h"

namespace dustora::platform {

std::string explorer_select_command(std::string_view path) {
    return "explorer.exe /select,\"" + paths::windows::normalise(path) + "\"";
}

}  // namespace dustora::platform
