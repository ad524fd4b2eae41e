#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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
// Junctions and volume mount points share this tag; their data tells them apart.
inline constexpr std::uint32_t TAG_MOUNT_POINT = 0xA0000003;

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

// A folder link that a walk follows when it is the walk's root, as a POSIX
// root that is a link is followed: a name surrogate (junction, volume mount
// point, symbolic link) to a folder. Nothing else, a cloud folder included.
bool followed_as_root(std::uint32_t attributes, std::uint32_t reparse_tag);

// A name holding ':' names a stream of an item, never an entry of a folder
// (no entry's name holds one): "notes.txt:extra" is a part of notes.txt, and
// "Documents::$INDEX_ALLOCATION" or "Documents:$I30:$INDEX_ALLOCATION" is
// the folder Documents itself. Such a name is never an action's target.
bool stream_name(std::string_view name);

// Whether the data of a mount-point reparse point (the REPARSE_DATA_BUFFER
// that FSCTL_GET_REPARSE_POINT gives) mounts a volume: anything but a
// junction to a path on a drive letter or a share ("\??\C:\x",
// "\??\UNC\server\share"), so "\??\Volume{guid}\" is one. Nothing when
// the bytes are not mount-point data.
std::optional<bool> mounts_a_volume(std::span<const std::uint8_t> reparse_data);

}  // namespace dustora::platform
