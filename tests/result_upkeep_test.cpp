/*
 * Checks how a scan result is kept true after files and folders are removed, without a new scan.
 * Removed paths are matched by whole path parts in the rules of their style, their sizes are taken
 * off the totals of the folders above, and the list of largest files loses its removed entries.
 * Lengths and disk spaces are kept apart throughout, and views choose between them. The last tests
 * cover the table that holds the disk spaces, first step by step and then against a plain map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "scan/result_upkeep.h"

using dustora::paths::Style;
using dustora::scan::RemovedPaths;
using dustora::scan::ScanResult;
using dustora::scan::SizedPath;
using dustora::scan::SizeKind;
using Sizes = std::unordered_map<std::string, std::uint64_t>;
using dustora::scan::FolderSpaces;

namespace {

// The map gives its folders in no fixed order, which does no harm: two FolderSpaces are equal
// whatever order they were built in.
FolderSpaces spaces_of(const Sizes& sizes) {
    std::vector<FolderSpaces::Space> spaces(sizes.begin(), sizes.end());
    return FolderSpaces(spaces);
}

}  // namespace

TEST(RemovedPaths, AFolderTakesEverythingInsideItInEachPathStyle) {
    // One path on each side ends with its separator, which must not stop it from matching what is
    // inside.
    const RemovedPaths windows({"D:\\Data\\Ab", "E:\\"}, Style::windows);
    const RemovedPaths posix({"/data/Ab", "/srv/x/"}, Style::posix);
    // Windows paths match in any letter case and with either separator, so d:/data/AB/y lies in
    // D:\Data\Ab; posix paths match by their exact bytes. Abc merely begins like Ab and is kept,
    // and so is the parent.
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
    // With no path removed nothing is gone, not even the root.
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
    // Each removed size comes off every counted folder above it: 10 bytes of /s/a/b/f lower
    // /s/a/b, /s/a and /s. When /s/a itself is removed its key goes and /s drops by 60, while
    // /s/a/b keeps its 40. The walk up has to end at a root whose parent is itself, and a folder
    // without a total, like /s above /s/r, must not gain one. Taking 500 from 10 leaves 0, since
    // an unsigned total would wrap round.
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
        result.dir_disk_sizes = spaces_of(c.before);
        // Lengths go first, so that the disk spaces can be seen unchanged before their own turn.
        dustora::scan::subtract_removed_sizes(result, c.removed, SizeKind::length, c.style);
        EXPECT_EQ(result.dir_sizes, c.after) << c.what;
        EXPECT_EQ(result.dir_disk_sizes, spaces_of(c.before)) << c.what;
        dustora::scan::subtract_removed_sizes(result, c.removed, SizeKind::on_disk, c.style);
        EXPECT_EQ(result.dir_disk_sizes, spaces_of(c.after)) << c.what << ", on disk";
    }
}

TEST(ResultUpkeep, RemovedFilesLeaveTheLargestFilesInTheirOrder) {
    ScanResult result;
    result.big_files = {{"/s/a/x", 9}, {"/s/b", 8}, {"/s/a", 7}, {"/s/ab", 6}, {"/s/c/y", 5}};
    result.big_disk_bytes = {90, 80, 70, 60, 50};
    // /s/a takes /s/a/x with it, but /s/ab is another name and stays.
    dustora::scan::drop_removed_files(result, RemovedPaths({"/s/a", "/s/c/y"}, Style::posix));
    EXPECT_EQ(result.big_files, (std::vector<SizedPath>{{"/s/b", 8}, {"/s/ab", 6}}));
    // The disk sizes have no paths of their own, so entries 0, 2 and 4 must leave both lists
    // together.
    EXPECT_EQ(result.big_disk_bytes, (std::vector<std::uint64_t>{80, 60})) << "in step";
}

TEST(SizeKind, ViewsReadTheTotalsAndLargestFilesByTheChosenSize) {
    ScanResult result;
    result.dir_sizes = {{"/s", 30}};
    result.big_files = {{"/s/sparse", 20}, {"/s/full", 10}, {"/s/tie", 10}};
    using dustora::scan::big_files_by;
    using dustora::scan::folder_total;
    // Without disk sizes (an older result) every view reads lengths.
    EXPECT_EQ(folder_total(result, SizeKind::on_disk, "/s"), 30u);
    EXPECT_EQ(big_files_by(result, SizeKind::on_disk), result.big_files);

    // Once disk sizes are present the two kinds differ: /s/sparse is the longest file with 20 but
    // takes 4 on disk.
    result.dir_disk_sizes = {{"/s", 16}};
    result.big_disk_bytes = {4, 12, 12};
    EXPECT_EQ(folder_total(result, SizeKind::length, "/s"), 30u);
    EXPECT_EQ(folder_total(result, SizeKind::on_disk, "/s"), 16u);
    // A folder that was not counted gives no value, which is not the same as 0.
    EXPECT_EQ(folder_total(result, SizeKind::on_disk, "/t"), std::nullopt);
    EXPECT_EQ(big_files_by(result, SizeKind::length), result.big_files);
    // The sizes in the list are the disk sizes too, not just the order.
    EXPECT_EQ(big_files_by(result, SizeKind::on_disk),
              (std::vector<SizedPath>{{"/s/full", 12}, {"/s/tie", 12}, {"/s/sparse", 4}}))
        << "largest on disk first, ties in the result's order";
}

TEST(FolderSpaces, KeepsEachFolderOnceAndForgetsWithoutMovingTheRest) {
    std::vector<FolderSpaces::Space> given;
    std::vector<std::string> paths;
    // d0 is given a space of 0 and must still be found, apart from a folder that is missing.
    for (int i = 0; i < 1000; ++i)
        paths.push_back("/s/d" + std::to_string(i));
    for (int i = 0; i < 1000; ++i)
        given.emplace_back(paths[i], i);
    given.emplace_back("/s/d7", 70);  // given twice: the last space holds
    FolderSpaces spaces(given);
    // 1001 spaces were given for 1000 folders; the second d7 replaces the first.
    EXPECT_EQ(spaces.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(spaces.find(paths[i]), i == 7 ? 70u : static_cast<std::uint64_t>(i)) << i;
    EXPECT_EQ(spaces.find("/s/d1000"), std::nullopt);
    EXPECT_EQ(spaces.find("/s/D1"), std::nullopt) << "a path's bytes, as given";
    // at throws for an unknown folder where find gives no value.
    EXPECT_THROW(spaces.at("/s"), std::out_of_range);

    EXPECT_TRUE(spaces.lower("/s/d5", 2));
    // Lowering by more than is there still counts as done: true says the folder was found.
    EXPECT_TRUE(spaces.lower("/s/d3", 9));
    EXPECT_EQ(spaces.at("/s/d5"), 3u);
    EXPECT_EQ(spaces.at("/s/d3"), 0u) << "never below 0";
    spaces.erase("/s/d5");
    // Erasing again must change nothing, or the size would fall to 998.
    spaces.erase("/s/d5");
    EXPECT_EQ(spaces.size(), 999u);
    EXPECT_EQ(spaces.find("/s/d5"), std::nullopt);
    EXPECT_FALSE(spaces.lower("/s/d5", 1)) << "a forgotten folder stays forgotten";
    // A neighbour is still found with its own space after d5 is forgotten.
    EXPECT_EQ(spaces.at("/s/d6"), 6u);

    EXPECT_EQ((FolderSpaces{{"/a", 1}, {"/b", 2}}), (FolderSpaces{{"/b", 2}, {"/a", 1}}));
    FolderSpaces three{{"/a", 1}, {"/b", 2}, {"/c", 3}};
    EXPECT_NE(three, (FolderSpaces{{"/a", 1}, {"/b", 2}}));
    three.erase("/c");
    EXPECT_EQ(three, (FolderSpaces{{"/a", 1}, {"/b", 2}})) << "a forgotten folder is not compared";
}

// Merges give a kept or forgotten folder its new space and add the new ones,
// the table growing past its first room; take forgets many at once. Each
// step is checked against a plain map of the same folders.
TEST(FolderSpaces, MergesAndTakesAsAMapWould) {
    // The model gets the same changes as the table. The paths run to 3000 while 1000 are given at
    // first, so later merges have new ones to add.
    std::map<std::string, std::uint64_t> model;
    std::vector<FolderSpaces::Space> given;
    std::vector<std::string> paths;
    for (int i = 0; i < 3000; ++i)
        paths.push_back("/m/d" + std::to_string(i));
    for (int i = 0; i < 1000; ++i) {
        given.emplace_back(paths[i], i);
        model[paths[i]] = static_cast<std::uint64_t>(i);
    }
    FolderSpaces spaces(given);
    // Looks up all 3000 paths, so a folder that should be missing is checked as well as one that
    // should be there. The last comparison is with a table built at once from the model, which has
    // no history of forgotten folders.
    const auto matches = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(spaces.size(), model.size());
        for (const std::string& path : paths) {
            const auto found = model.find(path);
            EXPECT_EQ(spaces.find(path),
                      found != model.end() ? std::optional(found->second) : std::nullopt)
                << path;
        }
        std::vector<FolderSpaces::Space> same(model.begin(), model.end());
        EXPECT_EQ(spaces, FolderSpaces(same));
    };
    // Forgotten: every tenth, one of them twice and one never kept.
    std::vector<std::string_view> gone{paths[2500], paths[10]};
    for (int i = 0; i < 1000; i += 10)
        gone.push_back(paths[i]);
    std::vector<std::uint64_t> taken = spaces.take(gone);
    // Sorted because the order of the spaces taken is not part of the check.
    std::sort(taken.begin(), taken.end());
    std::vector<std::uint64_t> expected;
    for (int i = 0; i < 1000; i += 10) {
        expected.push_back(static_cast<std::uint64_t>(i));
        model.erase(paths[i]);
    }
    EXPECT_EQ(taken, expected);
    matches("taken");
    // A few new folders, forgotten and kept ones given new spaces.
    const auto merge = [&](int first, int last, std::uint64_t space) {
        std::vector<FolderSpaces::Space> theirs;
        for (int i = first; i < last; ++i) {
            theirs.emplace_back(paths[i], space);
            model[paths[i]] = space;
        }
        spaces.merge(FolderSpaces(theirs));
    };
    // This range mixes all three kinds: 990 was forgotten, 991 to 999 are kept, and 1000 to 1049
    // are new.
    merge(990, 1050, 7);
    matches("a few new");
    spaces.erase(paths[1020]);
    model.erase(paths[1020]);
    // A folder that came in by a merge is taken like one given at the start.
    EXPECT_EQ(spaces.take({paths[1030]}), std::vector<std::uint64_t>{7});
    model.erase(paths[1030]);
    matches("new ones forgotten");
    // 1020 and 1030 come back, while the others in the range change from 7 to 9.
    merge(1020, 1040, 9);
    matches("forgotten new ones again");
    // 1950 new folders on top of 951 kept, far more than the table began with; the earlier ones
    // must survive its growth.
    merge(1050, 3000, 11);
    matches("many new, the table grown");
}
