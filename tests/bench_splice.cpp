// The splice of one folder's new scan into a large result: a result of
// 1,000,000 folders (1,000 top folders of 1,000 each), one top folder
// rescanned with 10,000 folders of its own. Prints the splice's time.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "scan/result_splice.h"

using namespace dustora::scan;

namespace {

// `tops` folders under `root`, each holding `each` folders of 1,000 bytes.
ScanResult tree(const std::string& root, int tops, int each) {
    ScanResult r;
    std::vector<std::pair<std::string, std::uint64_t>> spaces;
    const auto add = [&](const std::string& path, std::uint64_t bytes) {
        r.dir_sizes[path] = bytes;
        spaces.emplace_back(path, bytes);
    };
    for (int t = 0; t < tops; ++t) {
        const std::string top = root + "/t" + std::to_string(t);
        for (int i = 0; i < each; ++i)
            add(top + "/f" + std::to_string(i), 1000);
        add(top, 1000ULL * static_cast<std::uint64_t>(each));
    }
    r.total_bytes = 1000ULL * static_cast<std::uint64_t>(tops) * static_cast<std::uint64_t>(each);
    add(root, r.total_bytes);
    std::vector<FolderSpaces::Space> views(spaces.begin(), spaces.end());
    r.dir_disk_sizes = FolderSpaces(views);
    r.total_disk_bytes = r.total_bytes;
    return r;
}

}  // namespace

int main() {
    ScanResult result = tree("/r", 1000, 1000);
    // One top folder, scanned again: it now holds 10,000 folders.
    ScanResult fresh = tree("/r/t7", 1, 10000);
    fresh.dir_sizes.erase("/r/t7");  // the fresh root is the top folder itself
    fresh.dir_sizes["/r/t7"] = fresh.total_bytes;
    const auto start = std::chrono::steady_clock::now();
    splice_folder(result, "/r/t7", &fresh, dustora::paths::Style::posix);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("splice of 10,000 folders into 1,000,000: %.1f ms; root total %llu\n", ms,
                static_cast<unsigned long long>(result.total_bytes));
    return 0;
}
