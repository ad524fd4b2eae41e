#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace dustora::scan::ntfs {

static_assert(std::endian::native == std::endian::little, "the on-disk fields are read as stored");

// A little-endian field of `bytes` at `offset`; the caller has checked that
// it lies inside.
template <typename T>
T field(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Whether `length` bytes at `offset` lie inside a span of `size` bytes,
// without overflowing.
inline bool fits(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}

// The record number and sequence number packed in a file reference.
struct FileReference {
    std::uint64_t record = 0;
    std::uint16_t sequence = 0;
    bool operator==(const FileReference&) const = default;
};
inline FileReference file_reference(std::uint64_t packed) {
    return {packed & 0xFFFFFFFFFFFFULL, static_cast<std::uint16_t>(packed >> 48)};
}

}  // namespace dustora::scan::ntfs
