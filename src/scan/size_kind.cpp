/*
 * Chooses between a scan's length figures and its disk figures for folder totals and big files.
 * Both lookups ask has_disk_sizes first, so a result lacking a full set of disk figures is
 * answered by length.
 */
#include "scan/size_kind.h"

#include <algorithm>

namespace dustora::scan {

bool has_disk_sizes(const ScanResult& result) {
    return !result.dir_disk_sizes.empty() &&
           result.big_disk_bytes.size() == result.big_files.size();
}

bool worth_telling_both(std::uint64_t length, std::uint64_t on_disk) {
    // The smaller is taken from the larger, as unsigned values would wrap below zero. For a length
    // of 100, 110 on disk is not enough and 111 is.
    return (on_disk > length ? on_disk - length : length - on_disk) > length / 10;
}

std::optional<std::uint64_t> folder_total(const ScanResult& result, SizeKind kind,
                                          const std::string& path) {
    if (kind == SizeKind::on_disk && has_disk_sizes(result))
        return result.dir_disk_sizes.find(path);
    const auto found = result.dir_sizes.find(path);
    return found != result.dir_sizes.end() ? std::optional(found->second) : std::nullopt;
}

std::vector<SizedPath> big_files_by(const ScanResult& result, SizeKind kind) {
    std::vector<SizedPath> files = result.big_files;
    if (kind != SizeKind::on_disk || !has_disk_sizes(result))
        return files;
    // Disk bytes match the big files by index, so they are filled in before the sort moves any
    // entry.
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i].second = result.big_disk_bytes[i];
    std::stable_sort(files.begin(), files.end(),
                     [](const SizedPath& a, const SizedPath& b) { return a.second > b.second; });
    return files;
}

}  // namespace dustora::scan
