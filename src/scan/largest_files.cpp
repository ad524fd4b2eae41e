/*
 * Cuts a list of files and their matching disk sizes to the largest by sorting indices, so one
 * order serves both vectors.
 */
#include "scan/largest_files.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace dustora::scan {

void keep_largest(std::vector<SizedPath>& files, std::vector<std::uint64_t>& disk) {
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&files](std::size_t a, std::size_t b) {
        return files[a].second > files[b].second;
    });
    order.resize(std::min(order.size(), BIG_FILES_KEPT));
    std::vector<SizedPath> kept;
    std::vector<std::uint64_t> kept_disk;
    kept.reserve(order.size());
    kept_disk.reserve(order.size());
    for (const std::size_t i : order) {
        // Each index occurs once, so no entry is moved twice; `disk` must be at least as long as
        // `files`.
        kept.push_back(std::move(files[i]));
        kept_disk.push_back(disk[i]);
    }
    files = std::move(kept);
    disk = std::move(kept_disk);
}

}  // namespace dustora::scan
