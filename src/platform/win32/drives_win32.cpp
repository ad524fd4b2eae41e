#include "platform/platform.h"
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
        ULARGE_INTEGER total{}, free_total{};
        if (!GetDiskFreeSpaceExW(win32::api_path(root).c_str(), nullptr, &total, &free_total))
            continue;
        drives.push_back({root, root.substr(0, 1), total.QuadPart, free_total.QuadPart});
    }
    SetErrorMode(previous);
    return drives;
}

}  // namespace dustora::platform
