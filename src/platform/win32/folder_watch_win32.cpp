#include "platform/folder_watch.h"

namespace dustora::platform {

namespace {

// No notifications are asked of Windows yet: every folder is left to its
// rescan, and the window says so.
class NoWatch : public FolderWatch {
  public:
    WatchReach follow(const std::vector<std::string>&, std::size_t) override {
        return WatchReach::none;
    }
    std::vector<FolderChange> wait(std::chrono::milliseconds) override { return {}; }
};

}  // namespace

std::unique_ptr<FolderWatch> open_folder_watch() {
    return std::make_unique<NoWatch>();
}

}  // namespace dustora::platform
