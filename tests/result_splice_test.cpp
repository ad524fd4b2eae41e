// A new scan of one folder spliced into a result: the totals above it raised
// or lowered, its folders, big files and unreadable folders replaced, and a
// folder that is gone taken out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "fixture_tree.h"
#include "scan/result_splice.h"
#include "scan_run.h"

using namespace dustora::scan;
using dustora::paths::Style;

namespace {

using Sizes = std::map<std::string, std::uint64_t>;

// A result holding `dirs` with these disk spaces, and its root's totals.
ScanResult result_of(const Sizes& dirs, const Sizes& disk, std::vector<SizedPath> big,
                     std::vector<std::uint64_t> big_disk) {
    ScanResult r;
    std::vector<FolderSpaces::Space> spaces;
    for (const auto& [path, size] : dirs)
        r.dir_sizes[path] = size;
    for (const auto& [path, size] : disk)
        spaces.emplace_back(path, size);
    // The spaces are first gathered in a list because FolderSpaces is built from one.
    r.dir_disk_sizes = FolderSpaces(spaces);
    // big and big_disk run in step: entry i of one is the same file as entry i of the other, and
    // the caller must pass them so.
    r.big_files = std::move(big);
    r.big_disk_bytes = std::move(big_disk);
    return r;
}

// /r holds a (which holds b) and c; /r/ab only shares a's first letters.
ScanResult base() {
    // Lengths add up as 600 for a, 0 for ab and 400 for c, which makes the root's 1000. The disk
    // spaces differ from the lengths throughout, so a splice that mixed the two kinds up would
    // show in the sums.
    ScanResult r =
        result_of({{"/r", 1000}, {"/r/a", 600}, {"/r/a/b", 400}, {"/r/ab", 0}, {"/r/c", 400}},
                  {{"/r", 1100}, {"/r/a", 650}, {"/r/a/b", 420}, {"/r/ab", 10}, {"/r/c", 410}},
                  {{"/r/c/x", 300}, {"/r/a/b/y", 200}, {"/r/a/z", 100}}, {310, 210, 110});
    r.total_bytes = 1000;
    r.total_disk_bytes = 1100;
    // One unreadable folder lies inside /r/a/b and one outside /r/a, so a splice of either folder
    // has one to drop and one to keep.
    r.unreadable = {{"/r/a/b/locked"}, {"/r/c/no"}};
    r.cloud_folders = {"/r/a/cloud"};
    return r;
}

ScanResult fresh(const Sizes& dirs, const Sizes& disk, const std::string& root,
                 std::vector<SizedPath> big = {}, std::vector<std::uint64_t> big_disk = {}) {
    // What a scan of root alone would give: its totals are root's own entries. Both maps must hold
    // root, or at() throws.
    ScanResult r = result_of(dirs, disk, std::move(big), std::move(big_disk));
    r.total_bytes = dirs.at(root);
    r.total_disk_bytes = disk.at(root);
    return r;
}

// One splice into base() and all that is expected of it. An empty fresh stands for a folder that
// is gone; dirs and disk must hold /r, as the totals are checked against it.
struct Case {
    const char* name;
    std::string folder;
    std::optional<ScanResult> fresh;
    Sizes dirs;
    Sizes disk;
    std::vector<SizedPath> big;
    std::vector<std::uint64_t> big_disk;
    std::vector<std::string> unreadable;
    std::vector<std::string> cloud;
};

}  // namespace

