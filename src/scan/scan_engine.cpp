#include "scan/scan_engine.h"

#include <exception>

#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "scan/folder_walk.h"
#include "scan/link_test.h"

namespace dustora::scan {

namespace {

constexpr auto progress_interval = std::chrono::milliseconds(150);

}  // namespace

ScanEngine::ScanEngine(std::string root_path_, std::shared_ptr<ScanQueue> q_,
                       std::shared_ptr<StopFlag> stop_, unsigned readers)
    : WorkerControl{std::move(stop_)},
      root_path(std::move(root_path_)),
      q(std::move(q_)),
      readers_(readers) {}

std::string_view ScanEngine::_quick_cat(std::string_view name) {
    return fileinfo::category_of(name);
}

void ScanEngine::add_category_bytes(std::string_view category, std::uint64_t size) {
    for (auto& [key, bytes] : cat_bytes) {
        if (key == category) {
            bytes += size;
            return;
        }
    }
    cat_bytes.emplace_back(std::string(category), size);
}

// Folders are kept in visiting order with their parent's index; as every
// folder is visited after its parent, one backward pass adds each total into
// its parent's, children first.
void ScanEngine::_scan(const std::string& path) {
    FolderWalk walk(path, readers_, stop);
    std::vector<std::string> visited;
    std::vector<std::size_t> parents;
    std::vector<std::uint64_t> totals;
    Clock::time_point last_report = now();
    platform::DirEntry entry;

    for (;;) {
        if (stopped())
            return;
        auto folder = walk.next();
        if (!folder)
            break;
        const std::size_t index = folder->index;
        visited.push_back(std::move(folder->path));
        parents.push_back(folder->parent);
        totals.push_back(0);
        const std::string& current = visited.back();

        FolderListing& listing = walk.listing();
        if (!listing.is_open())
            continue;
        bool complete = false;
        for (;;) {
            if (stopped())
                return;
            const platform::ReadStatus status = listing.next(entry);
            if (status != platform::ReadStatus::entry) {
                complete = status == platform::ReadStatus::end;
                break;
            }
            if (is_link(entry))
                continue;
            if (entry.kind == platform::EntryKind::folder) {
                walk.enter(paths::native::join(current, entry.name), entry);
            } else if (entry.kind == platform::EntryKind::file) {
                totals[index] += entry.size;
                total_bytes += entry.size;
                ++file_count;
                add_category_bytes(_quick_cat(entry.name), entry.size);
                if (entry.size >= BIG_FILE_BYTES) {
                    big_files.emplace_back(paths::native::join(current, entry.name), entry.size);
                }
            }
        }
        if (complete && now() - last_report > progress_interval) {
            q->post(ScanProgress{current, total_bytes, file_count});
            last_report = now();
        }
    }
    if (stopped())
        return;

    for (std::size_t i = visited.size(); i-- > 1;) {
        totals[parents[i]] += totals[i];
    }
    dir_sizes.reserve(visited.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        dir_sizes.emplace(std::move(visited[i]), totals[i]);
    }
}

// Everything after the walk, the result's sorting and building included, is
// inside the guard: a worker's failure must reach the window as an error, never
// end the program.
void ScanEngine::run() {
    try {
        _scan(root_path);
        if (stopped()) {
            q->post(ScanCancelled{});
            return;
        }
        std::stable_sort(
            big_files.begin(), big_files.end(),
            [](const SizedPath& a, const SizedPath& b) { return a.second > b.second; });
        if (big_files.size() > BIG_FILES_KEPT) {
            big_files.resize(BIG_FILES_KEPT);
        }
        ScanResult result;
        result.dir_sizes = std::move(dir_sizes);
        result.big_files = std::move(big_files);
        result.total_bytes = total_bytes;
        result.file_count = file_count;
        result.cat_bytes = std::move(cat_bytes);
        q->post(ScanDone{std::move(result)});
    } catch (const std::exception& e) {
        q->post(ScanError{e.what()});
    } catch (...) {
        q->post(ScanError{UNKNOWN_FAILURE});
    }
}

}  // namespace dustora::scan
