#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/worker_control.h"
#include "platform/listing.h"
#include "scan/listing_source.h"

namespace dustora::scan {

// One folder's listing as the reader that listed it sums it up, so that the
// scan's own thread handles folders, not entries.
struct FolderTally {
    struct Category {
        std::string_view key;  // of the file types' table, which outlives every scan
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;
    };
    struct BigFile {
        std::string path;
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;
    };
    // A file that may have several names: only its first counts on disk.
    struct SharedName {
        platform::FileId id;
        std::uint32_t category = 0;  // its place in `categories`
        std::uint32_t file = 0;      // its place in `kept_files`, when they are kept
        std::uint64_t disk = 0;
    };
    // A file of the listing, kept when the scan keeps every file.
    struct File {
        std::uint64_t bytes = 0;
        std::uint64_t disk = 0;
        std::int64_t modified = 0;
        std::uint32_t name_end = 0;  // in `file_names`, the previous file's end its start
        std::uint32_t category = 0;  // its place in `categories`
        bool has_time = false;
    };
    // What few folders hold, kept apart so that a folder without any costs
    // one pointer for all of it.
    struct Rare {
        std::vector<BigFile> big_files;  // in listing order
        std::vector<SharedName> shared_names;
        std::vector<std::string> cloud_folders;  // paths, in listing order
    };

    bool open = false;      // the folder could be opened for listing
    bool complete = false;  // and its listing read to the end
    platform::ListingFailure failure = platform::ListingFailure::none;
    std::uint64_t bytes = 0;  // of its own files
    std::uint64_t disk = 0;
    std::uint64_t files = 0;
    std::vector<Category> categories;  // in order of first occurrence in the listing
    std::unique_ptr<Rare> rare;
    std::vector<File> kept_files;  // in listing order, when kept
    std::string file_names;
};

// A folder of the tree: its name and its parent, never its whole path, so a
// folder's memory does not grow with its depth.
struct FolderNode {
    enum class State : std::uint8_t { queued, reading, read };

    std::string name;  // the root's is the path it was given
    FolderNode* parent = nullptr;
    platform::FileId id;         // as its parent's listing saw it
    std::uint64_t own_disk = 0;  // its own blocks, as its parent's listing told
    std::atomic<State> state{State::queued};
    // Set by a reader before `state` turns to read.
    FolderTally tally;
    // Its subfolders in listing order, each linking the next: they are
    // handed to the readers in parts while a long listing is still read.
    FolderNode* children = nullptr;
    FolderNode* next = nullptr;  // the next subfolder of its parent
    std::exception_ptr failure;  // what a reader's listing of it raised

    // Only while its subfolders are being opened: the folder kept open for
    // them, let go once the last is open and its listing has ended.
    platform::FolderHandle handle;
    std::atomic<std::uint32_t> unopened{0};  // its listing's own hold included
};

// The path of a folder of the tree, built from its names up to the root.
std::string path_of(const FolderNode& node);

// Lists the folders of a tree on `readers` threads, the caller's included:
// every reader keeps its own queue of folders found and not yet listed,
// takes the last one it found first (depth first, as the walk goes), and
// when it has none takes the oldest of another's, the largest piece of work
// left; only an idle reader sleeps, and only a sleeping one is woken. The
// caller takes the folders in its own order (await) and reads one itself
// when no reader has started it, so the order of the tree never depends on
// the readers. A folder of many subfolders hands them out in parts while it
// is still being listed.
class TreeReaders {
  public:
    // Listings come from `source` (the system's when none), which outlives
    // the readers. With `keep_files`, each folder's tally lists its files too.
    TreeReaders(std::string root, unsigned readers, std::shared_ptr<StopFlag> stop,
                const ListingSource* source = nullptr, bool keep_files = false);
    // Stops the readers and waits for them: none outlives the tree.
    ~TreeReaders();
    TreeReaders(const TreeReaders&) = delete;
    TreeReaders& operator=(const TreeReaders&) = delete;

    FolderNode& root() { return root_; }
    // Returns once `node` is listed: read on this thread when no reader has
    // started it, else waited for while reading other folders meanwhile. A
    // reader's failure on it is raised here.
    void await(FolderNode& node);

  private:
    struct Queue {
        std::mutex mutex;
        std::deque<FolderNode*> folders;  // the last found at the back
    };

    void serve(unsigned self);
    FolderNode* take_work(unsigned self);
    // Lists a claimed folder and queues its subfolders on `self`'s queue.
    void read(FolderNode& node, unsigned self);
    struct Found;
    struct Subfolders;
    // Lists `node` and sums its entries up; its subfolders go to `found`,
    // handed out in parts as the listing goes.
    void list(FolderNode& node, Subfolders& found);
    // Adds the subfolders found so far to `node`'s and queues them on
    // `self`'s queue; `more` tells that its listing goes on.
    void hand_out(FolderNode& node, Subfolders& found, bool more);
    // Lets the folder kept open for `node`'s subfolders go once all are open.
    static void opened_one(FolderNode& node);
    // Sleeps until there is work or the readers close; false when they close.
    bool sleep();
    bool stopped() const { return stop_->load(std::memory_order_relaxed); }
    bool ending() const { return stopped() || closing_.load(std::memory_order_relaxed); }

    std::shared_ptr<StopFlag> stop_;
    const ListingSource& source_;
    bool keep_files_;
    FolderNode root_;
    std::vector<Queue> queues_;  // one a reader, the caller's first
    // Folders' children, each block owned here and freed at the end in one
    // go: a chain of any depth is never freed recursively.
    std::vector<std::vector<std::unique_ptr<FolderNode[]>>> blocks_;
    std::atomic<std::size_t> queued_{0};
    std::atomic<unsigned> sleepers_{0};
    std::atomic<bool> closing_{false};
    std::mutex sleep_mutex_;
    std::condition_variable wake_;
    std::atomic<const FolderNode*> awaited_{nullptr};
    std::mutex await_mutex_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
};

}  // namespace dustora::scan
