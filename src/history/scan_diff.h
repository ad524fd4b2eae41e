#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_store.h"

namespace dustora::history {

enum class ChangeKind { grown, shrunk, added, gone };
enum class ChangedItem { folder, big_file };

// How one folder or big file differs between two scans of a root; a size
// is 0 on the side where the item is not.
struct Change {
    std::string path;
    ChangedItem item = ChangedItem::folder;
    ChangeKind kind = ChangeKind::grown;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    bool operator==(const Change&) const = default;
};

// Two kept scans and what changed from the first to the second.
struct ScanComparison {
    ScanSummary from;
    ScanSummary to;
    std::vector<Change> changes;
};

// The name of a kind of change in the command line's output.
std::string_view change_name(ChangeKind kind);

// What changed from `before` to `after`: every folder that grew, shrank,
// appeared or went (a renamed folder is one gone and one new), and every big
// file that appeared, went or changed size; the largest change in bytes
// first, equal ones by path. Identical scans give nothing.
std::vector<Change> compare(const SavedScan& before, const SavedScan& after);

// One side of a comparison of big files: the list its scan kept (the
// largest, cut at scan::BIG_FILES_KEPT) and the total its scan gives a folder
// (nothing for a folder it does not hold), in the form of its paths.
struct BigFileSide {
    const std::vector<scan::SizedPath>& files;
    std::function<std::optional<std::uint64_t>(const std::string& folder)> folder_total;
    paths::Style style = paths::native_style;
};

// What changed among the big files. A file missing from one side's list
// counts as gone (or, from the other side, as new) only when that side's scan
// proves it is not there at its size: a full list may leave it out for larger
// files, so it stays unreported while it is no larger than the smallest
// listed file and its folder on that side holds at least its size.
std::vector<Change> compare_big_files(const BigFileSide& before, const BigFileSide& after);

// Orders changes as compare() gives them: the largest change in bytes
// first, equal ones by path, a folder before a file of the same path.
void sort_changes(std::vector<Change>& changes);

// A result as the history would keep it, so that a scan can be compared
// before, or without, being saved.
SavedScan as_saved(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                   std::int64_t finished);

}  // namespace dustora::history
