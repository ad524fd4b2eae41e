#include "platform/volume_usage.h"

#include <algorithm>
#include <limits>

namespace dustora::platform {

namespace {

std::uint64_t saturating_product(std::uint64_t count, std::uint64_t unit) {
    if (unit != 0 && count > std::numeric_limits<std::uint64_t>::max() / unit)
        return std::numeric_limits<std::uint64_t>::max();
    return count * unit;
}

}  // namespace

VolumeUsage usage_from_figures(const VolumeFigures& figures) {
    VolumeUsage usage;
    usage.total = saturating_product(figures.blocks, figures.unit);
    usage.free_all = std::min(saturating_product(figures.free_blocks, figures.unit), usage.total);
    usage.available =
        std::min(saturating_product(figures.available_blocks, figures.unit), usage.free_all);
    return usage;
}

}  // namespace dustora::platform
