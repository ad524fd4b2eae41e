#include "scan/ntfs/runlist.h"

namespace dustora::scan::ntfs {

namespace {

// A little-endian field of `size` bytes, sign-extended when `is_signed`.
std::uint64_t read_varint(std::span<const std::uint8_t> bytes, std::size_t at, unsigned size,
                          bool is_signed) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    if (is_signed && size < 8 && (bytes[at + size - 1] & 0x80) != 0)
        value |= ~0ULL << (8 * size);
    return value;
}

}  // namespace

std::optional<std::vector<ClusterRun>> decode_runlist(std::span<const std::uint8_t> pairs,
                                                      std::uint64_t first_vcn,
                                                      std::uint64_t last_vcn,
                                                      std::uint64_t volume_clusters) {
    // An empty segment ends one cluster before it starts; an end at the last
    // possible cluster is no real segment.
    if (last_vcn == UINT64_MAX ? first_vcn != 0 : last_vcn + 1 < first_vcn)
        return std::nullopt;
    std::vector<ClusterRun> runs;
    std::uint64_t vcn = first_vcn;
    std::uint64_t lcn = 0;
    std::size_t at = 0;
    while (at < pairs.size() && pairs[at] != 0) {
        const unsigned length_size = pairs[at] & 0x0F;
        const unsigned offset_size = pairs[at] >> 4;
        ++at;
        if (length_size == 0 || length_size > 8 || offset_size > 8 ||
            pairs.size() - at < length_size + offset_size)
            return std::nullopt;
        const std::uint64_t length = read_varint(pairs, at, length_size, false);
        at += length_size;
        // Every run lies inside the segment, so no sum below overflows.
        if (length == 0 || length > last_vcn + 1 - vcn)
            return std::nullopt;
        ClusterRun run{vcn, 0, length, offset_size == 0};
        if (!run.sparse) {
            // The previous cluster lies on the volume, so a step that stays on
            // it is checked without overflowing.
            const auto step = static_cast<std::int64_t>(read_varint(pairs, at, offset_size, true));
            at += offset_size;
            const std::uint64_t magnitude =
                step < 0 ? 0 - static_cast<std::uint64_t>(step) : static_cast<std::uint64_t>(step);
            if (step < 0 ? magnitude > lcn : magnitude > volume_clusters - lcn)
                return std::nullopt;
            lcn = step < 0 ? lcn - magnitude : lcn + magnitude;
            if (length > volume_clusters - lcn)
                return std::nullopt;
            run.lcn = lcn;
        }
        runs.push_back(run);
        vcn += length;
    }
    if (vcn != last_vcn + 1)
        return std::nullopt;
    return runs;
}

}  // namespace dustora::scan::ntfs
