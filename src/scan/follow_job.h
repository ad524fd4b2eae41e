#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/message_queue.h"
#include "core/worker_control.h"
#include "platform/folder_watch.h"

namespace dustora::scan {

// The messages of a job following a scan's folders. First how far it
// reaches, then a batch of folders to scan again at most twice a second.
struct FollowReach {
    static constexpr std::string_view kind = "reach";
    platform::WatchReach reach = platform::WatchReach::all;
};
struct FollowChanges {
    static constexpr std::string_view kind = "changes";
    std::vector<std::string> folders;
    bool lost = false;  // some changes were dropped by the system
};
using FollowMessage = std::variant<FollowReach, FollowChanges>;
using FollowQueue = MessageQueue<FollowMessage>;

// The views update at most this often while changes go on.
inline constexpr std::chrono::milliseconds FOLLOW_PERIOD{500};
// How long a wait for changes lasts: a stop is seen within it.
inline constexpr std::chrono::milliseconds FOLLOW_WAIT{80};
// The most folders followed (each costs the system about a kilobyte).
inline constexpr std::size_t MOST_FOLLOWED = 100000;

// Follows `folders` (a scan's) through `watch` until stopped, and the
// folders made in a changed one from then on.
class FollowJob : public WorkerControl {
  public:
    FollowJob(std::vector<std::string> folders, std::shared_ptr<FollowQueue> q,
              std::shared_ptr<StopFlag> stop, std::unique_ptr<platform::FolderWatch> watch);
    void run();

  private:
    std::vector<std::string> folders_;
    std::shared_ptr<FollowQueue> q_;
    std::unique_ptr<platform::FolderWatch> watch_;
};

}  // namespace dustora::scan
