#pragma once

#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli scan PATH`: runs the scan engine and writes the result as one
// JSON object to `out`; returns the process exit code.
int scan_command(const std::string& target, std::ostream& out, std::ostream& err);

}  // namespace dustora::cli
