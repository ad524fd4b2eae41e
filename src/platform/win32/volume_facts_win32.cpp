// windows.h first: winioctl.h builds on its types.
#include <windows.h>

#include <winioctl.h>

#include "platform/volume_facts.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

namespace {

// The valid length of the Master File Table: FSCTL_GET_NTFS_VOLUME_DATA on
// the root folder's own handle, which any user may open; nothing on another
// file system, or where the system refuses (Wine always does).
std::optional<std::uint64_t> file_table_bytes(const std::string& root) {
    const std::wstring folder = win32::wide_text(root.substr(0, 2) + "\\");
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    NTFS_VOLUME_DATA_BUFFER data{};
    DWORD returned = 0;
    const bool told = DeviceIoControl(handle, FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &data,
                                      sizeof data, &returned, nullptr) != 0;
    CloseHandle(handle);
    if (!told || data.MftValidDataLength.QuadPart <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(data.MftValidDataLength.QuadPart);
}

}  // namespace

// The drive's figures and whether the folder is a drive's root ("C:\").
// The system files, shadow copies and the component store are told by the
// root listing and by the system's own reports, read above this seam.
VolumeFacts volume_facts(const std::string& root) {
    VolumeFacts facts;
    facts.volume_root = root.size() == 3 && root[1] == ':' && (root[2] == '\\' || root[2] == '/');
    if (facts.volume_root) {
        facts.usage = volume_usage(root);
        facts.structures_bytes = file_table_bytes(root);
    }
    return facts;
}

}  // namespace dustora::platform
