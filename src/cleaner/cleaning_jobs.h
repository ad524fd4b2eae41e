#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cleaner/cleaner.h"
#include "cleaner/junk_candidates.h"
#include "core/environment.h"
#include "core/message_queue.h"
#include "core/worker_control.h"

// The cleaning jobs: each runs on a worker thread and tells what it did on
// its own queue, for the window to show and the command line to print.
namespace dustora::cleaner {

// What the speed-up's workers tell the window.
struct BoostMeasured {
    static constexpr std::string_view kind = "measured";
    std::string root;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    std::uint64_t rb_size = 0;
    std::uint64_t rb_items = 0;
};
struct BoostProgress {
    static constexpr std::string_view kind = "progress";
    std::uint64_t deleted = 0;
    std::uint64_t freed = 0;
};
struct BoostCleared {
    static constexpr std::string_view kind = "cleared";
    std::uint64_t freed = 0;
    std::uint64_t deleted = 0;
    std::uint64_t skipped = 0;
    std::uint64_t bin_freed = 0;
    bool bin_ok = true;
    EmptyResult bin;                // what stayed in the bin, when it was emptied
    std::vector<ItemFailure> kept;  // folders the clearing kept whole, and why
};
using BoostMessage = std::variant<BoostMeasured, BoostProgress, BoostCleared>;
using BoostQueue = MessageQueue<BoostMessage>;

// The Recycle Bin action's one answer: what emptying the bin did.
struct BinEmptied {
    static constexpr std::string_view kind = "emptied";
    EmptyResult result;
};
using BinQueue = MessageQueue<std::variant<BinEmptied>>;

// What the junk scan's worker tells the window.
struct JunkRowFound {
    static constexpr std::string_view kind = "row";
    std::string path;
    std::string label;
    JunkKind row_kind = JunkKind::clean;
    std::uint64_t size = 0;
};
struct JunkScanDone {
    static constexpr std::string_view kind = "done";
};
using JunkScanQueue = MessageQueue<std::variant<JunkRowFound, JunkScanDone>>;

// What the junk cleaning's worker tells the window.
struct JunkRowCleaned {
    static constexpr std::string_view kind = "row";
    int row = 0;
    std::uint64_t size = 0;         // what the folder still holds
    std::uint64_t freed = 0;        // what its cleaning freed
    std::uint64_t skipped = 0;      // the items it left, in use or not ours to delete
    std::vector<ItemFailure> kept;  // the folders it kept whole, and why
};
struct JunkCleanDone {
    static constexpr std::string_view kind = "done";
    std::uint64_t freed = 0;
    std::uint64_t skipped = 0;
    std::vector<ItemFailure> kept;
};
using JunkCleanQueue = MessageQueue<std::variant<JunkRowCleaned, JunkCleanDone>>;

// The speed-up's first half: the size of the temporary folder `root` and of
// the Recycle Bin; posts one BoostMeasured.
void measure_speed_up(const std::string& root, const Environment& env, BoostQueue& q);
// Its second half: clears `root` when it held files (`count`), then empties
// the Recycle Bin when it held items (`rb_items`, `rb_size` bytes); posts
// BoostProgress while clearing, then one BoostCleared.
void clear_speed_up(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
                    std::uint64_t rb_items, const Environment& env, BoostQueue& q);
// Empties the Recycle Bin; posts one BinEmptied.
void empty_bin(const Environment& env, BinQueue& q);
// Measures each junk candidate; posts a JunkRowFound for each row to show,
// then one JunkScanDone.
void scan_junk(const std::vector<JunkCandidate>& candidates, const Environment& env,
               JunkScanQueue& q);
// Clears each (row, folder) in turn, the folders themselves staying; posts
// the size left in each as JunkRowCleaned, then one JunkCleanDone with the
// bytes freed, the files that stayed and the folders kept whole. Once `stop`
// is set, the folder being cleared is finished and no other is begun.
void clean_junk(const std::vector<std::pair<int, std::string>>& rows, JunkCleanQueue& q,
                const StopFlag* stop = nullptr);

}  // namespace dustora::cleaner
