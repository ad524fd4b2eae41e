#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/paths.h"
#include "fixture_tree.h"
#include "interchange/ncdu_import.h"
#include "scan/space_map.h"

using dustora::scan::map_space;
using dustora::scan::MapFrame;
using dustora::scan::MapTile;
using dustora::scan::ScanResult;
using dustora::scan::SizeKind;
using dustora::scan::tile_at;
using dustora::squarify::Rect;

namespace {

const std::string top =
    dustora::paths::native_style == dustora::paths::Style::windows ? "C:\\s" : "/s";

std::string at(const std::string& rel) {
    return dustora::testing::native_join(top, rel);
}

// /s holds a (60: x 40, a big file 15, 5 of other files), b (30), an empty
// folder and 10 bytes of its own files.
ScanResult sample() {
    ScanResult r;
    r.dir_sizes = {{top, 100}, {at("a"), 60}, {at("a/x"), 40}, {at("b"), 30}, {at("z"), 0}};
    r.big_files = {{at("a/big.iso"), 15}};
    // On disk the order of the folders turns round: b takes 70 and a only 20, against 30 and 60 by
    // length. The big file shrinks from 15 bytes to 1.
    r.dir_disk_sizes = {{top, 100}, {at("a"), 20}, {at("a/x"), 4}, {at("b"), 70}, {at("z"), 0}};
    r.big_disk_bytes = {1};
    return r;
}

// Tiles keep their places as floats: a thousandth of a pixel is as near as
// they come to their folder's edge.
constexpr double eps = 1e-3;

bool within(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - eps && inner.y >= outer.y - eps &&
           inner.x + inner.w <= outer.x + outer.w + eps &&
           inner.y + inner.h <= outer.y + outer.h + eps;
}

std::string shape(const std::vector<MapTile>& tiles) {
    std::string out;
    for (const MapTile& t : tiles) {
        const char* kind = t.kind == MapTile::Kind::folder ? "folder"
                           : t.kind == MapTile::Kind::file ? "file"
                                                           : "other";
        out += std::string(2 * t.depth, ' ') + kind + " " + std::string(t.path) + " " +
               std::to_string(t.bytes) + "\n";
    }
    return out;
}

}  // namespace

TEST(SpaceMap, FoldersNestWithTheirBigFilesAndTheRestLargestFirstFromTheTopRight) {
    const MapFrame frame{.edge = 2, .header = 10, .min_side = 4};
    const Rect area{0, 0, 400, 300};
    // The tiles name the result's texts, so the result outlives them.
    const ScanResult r = sample();
    const std::vector<MapTile> tiles = map_space(r, SizeKind::length, top, area, frame);
    EXPECT_EQ(shape(tiles), "folder " + top + " 100\n" +                   //
                                "  folder " + at("a") + " 60\n" +          //
                                "    folder " + at("a/x") + " 40\n" +      //
                                "      other " + at("a/x") + " 40\n" +     //
                                "    file " + at("a/big.iso") + " 15\n" +  //
                                "    other " + at("a") + " 5\n" +          //
                                "  folder " + at("b") + " 30\n" +          //
                                "    other " + at("b") + " 30\n" +         //
                                "  other " + top + " 10\n");
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        const MapTile& parent = tiles[tiles[i].parent];
        const Rect inner{parent.rect.x + 2, parent.rect.y + 12, parent.rect.w - 4,
                         parent.rect.h - 14};
        EXPECT_TRUE(within(tiles[i].rect, inner)) << tiles[i].path;
        EXPECT_NEAR(
            tiles[i].rect.area(),
            inner.area() * static_cast<double>(tiles[i].bytes) / static_cast<double>(parent.bytes),
            1.0)
            << tiles[i].path;
    }
    // The largest child of the top touches the top right corner of its room.
    EXPECT_NEAR(tiles[1].rect.x + tiles[1].rect.w, 398, 1e-6);
    EXPECT_NEAR(tiles[1].rect.y, 12, 1e-6);

    // A point maps to the innermost tile under it: x's files, in x's frame.
    const Rect& x = tiles[2].rect;
    EXPECT_EQ(tile_at(tiles, x.x + x.w / 2, x.y + x.h / 2), 3u);
    EXPECT_EQ(tile_at(tiles, x.x + 1, x.y + 1), 2u);
    EXPECT_EQ(tile_at(tiles, tiles[1].rect.x + 1, tiles[1].rect.y + 1), 1u) << "a's frame";
    EXPECT_EQ(tile_at(tiles, 1, 1), 0u);
    EXPECT_EQ(tile_at(tiles, 400, 10), std::nullopt);
    EXPECT_EQ(tile_at(tiles, -1, 10), std::nullopt);
}

