#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace dustora::platform {

// What a watch saw: the entries of `folder` changed (a file or folder in it
// made, removed, renamed or written), `folder` itself went (removed, moved
// away, or its watch ended), or changes were lost (the system's queue ran
// over; `folder` is empty).
struct FolderChange {
    enum class Kind { entries, gone, lost };
    Kind kind = Kind::entries;
    std::string folder;
    bool operator==(const FolderChange&) const = default;
};

// How far a watch reaches: every folder asked for; the system's limit met
// (the folders past it are not followed); or no notifications at all here
// (a file system that sends none).
enum class WatchReach { all, limited, none };

// Follows folders for changes of their entries (not of their subfolders'
// entries: each folder is followed by itself). A link is not followed.
class FolderWatch {
  public:
    virtual ~FolderWatch() = default;
    // Follows each of `folders`, at most `most` in all (the system's own
    // limit may come first); one already followed costs nothing more.
    virtual WatchReach follow(const std::vector<std::string>& folders, std::size_t most) = 0;
    // Waits up to `timeout` for changes and gives them in the order seen.
    virtual std::vector<FolderChange> wait(std::chrono::milliseconds timeout) = 0;
};

// The system's watch: inotify on Linux; elsewhere one that reaches nothing.
std::unique_ptr<FolderWatch> open_folder_watch();

}  // namespace dustora::platform
