/*
 * Turns an open handle into an identity for comparing items and into a path. Both are asked of the
 * handle, so they describe the item it holds even after a rename. A failed query gives nullopt.
 */
#include <cstring>

#include "platform/win32/handles.h"
#include "platform/win32/wide.h"

namespace dustora::platform::win32 {

FileId file_id(std::uint64_t volume, const FILE_ID_128& id) {
    std::uint64_t halves[2];
    static_assert(sizeof halves == sizeof id.Identifier);
    std::memcpy(halves, id.Identifier, sizeof halves);
    return {volume, halves[0], halves[1]};
}

std::optional<FileId> handle_id(HANDLE h) {
    FILE_ID_INFO wide{};
    if (GetFileInformationByHandleEx(h, FileIdInfo, &wide, sizeof wide))
        return file_id(wide.VolumeSerialNumber, wide.FileId);
    // Reached where the wider query fails; the index then comes in two 32-bit parts, so high 1 and
    // low 2 make 0x100000002.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info))
        return std::nullopt;
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<std::string> final_path(HANDLE h) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return std::nullopt;
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        // Too small a buffer makes n the size needed, terminator included: a 300-character path
        // returns 301, and the retry with 302 returns 300.
        buffer.resize(n + 1);
    }
    // The plain form: \\?\C:\x -> C:\x, \\?\UNC\server\share -> \\server\share.
    if (buffer.starts_with(L"\\\\?\\UNC\\"))
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.starts_with(L"\\\\?\\"))
        buffer = buffer.substr(4);
    return from_wide(buffer.data(), buffer.size());
}

}  // namespace dustora::platform::win32
