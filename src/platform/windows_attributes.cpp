#include "platform/windows_attributes.h"

#include <string>

namespace dustora::platform {

EntryKind classify_windows_entry(std::uint32_t attributes, std::uint32_t reparse_tag) {
    if (attributes == INVALID_ATTRIBUTES)
        return EntryKind::other;
    // A reparse point whose tag was not reported cannot be told apart from a
    // junction, so it is not followed either.
    if ((attributes & ATTRIBUTE_REPARSE_POINT) &&
        (reparse_tag == 0 || (reparse_tag & TAG_NAME_SURROGATE_BIT))) {
        return EntryKind::link;
    }
    if (cloud_folder(attributes))
        return EntryKind::link;
    return (attributes & ATTRIBUTE_DIRECTORY) ? EntryKind::folder : EntryKind::file;
}

bool cloud_placeholder(std::uint32_t attributes) {
    return attributes != INVALID_ATTRIBUTES &&
           (attributes &
            (ATTRIBUTE_OFFLINE | ATTRIBUTE_RECALL_ON_OPEN | ATTRIBUTE_RECALL_ON_DATA_ACCESS)) != 0;
}

bool cloud_folder(std::uint32_t attributes) {
    return attributes != INVALID_ATTRIBUTES && (attributes & ATTRIBUTE_DIRECTORY) &&
           (attributes & (ATTRIBUTE_OFFLINE | ATTRIBUTE_RECALL_ON_OPEN)) != 0;
}

bool followed_as_root(std::uint32_t attributes, std::uint32_t reparse_tag) {
    return attributes != INVALID_ATTRIBUTES && (attributes & ATTRIBUTE_DIRECTORY) &&
           (attributes & ATTRIBUTE_REPARSE_POINT) && (reparse_tag & TAG_NAME_SURROGATE_BIT) &&
           !cloud_folder(attributes);
}

bool stream_name(std::string_view name) {
    return name.find(':') != std::string_view::npos;
}

std::optional<bool> mounts_a_volume(std::span<const std::uint8_t> data) {
    // The tag, the data's length and a reserved field, then the offsets and
    // lengths (in bytes) of the substitute and print names in the path
    // buffer that follows them; little-endian, as Windows writes them.
    constexpr std::size_t header = 8, names = 8;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
    };
    if (data.size() < header + names)
        return std::nullopt;
    const std::uint32_t tag = u16(0) | (static_cast<std::uint32_t>(u16(2)) << 16);
    const std::size_t offset = u16(header), length = u16(header + 2);
    const std::size_t buffer = header + names;
    if (tag != TAG_MOUNT_POINT || length % 2 != 0 || buffer + offset + length > data.size())
        return std::nullopt;
    std::u16string target(length / 2, u'\0');
    for (std::size_t i = 0; i < target.size(); ++i) {
        const char16_t c = static_cast<char16_t>(u16(buffer + offset + 2 * i));
        target[i] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    const std::u16string_view rest =
        target.starts_with(u"\\??\\") ? std::u16string_view(target).substr(4) : u"";
    const bool drive = rest.size() >= 2 && rest[0] >= u'A' && rest[0] <= u'Z' && rest[1] == u':';
    const bool share = rest.size() > 4 && rest.starts_with(u"UNC\\");
    return !(drive || share);
}

}  // namespace dustora::platform
