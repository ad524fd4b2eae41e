#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.h"
#include "history/history_store.h"
#include "scan/scan_result.h"

namespace dustora::history {

// The history's file: history.sqlite in the program's data folder; empty
// when no data folder is known.
std::string history_path(const Environment& env);

// The history at `path` for reading, when one is there: reading never
// makes it. Throws DbError when it cannot be opened.
std::optional<HistoryStore> existing_history(const std::string& path);

// Why a scan was not kept.
enum class SaveFailure {
    no_place,     // no data folder, or it could not be made
    cannot_open,  // the file could not be opened or made, or is not the program's
    read_only,
    busy,  // another program held the history longer than the wait
    disk_full,
    damaged,  // damaged, and could not be moved aside
};

struct SaveOutcome {
    std::optional<std::int64_t> id;  // the kept scan's
    std::optional<SaveFailure> failure;
    // A damaged history found on the way was given this name beside it and
    // a new one started.
    std::string moved_aside;
};

// Keeps a finished scan in the history at `path`, making its folder and
// file (for the user alone) when missing. A file that is not a database or
// is damaged is renamed with the date of `now` (with its journal), and the
// scan is kept in a new one. `source` names the file an imported scan was
// read from, empty for a scan made here. Never throws.
SaveOutcome save_scan(const std::string& path, const std::string& root,
                      const scan::ScanResult& result, std::int64_t started, std::int64_t finished,
                      std::int64_t now, const std::string& source = {}, int busy_ms = 5000);

// Why, in a sentence for the command line.
std::string_view failure_sentence(SaveFailure failure);

// The failure a database error stands for.
SaveFailure failure_of(int sqlite_code);

}  // namespace dustora::history
