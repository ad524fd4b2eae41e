#include <gtest/gtest.h>

#include <tuple>

#include "scan/result_upkeep.h"

using dustora::paths::Style;
using dustora::scan::RemovedPaths;
using dustora::scan::ScanResult;
using dustora::scan::SizedPath;
using Sizes = std::unordered_map<std::string, std::uint64_t>;

TEST(RemovedPaths, AFolderTakesEverythingInsideItInEachPathStyle) {
    const RemovedPaths windows({"D:\\Data\\Ab", "E:\\"}, Style::windows);
    const RemovedPaths posix({"/data/Ab", "/srv/x/"}, Style::posix);
    const std::tuple<const RemovedPaths*, const char*, bool> cases[] = {
        {&windows, "D:\\Data\\Ab", true}, {&windows, "D:\\Data\\Ab\\x", true},
        {&windows, "d:/data/AB/y", true}, {&windows, "D:\\Data\\Abc", false},
        {&windows, "D:\\Data", false},    {&windows, "E:\\any\\thing", true},
        {&posix, "/data/Ab/x", true},     {&posix, "/data/ab/y", false},
        {&posix, "/data/Abc", false},     {&posix, "/data", false},
        {&posix, "/srv/x/deep/er", true}, {&posix, "/data/Ab/\xff", true},
    };
    for (const auto& [removed, path, want] : cases)
        EXPECT_EQ(removed->gone(path), want) << path;
    EXPECT_FALSE(RemovedPaths({}, Style::posix).gone("/"));
}

TEST(ResultUpkeep, RemovedSizesLeaveEveryFolderAboveAndStopWhereTheScanDidNotCount) {
    struct Case {
        const char* what;
        Style style;
        Sizes before;
        std::vector<SizedPath> removed;
        Sizes after;
    };
    const Case cases[] = {
        {"an ancestor chain",
         Style::posix,
         {{"/s", 100}, {"/s/a", 60}, {"/s/a/b", 40}, {"/s/c", 30}},
         {{"/s/a/b/f", 10}},
         {{"/s", 90}, {"/s/a", 50}, {"/s/a/b", 30}, {"/s/c", 30}}},
        {"a removed folder forgets its total, keys inside stay",
         Style::posix,
         {{"/s", 100}, {"/s/a", 60}, {"/s/a/b", 40}},
         {{"/s/a", 60}},
         {{"/s", 40}, {"/s/a/b", 40}}},
        {"the scan root itself",
         Style::posix,
         {{"/s", 100}, {"/s/a", 60}},
         {{"/s", 100}},
         {{"/s/a", 60}}},
        {"a folder above the root is never created",
         Style::posix,
         {{"/s/r", 100}},
         {{"/s/r/f", 10}},
         {{"/s/r", 90}}},
        {"a file at the filesystem root", Style::posix, {{"/", 100}}, {{"/f", 10}}, {{"/", 90}}},
        {"a drive root's parent is itself",
         Style::windows,
         {{"C:\\", 100}, {"C:\\x", 50}},
         {{"C:\\x\\f", 20}},
         {{"C:\\", 80}, {"C:\\x", 30}}},
        {"more than a total holds leaves 0; 0 bytes change nothing",
         Style::windows,
         {{"D:\\", 10}, {"D:\\y", 5}},
         {{"D:\\y\\big", 500}, {"D:\\w", 0}},
         {{"D:\\", 0}, {"D:\\y", 0}}},
    };
    for (const Case& c : cases) {
        ScanResult result;
        result.dir_sizes = c.before;
        dustora::scan::subtract_removed_sizes(result, c.removed, c.style);
        EXPECT_EQ(result.dir_sizes, c.after) << c.what;
    }
}

TEST(ResultUpkeep, RemovedFilesLeaveTheLargestFilesInTheirOrder) {
    ScanResult result;
    result.big_files = {{"/s/a/x", 9}, {"/s/b", 8}, {"/s/a", 7}, {"/s/ab", 6}, {"/s/c/y", 5}};
    result.big_disk_bytes = {90, 80, 70, 60, 50};
    dustora::scan::drop_removed_files(result, RemovedPaths({"/s/a", "/s/c/y"}, Style::posix));
    EXPECT_EQ(result.big_files, (std::vector<SizedPath>{{"/s/b", 8}, {"/s/ab", 6}}));
    EXPECT_EQ(result.big_disk_bytes, (std::vector<std::uint64_t>{80, 60})) << "in step";
}