TEST(SpaceMap, OnDiskZoomedTooSmallOrEmpty) {
    const ScanResult r = sample();
    // On disk b is the larger folder and a's big file is too small a tile.
    const std::vector<MapTile> disk = map_space(r, SizeKind::on_disk, top, {0, 0, 200, 100});
    // The tiles read by index below must exist, so the test stops here if they do not.
    ASSERT_GE(disk.size(), 3u);
    EXPECT_EQ(disk[1].path, at("b"));
    EXPECT_EQ(disk[1].bytes, 70u);
    for (const MapTile& t : disk) {
        EXPECT_GE(t.rect.w, 4);
        EXPECT_GE(t.rect.h, 4);
    }

    // Zoomed into a: a fills the map.
    const std::vector<MapTile> zoomed = map_space(r, SizeKind::length, at("a"), {0, 0, 90, 60});
    ASSERT_FALSE(zoomed.empty());
    EXPECT_EQ(zoomed[0].path, at("a"));
    // Compared exactly, since the top takes the given area as it is, with nothing computed.
    EXPECT_EQ(zoomed[0].rect.area(), 90 * 60);
    for (std::size_t i = 1; i < zoomed.size(); ++i)
        EXPECT_NE(zoomed[i].path, at("b"));

    // No room for contents: the top alone.
    EXPECT_EQ(map_space(r, SizeKind::length, top, {0, 0, 5, 5}).size(), 1u);
    // A top of no bytes, one the scan did not count, or no room: no map.
    EXPECT_TRUE(map_space(r, SizeKind::length, at("z"), {0, 0, 200, 100}).empty());
    EXPECT_TRUE(map_space(r, SizeKind::length, at("nowhere"), {0, 0, 200, 100}).empty());
    // The height is ample; a width of 3 alone is enough to leave no map.
    EXPECT_TRUE(map_space(r, SizeKind::length, top, {0, 0, 3, 100}).empty());
}

// The space the folders do not show is one more tile beside the top's
// contents, the top grown by it; a top of nothing stays without a map.
TEST(SpaceMap, TheUnexplainedSpaceIsATileBesideTheContents) {
    const ScanResult r = sample();
    const std::uint64_t folders = dustora::scan::folder_total(r, SizeKind::length, top).value();
    const std::vector<MapTile> tiles =
        map_space(r, SizeKind::length, top, {0, 0, 200, 100}, {}, folders);
    ASSERT_GE(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].bytes, 2 * folders);
    std::size_t grey = 0;
    for (const MapTile& t : tiles) {
        if (t.kind != MapTile::Kind::unexplained)
            continue;
        ++grey;
        EXPECT_EQ(t.parent, 0u);
        EXPECT_EQ(t.bytes, folders);
        EXPECT_NEAR(t.rect.area(), tiles[0].rect.area() / 2, tiles[0].rect.area() / 10);
    }
    EXPECT_EQ(grey, 1u);
    EXPECT_TRUE(map_space(r, SizeKind::length, at("z"), {0, 0, 200, 100}, {}, 50).empty());
}

TEST(SpaceMap, ADriveRootHoldsItsFoldersAndASharedPrefixIsNoParent) {
    const bool windows = dustora::paths::native_style == dustora::paths::Style::windows;
    const std::string root = windows ? "C:\\" : "/";
    const std::string s = root + "s";
    const std::string sx = root + "sx";
    ScanResult r;
    r.dir_sizes = {{root, 100}, {s, 60}, {sx, 40}};
    r.big_files = {{sx + (windows ? "\\f" : "/f"), 40}};
    EXPECT_EQ(shape(map_space(r, SizeKind::length, root, {0, 0, 200, 100})),
              "folder " + root + " 100\n" +     //
                  "  folder " + s + " 60\n" +   //
                  "    other " + s + " 60\n" +  //
                  "  folder " + sx + " 40\n" +  //
                  "    file " + sx + (windows ? "\\f" : "/f") + " 40\n");
    // A folder of nothing but small files opens onto one tile of them.
    EXPECT_EQ(shape(map_space(r, SizeKind::length, s, {0, 0, 200, 100})),
              "folder " + s + " 60\n  other " + s + " 60\n");
}

