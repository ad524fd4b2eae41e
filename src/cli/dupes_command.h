#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli dupes PATH [--min BYTES] [--readers N]`: runs the duplicate
// search (N files read at once; 0, the default, lets the device decide) and
// writes its result as one JSON object; returns the process exit code.
int dupes_command(const std::string& target, std::uint64_t min_size, unsigned readers,
                  std::ostream& out, std::ostream& err);

}  // namespace dustora::cli
