#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/message_queue.h"
#include "core/worker_control.h"
#include "scan/folder_tree.h"
#include "scan/listing_source.h"
#include "scan/scan_result.h"

namespace dustora::scan {

struct FolderTally;

using ScanMessage = std::variant<ScanProgress, ScanDone, ScanCancelled, ScanError>;
using ScanQueue = MessageQueue<ScanMessage>;
using dustora::StopFlag;

// Threads listing folders on a spinning disk, and ahead of the walks that
// read ahead (FolderWalk): a disk answers several requests at once far
// faster than one after another, and eight keep enough of them waiting.
inline constexpr unsigned DEFAULT_READERS = 8;
// Elsewhere (solid-state, networked, or a device that cannot tell) the
// listing is bound by the processors: one reader a core, up to this many.
inline constexpr unsigned MAX_DEFAULT_READERS = 32;

// The readers a scan of `root` uses unless told otherwise.
unsigned default_readers(const std::string& root);

// How a scan keeps its folders' totals: in the result's maps by path, or in
// the engine's folder_tree alone (the maps left empty), for a caller that
// writes them out path by path and need not hold every path at once.
enum class FolderKeys { paths, tree };

// Walks a drive or folder on a worker thread and posts its messages to `q`;
// every scan ends with exactly one of ScanDone, ScanCancelled and ScanError.
// The stop flag (`stop`) and the progress clock (`now`) come from WorkerControl.
// With more than one reader, folders are listed on that many threads, this
// one included (see TreeReaders); the result is the same to the last byte
// and order.
class ScanEngine : public WorkerControl {
  public:
    ScanEngine(std::string root_path, std::shared_ptr<ScanQueue> q, std::shared_ptr<StopFlag> stop,
               unsigned readers = 1);

    void run();

    static std::string_view _quick_cat(std::string_view name);

    std::string root_path;
    std::shared_ptr<ScanQueue> q;
    std::uint64_t total_bytes = 0;
    std::uint64_t file_count = 0;
    std::unordered_map<std::string, std::uint64_t> dir_sizes;
    std::vector<SizedPath> big_files;
    CategoryBytes cat_bytes;
    std::uint64_t total_disk_bytes = 0;
    FolderSpaces dir_disk_sizes;
    FolderSpaces dir_file_counts;
    FolderCategories dir_categories;
    std::vector<std::uint64_t> big_disk_bytes;  // in the order of big_files
    CategoryBytes cat_disk_bytes;
    std::vector<Unreadable> unreadable;
    std::vector<std::string> cloud_folders;
    FolderKeys folder_keys = FolderKeys::paths;
    // Whether the result explains the volume's used space; not for a folder
    // of a finished scan scanned again, whose volume the first scan explained.
    bool account_volume = true;
    FolderTree folder_tree;  // with FolderKeys::tree, once run() has returned
    std::uint64_t shared_disk_bytes = 0;
    // Where the listings come from: the system's when none.
    std::shared_ptr<const ListingSource> listings;
    // Whether the result keeps every file's record (ScanResult::records).
    bool keep_records = true;
    FileRecords records;
    // Another way to the whole drive before the walk, in place of reading
    // its table from this process: true when it posted the scan's end.
    std::function<bool(ScanEngine&)> read_instead;

  private:
    unsigned readers_;
    void _scan(const std::string& path);
    // Adds the files of a folder's tally to the records, its categories at
    // their `places` in cat_bytes.
    void keep_files(const FolderTally& tally, std::uint32_t folder,
                    const std::vector<std::uint32_t>& places);
    // Adds a file's sizes to its category's; the category's place in cat_bytes.
    std::size_t add_category_bytes(std::string_view category, std::uint64_t size,
                                   std::uint64_t disk_size);
};

}  // namespace dustora::scan
