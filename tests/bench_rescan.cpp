// A folder of 10,000 files scanned again inside a result of 1,000,000
// folders, against a new scan of that folder alone: the rescan (its scan
// and the splice) should take at most 1.2 times the scan alone. The folder
// is made on disk under the folder given (the system's temporary folder by
// default); the rest of the result is made in memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scan/folder_rescan.h"
#include "scan/result_splice.h"
#include "scan/scan_engine.h"

using namespace dustora::scan;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A result of `tops` folders under `root` of `each` folders each, its paths
// in order, as a scan hands it in.
ScanResult big_result(const std::string& root, int tops, int each) {
    ScanResult r;
    const auto folders = static_cast<std::size_t>(tops) * static_cast<std::size_t>(each + 1) + 1;
    r.dir_sizes.reserve(folders + folders / 16);
    std::vector<FolderSpaces::Space> spaces;
    for (int t = 0; t < tops; ++t) {
        const std::string top = root + "/t" + std::to_string(t);
        for (int i = 0; i < each; ++i)
            spaces.emplace_back(
                r.dir_sizes.emplace(top + "/f" + std::to_string(i), 1000).first->first, 1000);
        spaces.emplace_back(r.dir_sizes.emplace(top, 1000ULL * each).first->first, 1000ULL * each);
    }
    r.total_bytes = 1000ULL * static_cast<std::uint64_t>(tops) * static_cast<std::uint64_t>(each);
    r.file_count = r.total_bytes / 1000;
    spaces.emplace_back(r.dir_sizes.emplace(root, r.total_bytes).first->first, r.total_bytes);
    r.dir_disk_sizes = FolderSpaces(spaces);
    for (auto& space : spaces)
        space.second = 1;
    r.dir_file_counts = FolderSpaces(spaces);
    r.total_disk_bytes = r.total_bytes;
    r.folder_order.build(r.dir_sizes);
    return r;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root =
        fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) /
        ("dustora-bench-rescan-" + std::to_string(Clock::now().time_since_epoch().count()));
    const fs::path folder = root / "t7";
    // 100 folders of 100 files of 1,000 bytes.
    for (int d = 0; d < 100; ++d) {
        fs::create_directories(folder / ("d" + std::to_string(d)));
        for (int f = 0; f < 100; ++f) {
            std::ofstream(folder / ("d" + std::to_string(d)) /
                          ("file" + std::to_string(f) + ".txt"))
                << std::string(1000, 'x');
        }
    }
    const std::string folder_path = folder.string();
    std::vector<double> alone;
    std::vector<double> again;
    ScanResult result = big_result(root.string(), 1000, 1000);
    for (int run = 0; run < 7; ++run) {
        auto q = std::make_shared<ScanQueue>();
        const auto start = Clock::now();
        ScanEngine engine(folder_path, q, std::make_shared<StopFlag>(false),
                          default_readers(folder_path));
        engine.run();
        alone.push_back(ms_since(start));

        auto rq = std::make_shared<RescanQueue>();
        const auto rescan_start = Clock::now();
        FolderRescan rescan(folder_path, rq, std::make_shared<StopFlag>(false));
        rescan.run();
        auto done = rq->take();
        auto* finished = done ? std::get_if<RescanDone>(&*done) : nullptr;
        if (!finished || !finished->fresh) {
            std::fprintf(stderr, "the rescan failed\n");
            return 1;
        }
        splice_folder(result, folder_path, &*finished->fresh);
        again.push_back(ms_since(rescan_start));
    }
    fs::remove_all(root);
    const double a = median(alone);
    const double b = median(again);
    std::printf(
        "rescan of 10,000 files in 100 folders inside 1,000,000 folders (nproc %u, %u readers): "
        "%.1f ms against %.1f ms for a scan of the folder alone (%.2f times), medians of 7; "
        "root total %llu\n",
        std::thread::hardware_concurrency(), default_readers(folder_path), b, a, b / a,
        static_cast<unsigned long long>(result.total_bytes));
    return 0;
}
