// The space map's keyboard, as a table of tiles, a chosen tile and a key.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "scan/map_keys.h"

using dustora::scan::map_step;
using dustora::scan::MapKey;
using dustora::scan::MapStep;
using dustora::scan::MapTile;

namespace {

MapTile tile(double x, double y, double w, double h, std::uint32_t parent, MapTile::Kind kind) {
    MapTile t;
    t.rect = dustora::squarify::Rect{x, y, w, h};
    t.parent = parent;
    t.kind = kind;
    return t;
}

// The folder shown (0) holds A at the right with two files, B at the top
// left with only one, and the rest of its own files below B.
const std::vector<MapTile>& tiles() {
    using K = MapTile::Kind;
    static const std::vector<MapTile> laid{
        tile(0, 0, 100, 100, MapTile::NO_PARENT, K::folder),  // 0 shown
        tile(50, 0, 50, 100, 0, K::folder),                   // 1 A
        tile(52, 10, 46, 40, 1, K::file),                     // 2 a1
        tile(52, 50, 46, 48, 1, K::file),                     // 3 a2
        tile(0, 0, 50, 60, 0, K::folder),                     // 4 B
        tile(2, 10, 46, 48, 4, K::file),                      // 5 b1, alone in B
        tile(0, 60, 50, 40, 0, K::other_files),               // 6 the rest
    };
    return laid;
}

struct Case {
    std::optional<std::size_t> chosen;
    MapKey key;
    bool at_top;
    MapStep step;
};

constexpr MapStep stay{};
constexpr MapStep choose(std::size_t i) {
    return {MapStep::Kind::choose, i};
}
constexpr MapStep open(std::size_t i) {
    return {MapStep::Kind::open, i};
}
constexpr MapStep out{MapStep::Kind::out, 0};

}  // namespace

TEST(MapKeys, SomeKeyAlwaysMovesAndEachMovesToThePlaceItsDirectionSays) {
    const Case cases[] = {
        // Nothing chosen, or the folder shown: an arrow chooses the largest tile.
        {std::nullopt, MapKey::left, true, choose(1)},
        {0, MapKey::down, true, choose(1)},
        {42, MapKey::up, true, choose(1)},  // a choice the tiles no longer hold
        // Beside it in its folder first.
        {2, MapKey::down, true, choose(3)},
        {3, MapKey::up, true, choose(2)},
        // Out of its folder: the next folder's frame before the tiles in it,
        // and the tile whose side faces the chosen one's middle.
        {2, MapKey::left, true, choose(4)},
        {3, MapKey::left, true, choose(6)},
        // The only tile of its folder still has keys that move.
        {5, MapKey::right, true, choose(1)},
        {5, MapKey::down, true, choose(6)},
        {5, MapKey::up, true, stay},  // nothing above it
        {6, MapKey::up, true, choose(4)},
        {1, MapKey::right, true, stay},  // at the map's edge
        {1, MapKey::left, true, choose(4)},
        // Enter opens a folder, or the folder holding a file.
        {1, MapKey::enter, true, open(1)},
        {2, MapKey::enter, true, open(1)},
        {5, MapKey::enter, true, open(4)},
        {6, MapKey::enter, true, stay},  // its folder is the one shown
        {0, MapKey::enter, true, stay},
        {std::nullopt, MapKey::enter, true, stay},
        // Backspace shows the folder above; at the top it moves the choice out.
        {2, MapKey::back, false, out},
        {std::nullopt, MapKey::back, false, out},
        {2, MapKey::back, true, choose(1)},
        {1, MapKey::back, true, choose(0)},
        {0, MapKey::back, true, stay},
        {std::nullopt, MapKey::back, true, stay},
    };
    for (const Case& c : cases) {
        const MapStep got = map_step(tiles(), c.chosen, c.key, c.at_top);
        EXPECT_EQ(got, c.step) << "from " << (c.chosen ? static_cast<int>(*c.chosen) : -1)
                               << " key " << static_cast<int>(c.key) << " got "
                               << static_cast<int>(got.kind) << " " << got.tile;
    }
}

TEST(MapKeys, AMapOfOnlyTheFolderShownHasNothingToChoose) {
    const std::vector<MapTile> alone{tiles().front()};
    for (const MapKey key : {MapKey::left, MapKey::enter})
        EXPECT_EQ(map_step(alone, std::nullopt, key, true), stay);
    EXPECT_EQ(map_step({}, std::nullopt, MapKey::down, true), stay);
    EXPECT_EQ(map_step(alone, std::nullopt, MapKey::back, false), out);
}
