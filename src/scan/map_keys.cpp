#include "scan/map_keys.h"

#include <algorithm>
#include <limits>

namespace dustora::scan {

namespace {

// Tiles laid side by side share an edge up to the rounding of floats.
constexpr double touch = 0.5;

// The tile nearest to `from` among those wholly beyond its edge in the
// direction (dx, dy): by the gap to it along the direction, and twice the
// way across from the chosen tile's middle to the nearest point of its side.
std::optional<std::size_t> beyond(const std::vector<MapTile>& tiles, std::size_t from, int dx,
                                  int dy) {
    const squarify::Rect a = tiles[from].rect;
    const double mid = dx != 0 ? a.y + a.h / 2 : a.x + a.w / 2;
    std::optional<std::size_t> best;
    double best_cost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        const squarify::Rect b = tiles[i].rect;
        const double gap = dx > 0   ? b.x - (a.x + a.w)
                           : dx < 0 ? a.x - (b.x + b.w)
                           : dy > 0 ? b.y - (a.y + a.h)
                                    : a.y - (b.y + b.h);
        if (i == from || gap < -touch)
            continue;
        const double low = dx != 0 ? b.y : b.x;
        const double high = low + (dx != 0 ? b.h : b.w);
        const double across = mid < low ? low - mid : mid > high ? mid - high : 0;
        const double cost = std::max(gap, 0.0) + 2 * across;
        if (cost < best_cost) {
            best_cost = cost;
            best = i;
        }
    }
    return best;
}

}  // namespace

MapStep map_step(const std::vector<MapTile>& tiles, std::optional<std::size_t> chosen, MapKey key,
                 bool at_top) {
    if (chosen && *chosen >= tiles.size())
        chosen.reset();
    switch (key) {
        case MapKey::left:
        case MapKey::right:
        case MapKey::up:
        case MapKey::down: {
            if (!chosen || *chosen == 0)
                return tiles.size() > 1 ? MapStep{MapStep::Kind::choose, 1} : MapStep{};
            const int dx = key == MapKey::left ? -1 : key == MapKey::right ? 1 : 0;
            const int dy = key == MapKey::up ? -1 : key == MapKey::down ? 1 : 0;
            if (const auto next = beyond(tiles, *chosen, dx, dy))
                return {MapStep::Kind::choose, *next};
            return {};
        }
        case MapKey::enter: {
            if (!chosen || *chosen == 0)
                return {};
            std::size_t folder = *chosen;
            if (tiles[folder].kind != MapTile::Kind::folder)
                folder = tiles[folder].parent;
            if (folder == 0 || folder >= tiles.size())
                return {};
            return {MapStep::Kind::open, folder};
        }
        case MapKey::back:
            if (!at_top)
                return {MapStep::Kind::out, 0};
            if (!chosen || *chosen == 0 || tiles.empty())
                return {};
            return {MapStep::Kind::choose, tiles[*chosen].parent};
    }
    return {};
}

}  // namespace dustora::scan