TEST(ResultSplice, TotalsAboveFollowAndTheFolderIsReplaced) {
    // The folders above move by the difference between new and old. In the first case /r/a goes
    // from 600 to 900, so /r goes from 1000 to 1300, and on disk from 1100 to 1400. Two levels
    // down, /r/a/b goes from 400 to 50, so /r/a falls to 250 and /r to 650. A folder that is gone
    // counts as 0: 1000 less 600 leaves 400. The cloud folder /r/a/cloud stays when /r/a/b is
    // spliced, since it lies beside it.
    const std::vector<Case> cases = {
        {"grown",
         "/r/a",
         fresh({{"/r/a", 900}, {"/r/a/b", 700}}, {{"/r/a", 950}, {"/r/a/b", 720}}, "/r/a",
               {{"/r/a/b/y", 500}}, {520}),
         {{"/r", 1300}, {"/r/a", 900}, {"/r/a/b", 700}, {"/r/ab", 0}, {"/r/c", 400}},
         {{"/r", 1400}, {"/r/a", 950}, {"/r/a/b", 720}, {"/r/ab", 10}, {"/r/c", 410}},
         {{"/r/a/b/y", 500}, {"/r/c/x", 300}},
         {520, 310},
         {"/r/c/no"},
         {}},
        {"shrunk, a folder inside it gone",
         "/r/a",
         fresh({{"/r/a", 100}}, {{"/r/a", 120}}, "/r/a", {}, {}),
         {{"/r", 500}, {"/r/a", 100}, {"/r/ab", 0}, {"/r/c", 400}},
         {{"/r", 570}, {"/r/a", 120}, {"/r/ab", 10}, {"/r/c", 410}},
         {{"/r/c/x", 300}},
         {310},
         {"/r/c/no"},
         {}},
        {"gone",
         "/r/a",
         std::nullopt,
         {{"/r", 400}, {"/r/ab", 0}, {"/r/c", 400}},
         {{"/r", 450}, {"/r/ab", 10}, {"/r/c", 410}},
         {{"/r/c/x", 300}},
         {310},
         {"/r/c/no"},
         {}},
        {"two levels down",
         "/r/a/b",
         fresh({{"/r/a/b", 50}, {"/r/a/b/new", 50}}, {{"/r/a/b", 60}, {"/r/a/b/new", 55}},
               "/r/a/b"),
         {{"/r", 650},
          {"/r/a", 250},
          {"/r/a/b", 50},
          {"/r/a/b/new", 50},
          {"/r/ab", 0},
          {"/r/c", 400}},
         {{"/r", 740},
          {"/r/a", 290},
          {"/r/a/b", 60},
          {"/r/a/b/new", 55},
          {"/r/ab", 10},
          {"/r/c", 410}},
         {{"/r/c/x", 300}, {"/r/a/z", 100}},
         {310, 110},
         {"/r/c/no"},
         {"/r/a/cloud"}},
        {"the root itself",
         "/r",
         fresh({{"/r", 10}}, {{"/r", 20}}, "/r"),
         {{"/r", 10}},
         {{"/r", 20}},
         {},
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanResult r = base();
        // A null pointer tells the splice that the folder is gone. The style is named so that the
        // cases read the same on each platform.
        splice_folder(r, c.folder, c.fresh ? &*c.fresh : nullptr, Style::posix);
        EXPECT_EQ(Sizes(r.dir_sizes.begin(), r.dir_sizes.end()), c.dirs);
        // The loop below looks up expected folders alone; the count is what catches one that
        // should have been taken out.
        EXPECT_EQ(r.dir_disk_sizes.size(), c.disk.size());
        for (const auto& [path, space] : c.disk)
            EXPECT_EQ(r.dir_disk_sizes.find(path), space) << path;
        // The result's totals must stay equal to the root folder's own entries.
        EXPECT_EQ(r.total_bytes, c.dirs.at("/r"));
        EXPECT_EQ(r.total_disk_bytes, c.disk.at("/r"));
        // The largest files of both scans end up in one list, largest first: the new 500 comes
        // ahead of the kept 300, and the disk sizes follow in the same places.
        EXPECT_EQ(r.big_files, c.big);
        EXPECT_EQ(r.big_disk_bytes, c.big_disk);
        std::vector<std::string> unreadable;
        for (const Unreadable& u : r.unreadable)
            unreadable.push_back(u.path);
        EXPECT_EQ(unreadable, c.unreadable);
        EXPECT_EQ(r.cloud_folders, c.cloud);
    }
}

// A Windows drive root ends with its separator; its folders are found below it.
TEST(ResultSplice, UnderADriveRoot) {
    ScanResult r = result_of({{"C:\\", 30}, {"C:\\a", 20}, {"C:\\b", 10}},
                             {{"C:\\", 30}, {"C:\\a", 20}, {"C:\\b", 10}}, {}, {});
    r.total_bytes = 30;
    r.total_disk_bytes = 30;
    // C:\a goes from 20 to 5 and from 20 to 8 on disk, so the drive root goes from 30 to 15 and to
    // 18. A parent looked up as "C:" without its separator would miss the root's key.
    const ScanResult a = fresh({{"C:\\a", 5}}, {{"C:\\a", 8}}, "C:\\a");
    splice_folder(r, "C:\\a", &a, Style::windows);
    EXPECT_EQ(r.dir_sizes.at("C:\\"), 15u);
    EXPECT_EQ(r.dir_disk_sizes.find("C:\\"), 18u);
    EXPECT_EQ(r.total_bytes, 15u);
    // The root itself is gone, so nothing of the result may be left, C:\b included.
    splice_folder(r, "C:\\", nullptr, Style::windows);
    EXPECT_TRUE(r.dir_sizes.empty());
    EXPECT_TRUE(r.dir_disk_sizes.empty());
    EXPECT_EQ(r.total_bytes, 0u);
}

namespace {

// An ordered map makes the comparison blind to the order in which the categories are listed.
std::map<std::string, std::uint64_t> by_key(const CategoryBytes& cats) {
    return {cats.begin(), cats.end()};
}

}  // namespace

// A folder changed on disk and scanned again alone, spliced into the scan of
// its root, gives what a new scan of the whole root gives: totals, file
// count, categories and largest files.
// The files the records still hold, by path: their sizes and category.
std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, std::string>> live_files(
    const dustora::scan::FileRecords& records) {
    std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, std::string>> files;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& file = records.file(i);
        // Records of removed files stay in the list, marked gone, and are passed over. The
        // category is compared by its name, not its number, because the spliced and the fresh
        // records may number their categories differently.
        if (!file.gone)
            files[records.path(i)] = {file.bytes, file.disk, records.categories()[file.category]};
    }
    return files;
}

