// windows.h first: winioctl.h builds on its types.
#include <windows.h>

#include <winioctl.h>

#include "platform/drives.h"
#include "platform/volume_usage.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

std::vector<Drive> list_drives() {
    std::vector<Drive> drives;
    const DWORD present = GetLogicalDrives();
    // A card reader without a card must not bring up a "no disk" box.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    for (int i = 0; i < 26; ++i) {
        if (!(present & (1u << i)))
            continue;
        const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
        if (const auto usage = volume_usage(root))
            drives.push_back({root, root.substr(0, 1), usage->total, usage->available});
    }
    SetErrorMode(previous);
    return drives;
}

std::optional<VolumeUsage> volume_usage(const std::string& path) {
    ULARGE_INTEGER to_caller{}, total{}, free_total{};
    if (!GetDiskFreeSpaceExW(win32::api_path(path).c_str(), &to_caller, &total, &free_total))
        return std::nullopt;
    return usage_from_figures({total.QuadPart, free_total.QuadPart, to_caller.QuadPart, 1});
}

std::optional<bool> is_rotational(const std::string& path) {
    // The volume of a drive letter; a network share cannot tell.
    if (path.size() < 2 || path[1] != ':')
        return std::nullopt;
    // "C:\x" becomes "\\.\C:". A backslash at the end would name the root folder instead of the
    // volume.
    const std::wstring volume = L"\\\\.\\" + win32::wide_text(path.substr(0, 2));
    // Zero access is enough for this query and needs no administrator rights.
    const HANDLE h = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
    DWORD bytes = 0;
    // A driver may succeed with a short answer, whose zeroed rest would read as "no seek penalty";
    // it counts as unknown.
    const bool ok = DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &answer,
                                    sizeof answer, &bytes, nullptr) &&
                    bytes >= sizeof answer;
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    return answer.IncursSeekPenalty != FALSE;
}

}  // namespace dustora::platform
