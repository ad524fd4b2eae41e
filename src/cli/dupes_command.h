#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli dupes PATH [--min BYTES]`: runs the duplicate search and
// writes its result as one JSON object; returns the process exit code.
int dupes_command(const std::string& target, std::uint64_t min_size, std::ostream& out,
                  std::ostream& err);

}  // namespace dustora::cli
