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
};

// Opens an image file or a device (on Windows also "\\.\C:") for reading
// only; nothing when it cannot be opened or its length cannot be told.
std::unique_ptr<VolumeSource> open_volume_source(const std::string& path);

}  // namespace dustora::platform
