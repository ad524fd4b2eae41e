#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scan/space_map.h"

namespace dustora::scan {

// The keys that move about a space map.
enum class MapKey : std::uint8_t { left, right, up, down, enter, back };

// What a key does: nothing, choose the tile `tile`, open the folder tile
// `tile` (show it as the whole map), or show the folder above the one shown.
struct MapStep {
    enum class Kind : std::uint8_t { stay, choose, open, out };
    Kind kind = Kind::stay;
    std::size_t tile = 0;
    bool operator==(const MapStep&) const = default;
};

// The keyboard of a map whose first tile is the folder shown, so that some
// key always moves:
// - an arrow with nothing chosen, or the folder shown chosen, chooses the
//   largest tile in it; else it chooses the nearest tile anywhere in the map
//   that lies wholly beyond the chosen tile's edge in that direction (a
//   tile beside it in its folder before one in the next folder, and a
//   folder's own frame before the tiles inside it);
// - Enter opens the chosen folder, or the folder holding the chosen file
//   unless that is the folder shown;
// - Backspace shows the folder above; at the top (`at_top`, nothing above)
//   it chooses the folder holding the chosen tile, out to the folder shown.
MapStep map_step(const std::vector<MapTile>& tiles, std::optional<std::size_t> chosen, MapKey key,
                 bool at_top);

}  // namespace dustora::scan
