#include <cstddef>
#include <memory>

#include "core/paths.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

namespace dustora::platform {

namespace {

HANDLE find_first(const std::string& folder, WIN32_FIND_DATAW& data) {
    const std::wstring pattern = win32::api_path(paths::windows::join(folder, "*"));
    return FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                            FIND_FIRST_EX_LARGE_FETCH);
}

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

bool is_dot_entry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) ||
           (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

}  // namespace

// Windows listings read the folder's handle with FileIdBothDirectoryInfo: each
// entry's attributes, reparse tag, length, allocated size and file id come
// with the listing, without opening any file.
struct OpenFolder {};

namespace {

constexpr std::size_t listing_buffer_bytes = 64 * 1024;

// Opens `path` as a folder for listing, not following a reparse point; the
// handle, or INVALID_HANDLE_VALUE with the error left by the system.
HANDLE open_for_listing(const std::string& path) {
    return CreateFileW(win32::api_path(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

}  // namespace

struct DirListing::Impl {
    HANDLE folder = INVALID_HANDLE_VALUE;
    std::unique_ptr<std::uint64_t[]> buffer;    // 8-byte aligned, as the entries need
    const FILE_ID_BOTH_DIR_INFO* at = nullptr;  // the next entry not yet handed out
    bool done = false;
    std::uint64_t volume = 0;
    ListingFailure failure = ListingFailure::none;

    // Opens `path` and checks it is a folder, and the one `expected` names
    // when that is known.
    void start(const std::string& path, const FileId* expected) {
        const HANDLE handle = open_for_listing(path);
        if (handle == INVALID_HANDLE_VALUE) {
            failure = failure_of(GetLastError());
            return;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!GetFileInformationByHandle(handle, &info) ||
            !GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
            failure = failure_of(GetLastError());
            CloseHandle(handle);
            return;
        }
        volume = info.dwVolumeSerialNumber;
        const FileId self{
            volume, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
        const std::uint32_t reparse =
            (tag.FileAttributes & ATTRIBUTE_REPARSE_POINT) ? tag.ReparseTag : 0;
        if (classify_windows_entry(tag.FileAttributes, reparse) != EntryKind::folder ||
            (expected != nullptr && expected->known() && self != *expected)) {
            failure = ListingFailure::changed;
            CloseHandle(handle);
            return;
        }
        folder = handle;
        buffer = std::make_unique<std::uint64_t[]>(listing_buffer_bytes / sizeof(std::uint64_t));
    }

    // Reads the next batch of entries; false at the end or on a failure.
    bool fill() {
        if (!GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer.get(),
                                          listing_buffer_bytes)) {
            const DWORD error = GetLastError();
            done = true;
            if (error != ERROR_NO_MORE_FILES)
                failure = failure_of(error);
            return false;
        }
        at = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.get());
        return true;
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
    Impl& l = *impl_;
    if (l.folder == INVALID_HANDLE_VALUE)
        return ReadStatus::failed;
    for (;;) {
        if (l.at == nullptr) {
            if (l.done || !l.fill())
                return l.failure == ListingFailure::none ? ReadStatus::end : ReadStatus::failed;
        }
        const FILE_ID_BOTH_DIR_INFO& d = *l.at;
        l.at = d.NextEntryOffset == 0
                   ? nullptr
                   : reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
                         reinterpret_cast<const std::byte*>(l.at) + d.NextEntryOffset);
        const std::wstring name(d.FileName, d.FileNameLength / sizeof(wchar_t));
        if (name == L"." || name == L"..")
            continue;
        entry.name = win32::from_wide(name.c_str());
        entry.attributes = d.FileAttributes;
        entry.attributes_read = d.FileAttributes != INVALID_ATTRIBUTES;
        entry.cloud = cloud_placeholder(d.FileAttributes);
        // The listing gives a reparse point's tag in place of its extended
        // attributes' size.
        const std::uint32_t tag = (d.FileAttributes & ATTRIBUTE_REPARSE_POINT) ? d.EaSize : 0;
        entry.kind = classify_windows_entry(d.FileAttributes, tag);
        entry.size =
            entry.kind == EntryKind::file ? static_cast<std::uint64_t>(d.EndOfFile.QuadPart) : 0;
        entry.disk_size = static_cast<std::uint64_t>(d.AllocationSize.QuadPart);
        // The listing does not tell how many names a file has.
        entry.links = 0;
        entry.id = {l.volume, static_cast<std::uint64_t>(d.FileId.QuadPart)};
        // Hundreds of nanoseconds since 1601; none where the file system keeps no time.
        entry.modified.reset();
        if (d.LastWriteTime.QuadPart > 0)
            entry.modified = d.LastWriteTime.QuadPart / 10000000 - 11644473600LL;
        return ReadStatus::entry;
    }
}

std::vector<std::string> list_names(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data{};
    const HANDLE find = find_first(path, data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!is_dot_entry(data.cFileName))
            names.push_back(win32::from_wide(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

}  // namespace dustora::platform
