#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "platform/folder_watch.h"

namespace dustora::scan {

// The folders a watch's changes ask to be scanned again, gathered so that
// the views follow at most once a `period`: a burst of changes becomes one
// rescan of each folder it touched, taken when the period since the last
// batch has passed.
class ChangeGather {
  public:
    using Clock = std::chrono::steady_clock;
    struct Batch {
        // Each changed folder once, none inside another of them, in the
        // order first seen.
        std::vector<std::string> folders;
        bool lost = false;  // the system dropped changes: some are not here
        bool operator==(const Batch&) const = default;
    };

    explicit ChangeGather(std::chrono::milliseconds period,
                          paths::Style style = paths::native_style);

    void add(const platform::FolderChange& change);
    // The batch once `period` has passed since the last one was taken;
    // nothing before, or when nothing changed.
    std::optional<Batch> take(Clock::time_point now);

  private:
    std::chrono::milliseconds period_;
    paths::Style style_;
    Batch pending_;
    std::optional<Clock::time_point> last_;
};

}  // namespace dustora::scan
