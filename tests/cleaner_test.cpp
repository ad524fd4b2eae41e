/*
 * Counts the progress calls made while a folder of small files is cleared, and puts Windows and
 * POSIX paths to the rule that tells a temp folder from other folders.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "cleaner/cleaner.h"
#include "fixture_tree.h"
#include "platform/platform.h"

using namespace dustora::cleaner;
using dustora::Environment;
using dustora::paths::Style;
using dustora::testing::FixtureTree;
using Variables = std::vector<std::pair<std::string, std::string>>;

TEST(CleanerClear, ProgressEveryTwoHundredFiftyFiles) {
    // The callback comes at full steps only: 600 files give calls at 250 and 500, the last 100
    // bring none, and neither do 249 files.
    for (const auto& [files, calls] : {std::pair{600, std::vector<std::uint64_t>{250, 500}},
                                       std::pair{249, std::vector<std::uint64_t>{}}}) {
        FixtureTree t;
        for (int i = 0; i < files; ++i)
            t.file("root/f" + std::to_string(i), 2);
        std::vector<std::uint64_t> seen;
        clear(t.path("root"), {}, [&](std::uint64_t deleted, std::uint64_t freed) {
            seen.push_back(deleted);
            // Every file holds 2 bytes, so the call at 250 deleted must tell 500 freed.
            EXPECT_EQ(freed, deleted * 2);
        });
        EXPECT_EQ(seen, calls) << files;
    }
}

TEST(TempDir, WindowsRules) {
    // The name alone does not decide: C:\Temp and D:\tmp are refused. Below the user's Temp a
    // folder named 2 still counts, while x2 and Cache do not.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Users\\u\\AppData\\Local\\Temp", true},
        {"C:\\Windows\\Temp", true},
        {"C:\\Temp", false},
        {"D:\\tmp", false},
        {"C:\\Users\\u\\AppData\\Local\\Temp\\2", true},
        {"C:\\Users\\u\\AppData\\Local\\Temp\\x2", false},
        {"C:\\Users\\u\\AppData\\Local\\Temp\\Cache", false},
        {"C:\\Users\\u", false},
    };
    for (const auto& [path, want] : cases) {
        EXPECT_EQ(looks_like_temp_dir(path, Style::windows), want) << path;
    }
    EXPECT_TRUE(looks_like_temp_dir("/tmp", Style::posix));
    EXPECT_TRUE(looks_like_temp_dir("/var/tmp", Style::posix));
    EXPECT_FALSE(looks_like_temp_dir("/", Style::posix));
    EXPECT_FALSE(looks_like_temp_dir("/home/ann", Style::posix));
}
