#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dustora::scan::ntfs {

// A run of clusters of a non-resident attribute: `length` clusters from
// virtual cluster `vcn`, stored from logical cluster `lcn`, or not stored at
// all (a hole of a sparse or compressed attribute).
struct ClusterRun {
    std::uint64_t vcn = 0;
    std::uint64_t lcn = 0;
    std::uint64_t length = 0;
    bool sparse = false;
    bool operator==(const ClusterRun&) const = default;
};

// Decodes the mapping pairs of one attribute segment covering the virtual
// clusters `first_vcn` to `last_vcn`. Nothing when they are malformed: a
// field longer than 8 bytes, a run of no clusters, a cluster before the
// volume's start or past its `volume_clusters`, or runs that do not cover
// the segment exactly.
std::optional<std::vector<ClusterRun>> decode_runlist(std::span<const std::uint8_t> pairs,
                                                      std::uint64_t first_vcn,
                                                      std::uint64_t last_vcn,
                                                      std::uint64_t volume_clusters);

}  // namespace dustora::scan::ntfs
