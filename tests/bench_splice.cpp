// The splice of one folder's new scan into a large result: a result of
// 1,000,000 folders (1,000 top folders of 1,000 each, each folder holding
// files of two categories), one top folder rescanned with 10,000 folders of
// its own. Prints the time of putting the result's paths in order, which
// the first splice into a result does once, and of three splices after it.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "scan/result_splice.h"

using namespace dustora::scan;

namespace {

const std::vector<std::string> kinds{"documents", "pictures"};

// `tops` folders under `root`, each holding `each` folders of 1,000 bytes
// in two files, one of each kind.
ScanResult tree(const std::string& root, int tops, int each) {
    ScanResult r;
    std::vector<FolderSpaces::Space> spaces;
    std::vector<FolderSpaces::Space> counts;
    std::vector<std::string> leaves;
    // As a scan reserves its folders.
    const auto folders = static_cast<std::size_t>(tops) * static_cast<std::size_t>(each + 1) + 1;
    r.dir_sizes.reserve(folders + folders / 16);
    const auto add = [&](const std::string& path, std::uint64_t bytes, std::uint64_t files) {
        const std::string& key = r.dir_sizes.emplace(path, bytes).first->first;
        spaces.emplace_back(key, bytes);
        counts.emplace_back(key, files);
    };
    const auto each_files = 2ULL * static_cast<std::uint64_t>(each);
    for (int t = 0; t < tops; ++t) {
        const std::string top = root + "/t" + std::to_string(t);
        for (int i = 0; i < each; ++i) {
            leaves.push_back(top + "/f" + std::to_string(i));
            add(leaves.back(), 1000, 2);
        }
        add(top, 1000ULL * static_cast<std::uint64_t>(each), each_files);
    }
    r.total_bytes = 1000ULL * static_cast<std::uint64_t>(tops) * static_cast<std::uint64_t>(each);
    r.file_count = each_files * static_cast<std::uint64_t>(tops);
    add(root, r.total_bytes, r.file_count);
    r.dir_disk_sizes = FolderSpaces(spaces);
    r.dir_file_counts = FolderSpaces(counts);
    r.total_disk_bytes = r.total_bytes;
    std::vector<FolderCategories::Own> own;
    for (const std::string& leaf : leaves) {
        own.push_back({leaf, 0, 600, 600});
        own.push_back({leaf, 1, 400, 400});
    }
    r.dir_categories = FolderCategories(kinds, own);
    r.cat_bytes = {{kinds[0], r.total_bytes / 10 * 6}, {kinds[1], r.total_bytes / 10 * 4}};
    r.cat_disk_bytes = r.cat_bytes;
    return r;
}

double splice_ms(ScanResult& result, const std::string& folder, const ScanResult& fresh) {
    const auto start = std::chrono::steady_clock::now();
    splice_folder(result, folder, &fresh, dustora::paths::Style::posix);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main() {
    ScanResult result = tree("/r", 1000, 1000);
    const auto start = std::chrono::steady_clock::now();
    result.folder_order.build(result.dir_sizes);
    const double order =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A top folder scanned again now holds 10,000 folders (in one of its
    // own); then another; then the first again, its 10,000 replaced.
    const ScanResult seven = tree("/r/t7", 1, 10000);
    const ScanResult eight = tree("/r/t8", 1, 10000);
    const double first = splice_ms(result, "/r/t7", seven);
    const double again = splice_ms(result, "/r/t8", eight);
    const double third = splice_ms(result, "/r/t7", seven);
    std::printf(
        "splice of 10,000 folders into 1,000,000 (nproc %u): %.1f ms, %.1f ms, %.1f ms (the "
        "paths put in order first: %.1f ms); root total %llu, %llu files\n",
        std::thread::hardware_concurrency(), first, again, third, order,
        static_cast<unsigned long long>(result.total_bytes),
        static_cast<unsigned long long>(result.file_count));
    return 0;
}
