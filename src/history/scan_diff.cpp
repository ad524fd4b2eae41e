/*
 * Matches the folders and big files of two scans by path and turns the differences into one sorted
 * list of changes. Both go through the same matching step; the files then pass a filter that drops
 * an appearance or disappearance the other side's list cannot prove. The scans are borrowed
 * through views and references, so they must stay alive and unchanged while a comparison runs.
 */
#include "history/scan_diff.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/paths.h"
#include "scan/size_kind.h"

namespace dustora::history {

namespace {

// The sizes are unsigned, so the smaller is taken from the larger: 300 to 100 gives 200, not a
// wrapped value.
std::uint64_t gap(const Change& c) {
    return c.after > c.before ? c.after - c.before : c.before - c.after;
}

// Each item of either side, by its path.
template <typename Entry, typename Bytes>
void changes_of(const std::vector<Entry>& before, const std::vector<Entry>& after, Bytes bytes,
                ChangedItem item, std::vector<Change>& out) {
    std::unordered_map<std::string_view, std::uint64_t> was;
    was.reserve(before.size());
    // A path listed twice keeps its first size (big files come largest first).
    for (const Entry& entry : before)
        was.emplace(entry.first, bytes(entry));
    // Serves twice: it skips a path repeated in `after`, and it later tells which old paths are
    // gone.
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
    // The map has no set order, so gone items stay unordered until sort_changes runs.
    for (const auto& [path, size] : was) {
        if (!seen.contains(path))
            out.push_back({std::string(path), item, ChangeKind::gone, size, 0});
    }
}

// Whether a scan could hold a file of `bytes` at `path` that its list of big
// files leaves out.
bool may_hold_unlisted(const BigFileSide& side, const std::string& path, std::uint64_t bytes) {
    // A list below the limit was not cut, so a file's absence from it counts as proof. A full one
    // also gives min_element something to find.
    if (side.files.size() < scan::BIG_FILES_KEPT)
        return false;
    const auto smallest = std::min_element(
        side.files.begin(), side.files.end(),
        [](const scan::SizedPath& a, const scan::SizedPath& b) { return a.second < b.second; });
    // A larger file would have taken the smallest one's place; one of equal size may have lost the
    // tie.
    if (bytes > smallest->second)
        return false;
    // With the smallest listed file at 500, a missing one of 300 may be there if its folder totals
    // 1000, but not if the folder totals 200 or is unknown to the scan.
    const auto total = side.folder_total(paths::parent(side.style, path));
    return total && *total >= bytes;
}

// The totals of a kept scan's folders by path, read only when a full list
// asks for them.
std::function<std::optional<std::uint64_t>(const std::string&)> folder_totals(
    const SavedScan& scan) {
    // Copies of a std::function copy its captures, so the table is shared and filled once for all
    // of them. `scan` is held by reference and must outlive the function returned.
    auto totals = std::make_shared<std::unordered_map<std::string_view, std::uint64_t>>();
    return [&scan, totals](const std::string& folder) -> std::optional<std::uint64_t> {
        if (totals->empty()) {
            totals->reserve(scan.folders.size());
            for (const auto& [path, size] : scan.folders)
                totals->emplace(path, size.bytes);
        }
        const auto found = totals->find(folder);
        return found == totals->end() ? std::nullopt : std::optional(found->second);
    };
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
    std::vector<Change> files =
        compare_big_files({before.big_files, folder_totals(before), before.summary.style},
                          {after.big_files, folder_totals(after), after.summary.style});
    changes.insert(changes.end(), std::make_move_iterator(files.begin()),
                   std::make_move_iterator(files.end()));
    sort_changes(changes);
    return changes;
}

std::vector<Change> compare_big_files(const BigFileSide& before, const BigFileSide& after) {
    std::vector<Change> changes;
    changes_of(
        before.files, after.files, [](const auto& e) { return e.second; }, ChangedItem::big_file,
        changes);
    // A gone file is tested with its old size against the newer side, a new one with its new size
    // against the older. Grown and shrunk files are listed on both sides, so they stay.
    std::erase_if(changes, [&](const Change& c) {
        return (c.kind == ChangeKind::gone && may_hold_unlisted(after, c.path, c.before)) ||
               (c.kind == ChangeKind::added && may_hold_unlisted(before, c.path, c.after));
    });
    return changes;
}

void sort_changes(std::vector<Change>& changes) {
    std::sort(changes.begin(), changes.end(), [](const Change& x, const Change& y) {
        const std::uint64_t gx = gap(x);
        const std::uint64_t gy = gap(y);
        if (gx != gy)
            return gx > gy;
        // Path, then item, settles equal gaps, which std::sort would otherwise leave in any order.
        if (x.path != y.path)
            return x.path < y.path;
        return x.item < y.item;
    });
}

SavedScan as_saved(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                   std::int64_t finished) {
    // Without disk sizes the scan's total and its folders get no value, rather than a 0 that would
    // read as a real size.
    const bool on_disk = scan::has_disk_sizes(result);
    SavedScan saved;
    // Filled by position, so the values must follow the field order of ScanSummary. The id is 0
    // because nothing has been saved yet.
    saved.summary = {0,
                     root,
                     started,
                     finished,
                     result.total_bytes,
                     on_disk ? std::optional(result.total_disk_bytes) : std::nullopt,
                     result.file_count,
                     {},
                     result.style};
    saved.folders.reserve(result.dir_sizes.size());
    for (const auto& [path, bytes] : result.dir_sizes)
        saved.folders.push_back(
            {path, {bytes, on_disk ? result.dir_disk_sizes.find(path) : std::nullopt}});
    saved.big_files = result.big_files;
    return saved;
}

}  // namespace dustora::history
