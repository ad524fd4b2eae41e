#pragma once

#include <cstdint>

#include "platform/identity.h"

namespace dustora::platform {

// Windows file attribute and reparse tag values the listing classifies by.
inline constexpr std::uint32_t ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr std::uint32_t ATTRIBUTE_OFFLINE = 0x1000;
inline constexpr std::uint32_t ATTRIBUTE_RECALL_ON_OPEN = 0x40000;
inline constexpr std::uint32_t ATTRIBUTE_RECALL_ON_DATA_ACCESS = 0x400000;
inline constexpr std::uint32_t INVALID_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr std::uint32_t TAG_NAME_SURROGATE_BIT = 0x20000000;

// The kind of a listed Windows entry. Name-surrogate reparse points
// (junctions, volume mount points, symbolic links) and reparse points whose
// tag is unknown (0) are links; other reparse points (compressed system
// files, cloud files) are files or folders by their type. A folder fetched
// from the cloud when it is opened counts as a link, so that no walk enters it.
EntryKind classify_windows_entry(std::uint32_t attributes, std::uint32_t reparse_tag);

// A cloud placeholder: a file or folder whose content is kept elsewhere
// (offline, recalled on opening it or on reading its data). It is counted by
// its length and the space the listing gives, and never opened for its
// content: that would fetch it onto the disk.
bool cloud_placeholder(std::uint32_t attributes);
// A folder that opening would fetch from the cloud: it is not entered.
bool cloud_folder(std::uint32_t attributes);

}  // namespace dustora::platform
