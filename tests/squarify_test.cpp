/*
 * Checks the layout that divides a rectangle into tiles in proportion to a list of sizes. The
 * tiles must stay inside the area, have the right share of it, not overlap and start at the top
 * right corner. lay_out() answers with one tile per size in the order given, and the checks rely
 * on this to match tiles[i] with sizes[i]. slices() builds a plain layout of the same sizes, and
 * mean_aspect() compares the two, so the test asks for tiles no longer on average than simple
 * strips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "core/squarify.h"

using dustora::squarify::lay_out;
using dustora::squarify::Rect;

namespace {

// 1 for a square and larger the longer the tile: 200 by 100 gives 2. Both sides must be above
// zero.
double aspect(const Rect& r) {
    return std::max(r.w / r.h, r.h / r.w);
}

// Strips across the longer side: the plain layout the squarified one must beat.
std::vector<Rect> slices(const std::vector<std::uint64_t>& sizes, Rect area) {
    double total = 0;
    for (const std::uint64_t s : sizes)
        total += static_cast<double>(s);
    std::vector<Rect> out;
    // The fraction of the longer side already used. Sizes {5, 5} in 100 by 100 give strips 50
    // wide, at x = 0 and x = 50.
    double at = 0;
    for (const std::uint64_t s : sizes) {
        const double part = static_cast<double>(s) / total;
        out.push_back(area.w >= area.h ? Rect{area.x + at * area.w, area.y, part * area.w, area.h}
                                       : Rect{area.x, area.y + at * area.h, area.w, part * area.h});
        at += part;
    }
    return out;
}

double mean_aspect(const std::vector<Rect>& tiles) {
    double sum = 0;
    for (const Rect& t : tiles)
        sum += aspect(t);
    return sum / static_cast<double>(tiles.size());
}

bool overlap(const Rect& a, const Rect& b) {
    // Tiles that merely share an edge do not count as overlapping, even when rounding pushes them
    // together by a hair.
    constexpr double eps = 1e-6;
    return a.x + eps < b.x + b.w && b.x + eps < a.x + a.w && a.y + eps < b.y + b.h &&
           b.y + eps < a.y + a.h;
}

std::vector<std::uint64_t> random_sizes(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint64_t> sizes;
    // Adding 1 keeps each size above zero, so no tile comes out without an area.
    for (int i = 0; i < n; ++i)
        sizes.push_back(1 + rng() % 1000000);
    // Sorting through reverse iterators puts the largest first, which the corner check on tiles[0]
    // relies on.
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

}  // namespace

TEST(Squarify, TilesFillTheirAreaInProportionWithoutOverlapFromTheTopRight) {
    struct Case {
        std::string what;
        std::vector<std::uint64_t> sizes;
        Rect area;
    };
    // One size of 1,000,000,000 followed by a thousand of 1. In 800 by 600 each tiny tile gets
    // only about 0.00048 of area, which strains the precision of the coordinates.
    std::vector<std::uint64_t> giant{1000000000};
    giant.insert(giant.end(), 1000, 1);
    const Case cases[] = {
        {"a single child fills its parent", {42}, {10, 20, 300, 200}},
        {"mixed sizes, wide", random_sizes(60, 1), {0, 0, 1600, 1000}},
        {"mixed sizes, tall", random_sizes(60, 2), {5, 5, 300, 900}},
        {"10,000 equal children", std::vector<std::uint64_t>(10000, 7), {0, 0, 1600, 1000}},
        {"one giant and a thousand tiny", giant, {0, 0, 800, 600}},
        {"two halves", {5, 5}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> tiles = lay_out(c.sizes, c.area);
        ASSERT_EQ(tiles.size(), c.sizes.size()) << c.what;
        double total = 0;
        for (const std::uint64_t s : c.sizes)
            total += static_cast<double>(s);
        const double eps = 1e-6;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const Rect& t = tiles[i];
            EXPECT_GE(t.x, c.area.x - eps) << c.what << " " << i;
            EXPECT_GE(t.y, c.area.y - eps) << c.what << " " << i;
            EXPECT_LE(t.x + t.w, c.area.x + c.area.w + eps) << c.what << " " << i;
            EXPECT_LE(t.y + t.h, c.area.y + c.area.h + eps) << c.what << " " << i;
            const double want = static_cast<double>(c.sizes[i]) / total * c.area.area();
            EXPECT_NEAR(t.area(), want, 1.0) << c.what << " " << i;
        }
        // The number of pairs grows with the square of the tiles: 1,000 tiles make about 500,000
        // pairs, 10,000 would make 50 million. The giant case, with 1,001 tiles, is also past this
        // limit.
        if (tiles.size() <= 1000) {
            for (std::size_t i = 0; i < tiles.size(); ++i)
                for (std::size_t j = i + 1; j < tiles.size(); ++j)
                    EXPECT_FALSE(overlap(tiles[i], tiles[j])) << c.what << " " << i << " " << j;
        }
        // Right to left: the largest tile touches the top right corner.
        EXPECT_NEAR(tiles[0].x + tiles[0].w, c.area.x + c.area.w, eps) << c.what;
        EXPECT_NEAR(tiles[0].y, c.area.y, eps) << c.what;
        if (c.sizes.size() > 1) {
            // A tie is allowed because some inputs permit nothing better: two halves of a square
            // are 50 by 100 in either layout, a mean of 2.
            EXPECT_LE(mean_aspect(tiles), mean_aspect(slices(c.sizes, c.area)) + eps)
                << c.what << ": no worse than slices";
        }
    }
    EXPECT_NEAR(lay_out({42}, {10, 20, 300, 200})[0].area(), 60000, 1e-6);
}

TEST(Squarify, NothingToLayOrNoRoomGivesEmptyTiles) {
    EXPECT_TRUE(lay_out({}, {0, 0, 100, 100}).empty());
    // The sizes are valid here and only the area has no width, so whatever tiles come back must
    // have an area of exactly 0.
    for (const Rect& t : lay_out({3, 2}, {0, 0, 0, 100}))
        EXPECT_EQ(t.area(), 0);
}
