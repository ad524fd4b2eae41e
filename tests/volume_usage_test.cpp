#include "platform/volume_usage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using dustora::platform::usage_from_figures;
using dustora::platform::VolumeFigures;
using dustora::platform::VolumeUsage;

constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();

TEST(VolumeUsage, FreeIsWhatTheCallerCanWrite) {
    struct Case {
        const char* what;
        VolumeFigures figures;
        VolumeUsage expected;
    };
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
        EXPECT_EQ(got.used() + got.available, got.total) << c.what;
    }
}

}  // namespace
