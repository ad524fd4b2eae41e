#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "cleaner/cleaner.h"
#include "core/message_queue.h"

namespace dustora::app {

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
    cleaner::EmptyResult bin;  // what stayed in the bin, when it was emptied
};
using BoostMessage = std::variant<BoostMeasured, BoostProgress, BoostCleared>;
using BoostQueue = MessageQueue<BoostMessage>;

// The Recycle Bin action's one answer: what emptying the bin did.
struct BinEmptied {
    static constexpr std::string_view kind = "emptied";
    cleaner::EmptyResult result;
};
using BinQueue = MessageQueue<std::variant<BinEmptied>>;

}  // namespace dustora::app
