#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/environment.h"
#include "core/message_queue.h"
#include "core/worker_control.h"
#include "duplicates/fingerprint.h"
#include "platform/system.h"
#include "scan/scan_result.h"

namespace dustora::duplicates {

// One group of files with identical content.
struct DuplicateGroup {
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    std::vector<std::string> paths;  // sorted by code point, case-sensitive
    // What the walk saw of each member, in the order of `paths`; empty for a
    // group made by other means, which then tells no identity or time.
    std::vector<platform::SeenFile> seen{};
    std::vector<std::optional<std::int64_t>> modified{};
    // The member's other names (hard links) the walk met, in the order of
    // `paths`, each list sorted; the group shows one name per file, but the
    // file's data stays while any of its names does.
    std::vector<std::vector<std::string>> other_names{};

    // Groups are the same files; what was seen of them is not compared.
    bool operator==(const DuplicateGroup& other) const {
        return size == other.size && count == other.count && paths == other.paths;
    }
};

struct DuplicateResult {
    std::vector<DuplicateGroup> groups;  // largest saving first
    std::uint64_t wasted = 0;            // what keeping one copy per group frees
    // The bytes read to compare, by stage (indexed by FilePart).
    std::array<std::uint64_t, FILE_PARTS> bytes_read{};
    // Cloud files of a candidate size left out: reading them would fetch them.
    std::uint64_t cloud_skipped = 0;
    // The folders that could not be listed, or not to their end, then the
    // files of a shared size that could not be read, each in walk order.
    std::vector<scan::Unreadable> unreadable;
};

// The messages of a search: progress texts while it runs, then exactly one
// of the other three.
struct DupProgress {
    static constexpr std::string_view kind = "dup_progress";
    std::string text;  // a ready-made status line
};
struct DupDone {
    static constexpr std::string_view kind = "dup_done";
    DuplicateResult result;
};
struct DupCancelled {
    static constexpr std::string_view kind = "dup_cancelled";
};
struct DupError {
    static constexpr std::string_view kind = "dup_error";
    std::string text;
};
using DupMessage = std::variant<DupProgress, DupDone, DupCancelled, DupError>;
using DupQueue = MessageQueue<DupMessage>;
using dustora::StopFlag;

// Finds groups of identical files under a folder, each stage cheaper than
// the next and reading only the files the earlier ones left tied: equal
// size; equal first 4 KiB; equal first 64 KiB; then, for larger files, equal
// last 64 KiB, and equal content. Parts are compared by fingerprints, or
// byte for byte where that costs no more reads: side by side for a content
// class of up to 32 files, or, reading one file at a time, in memory for
// contents that fit in 64 MiB. One file at a time, every stage reads across
// all sizes in the order the disk stores the files. Every search ends with
// exactly one of DupDone, DupCancelled and DupError. The stop flag (`stop`)
// and the progress clock (`now`) come from WorkerControl.
class DuplicateEngine : public WorkerControl {
  public:
    DuplicateEngine(std::string root_path, std::uint64_t min_size,
                    std::shared_ptr<DupQueue> progress_q, std::shared_ptr<StopFlag> stop_event);

    void run();

    const std::string root;
    const std::uint64_t min_size;
    const std::shared_ptr<DupQueue> q;
    // Files read at once: 1 reads one file at a time, 0 lets the target's
    // device decide (one on a spinning disk, unless its first reads answer
    // faster than a spinning disk can). The result does not depend on it.
    unsigned readers = 0;
    // Whose trash folders the search leaves out (POSIX; on Windows the
    // Recycle Bin and the component store are left out by name).
    Environment environment = platform::current_environment();

  private:
    void _find();
};

}  // namespace dustora::duplicates
