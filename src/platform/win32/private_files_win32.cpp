/*
 * Creates folders and files by path, renames items without replacing, and writes new files through
 * a handle that its object owns. The two creating functions accept what already exists, then check
 * its kind before reporting success. A NewPrivateFile starts from a file that did not exist, takes
 * its bytes in order through write, and is finished by close, whose result tells whether the data
 * was flushed.
 */
#include <algorithm>
#include <utility>

#include "platform/private_files.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

namespace {

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool make_private_folder(const std::string& folder) {
    if (folder.empty())
        return false;
    // Each folder on the way, from the top down; a drive or share root is
    // there already.
    for (std::size_t cut = folder.find_first_of("\\/", 3);;
         cut = folder.find_first_of("\\/", cut + 1)) {
        // With "C:\a\b" the search from index 3 cuts at 4, so "C:\a" is made first and the whole
        // path last.
        const std::wstring step = win32::exact_path(folder.substr(0, cut));
        if (!CreateDirectoryW(step.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (cut == std::string::npos)
            break;
    }
    // ERROR_ALREADY_EXISTS is also what a file of that name gives, so the last step must be seen
    // to be a folder.
    return is_folder(win32::exact_path(folder));
}

bool make_private_file(const std::string& path) {
    const std::wstring wide = win32::exact_path(path);
    // OPEN_ALWAYS keeps the content of an existing file; a link is opened itself, so the attribute
    // check below can refuse it.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool plain =
        GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return plain;
}

bool rename_aside(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING, an item at `to` makes it fail.
    return MoveFileExW(win32::exact_path(from).c_str(), win32::exact_path(to).c_str(), 0) != 0;
}

NewPrivateFile::NewPrivateFile(const std::string& path) {
    // CREATE_NEW never opens what is there, a link included; no one else may
    // open the file while it is written.
    HANDLE file =
        CreateFileW(win32::exact_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        handle_ = reinterpret_cast<std::intptr_t>(file);
}

NewPrivateFile::~NewPrivateFile() {
    // The result is lost here; a caller that needs to know the data was flushed calls close first.
    close();
}

bool NewPrivateFile::write(std::string_view bytes) {
    while (is_open() && !bytes.empty()) {
        // Capped at 1 MiB so the size fits a DWORD: 2.5 MiB takes three writes when each is
        // complete.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), piece, &written, nullptr) ||
            written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return is_open();
}

bool NewPrivateFile::close() {
    if (!is_open())
        return false;
    // Cleared before closing, so a second close, or the destructor after it, does not close the
    // handle again.
    HANDLE file = reinterpret_cast<HANDLE>(std::exchange(handle_, -1));
    const bool flushed = FlushFileBuffers(file) != 0;
    return CloseHandle(file) != 0 && flushed;
}

}  // namespace dustora::platform
