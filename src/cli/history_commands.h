#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "scan/scan_result.h"

namespace dustora::cli {

// The root a scan is kept under: the folder's real path, so that the same
// folder named two ways shares one history.
std::string history_root(const std::string& target);

// Keeps a finished scan of `root` in the program's history, `source` naming
// the file it was imported from (empty for a scan made here); returns the
// exit code, 1 with a sentence on `err` when it was not kept.
int keep_in_history(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                    std::int64_t finished, const std::string& source, std::ostream& err);

// `dustora-cli history [ROOT]`: the kept scans, of ROOT or of every root,
// newest first, as {"scans": [...]}; returns the process exit code.
int history_command(const std::optional<std::string>& root, std::ostream& out, std::ostream& err);

// `dustora-cli diff ROOT [--since ID|DATE]`: what changed from the named
// scan of ROOT (by default the one before the newest) to the newest; exit
// code 1, with a sentence, when ROOT has fewer than two kept scans.
int diff_command(const std::string& root, const std::optional<std::string>& since,
                 std::ostream& out, std::ostream& err);

}  // namespace dustora::cli
