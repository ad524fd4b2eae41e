#include <memory>
#include <optional>

#include "core/paths.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/win32/directory_reader.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

namespace dustora::platform {

namespace {

ListingFailure failure_of(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return ListingFailure::denied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
            return ListingFailure::gone;
        default:
            return ListingFailure::unreadable;
    }
}

}  // namespace

// Windows listings read the folder's handle (win32::DirectoryReader): each
// entry's attributes, reparse tag, length, allocated size and file id come
// with the listing, without opening any file.
struct OpenFolder {};

namespace {

// Opens `path` (in the \\?\ form, so "x." is itself) as a folder for
// listing, following a reparse point at its name only when `follow`; the
// handle, or INVALID_HANDLE_VALUE with the error left by the system.
HANDLE open_for_listing(const std::string& path, bool follow) {
    return CreateFileW(
        win32::exact_path(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

}  // namespace

struct DirListing::Impl {
    HANDLE folder = INVALID_HANDLE_VALUE;
    std::optional<win32::DirectoryReader> reader;
    ListingFailure failure = ListingFailure::none;

    // Opens `path` and checks it is a folder, and the one `expected` names
    // when that is known. A walk's root (`expected` null) that is a folder
    // link (a junction, a mount point, a symbolic link) is followed, as a
    // POSIX root is; no other folder is.
    void start(const std::string& path, const FileId* expected) {
        HANDLE handle = open_for_listing(path, false);
        FILE_ATTRIBUTE_TAG_INFO tag{};
        const auto read_tag = [&] {
            if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
                return true;
            failure = failure_of(GetLastError());
            CloseHandle(handle);
            return false;
        };
        if (handle == INVALID_HANDLE_VALUE) {
            failure = failure_of(GetLastError());
            return;
        }
        if (!read_tag())
            return;
        if (expected == nullptr && followed_as_root(tag.FileAttributes, tag.ReparseTag)) {
            CloseHandle(handle);
            handle = open_for_listing(path, true);
            if (handle == INVALID_HANDLE_VALUE) {
                failure = failure_of(GetLastError());
                return;
            }
            if (!read_tag())
                return;
        }
        const auto self = win32::handle_id(handle);
        if (!self) {
            failure = failure_of(GetLastError());
            CloseHandle(handle);
            return;
        }
        const std::uint32_t reparse =
            (tag.FileAttributes & ATTRIBUTE_REPARSE_POINT) ? tag.ReparseTag : 0;
        if (classify_windows_entry(tag.FileAttributes, reparse) != EntryKind::folder ||
            (expected != nullptr && expected->known() && *self != *expected)) {
            failure = ListingFailure::changed;
            CloseHandle(handle);
            return;
        }
        folder = handle;
        reader.emplace(folder, self->volume);
    }
};

DirListing::DirListing(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->start(path, nullptr);
}

// Opened by path again, but only while it is still a folder and, where the
// listing told its file id, the same folder.
DirListing::DirListing(const std::string& path, const FoundFolder& found)
    : impl_(std::make_unique<Impl>()) {
    impl_->start(path, &found.id);
}

DirListing::DirListing(const FoundFolder& found, const std::function<std::string()>& path)
    : DirListing(path(), found) {}

DirListing::~DirListing() {
    impl_->reader.reset();
    if (impl_->folder != INVALID_HANDLE_VALUE)
        CloseHandle(impl_->folder);
}

bool DirListing::is_open() const {
    return impl_->folder != INVALID_HANDLE_VALUE;
}

ListingFailure DirListing::failure() const {
    return impl_->failure;
}

FolderHandle DirListing::folder() const {
    return std::make_shared<OpenFolder>();
}

ReadStatus DirListing::next(DirEntry& entry) {
    if (!impl_->reader)
        return ReadStatus::failed;
    const ReadStatus status = impl_->reader->next(entry);
    if (status == ReadStatus::failed)
        impl_->failure = failure_of(impl_->reader->error());
    return status;
}

std::vector<std::string> list_names(const std::string& path) {
    std::vector<std::string> names;
    DirListing listing(path);
    DirEntry entry;
    while (listing.next(entry) == ReadStatus::entry)
        names.push_back(entry.name);
    return names;
}

}  // namespace dustora::platform
