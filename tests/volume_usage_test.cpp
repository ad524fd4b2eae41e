/*
 * Checks how raw volume figures become total, available and free bytes, first on fixed numbers and
 * then on the running system. The table drives the pure conversion, so its odd cases need no real
 * disk. The second test asks for a root's usage directly and through the volume's facts, and
 * expects both to agree.
 */
#include "platform/volume_usage.h"

#include <gtest/gtest.h>

#include <limits>

#include "fixture_tree.h"
#include "platform/volume_facts.h"

namespace {

using dustora::platform::usage_from_figures;
using dustora::platform::VolumeFigures;
using dustora::platform::VolumeUsage;

// Even top / 8 times 1024 passes this limit, so the last case expects each product to stop here
// instead of wrapping round.
constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();

TEST(VolumeUsage, FreeIsWhatTheCallerCanWrite) {
    struct Case {
        const char* what;
        VolumeFigures figures;
        VolumeUsage expected;
    };
    // Figures run total, free, available, unit size, but the expected usage runs total, available,
    // free: {500, 300, 200, 1} gives {500, 200, 300}.
    const Case cases[] = {
        // 5 % kept for root: 204.6 GB free, 48.2 GB of it writable by a user.
        {"root-reserved blocks are not free",
         {61035156, 49951171, 11767578, 4096},
         {61035156ULL * 4096, 11767578ULL * 4096, 49951171ULL * 4096}},
        {"nothing held back", {1000, 400, 400, 512}, {512000, 204800, 204800}},
        {"Windows bytes", {500, 300, 200, 1}, {500, 200, 300}},
        {"zero total", {0, 10, 10, 4096}, {0, 0, 0}},
        {"free past total", {100, 150, 120, 1}, {100, 100, 100}},
        {"more available than free", {100, 20, 60, 1}, {100, 20, 20}},
        {"products past 2^64", {top / 2, top / 4, top / 8, 1024}, {top, top, top}},
    };
    for (const Case& c : cases) {
        const VolumeUsage got = usage_from_figures(c.figures);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_LE(got.available, got.free_all) << c.what;
        EXPECT_LE(got.free_all, got.total) << c.what;
        // Space held back counts as used: with 500 total and 200 available, used() must be 300,
        // though 300 are free.
        EXPECT_EQ(got.used() + got.available, got.total) << c.what;
    }
}

}  // namespace

namespace {

// The system's own answer through the seam (GetDiskFreeSpaceEx under Wine,
// statvfs on Linux): a root that is told, a folder inside it that is not.
TEST(VolumeUsage, TheSystemsAnswerForARootAndAFolder) {
#ifdef _WIN32
    const std::string root = "C:\\";
#else
    const std::string root = "/";
#endif
    const auto usage = dustora::platform::volume_usage(root);
    ASSERT_TRUE(usage);
    EXPECT_GT(usage->total, 0u);
    EXPECT_LE(usage->available, usage->free_all);
    EXPECT_LE(usage->free_all, usage->total);
    const auto facts = dustora::platform::volume_facts(root);
    EXPECT_TRUE(facts.volume_root);
    ASSERT_TRUE(facts.usage);
    // Only the totals are compared, since free space can change between the two calls.
    EXPECT_EQ(facts.usage->total, usage->total);
    const dustora::testing::FixtureTree folder_tree;
    const auto folder = dustora::platform::volume_facts(folder_tree.root());
    EXPECT_FALSE(folder.volume_root);
    EXPECT_FALSE(folder.usage) << "a folder's scan does not ask its volume";
}

}  // namespace