TEST(ResultSplice, ARescanSplicedIsAFreshScanOfTheWhole) {
    using dustora::testing::FixtureTree;
    using dustora::testing::MiB;
    namespace fs = std::filesystem;
    // One change made on disk between the first scan and the second; folder is relative to the
    // fixture's root and is the one scanned again.
    struct Change {
        const char* name;
        std::string folder;
        std::function<void(const FixtureTree&)> apply;
    };
    const std::vector<Change> changes = {
        {"files added, one of a new kind", "a",
         [](const FixtureTree& t) {
             t.file("a/new.mp4", 7 * MiB);
             t.file("a/b/more.txt", 300);
         }},
        {"a folder inside removed", "a",
         [](const FixtureTree& t) { fs::remove_all(t.path("a/b")); }},
        {"the only files of a kind removed", "c",
         [](const FixtureTree& t) { fs::remove(t.path("c/song.mp3")); }},
        {"the folder itself removed", "c",
         [](const FixtureTree& t) { fs::remove_all(t.path("c")); }},
        {"nothing changed", "a", [](const FixtureTree&) {}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each change starts from a new tree, so no case sees what another did.
        FixtureTree t;
        t.file("a/doc.pdf", 2000);
        t.file("a/b/note.txt", 100);
        t.file("a/b/film.mkv", 6 * MiB);
        t.file("c/song.mp3", 5000);
        t.file("top.txt", 50);
        const dustora::testing::ScanRun first = dustora::testing::scan(t.root());
        // ASSERT ends the test here: a scan that did not finish has no result worth comparing.
        ASSERT_EQ(first.final_kind(), "done");
        // A copy, as the first run is const. Its folder order is not built yet, so the splice
        // starts without one.
        ScanResult spliced = first.result();
        change.apply(t);
        const std::string folder = t.path(change.folder);
        // The change decides the path: where the folder itself was removed there is nothing to
        // scan, and the splice is told so with a null pointer. A folder that was merely emptied,
        // like c without its song, is still scanned.
        if (fs::exists(folder)) {
            const dustora::testing::ScanRun again = dustora::testing::scan(folder);
            ASSERT_EQ(again.final_kind(), "done");
            splice_folder(spliced, folder, &again.result());
        } else {
            splice_folder(spliced, folder, nullptr);
        }
        // Scanned after the change, with nothing touched on disk since the second scan, so any
        // difference comes from the splice.
        const dustora::testing::ScanRun whole = dustora::testing::scan(t.root());
        ASSERT_EQ(whole.final_kind(), "done");
        const ScanResult& fresh = whole.result();
        EXPECT_EQ(spliced.dir_sizes, fresh.dir_sizes);
        EXPECT_EQ(spliced.dir_disk_sizes, fresh.dir_disk_sizes);
        EXPECT_EQ(spliced.dir_file_counts, fresh.dir_file_counts);
        EXPECT_EQ(spliced.total_bytes, fresh.total_bytes);
        EXPECT_EQ(spliced.total_disk_bytes, fresh.total_disk_bytes);
        EXPECT_EQ(spliced.file_count, fresh.file_count);
        EXPECT_EQ(by_key(spliced.cat_bytes), by_key(fresh.cat_bytes));
        EXPECT_EQ(by_key(spliced.cat_disk_bytes), by_key(fresh.cat_disk_bytes));
        EXPECT_EQ(spliced.big_files, fresh.big_files);
        // The spliced records may still carry gone files that a fresh scan never met, so the live
        // ones are compared.
        EXPECT_EQ(live_files(spliced.records), live_files(fresh.records));
    }
}

// The paths of a folder and of everything inside it are one run of the
// order, whatever lies beside them; a copied result's order is built anew.
TEST(FolderOrder, TakesAFolderWithEverythingInsideAndNothingBeside) {
    struct Case {
        Style style;
        std::string folder;
        std::vector<std::string> paths;
        std::vector<std::string> within;
    };
    // The neighbours are chosen by byte order. Space, '-' and '.' sort before '/', so a plain
    // string sort would put "/r/a b", "/r/a-x" and "/r/a.z" between /r/a and /r/a/b and break the
    // run. On Windows both separators count: 'B' sorts between '/' and '\', and ']' right after
    // '\'. A root ends with its separator already, and a folder not in the order gives an empty
    // run.
    const std::vector<Case> cases = {
        {Style::posix,
         "/r/a",
         {"/r", "/r/a", "/r/a b", "/r/a-x", "/r/a.z", "/r/a/b", "/r/a/b/c", "/r/a0", "/r/ab"},
         {"/r/a", "/r/a/b", "/r/a/b/c"}},
        {Style::posix, "/", {"/", "/a", "/a/b"}, {"/", "/a", "/a/b"}},
        {Style::windows,
         "C:\\a",
         {"C:\\", "C:\\a", "C:\\a/x", "C:\\aB", "C:\\a\\b", "C:\\a]", "C:\\b"},
         {"C:\\a", "C:\\a/x", "C:\\a\\b"}},
        {Style::windows, "C:\\", {"C:\\", "C:\\a", "D:\\a"}, {"C:\\", "C:\\a"}},
        {Style::posix, "/r/gone", {"/r", "/r/a"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The order holds views of these keys, so totals must outlive it and keep its entries
        // while it is in use.
        FolderOrder::Totals totals;
        for (const std::string& path : c.paths)
            totals[path] = 1;
        FolderOrder order;
        order.build(totals);
        const std::vector<std::string_view> taken = order.take_within(c.style, c.folder);
        // The comparison is in sequence: the folder comes first, then what is inside it.
        EXPECT_EQ(std::vector<std::string>(taken.begin(), taken.end()), c.within);
        EXPECT_TRUE(order.take_within(c.style, c.folder).empty()) << "taken out";
        // Put back, they are found again in their place.
        order.add(taken);
        const std::vector<std::string_view> again = order.take_within(c.style, c.folder);
        EXPECT_EQ(std::vector<std::string>(again.begin(), again.end()), c.within);
    }
    ScanResult r;
    r.dir_sizes = {{"/r", 1}, {"/r/a", 1}};
    r.folder_order.build(r.dir_sizes);
    const ScanResult copy = r;
    EXPECT_FALSE(copy.folder_order.built()) << "its views would name the other's keys";
    // A move hands over the map with its keys where they are, so the views in the order still hold
    // and it need not be built again.
    ScanResult moved = std::move(r);
    ASSERT_TRUE(moved.folder_order.built());
    // /r is above the folder asked for, so one path is taken.
    EXPECT_EQ(moved.folder_order.take_within(Style::posix, "/r/a").size(), 1u);
}

// What each folder's own files held, by category: taken out for many
// folders at once, merged from a new scan, the emptied categories told.
TEST(FolderCategories, TakesMergesAndTellsWhatIsStillHeld) {
    // Each entry gives a folder, the index of a category in the list of names, its bytes and its
    // space on disk. /r/a holds both categories, /r just docs and /r/b just video.
    FolderCategories cats(
        {"docs", "video"},
        {{"/r", 0, 10, 12}, {"/r/a", 0, 5, 8}, {"/r/a", 1, 100, 104}, {"/r/b", 1, 50, 52}});
    EXPECT_TRUE(cats.holds("video"));
    // The answer is a sum over the folders given: video is 100 + 50 bytes and 104 + 52 on disk.
    // /r/none has no entries and adds nothing.
    const auto held = cats.take({"/r/a", "/r/b", "/r/none"});
    EXPECT_EQ(held, (std::vector<FolderCategories::Held>{{"docs", 5, 8}, {"video", 150, 156}}));
    EXPECT_FALSE(cats.holds("video")) << "no folder kept holds one";
    // The 10 bytes of docs in /r itself were not asked for and still count.
    EXPECT_TRUE(cats.holds("docs"));
    // A category with nothing left to take is still listed, with 0.
    EXPECT_TRUE(cats.take({"/r/a"}).at(0).bytes == 0) << "taken once";

    // A new scan of /r/a: its categories in, one of a kind not met before;
    // and /r again, its old entries replaced.
    cats.merge(FolderCategories({"music", "docs"}, {{"/r/a", 0, 7, 9}, {"/r", 1, 1, 1}}));
    EXPECT_TRUE(cats.holds("music"));
    // The two sides number their categories differently: 0 is docs here and music in the new scan,
    // so the merge must go by name. docs gives 1 and not 11, because the new entries of /r
    // replaced its old ones. music, not met before, comes after the names already known.
    EXPECT_EQ(cats.take({"/r", "/r/a"}), (std::vector<FolderCategories::Held>{
                                             {"docs", 1, 1}, {"video", 0, 0}, {"music", 7, 9}}));
    EXPECT_FALSE(cats.holds("docs")) << "/r's first entries went with the merge";
    EXPECT_TRUE(cats.empty());
}
