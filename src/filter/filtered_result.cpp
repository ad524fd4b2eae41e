/*
 * Builds a scan result that covers only the files a filter matched. The totals come ready from the
 * outcome, while paths, largest files and categories are worked out from the records. The outcome
 * must have been made from these same records, as it refers to files and folders by place.
 */
#include "filter/filtered_result.h"

#include <algorithm>
#include <utility>

namespace dustora::filter {

scan::ScanResult filtered_result(const scan::ScanResult& result, const FilterOutcome& outcome) {
    const scan::FileRecords& records = result.records;
    scan::ScanResult filtered;
    filtered.total_bytes = outcome.bytes;
    filtered.total_disk_bytes = outcome.disk;
    filtered.file_count = outcome.count;
    filtered.unreadable = result.unreadable;
    filtered.cloud_folders = result.cloud_folders;
    filtered.style = result.style;

    // Each path from its parent's, as every folder comes after its parent.
    std::vector<std::string> paths(records.folder_count());
    std::vector<scan::FolderSpaces::Space> spaces;
    for (std::uint32_t i = 0; i < records.folder_count(); ++i) {
        const std::uint32_t parent = records.parent(i);
        // Folders without a match are left out, except the root. A kept folder's parent is kept
        // too, since its count includes its subfolders, so paths[parent] is filled by now.
        if (i > 0 && outcome.folder_files[i] == 0)
            continue;
        paths[i] = parent == scan::FileRecords::NO_PARENT
                       ? std::string(records.folder_name(i))
                       : records.join(paths[parent], records.folder_name(i));
    }
    for (std::uint32_t i = 0; i < records.folder_count(); ++i) {
        if (i > 0 && outcome.folder_files[i] == 0)
            continue;
        spaces.emplace_back(paths[i], outcome.folder_disk[i]);
    }
    // Has to come before the loop below, which moves the strings out of paths.
    filtered.dir_disk_sizes = scan::FolderSpaces(spaces);
    filtered.dir_sizes.reserve(spaces.size());
    for (std::uint32_t i = 0; i < records.folder_count(); ++i) {
        if (i == 0 || outcome.folder_files[i] > 0)
            filtered.dir_sizes.emplace(std::move(paths[i]), outcome.folder_bytes[i]);
    }

    // Both lists are filled together, so a place in one is the same file in the other; the order
    // is by size, not by size on disk.
    for (const std::uint32_t i : largest(records, outcome, scan::BIG_FILES_KEPT)) {
        filtered.big_files.emplace_back(records.path(i), records.file(i).bytes);
        filtered.big_disk_bytes.push_back(records.file(i).disk);
    }

    // The categories in the scan's order, those with a match alone.
    std::vector<std::uint64_t> bytes(records.categories().size(), 0);
    std::vector<std::uint64_t> disk(records.categories().size(), 0);
    // A flag of its own, since a category whose matches are all empty files has 0 bytes but is
    // still kept.
    std::vector<char> met(records.categories().size(), 0);
    for (const std::uint32_t i : outcome.matches) {
        const scan::FileRecords::File& file = records.file(i);
        bytes[file.category] += file.bytes;
        disk[file.category] += file.disk;
        met[file.category] = 1;
    }
    const auto kept = static_cast<std::size_t>(std::count(met.begin(), met.end(), 1));
    filtered.cat_bytes.resize(kept);
    filtered.cat_disk_bytes.resize(kept);
    // `at` advances only for kept categories: with met 1, 0, 1 the third category lands in place 1
    // of both lists.
    for (std::size_t c = 0, at = 0; c < met.size(); ++c) {
        if (!met[c])
            continue;
        filtered.cat_bytes[at].first = records.categories()[c];
        filtered.cat_bytes[at].second = bytes[c];
        filtered.cat_disk_bytes[at].first = records.categories()[c];
        filtered.cat_disk_bytes[at].second = disk[c];
        ++at;
    }
    return filtered;
}

}  // namespace dustora::filter
