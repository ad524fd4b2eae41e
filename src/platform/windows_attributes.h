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
// tag is unknown (0) are links; other reparse
// points (compressed system files, synced cloud files present here) are files
// or folders by their type; a file whose data is not on this disk counts as a
// link, so no walk measures it and the duplicate search never opens it.
EntryKind classify_windows_entry(std::uint32_t attributes, std::uint32_t reparse_tag);

}  // namespace dustora::platform
