#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/message_queue.h"
#include "history/history_file.h"
#include "history/history_store.h"
#include "history/scan_diff.h"

namespace dustora::history {

// The messages of the history's jobs, each job posting exactly one.
struct ScanKept {
    static constexpr std::string_view kind = "kept";
    SaveOutcome outcome;  // failed or not
};
struct ScansListed {
    static constexpr std::string_view kind = "listed";
    std::vector<ScanSummary> scans;  // newest first
    bool readable = true;            // false: the history could not be read
};
struct ScansCompared {
    static constexpr std::string_view kind = "compared";
    ScanSummary from;
    ScanSummary to;
    std::vector<Change> changes;
    bool readable = true;
};
struct HistoryCleared {
    static constexpr std::string_view kind = "cleared";
    bool done = true;
};
using HistoryMessage = std::variant<ScanKept, ScansListed, ScansCompared, HistoryCleared>;
using HistoryQueue = MessageQueue<HistoryMessage>;

// Each runs on a worker, opening the history at `path` for its own use.

// Keeps a finished scan (ScanKept), then lists its root's kept scans
// (ScansListed); `source` names the file an imported scan was read from.
void keep_scan(HistoryQueue& queue, const std::string& path, const std::string& root,
               std::shared_ptr<const scan::ScanResult> result, std::int64_t started,
               std::int64_t finished, std::int64_t now, const std::string& source = {});
// The kept scans of `root` (ScansListed); none when there is no history yet.
void list_scans(HistoryQueue& queue, const std::string& path, const std::string& root);
// What changed from the kept scan `id` to `current` (ScansCompared): to the
// kept scan `current_id` when the current one was kept, else to `current`,
// the result as it is (which may then be null only if the other is given).
void compare_scans(HistoryQueue& queue, const std::string& path, std::int64_t id,
                   std::optional<std::int64_t> current_id,
                   std::shared_ptr<const SavedScan> current);
// Forgets every kept scan (HistoryCleared).
void clear_history(HistoryQueue& queue, const std::string& path);

}  // namespace dustora::history
