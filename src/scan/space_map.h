#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/squarify.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

namespace dustora::scan {

// Where a tile lies, in pixels from the top left corner: floats, as a
// screen needs no more, so that a map of many tiles stays small.
struct MapRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    MapRect() = default;
    MapRect(const squarify::Rect& r)
        : x(static_cast<float>(r.x)),
          y(static_cast<float>(r.y)),
          w(static_cast<float>(r.w)),
          h(static_cast<float>(r.h)) {}
    operator squarify::Rect() const { return {x, y, w, h}; }
    double area() const { return static_cast<double>(w) * h; }
};

// A tile of the map of a scan: a folder, a big file, the rest of a
// folder's own files as one tile (the result keeps only its big files), or
// the used space of the volume the folders do not show.
// Its path is the result's own text: a map holds while its result is not
// changed, and is laid again when it is.
struct MapTile {
    enum class Kind : std::uint8_t { folder, file, other_files, unexplained };
    static constexpr std::uint32_t NO_PARENT = std::numeric_limits<std::uint32_t>::max();

    std::string_view path;  // for the other files, the folder that holds them
    std::uint64_t bytes = 0;
    MapRect rect;
    std::uint32_t parent = NO_PARENT;
    std::uint16_t depth = 0;  // 0 for the folder the map shows
    Kind kind = Kind::folder;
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
// not counted or holds nothing. With `unexplained` bytes, one more tile of
// that size lies beside the top folder's contents, the top tile grown by it.
std::vector<MapTile> map_space(const ScanResult& result, SizeKind kind, const std::string& top,
                               squarify::Rect area, const MapFrame& frame = {},
                               std::uint64_t unexplained = 0);

// The innermost tile under the point; nothing outside every tile.
std::optional<std::size_t> tile_at(const std::vector<MapTile>& tiles, double x, double y);

}  // namespace dustora::scan
