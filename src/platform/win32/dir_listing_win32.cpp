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

// Windows listings go by path: there is nothing to keep open.
struct OpenFolder {};

struct DirListing::Impl {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool pending = false;  // `data` holds an entry not yet handed out
    bool open = false;
    ListingFailure failure = ListingFailure::none;

    void start(const std::string& path) {
        find = find_first(path, data);
        if (find != INVALID_HANDLE_VALUE) {
            open = pending = true;
            return;
        }
        const DWORD error = GetLastError();
        // A drive root without any entry has nothing to find, yet is a folder.
        open = error == ERROR_FILE_NOT_FOUND && is_directory(path);
        if (!open)
            failure = failure_of(error);
    }
};

DirListing::DirListing(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->start(path);
}

// The listing tells no identity on Windows; a folder that the listing's own
// rule no longer calls a folder (a junction or link swapped in since it was
// listed) is not entered.
DirListing::DirListing(const std::string& path, const FoundFolder&)
    : impl_(std::make_unique<Impl>()) {
    WIN32_FIND_DATAW self{};
    const HANDLE find = FindFirstFileExW(win32::api_path(path).c_str(), FindExInfoBasic, &self,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        impl_->failure = failure_of(GetLastError());
        return;
    }
    FindClose(find);
    const std::uint32_t tag =
        (self.dwFileAttributes & ATTRIBUTE_REPARSE_POINT) ? self.dwReserved0 : 0;
    if (classify_windows_entry(self.dwFileAttributes, tag) == EntryKind::folder)
        impl_->start(path);
    else
        impl_->failure = ListingFailure::changed;
}

DirListing::~DirListing() {
    if (impl_->find != INVALID_HANDLE_VALUE)
        FindClose(impl_->find);
}

bool DirListing::is_open() const {
    return impl_->open;
}

ListingFailure DirListing::failure() const {
    return impl_->failure;
}

FolderHandle DirListing::folder() const {
    return std::make_shared<OpenFolder>();
}

ReadStatus DirListing::next(DirEntry& entry) {
    if (!impl_->open)
        return ReadStatus::failed;
    for (;;) {
        if (!impl_->pending) {
            if (impl_->find == INVALID_HANDLE_VALUE)
                return ReadStatus::end;
            if (!FindNextFileW(impl_->find, &impl_->data)) {
                const DWORD error = GetLastError();
                if (error == ERROR_NO_MORE_FILES)
                    return ReadStatus::end;
                impl_->failure = failure_of(error);
                return ReadStatus::failed;
            }
        }
        impl_->pending = false;
        const WIN32_FIND_DATAW& d = impl_->data;
        if (is_dot_entry(d.cFileName))
            continue;
        entry.name = win32::from_wide(d.cFileName);
        entry.attributes = d.dwFileAttributes;
        entry.attributes_read = d.dwFileAttributes != INVALID_ATTRIBUTES;
        const std::uint32_t tag =
            (d.dwFileAttributes & ATTRIBUTE_REPARSE_POINT) ? d.dwReserved0 : 0;
        entry.kind = classify_windows_entry(d.dwFileAttributes, tag);
        entry.size = entry.kind == EntryKind::file
                         ? (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow
                         : 0;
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
