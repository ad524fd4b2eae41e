#pragma once

// A volume read as bytes: a disk image or an unmounted partition, opened for
// reading only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dustora::platform {

// Reads of a volume at byte offsets. The readers above ask only for whole
// sectors at sector-aligned offsets, so a raw device that refuses other
// reads (a Windows volume handle) serves them as a file does.
class VolumeSource {
  public:
    virtual ~VolumeSource() = default;
    // The volume's length in bytes.
    virtual std::uint64_t size() const = 0;
    // Fills `buffer` with `length` bytes from `offset`; false when any of
    // them cannot be read (past the end included).
    virtual bool read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) = 0;
    // Tells the source these bytes are read next, so that it may fetch them
    // while the caller works; returns at once. By default it does nothing.
    virtual void will_read(std::uint64_t /*offset*/, std::size_t /*length*/) {}
};

// Opens an image file or a device (on Windows also "\\.\C:") for reading
// only; nothing when it cannot be opened or its length cannot be told.
std::unique_ptr<VolumeSource> open_volume_source(const std::string& path);

// Why the root of a local volume is not read as a volume.
enum class VolumeRefusal {
    none,
    not_volume_root,  // not the root of a local drive, or the platform walks every folder
    not_ntfs,
    cannot_open,     // opening the volume for reading was refused (not an administrator)
    no_volume_data,  // the file system did not confirm its layout
};
struct LocalVolume {
    std::unique_ptr<VolumeSource> source;  // when refusal is none
    VolumeRefusal refusal = VolumeRefusal::not_volume_root;
};
// For the root folder of a local NTFS drive ("C:\"), its volume opened for
// reading once the file system confirmed its NTFS layout; else why not.
// On POSIX a folder is always walked: an image or an unmounted partition is
// named to open_volume_source instead.
LocalVolume open_local_ntfs_root(const std::string& root);

}  // namespace dustora::platform
