// Times the scan of a made-up tree far larger than any on a test machine:
// 10,000,000 files in 1,000,000 folders (1,000 top folders of 1,000 folders,
// each holding 10 files), listed through the scan's listing seam with no
// tree on disk, and prints the time per file and the result's memory per
// folder and per file (the heap the result holds once the scan is over),
// with the part of it that is the folders' path text.
// Not a test: prints the figures.
//   dustora-bench-scan-synthetic [READERS]   (one a core by default)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "scan/scan_engine.h"

using namespace dustora;

namespace {

constexpr unsigned tops = 1000;
constexpr unsigned each = 1000;
constexpr unsigned files = 10;
const char* const extensions[files] = {".txt", ".jpg", ".mp4", ".dll", ".zip",
                                       ".log", ".png", ".so",  ".h",   ""};

// A folder of the tree, known by its name: the root, "tN" or "sN".
class MadeUpListing final : public scan::SourceListing {
  public:
    explicit MadeUpListing(char level) : level_(level) {}

    bool is_open() const override { return true; }
    platform::ListingFailure failure() const override { return platform::ListingFailure::none; }
    platform::FolderHandle folder() const override { return nullptr; }

    platform::ReadStatus next(platform::DirEntry& entry) override {
        const unsigned count = level_ == 's' ? files : level_ == 't' ? each : tops;
        if (at_ == count)
            return platform::ReadStatus::end;
        const unsigned i = at_++;
        entry.modified = 0;
        entry.links = 1;
        entry.attributes_read = true;
        if (level_ == 's') {
            entry.name = "f" + std::to_string(i) + extensions[i];
            entry.kind = platform::EntryKind::file;
            entry.size = 1000 + 100 * i;
            entry.disk_size = 4096;
        } else {
            entry.name = (level_ == 't' ? "s" : "t") + std::to_string(i);
            entry.kind = platform::EntryKind::folder;
            entry.size = 0;
            entry.disk_size = 4096;
        }
        entry.id = {1, ++ids_};
        return platform::ReadStatus::entry;
    }

  private:
    char level_;
    unsigned at_ = 0;
    std::uint64_t ids_ = 0;
};

class MadeUpTree final : public scan::ListingSource {
  public:
    std::unique_ptr<scan::SourceListing> root(const std::string&) const override {
        return std::make_unique<MadeUpListing>('r');
    }
    std::unique_ptr<scan::SourceListing> found(const platform::FoundFolder& found,
                                               const std::function<std::string()>&) const override {
        return std::make_unique<MadeUpListing>(found.name.front());
    }
};

std::size_t heap_in_use() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned readers =
        argc > 1 ? static_cast<unsigned>(std::stoul(argv[1])) : std::thread::hardware_concurrency();
    const std::size_t before = heap_in_use();
    scan::ScanResult result;
    double seconds = 0;
    {
        auto queue = std::make_shared<scan::ScanQueue>();
        scan::ScanEngine engine("/made-up", queue, std::make_shared<scan::StopFlag>(false),
                                readers);
        engine.listings = std::make_shared<MadeUpTree>();
        const auto started = std::chrono::steady_clock::now();
        engine.run();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        while (auto message = queue->take()) {
            if (auto* done = std::get_if<scan::ScanDone>(&*message))
                result = std::move(done->result);
        }
    }
    const std::size_t held = heap_in_use() - before;
    std::size_t path_text = 0;
    for (const auto& [path, bytes] : result.dir_sizes)
        path_text += path.size();
    const double folders = static_cast<double>(result.dir_sizes.size());
    const double file_count = static_cast<double>(result.file_count);
    if (result.dir_sizes.empty() || result.file_count == 0) {
        std::fprintf(stderr, "the scan gave no result\n");
        return 1;
    }
    std::printf("%u readers: %.0f folders, %.0f files, %.2f s, %.0f ns a file\n", readers, folders,
                file_count, seconds, seconds * 1e9 / file_count);
    std::printf(
        "result: %.1f MiB; %.1f B a folder (%.1f B of it its path's text, %.1f B beyond), "
        "%.1f B a file\n",
        static_cast<double>(held) / 1048576.0, static_cast<double>(held) / folders,
        static_cast<double>(path_text) / folders,
        (static_cast<double>(held) - static_cast<double>(path_text)) / folders,
        static_cast<double>(held) / file_count);
    return 0;
}
