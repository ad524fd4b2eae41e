/*
 * Loads a file's version resource into a byte buffer, then looks up single values inside that
 * buffer by sub-block name.
 */
#include "platform/version_resource.h"
#include "platform/win32/wide.h"

namespace dustora::platform {

std::optional<std::vector<std::uint8_t>> file_version_info(const std::string& path) {
    const std::wstring wide = win32::exact_path(path);
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), nullptr);
    if (size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> info(size, 0);
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, info.data()))
        return std::nullopt;
    return info;
}

std::optional<VersionValue> query_version_value(const std::vector<std::uint8_t>& info,
                                                const std::string& sub_block) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring name = win32::wide_text(sub_block);
    if (!VerQueryValueW(info.data(), name.c_str(), &value, &length))
        return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(value);
    // A value right at the end passes, with 0 bytes left.
    if (data < info.data() || data > info.data() + info.size())
        return std::nullopt;
    // The pointer leads into info, which must outlive its use. The last figure is the room left: a
    // value at byte 40 of 100 has 60.
    return VersionValue{data, length, static_cast<std::size_t>(info.data() + info.size() - data)};
}

}  // namespace dustora::platform
