#pragma once

#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli explain PATH`: the item record of PATH as one JSON object.
int explain_command(const std::string& path, std::ostream& out);

}  // namespace dustora::cli
