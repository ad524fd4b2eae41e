#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/paths.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/opened_folder.h"
#include "platform/system.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/windows_attributes.h"

namespace dustora::platform {

namespace {

constexpr std::uint32_t invalid_attributes = 0xFFFFFFFF;

// Seconds since 1970 of a FILETIME (100 ns since 1601).
std::time_t unix_time(const FILETIME& t) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<std::time_t>(ticks / 10000000ULL) - 11644473600LL;
}

// Opens a file or folder (links followed) only to read its information. A
// cloud placeholder's own reparse point is opened instead, as following it
// may fetch its content.
HANDLE open_for_status(const std::string& path) {
    const std::wstring exact = win32::exact_path(path);
    const DWORD attributes = GetFileAttributesW(exact.c_str());
    const bool cloud = attributes != invalid_attributes &&
                       (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && cloud_placeholder(attributes);
    return CreateFileW(
        exact.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (cloud ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

struct Information {
    BY_HANDLE_FILE_INFORMATION basic{};
    FILE_STANDARD_INFO standard{};  // zeroes where the file system does not tell
    FileId id;
};

std::optional<Information> information(const std::string& path) {
    const HANDLE h = open_for_status(path);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    Information info;
    const bool ok = GetFileInformationByHandle(h, &info.basic);
    if (ok &&
        !GetFileInformationByHandleEx(h, FileStandardInfo, &info.standard, sizeof info.standard))
        info.standard = FILE_STANDARD_INFO{};
    const auto id = ok ? win32::handle_id(h) : std::nullopt;
    CloseHandle(h);
    if (!id)
        return std::nullopt;
    info.id = *id;
    return info;
}

}  // namespace

bool exists(const std::string& path) {
    return GetFileAttributesW(win32::exact_path(path).c_str()) != invalid_attributes;
}

bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32::exact_path(path).c_str());
    return attributes != invalid_attributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<FileStatus> file_status(const std::string& path) {
    const auto info = information(path);
    if (!info)
        return std::nullopt;
    const BY_HANDLE_FILE_INFORMATION& basic = info->basic;
    FileStatus status;
    status.is_dir = basic.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    status.size = status.is_dir ? 0
                                : (static_cast<std::uint64_t>(basic.nFileSizeHigh) << 32) |
                                      basic.nFileSizeLow;
    status.disk_size = static_cast<std::uint64_t>(info->standard.AllocationSize.QuadPart);
    status.links = basic.nNumberOfLinks;
    status.modified = unix_time(basic.ftLastWriteTime);
    status.created = unix_time(basic.ftCreationTime);
    status.cloud = cloud_placeholder(basic.dwFileAttributes);
    return status;
}

std::optional<FileId> file_identity(const std::string& path) {
    const auto info = information(path);
    if (!info)
        return std::nullopt;
    return info->id;
}

std::string format_local_time(std::time_t when, const char* format) {
    std::tm local{};
    if (localtime_s(&local, &when) != 0)
        return "-";
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

Environment current_environment() {
    std::vector<std::pair<std::string, std::string>> variables;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* e = block; e != nullptr && *e != 0; e += std::wcslen(e) + 1) {
        const std::string entry = win32::from_wide(e);
        // Names such as "=C:" (the current folder of a drive) start with "=".
        const std::size_t eq = entry.find('=', 1);
        if (eq != std::string::npos)
            variables.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    if (block != nullptr)
        FreeEnvironmentStringsW(block);
    return Environment(std::move(variables));
}

std::optional<std::string> resolve_path(const std::string& path) {
    const HANDLE h = open_for_status(path);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto real = win32::final_path(h);
    CloseHandle(h);
    return real;
}

std::string default_temp_dir() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    std::string path = n ? win32::from_wide(buffer, n) : "C:\\Windows\\Temp";
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

namespace {

HANDLE open_for_reading(const std::string& path, DWORD flags) {
    return CreateFileW(win32::exact_path(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr);
}

}  // namespace

InputFile::InputFile(const std::string& path) {
    open(path, nullptr);
}

InputFile::InputFile(const std::string& path, const SeenFile& seen) {
    open(path, &seen);
}

void InputFile::open(const std::string& path, const SeenFile* seen) {
    // A cloud placeholder is never opened for its content, which would fetch
    // it: its attributes are read by name first, which fetches nothing.
    if (cloud_placeholder(GetFileAttributesW(win32::exact_path(path).c_str())))
        return;
    // The reparse point itself is opened, so a link is seen, not followed.
    HANDLE h = open_for_reading(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE)
        return;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    BY_HANDLE_FILE_INFORMATION info{};
    std::optional<FileId> id;
    bool ok = GetFileType(h) == FILE_TYPE_DISK &&
              GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
              GetFileInformationByHandle(h, &info) && (id = win32::handle_id(h)) &&
              classify_windows_entry(tag.FileAttributes, tag.ReparseTag) == EntryKind::file &&
              !cloud_placeholder(tag.FileAttributes);
    if (ok && (tag.FileAttributes & ATTRIBUTE_REPARSE_POINT)) {
        // Not a link but a file stored through a filter (compressed,
        // deduplicated): its content is read through the filter, from the
        // very file that was checked.
        const HANDLE content = open_for_reading(path, 0);
        ok = content != INVALID_HANDLE_VALUE && win32::handle_id(content) == id;
        CloseHandle(h);
        h = content;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (ok && seen != nullptr)
        ok = size == seen->size && (!seen->id.known() || *id == seen->id);
    if (ok) {
        handle_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
        ok = handle_ >= 0;
    }
    if (!ok) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        return;
    }
    size_ = size;
}

InputFile::~InputFile() {
    if (handle_ >= 0)
        _close(handle_);
}

bool InputFile::is_open() const {
    return handle_ >= 0;
}

std::optional<std::size_t> InputFile::read_at(std::uint64_t offset, std::uint8_t* buffer,
                                              std::size_t size) {
    if (offset >= size_)
        return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle_));
    if (!ReadFile(h, buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &n, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? std::optional<std::size_t>(0) : std::nullopt;
    }
    return n;
}

bool InputFile::advice_taken() {
    return false;
}

void InputFile::will_read(std::uint64_t, std::uint64_t) {
    // Nothing to ask: Windows has no advice for a range of an open file, and
    // its cache reads ahead on its own for a handle opened for sequential scans.
}

std::optional<std::uint64_t> InputFile::disk_position() const {
    STARTING_VCN_INPUT_BUFFER from{};
    RETRIEVAL_POINTERS_BUFFER extents{};  // room for the first extent only
    DWORD n = 0;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle_));
    if (DeviceIoControl(h, FSCTL_GET_RETRIEVAL_POINTERS, &from, sizeof from, &extents,
                        sizeof extents, &n, nullptr) ||
        GetLastError() == ERROR_MORE_DATA) {
        // A hole or a compressed run has no cluster (-1).
        return extents.ExtentCount > 0 && extents.Extents[0].Lcn.QuadPart > 0
                   ? static_cast<std::uint64_t>(extents.Extents[0].Lcn.QuadPart)
                   : 0;
    }
    // A file small enough to live in its record has no extent at all.
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    return std::nullopt;
}

bool stderr_is_terminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void binary_standard_streams() {
    std::fflush(stdout);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool is_private_folder(const std::string& path) {
    // Access to a user's temporary folder is decided by its ACL, which the
    // shell sets to the user alone.
    return is_directory(path);
}

// Windows refuses to delete a file another process holds open without
// sharing deletion, so no list of open files is needed.
std::set<FileId> files_held_open() {
    return {};
}

std::vector<std::string> mount_points() {
    return {};
}

// Told by the attributes and the reparse tag, as a listing tells them, so
// that only name surrogates are links and a compressed, deduplicated or
// cloud file is a file; nothing is opened, so no placeholder is fetched.
std::optional<EntryKind> item_kind(const std::string& path) {
    const std::wstring exact = win32::exact_path(path);
    const DWORD attributes = GetFileAttributesW(exact.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    std::uint32_t tag = 0;  // unknown: a link, as it cannot be told from one
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        WIN32_FIND_DATAW data{};
        const HANDLE find = FindFirstFileExW(exact.c_str(), FindExInfoStandard, &data,
                                             FindExSearchNameMatch, nullptr, 0);
        if (find != INVALID_HANDLE_VALUE) {
            // The search names one item by its name or its short name,
            // unless it matched another by a pattern rule; then the tag is
            // not this item's.
            const wchar_t* name = exact.c_str() + exact.find_last_of(L'\\') + 1;
            for (const wchar_t* found : {data.cFileName, data.cAlternateFileName}) {
                if (CompareStringOrdinal(found, -1, name, -1, TRUE) == CSTR_EQUAL)
                    tag = data.dwReserved0;
            }
            FindClose(find);
        }
    }
    return classify_windows_entry(attributes, tag);
}

}  // namespace dustora::platform
