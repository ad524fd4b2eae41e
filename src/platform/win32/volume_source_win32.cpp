// windows.h first: winioctl.h builds on its types.
#include <windows.h>

#include <winioctl.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/volume_source.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

namespace {

// A volume handle reads without the cache, so the memory it fills must be
// aligned to the sector as well as the offsets; reads into any other memory
// go through an aligned buffer of the handle's own.
constexpr std::size_t ALIGNMENT = 4096;

struct AlignedFree {
    void operator()(std::uint8_t* p) const { _aligned_free(p); }
};

class Win32Volume final : public VolumeSource {
  public:
    Win32Volume(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
    ~Win32Volume() override { CloseHandle(handle_); }
    Win32Volume(const Win32Volume&) = delete;
    Win32Volume& operator=(const Win32Volume&) = delete;

    std::uint64_t size() const override { return size_; }

    bool read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
        if (offset > size_ || length > size_ - offset)
            return false;
        while (length > 0) {
            const std::size_t part = std::min<std::size_t>(length, 1 << 24);
            const bool aligned = reinterpret_cast<std::uintptr_t>(buffer) % ALIGNMENT == 0;
            std::uint8_t* target = aligned ? buffer : bounce(part);
            if (target == nullptr || !read_exactly(offset, target, part))
                return false;
            if (!aligned)
                std::copy(target, target + part, buffer);
            buffer += part;
            offset += part;
            length -= part;
        }
        return true;
    }

  private:
    std::uint8_t* bounce(std::size_t length) {
        if (bounce_size_ < length) {
            bounce_.reset(static_cast<std::uint8_t*>(_aligned_malloc(length, ALIGNMENT)));
            bounce_size_ = bounce_ ? length : 0;
        }
        return bounce_.get();
    }

    bool read_exactly(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        return ReadFile(handle_, buffer, static_cast<DWORD>(length), &got, &at) && got == length;
    }

    HANDLE handle_;
    std::uint64_t size_;
    std::unique_ptr<std::uint8_t, AlignedFree> bounce_;
    std::size_t bounce_size_ = 0;
};

}  // namespace

// A device ("\\.\C:") is named as written and tells its length by asking the
// disk; a file by its size. Others keep writing to a mounted volume, so it is
// shared for reading and writing.
std::unique_ptr<VolumeSource> open_volume_source(const std::string& path) {
    const bool device = path.rfind("\\\\.\\", 0) == 0;
    const std::wstring name = device ? win32::wide_text(path) : win32::api_path(path);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    std::uint64_t size = 0;
    LARGE_INTEGER file_size{};
    GET_LENGTH_INFORMATION length{};
    DWORD returned = 0;
    if (device && DeviceIoControl(handle, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                                  sizeof length, &returned, nullptr)) {
        size = static_cast<std::uint64_t>(length.Length.QuadPart);
    } else if (!device && GetFileSizeEx(handle, &file_size)) {
        size = static_cast<std::uint64_t>(file_size.QuadPart);
    } else {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<Win32Volume>(handle, size);
}

// Only a drive letter's root ("C:\\") of a fixed or removable drive names a
// volume of its own; Wine and any system refusing FSCTL_GET_NTFS_VOLUME_DATA
// leave it to the walk.
LocalVolume open_local_ntfs_root(const std::string& root) {
    LocalVolume local;
    if (root.size() != 3 || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':' ||
        (root[2] != '\\' && root[2] != '/'))
        return local;
    const std::wstring drive = win32::wide_text(root.substr(0, 2) + "\\");
    const UINT type = GetDriveTypeW(drive.c_str());
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE)
        return local;
    wchar_t file_system[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(drive.c_str(), nullptr, 0, nullptr, nullptr, nullptr, file_system,
                               MAX_PATH + 1) ||
        std::wstring(file_system) != L"NTFS") {
        local.refusal = VolumeRefusal::not_ntfs;
        return local;
    }
    const std::wstring device = win32::wide_text("\\\\.\\" + root.substr(0, 2));
    HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        local.refusal = VolumeRefusal::cannot_open;
        return local;
    }
    NTFS_VOLUME_DATA_BUFFER data{};
    DWORD returned = 0;
    if (!DeviceIoControl(handle, FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &data, sizeof data,
                         &returned, nullptr) ||
        data.BytesPerSector == 0) {
        CloseHandle(handle);
        local.refusal = VolumeRefusal::no_volume_data;
        return local;
    }
    const auto size = static_cast<std::uint64_t>(data.NumberSectors.QuadPart) * data.BytesPerSector;
    local.source = std::make_unique<Win32Volume>(handle, size);
    local.refusal = VolumeRefusal::none;
    return local;
}

}  // namespace dustora::platform
