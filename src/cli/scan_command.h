#pragma once

#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli scan PATH [--readers N] [--detail]`: runs the scan engine with
// `readers` threads listing folders and writes the result as one JSON object
// to `out` (with `detail`, big files as objects with their size on disk);
// returns the process exit code.
int scan_command(const std::string& target, unsigned readers, bool detail, std::ostream& out,
                 std::ostream& err);

}  // namespace dustora::cli
