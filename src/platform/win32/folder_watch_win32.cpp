#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/paths.h"
#include "platform/folder_watch.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

namespace {

constexpr DWORD watched_changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                  FILE_NOTIFY_CHANGE_ATTRIBUTES;

// One watch on the scanned root with its whole subtree: every folder below
// it is followed by it, those made later too.
class DirectoryChangesWatch : public FolderWatch {
  public:
    DirectoryChangesWatch() : buffer_(64 * 1024 / sizeof(DWORD)) {}
    ~DirectoryChangesWatch() override {
        if (folder_ != INVALID_HANDLE_VALUE) {
            CancelIoEx(folder_, &pending_);
            DWORD unused = 0;
            GetOverlappedResult(folder_, &pending_, &unused, TRUE);
            CloseHandle(folder_);
        }
        if (pending_.hEvent)
            CloseHandle(pending_.hEvent);
    }
    DirectoryChangesWatch(const DirectoryChangesWatch&) = delete;
    DirectoryChangesWatch& operator=(const DirectoryChangesWatch&) = delete;

    WatchReach follow(const std::vector<std::string>& folders, std::size_t) override {
        if (folder_ != INVALID_HANDLE_VALUE) {
            introduce(folders);
            return WatchReach::all;
        }
        if (folders.empty())
            return WatchReach::none;
        // The root: every other folder of a scan lies inside it.
        root_ = *std::min_element(
            folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        folder_ =
            CreateFileW(win32::exact_path(root_).c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        pending_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (folder_ == INVALID_HANDLE_VALUE || !pending_.hEvent || !ask())
            return WatchReach::none;
        introduce(folders);
        return WatchReach::all;
    }

    std::vector<FolderChange> wait(std::chrono::milliseconds timeout) override {
        std::vector<FolderChange> changes;
        if (!asking_) {
            Sleep(static_cast<DWORD>(timeout.count()));
            return changes;
        }
        if (WaitForSingleObject(pending_.hEvent, static_cast<DWORD>(timeout.count())) !=
            WAIT_OBJECT_0)
            return changes;
        DWORD got = 0;
        asking_ = false;
        // ERROR_NOTIFY_ENUM_DIR: the system's buffer ran over; told as lost
        // below, as a zero-length answer is.
        if (!GetOverlappedResult(folder_, &pending_, &got, FALSE) &&
            GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
            // The root itself went, or its watch ended.
            changes.push_back({FolderChange::Kind::gone, root_});
            return changes;
        }
        if (got == 0) {
            changes.push_back({FolderChange::Kind::lost, {}});
        } else {
            take(got, changes);
        }
        if (!ask())
            changes.push_back({FolderChange::Kind::gone, root_});
        return changes;
    }

  private:
    // Each folder below the root opened once after the root's watch is
    // asked for: Wine follows a subfolder of a subtree watch only from when
    // it is opened; Windows follows the whole subtree and loses nothing.
    static void introduce(const std::vector<std::string>& folders) {
        for (const std::string& folder : folders) {
            const HANDLE opened = CreateFileW(
                win32::exact_path(folder).c_str(), FILE_LIST_DIRECTORY,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (opened != INVALID_HANDLE_VALUE)
                CloseHandle(opened);
        }
    }

    bool ask() {
        ResetEvent(pending_.hEvent);
        asking_ = ReadDirectoryChangesW(folder_, buffer_.data(),
                                        static_cast<DWORD>(buffer_.size() * sizeof(DWORD)), TRUE,
                                        watched_changes, nullptr, &pending_, nullptr) != 0;
        return asking_;
    }

    // Each changed entry's folder: the root joined with the entry's relative
    // path, less its last name.
    void take(DWORD got, std::vector<FolderChange>& changes) const {
        const char* at = reinterpret_cast<const char*>(buffer_.data());
        for (DWORD offset = 0; offset < got;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at + offset);
            const std::string relative =
                win32::from_wide(info->FileName, info->FileNameLength / sizeof(wchar_t));
            const std::string path = paths::windows::join(root_, relative);
            const std::string folder = paths::windows::parent(path);
            const FolderChange change{FolderChange::Kind::entries,
                                      relative.find('\\') == std::string::npos ? root_ : folder};
            if (std::find(changes.begin(), changes.end(), change) == changes.end())
                changes.push_back(change);
            if (info->NextEntryOffset == 0)
                break;
            offset += info->NextEntryOffset;
        }
    }

    std::string root_;
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    OVERLAPPED pending_{};
    bool asking_ = false;
    std::vector<DWORD> buffer_;  // DWORD-aligned, as the call requires
};

}  // namespace

std::unique_ptr<FolderWatch> open_folder_watch() {
    return std::make_unique<DirectoryChangesWatch>();
}

}  // namespace dustora::platform
