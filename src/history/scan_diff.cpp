#include "history/scan_diff.h"

#include <algorithm>
#include <map>

#include "scan/size_kind.h"

namespace dustora::history {

namespace {

std::uint64_t gap(const Change& c) {
    return c.after > c.before ? c.after - c.before : c.before - c.after;
}

// Both sides sorted by path, walked together.
template <typename Side>
void merge(const Side& before, const Side& after, ChangedItem item, std::vector<Change>& out) {
    const auto bytes = [](const auto& entry) -> std::uint64_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(entry.second)>, FolderSize>)
            return entry.second.bytes;
        else
            return entry.second;
    };
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            out.push_back({b->first, item, ChangeKind::gone, bytes(*b), 0});
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            out.push_back({a->first, item, ChangeKind::added, 0, bytes(*a)});
            ++a;
        } else {
            const std::uint64_t was = bytes(*b);
            const std::uint64_t is = bytes(*a);
            if (was != is)
                out.push_back(
                    {a->first, item, is > was ? ChangeKind::grown : ChangeKind::shrunk, was, is});
            ++a;
            ++b;
        }
    }
}

std::map<std::string, std::uint64_t> by_path(const std::vector<scan::SizedPath>& files) {
    // A path listed twice keeps its first size, as the list is largest first.
    std::map<std::string, std::uint64_t> sorted;
    for (const auto& [path, bytes] : files)
        sorted.emplace(path, bytes);
    return sorted;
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
    merge(before.folders, after.folders, ChangedItem::folder, changes);
    merge(by_path(before.big_files), by_path(after.big_files), ChangedItem::big_file, changes);
    std::sort(changes.begin(), changes.end(), [](const Change& x, const Change& y) {
        const std::uint64_t gx = gap(x);
        const std::uint64_t gy = gap(y);
        if (gx != gy)
            return gx > gy;
        if (x.path != y.path)
            return x.path < y.path;
        return x.item < y.item;
    });
    return changes;
}

SavedScan as_saved(const std::string& root, const scan::ScanResult& result, std::int64_t started,
                   std::int64_t finished) {
    const bool on_disk = scan::has_disk_sizes(result);
    SavedScan saved;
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
    std::sort(saved.folders.begin(), saved.folders.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    saved.big_files = result.big_files;
    return saved;
}

}  // namespace dustora::history