namespace {

// Where a map's tiles may lie: each inside its folder's frame, none over a
// sibling, all inside the area.
std::string misplaced(const std::vector<MapTile>& tiles, const Rect& area, const MapFrame& frame) {
    std::vector<std::vector<std::size_t>> children(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!within(tiles[i].rect, area))
            return std::string(tiles[i].path) + " leaves the area";
        if (tiles[i].parent == MapTile::NO_PARENT)
            continue;
        const Rect& p = tiles[tiles[i].parent].rect;
        const Rect inner{p.x + frame.edge, p.y + frame.edge + frame.header, p.w - 2 * frame.edge,
                         p.h - 2 * frame.edge - frame.header};
        if (!within(tiles[i].rect, inner))
            return std::string(tiles[i].path) + " leaves its folder";
        children[tiles[i].parent].push_back(i);
    }
    for (const auto& siblings : children) {
        for (std::size_t a = 0; a < siblings.size(); ++a) {
            for (std::size_t b = a + 1; b < siblings.size(); ++b) {
                const Rect& r = tiles[siblings[a]].rect;
                const Rect& s = tiles[siblings[b]].rect;
                const double w = std::min(r.x + r.w, s.x + s.w) - std::max(r.x, s.x);
                const double h = std::min(r.y + r.h, s.y + s.h) - std::max(r.y, s.y);
                if (w > eps && h > eps)
                    return std::string(tiles[siblings[a]].path) + " overlaps " +
                           std::string(tiles[siblings[b]].path);
            }
        }
    }
    return {};
}

}  // namespace

// Results no scan should give, and rooms too small: the map stays whole.
TEST(SpaceMap, ResultsThatDoNotAddUpAndNarrowRoomsKeepEveryTileInItsPlace) {
    struct Case {
        const char* name;
        ScanResult result;
        Rect area;
        std::size_t at_least;  // tiles
    };
    std::vector<Case> cases;
    {
        ScanResult r;  // children larger than their folder: a deletion half done
        r.dir_sizes = {{top, 100}, {at("a"), 80}, {at("b"), 70}, {at("a/c"), 500}};
        r.big_files = {{at("a/f.mkv"), 300}};
        cases.push_back({"children larger than their folder", r, {0, 0, 400, 300}, 4});
    }
    {
        ScanResult r;
        r.dir_sizes = {{top, 50}, {at("a"), 0}, {at("b"), 0}, {at("b/c"), 0}, {at("d"), 50}};
        cases.push_back({"folders of no bytes", r, {0, 0, 400, 300}, 2});
    }
    {
        ScanResult r;
        r.dir_sizes = {{top, 1'000'001}, {at("a"), 1'000'000}, {at("b"), 1}};
        r.big_files = {{at("a/huge.iso"), 1'000'000}};
        cases.push_back({"one file larger than everything else", r, {0, 0, 400, 300}, 3});
    }
    {
        ScanResult r;
        // Fifty files large enough for a tile, the rest far too small.
        r.dir_sizes = {{top, 50'000'000}, {at("a"), 50'000'000}};
        for (int i = 0; i < 100'000; ++i)
            r.big_files.push_back({at("a/f" + std::to_string(i) + ".bin"), i < 50 ? 990'000 : 5});
        cases.push_back({"100,000 files in one folder", r, {0, 0, 1600, 1000}, 52});
    }
    {
        ScanResult r;
        r.dir_sizes = {{top, 30}, {at("\xff\xfe"), 20}, {at("\xc3"), 10}};
        r.big_files = {{at("\xff\xfe/\x80.bin"), 20}};
        cases.push_back({"names that are not valid text", r, {0, 0, 400, 300}, 3});
    }
    cases.push_back({"a room 200 wide", sample(), {0, 0, 200, 150}, 3});
    cases.push_back({"a room of a header's height", sample(), {0, 0, 200, 14}, 1});
    const MapFrame frame{.edge = 2, .header = 12, .min_side = 4};
    for (const Case& c : cases) {
        const std::vector<MapTile> tiles =
            map_space(c.result, SizeKind::length, top, c.area, frame);
        EXPECT_GE(tiles.size(), c.at_least) << c.name;
        EXPECT_EQ(misplaced(tiles, c.area, frame), "") << c.name;
    }
}

TEST(SpaceMap, ASavedScanIsCutIntoFoldersInTheFormOfWhereItWasMade) {
    // A server's scan opened on Windows and a Windows scan opened on Linux:
    // on each system one of the two is foreign, and both map folder by folder.
    for (const std::string root : {"C:\\Data", "/srv/data"}) {
        const std::string json_root = root == "C:\\Data" ? "C:\\\\Data" : root;
        std::istringstream in(R"([1,2,{},[{"name":")" + json_root +
                              R"("},[{"name":"a"},{"name":"f","asize":60}],)"
                              R"({"name":"g","asize":40}]])");
        const auto imported = dustora::interchange::import_ncdu(in);
        ASSERT_TRUE(imported.scan) << root;
        const ScanResult& r = imported.scan->result;
        const std::string a = root + (root[0] == '/' ? "/a" : "\\a");
        EXPECT_EQ(shape(map_space(r, SizeKind::length, root, Rect{0, 0, 400, 300})),
                  "folder " + root + " 100\n" +     //
                      "  folder " + a + " 60\n" +   //
                      "    other " + a + " 60\n" +  //
                      "  other " + root + " 40\n")
            << root;
    }
}
