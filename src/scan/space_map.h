#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/squarify.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

namespace dustora::scan {

// A tile of the map of a scan: a folder, a big file, or the rest of a
// folder's own files as one tile (the result keeps only its big files).
struct MapTile {
    enum class Kind { folder, file, other_files };
    static constexpr std::size_t NO_PARENT = std::numeric_limits<std::size_t>::max();

    Kind kind = Kind::folder;
    std::string path;  // for the other files, the folder that holds them
    std::uint64_t bytes = 0;
    squarify::Rect rect;
    int depth = 0;  // 0 for the folder the map shows
    std::size_t parent = NO_PARENT;
};

// How a folder's tile holds its contents: inside a frame of `edge` on every
// side and a `header` strip at its top, and only while their tiles are at
// least `min_side` wide and high.
struct MapFrame {
    double edge = 1;
    double header = 0;
    double min_side = 4;
};

// The map of the folder `top` of a result into `area`, by `kind`: folders
// from their totals, nested as deep as tiles stay large enough, and inside
// each its big files and the rest of its files as one tile. Tiles of no
// bytes, and tiles
// too small, are left out. Parents come before their children; a folder's
// children are laid largest first from the top right. Empty when `top` was
// not counted or holds nothing.
std::vector<MapTile> map_space(const ScanResult& result, SizeKind kind, const std::string& top,
                               squarify::Rect area, const MapFrame& frame = {});

// The innermost tile under the point; nothing outside every tile.
std::optional<std::size_t> tile_at(const std::vector<MapTile>& tiles, double x, double y);

}  // namespace dustora::scan
