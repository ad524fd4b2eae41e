#pragma once

// Version resources of executables and libraries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dustora::platform {

// The raw version resource (VS_VERSIONINFO) of an executable or library, as
// the version library reads it; nothing when there is none or it cannot be read.
std::optional<std::vector<std::uint8_t>> file_version_info(const std::string& path);
// Looks a sub-block such as "\VarFileInfo\Translation" up in a version
// resource: the value's bytes and its length as the version library reports
// it (bytes for binary values, UTF-16 units with the NUL for text).
struct VersionValue {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t available_bytes = 0;  // bytes of the resource from `data` to its end
};
std::optional<VersionValue> query_version_value(const std::vector<std::uint8_t>& info,
                                                const std::string& sub_block);

}  // namespace dustora::platform
