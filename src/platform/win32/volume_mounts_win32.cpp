// Volumes mounted in folders. A folder a volume is mounted in is a reparse
// point with the mount-point tag that junctions have too; its data tells a
// volume ("\??\Volume{guid}\") from a junction to a folder.
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <vector>

#include "core/paths.h"
#include "platform/opened_folder.h"
#include "platform/win32/opened_folder_impl.h"
#include "platform/windows_attributes.h"

namespace dustora::platform {

namespace win32 {

bool mounts_volume(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return true;
    if (!(tag.FileAttributes & ATTRIBUTE_REPARSE_POINT) || tag.ReparseTag == 0)
        return true;
    if (tag.ReparseTag != TAG_MOUNT_POINT)
        return false;
    std::vector<std::uint8_t> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &got, nullptr))
        return true;
    data.resize(got);
    return mounts_a_volume(data).value_or(true);
}

Inside look_inside(HANDLE parent, const DirEntry& entry, const std::string& path) {
    Inside inside;
    if (entry.kind == EntryKind::file)
        inside.bytes = entry.size;
    if (entry.kind != EntryKind::folder)
        return inside;
    walk_inside(parent, entry, path, [&](HANDLE folder, const DirEntry& e) {
        if (e.kind == EntryKind::file)
            inside.bytes += e.size;
        if (e.kind == EntryKind::link && (e.attributes & ATTRIBUTE_REPARSE_POINT)) {
            const Handle link = open_in(folder, e.name, 0, 0);
            inside.mounted = !link.valid() || mounts_volume(link.h);
        }
        return !inside.mounted;
    });
    return inside;
}

}  // namespace win32

bool OpenedFolder::holds_mount_point(const std::string& name) const {
    const auto entry = item(name);
    return entry && entry->kind == EntryKind::folder &&
           win32::look_inside(impl_->handle, *entry, paths::windows::join(impl_->path, name))
               .mounted;
}

}  // namespace dustora::platform
