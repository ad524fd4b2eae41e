#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace dustora::cli {

// `dustora-cli scan PATH --filter TEXT [--readers N] [--detail]`: scans PATH
// and prints the result as `scan` does, counting only the files the filter
// matches (filter::parse_filter reads TEXT). A filter that cannot be used
// ends with a sentence and exit status 2. Returns the exit status.
int filtered_scan_command(const std::string& target, const std::string& filter, unsigned readers,
                          bool detail, std::ostream& out, std::ostream& err);

// `dustora-cli stats PATH [--filter TEXT] [--readers N]`: scans PATH and
// prints its files by year of last change, by size in powers of two (with
// the median and the 90th and 99th percentiles) and by extension, as JSON.
int stats_command(const std::string& target, const std::optional<std::string>& filter,
                  unsigned readers, std::ostream& out, std::ostream& err);

}  // namespace dustora::cli
