#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/folder_watch.h"

namespace dustora::platform {

namespace {

// What changes a folder's entries, and the ends of its own watch. A link at
// the path is not followed; the entries of an unlinked file still open
// are no change of the folder's.
constexpr std::uint32_t followed_events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                          IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                          IN_MOVE_SELF;
constexpr std::uint32_t watch_flags =
    followed_events | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

class InotifyWatch : public FolderWatch {
  public:
    InotifyWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~InotifyWatch() override {
        if (fd_ >= 0)
            close(fd_);
    }
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    WatchReach follow(const std::vector<std::string>& folders, std::size_t most) override {
        if (fd_ < 0)
            return WatchReach::none;
        for (const std::string& folder : folders) {
            if (followed_.contains(folder))
                continue;
            if (folders_.size() >= most)
                return WatchReach::limited;
            const int wd = inotify_add_watch(fd_, folder.c_str(), watch_flags);
            if (wd < 0) {
                // The user's watches are used up: the rest stay unfollowed.
                if (errno == ENOSPC || errno == ENOMEM)
                    return WatchReach::limited;
                continue;  // gone, or not a folder any more: its rescan tells
            }
            folders_[wd] = folder;
            followed_.emplace(folder, wd);
        }
        return WatchReach::all;
    }

    std::vector<FolderChange> wait(std::chrono::milliseconds timeout) override {
        std::vector<FolderChange> changes;
        if (fd_ < 0)
            return changes;
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0)
            return changes;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
                take(event, changes);
            }
        }
        return changes;
    }

  private:
    void take(const inotify_event& event, std::vector<FolderChange>& changes) {
        if (event.mask & IN_Q_OVERFLOW) {
            changes.push_back({FolderChange::Kind::lost, {}});
            return;
        }
        const auto found = folders_.find(event.wd);
        if (found == folders_.end())
            return;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            changes.push_back({FolderChange::Kind::gone, found->second});
            // The watch ends: a folder made again at the path is followed anew.
            if (event.mask & IN_MOVE_SELF)
                inotify_rm_watch(fd_, event.wd);
            followed_.erase(found->second);
            folders_.erase(found);
            return;
        }
        changes.push_back({FolderChange::Kind::entries, found->second});
    }

    int fd_;
    std::unordered_map<int, std::string> folders_;
    std::unordered_map<std::string, int> followed_;
};

}  // namespace

std::unique_ptr<FolderWatch> open_folder_watch() {
    return std::make_unique<InotifyWatch>();
}

}  // namespace dustora::platform
