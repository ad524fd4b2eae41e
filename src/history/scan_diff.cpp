/*
 * Finds what differs between two scans by hashing one side's paths and walking the other, once for
 * folders and once for big files, into one list that is sorted at the end. A fresh scan result can
 * be brought into the same SavedScan form first, and so stand on either side. Folders are compared
 * by their logical bytes; their sizes on disk play no part in the difference.
 */
#include "history/scan_diff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "scan/size_kind.h"

namespace dustora::history {

namespace {

// Takes the smaller from the larger because the sizes are unsigned: 5 to 3 gives 2, not a wrapped
// value near 2^64.
std::uint64_t gap(const Change& c) {
    return c.after > c.before ? c.after - c.before : c.before - c.after;
}

// Each item of either side, by its path.
template <typename Entry, typename Bytes>
void changes_of(const std::vector<Entry>& before, const std::vector<Entry>& after, Bytes bytes,
                ChangedItem item, std::vector<Change>& out) {
    // The keys only view the paths held in `before`, as those of `seen` view `after`, so neither
    // vector may change while this runs.
    std::unordered_map<std::string_view, std::uint64_t> was;
    was.reserve(before.size());
    // A path listed twice keeps its first size (big files come largest first).
    for (const Entry& entry : before)
        was.emplace(entry.first, bytes(entry));
    std::unordered_set<std::string_view> seen;
    seen.reserve(after.size());
    for (const Entry& entry : after) {
        if (!seen.insert(entry.first).second)
            continue;
        const std::uint64_t is = bytes(entry);
        const auto found = was.find(entry.first);
        if (found == was.end()) {
            out.push_back({entry.first, item, ChangeKind::added, 0, is});
        } else if (found->second != is) {
            out.push_back({entry.first, item,
                           is > found->second ? ChangeKind::grown : ChangeKind::shrunk,
                           found->second, is});
        }
    }
    // This walk goes in hash order, so the result is only repeatable once sorted.
    for (const auto& [path, size] : was) {
        if (!seen.contains(path))
            out.push_back({std::string(path), item, ChangeKind::gone, size, 0});
    }
}

}  // namespace

std::string_view change_name(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::grown:
            return "grown";
        case ChangeKind::shrunk:
            return "shrunk";
        case ChangeKind::added:
            return "new";
        case ChangeKind::gone:
            return "gone";
    }
    return {};
}

std::vector<Change> compare(const SavedScan& before, const SavedScan& after) {
    std::vector<Change> changes;
    changes_of(
        before.folders, after.folders, [](const auto& e) { return e.second.bytes; },
        ChangedItem::folder, changes);
    changes_of(
        before.big_files, after.big_files, [](const auto& e) { return e.second; },
        ChangedItem::big_file, changes);
    sort_changes(changes);
    return changes;
}

void sort_changes(std::vector<Change>& changes) {
    // Path and item settle ties because std::sort may reorder equal elements: changes of 10 to 30
    // and 50 to 30 both have a gap of 20, so their paths decide.
    std::sort(changes.begin(), changes.end(), [](const Change& x, const Change& y) {
        const std::uint64_t gx = gap(x);
        const std::uint64_t gy = gap(y);
        if (gx != gy)
            return gx > gy;
        if (x.path != y.path)
            return x.path < y.path;
        return x.item < y.item;
    });
}

SavedScan as_saved(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                   std::int64_t finished) {
    const bool on_disk = scan::has_disk_sizes(result);
    SavedScan saved;
    // The id stays 0, as no stored scan stands behind this one.
    saved.summary = {0,
                     root,
                     started,
                     finished,
                     result.total_bytes,
                     on_disk ? std::optional(result.total_disk_bytes) : std::nullopt,
                     result.file_count};
    saved.folders.reserve(result.dir_sizes.size());
    for (const auto& [path, bytes] : result.dir_sizes)
        saved.folders.push_back(
            {path, {bytes, on_disk ? result.dir_disk_sizes.find(path) : std::nullopt}});
    saved.big_files = result.big_files;
    return saved;
}

}  // namespace dustora::history
