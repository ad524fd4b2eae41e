/*
 * Defines what two background workers, one scanning for junk and one cleaning it, queue for the
 * window. Row messages keep the page polling and a done message ends it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "cleaner/junk_candidates.h"
#include "core/message_queue.h"

namespace dustora::app {

// What the junk scan's worker tells the window.
struct JunkRowFound {
    static constexpr std::string_view kind = "row";
    std::string path;
    std::string label;
    cleaner::JunkKind row_kind = cleaner::JunkKind::clean;
    std::uint64_t size = 0;
};
struct JunkScanDone {
    static constexpr std::string_view kind = "done";
};
using JunkScanQueue = MessageQueue<std::variant<JunkRowFound, JunkScanDone>>;

// What the junk cleaning's worker tells the window.
struct JunkRowCleaned {
    static constexpr std::string_view kind = "row";
    // The id the page gave the row, not its position in the list.
    int row = 0;
    // Replaces the size the page holds for the row.
    std::uint64_t size = 0;
};
struct JunkCleanDone {
    static constexpr std::string_view kind = "done";
    std::uint64_t freed = 0;
    // Files left in place; the page mentions them only when above zero.
    std::uint64_t skipped = 0;
};
using JunkCleanQueue = MessageQueue<std::variant<JunkRowCleaned, JunkCleanDone>>;

}  // namespace dustora::app
