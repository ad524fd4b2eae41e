#include <gtest/gtest.h>

#include <tuple>

#include "scan/result_upkeep.h"

using dustora::paths::Style;
using dustora::scan::RemovedPaths;
using dustora::scan::ScanResult;
using dustora::scan::SizedPath;
using dustora::scan::SizeKind;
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
    // Each kind of size lowers its own totals and leaves the other's.
    for (const Case& c : cases) {
        ScanResult result;
        result.dir_sizes = c.before;
        result.dir_disk_sizes = c.before;
        dustora::scan::subtract_removed_sizes(result, c.removed, SizeKind::length, c.style);
        EXPECT_EQ(result.dir_sizes, c.after) << c.what;
        EXPECT_EQ(result.dir_disk_sizes, c.before) << c.what;
        dustora::scan::subtract_removed_sizes(result, c.removed, SizeKind::on_disk, c.style);
        EXPECT_EQ(result.dir_disk_sizes, c.after) << c.what << ", on disk";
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

TEST(SizeKind, ViewsReadTheTotalsAndLargestFilesByTheChosenSize) {
    ScanResult result;
    result.dir_sizes = {{"/s", 30}};
    result.big_files = {{"/s/sparse", 20}, {"/s/full", 10}, {"/s/tie", 10}};
    using dustora::scan::big_files_by;
    using dustora::scan::folder_totals;
    // Without disk sizes (an older result) every view reads lengths.
    EXPECT_EQ(&folder_totals(result, SizeKind::on_disk), &result.dir_sizes);
    EXPECT_EQ(big_files_by(result, SizeKind::on_disk), result.big_files);

    result.dir_disk_sizes = {{"/s", 16}};
    result.big_disk_bytes = {4, 12, 12};
    EXPECT_EQ(&folder_totals(result, SizeKind::length), &result.dir_sizes);
    EXPECT_EQ(&folder_totals(result, SizeKind::on_disk), &result.dir_disk_sizes);
    EXPECT_EQ(big_files_by(result, SizeKind::length), result.big_files);
    EXPECT_EQ(big_files_by(result, SizeKind::on_disk),
              (std::vector<SizedPath>{{"/s/full", 12}, {"/s/tie", 12}, {"/s/sparse", 4}}))
        << "largest on disk first, ties in the result's order";
}
