#include "core/squarify.h"

#include <algorithm>
#include <limits>

namespace dustora::squarify {

namespace {

// The worst ratio of long to short side of a row of areas summing to `sum`,
// its largest `most` and smallest `least`, laid along a side of `side`.
double worst(double sum, double most, double least, double side) {
    if (sum <= 0 || least <= 0)
        return std::numeric_limits<double>::infinity();
    const double s2 = sum * sum;
    const double w2 = side * side;
    return std::max(w2 * most / s2, s2 / (w2 * least));
}

}  // namespace

std::vector<Rect> lay_out(const std::vector<std::uint64_t>& sizes, Rect area) {
    std::vector<Rect> tiles(sizes.size());
    double total = 0;
    for (const std::uint64_t size : sizes)
        total += static_cast<double>(size);
    if (total <= 0 || area.w <= 0 || area.h <= 0)
        return tiles;
    const double scale = area.area() / total;
    // Laid left to right in a free rectangle, then mirrored at the end.
    Rect free{0, 0, area.w, area.h};
    std::size_t next = 0;
    while (next < sizes.size()) {
        const double side = std::min(free.w, free.h);
        double sum = 0;
        double most = 0;
        double least = std::numeric_limits<double>::infinity();
        std::size_t end = next;
        while (end < sizes.size()) {
            const double a = static_cast<double>(sizes[end]) * scale;
            const double with = worst(sum + a, std::max(most, a), std::min(least, a), side);
            if (end > next && with > worst(sum, most, least, side))
                break;
            sum += a;
            most = std::max(most, a);
            least = std::min(least, a);
            ++end;
        }
        // The row's thickness; the last row takes what is left.
        const bool across = free.w >= free.h;  // a column at the left edge
        const double thickness = end == sizes.size() ? (across ? free.w : free.h) : sum / side;
        double along = 0;
        for (std::size_t i = next; i < end; ++i) {
            const double length = sum > 0 ? static_cast<double>(sizes[i]) * scale / sum * side : 0;
            tiles[i] = across ? Rect{free.x, free.y + along, thickness, length}
                              : Rect{free.x + along, free.y, length, thickness};
            along += length;
        }
        if (across) {
            free.x += thickness;
            free.w -= thickness;
        } else {
            free.y += thickness;
            free.h -= thickness;
        }
        next = end;
    }
    for (Rect& tile : tiles) {
        tile.x = area.x + area.w - tile.x - tile.w;
        tile.y += area.y;
    }
    return tiles;
}

}  // namespace dustora::squarify
