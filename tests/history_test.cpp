/*
 * Checks the scan history from its comparison rules up to the database file. Hand-built results
 * are compared directly and also through HistoryStore's save, load and compare by ids, and the two
 * ways have to give the same text. Other tests write raw SQL through Db to make older or damaged
 * databases, close them, and then open them through the store, the comparing job or save_scan.
 * Databases lie in fixture trees of the test that uses them, so no test sees another's scans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/data_folder.h"
#include "core/paths.h"
#include "fixture_tree.h"
#include "history/history_file.h"
#include "history/history_jobs.h"
#include "history/history_store.h"
#include "history/scan_diff.h"
#include "history/sqlite_db.h"

using dustora::history::as_saved;
using dustora::history::Change;
using dustora::history::ChangedItem;
using dustora::history::ChangeKind;
using dustora::history::compare;
using dustora::history::HistoryStore;
using dustora::history::SavedScan;
using dustora::history::SaveFailure;
using dustora::scan::ScanResult;
namespace fs = std::filesystem;

namespace {

// The root has the platform's own form because results carry the native path style unless told
// otherwise. The tests create no such folder; it is only a key.
const std::string top =
    dustora::paths::native_style == dustora::paths::Style::windows ? "C:\\r" : "/r";

// An empty `rel` has to give `top` itself, since result_of looks up the root's total under that
// key.
std::string at(const std::string& rel) {
    return dustora::testing::native_join(top, rel);
}

// A result of folders (relative to the root, "" for the root) with their
// totals, and big files.
ScanResult result_of(std::vector<std::pair<std::string, std::uint64_t>> folders,
                     std::vector<std::pair<std::string, std::uint64_t>> files = {}) {
    ScanResult r;
    for (const auto& [rel, bytes] : folders)
        r.dir_sizes[at(rel)] = bytes;
    // The order is kept as given, and the lists passed in this file run from the largest down.
    for (const auto& [rel, bytes] : files)
        r.big_files.emplace_back(at(rel), bytes);
    // Without an entry for `top` the total is 0, as for the scan saved under another root further
    // down.
    r.total_bytes = r.dir_sizes.count(top) ? r.dir_sizes.at(top) : 0;
    r.file_count = 3;
    return r;
}

// Cuts the root and one separator off each path: "/r/a" becomes "a". The root itself is shorter
// than that cut, so the minimum leaves an empty name, which shows as two spaces in rows such as
// "grown folder  100>130".
std::string rows(const std::vector<Change>& changes) {
    std::string out;
    for (const Change& c : changes) {
        // Relative, and written with "/" on every platform.
        std::string rel = c.path.substr(std::min(top.size() + 1, c.path.size()));
        std::replace(rel.begin(), rel.end(), '\\', '/');
        out += std::string(dustora::history::change_name(c.kind)) +
               (c.item == ChangedItem::folder ? " folder " : " file ") + rel + " " +
               std::to_string(c.before) + ">" + std::to_string(c.after) + "\n";
    }
    return out;
}

// The scan as text, its folders sorted by path.
std::string saved_text(const SavedScan& s) {
    std::string out = s.summary.root + " " + std::to_string(s.summary.total_bytes) + "\n";
    // Sorted in a copy, so two scans that hold the same folders in a different order give the same
    // text.
    auto folders = s.folders;
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, size] : folders)
        out += path + " " + std::to_string(size.bytes) + " " +
               (size.disk_bytes ? std::to_string(*size.disk_bytes) : "-") + "\n";
    // Not sorted, so a changed order of the big files shows up as a difference. Their space on
    // disk is left out of the text.
    for (const auto& [path, bytes] : s.big_files)
        out += path + " " + std::to_string(bytes) + "\n";
    return out;
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before anyone reads it. Binary mode keeps line ends as they are.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(fs::u8path(path), std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Rows are ordered by the size of the change, whichever way it went, and equal changes stand in
// path order. In the last case the changes are 90, 53, 50 and 37, which puts the vanished file
// between the two folders.
TEST(ScanDiff, PairsOfResultsGiveTheirChangesLargestFirst) {
    const ScanResult base = result_of({{"", 100}, {"a", 60}, {"b", 40}}, {{"a/v.mkv", 50}});
    struct Case {
        const char* what;
        ScanResult after;
        std::string want;
    };
    // Items are paired by path alone, so the renamed folder is two changes of 40 each, and "b"
    // stands before "c" because they are equal.
    const Case cases[] = {
        {"identical scans", base, ""},
        {"a folder grew, a big file appeared",
         result_of({{"", 130}, {"a", 90}, {"b", 40}}, {{"a/v.mkv", 50}, {"a/new.iso", 30}}),
         "grown folder  100>130\n"
         "grown folder a 60>90\n"
         "new file a/new.iso 0>30\n"},
        {"a folder renamed is one gone and one new",
         result_of({{"", 100}, {"a", 60}, {"c", 40}}, {{"a/v.mkv", 50}}),
         "gone folder b 40>0\n"
         "new folder c 0>40\n"},
        {"every folder changed, a big file went", result_of({{"", 10}, {"a", 7}, {"b", 3}}),
         "shrunk folder  100>10\n"
         "shrunk folder a 60>7\n"
         "gone file a/v.mkv 50>0\n"
         "shrunk folder b 40>3\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows(compare(as_saved(top, base, 1, 2), as_saved(top, c.after, 3, 4))), c.want)
            << c.what;
    }
}

TEST(ScanDiff, ABigFileIsGoneOnlyWhenTheLaterScanProvesIt) {
    // A full list: the kept number of files in "a", the smallest "a/f999"
    // of 1000 + 1 bytes; "b/small" in "b" is smallest of all.
    const auto full = [](std::uint64_t a_total, bool with_b, std::uint64_t pushing) {
        std::vector<std::pair<std::string, std::uint64_t>> files;
        // Stops one short of the kept number; c/big or b/small then takes the last place, so the
        // list comes out exactly full.
        for (std::size_t i = 0; i + 1 < dustora::scan::BIG_FILES_KEPT; ++i)
            files.emplace_back("a/f" + std::to_string(i), 2000 - i);
        if (pushing)
            files.emplace_back("c/big", pushing);
        else
            files.emplace_back("b/small", 1000);
        // Largest first puts c/big of 5000 at the front and b/small of 1000 at the very end, which
        // the pop_back further down relies on.
        std::sort(files.begin(), files.end(),
                  [](const auto& x, const auto& y) { return x.second > y.second; });
        std::vector<std::pair<std::string, std::uint64_t>> folders = {{"", 0}, {"a", a_total}};
        if (with_b)
            folders.emplace_back("b", 1000);
        if (pushing)
            folders.emplace_back("c", pushing);
        return result_of(folders, files);
    };
    // Folder "b" holds 1000 bytes, exactly the size of b/small, so any shrinking of the folder
    // means the file cannot be there whole.
    const ScanResult before = full(2000000, true, 0);
    struct Case {
        const char* what;
        ScanResult after;
        std::string want;  // the big files' changes
    };
    // A full list names only the largest files, so a file missing from it may still exist. It
    // counts as gone only when its folder is gone or has become too small for it, or when the
    // later list had room left.
    const Case cases[] = {
        {"pushed off by a larger new file, its folder as it was", full(2000000, true, 5000),
         "new file c/big 0>5000\n"},
        {"pushed off, and its folder gone", full(2000000, false, 5000),
         "new file c/big 0>5000\n"
         "gone file b/small 1000>0\n"},
        {"pushed off, and its folder now smaller than the file",
         [&] {
             // One byte less than b/small alone needs.
             ScanResult r = full(2000000, true, 5000);
             r.dir_sizes[at("b")] = 999;
             return r;
         }(),
         "new file c/big 0>5000\n"
         "gone file b/small 1000>0\n"},
        {"off a list that is not full, which lists every big file",
         [&] {
             ScanResult r = full(2000000, true, 0);
             // Drops b/small and leaves the list one below the kept number, so nothing can have
             // been pushed off.
             r.big_files.pop_back();
             return r;
         }(),
         "gone file b/small 1000>0\n"},
    };
    for (const Case& c : cases) {
        std::string files;
        const std::string all =
            rows(compare(as_saved(top, before, 1, 2), as_saved(top, c.after, 3, 4)));
        // Keeps only the file rows, because the folders "b" and "c" also change in some cases.
        // Each row ends with a newline, so the search finds one every time and the loop moves on.
        for (std::size_t from = 0; from < all.size();) {
            const std::size_t end = all.find('\n', from) + 1;
            const std::string row = all.substr(from, end - from);
            if (row.find(" file ") != std::string::npos)
                files += row;
            from = end;
        }
        EXPECT_EQ(files, c.want) << c.what;
        // The history compares kept scans by their ids the same way.
        dustora::testing::FixtureTree t;
        HistoryStore store(t.path("history.sqlite"));
        const std::int64_t one = store.save(top, before, 1, 2);
        const std::int64_t two = store.save(top, c.after, 3, 4);
        // Checked against all the rows, the folders' included.
        EXPECT_EQ(rows(store.compare(one, two)->changes), all) << c.what;
    }
}

TEST(HistoryStore, KeepsScansWholeNewestFirstPrunesAndClears) {
    dustora::testing::FixtureTree t;
    const std::string file = t.path("history.sqlite");
    // Names that are not valid UTF-8 are kept as their bytes.
    ScanResult first = result_of({{"", 300}, {"docs", 100}, {"\xff\xfe", 200}, {"\xff\xfe/x", 150}},
                                 {{"\xff\xfe/x/\xfa.bin", 150}});
    // Space on disk is given for each folder and for the one big file; `second` has none at all,
    // so both forms go through the store.
    first.dir_disk_sizes =
        dustora::scan::FolderSpaces(std::vector<dustora::scan::FolderSpaces::Space>{
            {top, 310}, {at("docs"), 104}, {at("\xff\xfe"), 206}, {at("\xff\xfe/x"), 152}});
    first.big_disk_bytes = {152};
    first.total_disk_bytes = 310;
    const ScanResult second = result_of({{"", 120}, {"docs", 120}});

    HistoryStore store(file);
    const std::int64_t one = store.save(top, first, 1000, 1010);
    const std::int64_t two = store.save(top, second, 2000, 2010);
    const auto kept = store.scans(top);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, two);
    EXPECT_EQ(kept[1].id, one);
    EXPECT_EQ(kept[1].total_disk_bytes, 310u);
    // Space that was never measured comes back as absent, not as 0.
    EXPECT_EQ(kept[0].total_disk_bytes, std::nullopt);
    // as_saved gives the scan as it should read back, so names that are not UTF-8 are compared
    // byte for byte.
    EXPECT_EQ(saved_text(*store.load(one)), saved_text(as_saved(top, first, 1000, 1010)));
    EXPECT_EQ(saved_text(*store.load(two)), saved_text(as_saved(top, second, 2000, 2010)));
    EXPECT_EQ(store.load(one)->summary, kept[1]);
    // An unknown id gives an empty result and does not throw.
    EXPECT_EQ(store.load(999), std::nullopt);

    // Another root keeps its own scans; past the kept number the oldest go.
    const std::string other = dustora::paths::native::join(top, "docs");
    store.save(other, result_of({{"docs", 5}}), 50, 60);
    // Each save keeps at most 3 scans of this root. The four finish at 3000 to 3003, so the two
    // earlier scans and the one of 3000 are dropped, and 3001 is the oldest left.
    for (int i = 0; i < 4; ++i)
        store.save(top, second, 3000 + i, 3000 + i, {}, 3);
    const auto pruned = store.scans(top);
    ASSERT_EQ(pruned.size(), 3u);
    EXPECT_EQ(pruned.back().finished, 3001);
    // Pruning goes by root: this scan is older than those dropped and still stays, which makes 3 +
    // 1 scans in all.
    EXPECT_EQ(store.scans(other).size(), 1u);
    EXPECT_EQ(store.scans().size(), 4u);

    store.clear();
    EXPECT_TRUE(store.scans().empty());
}

// Comparing by ids works from the stored scans, so its rows are set against those of two fully
// loaded ones and then against fixed text. The data has folders and files that grew, went and
// came, with several equal changes to pin the order.
TEST(HistoryStore, ComparingTwoKeptScansGivesWhatComparingThemWholeGives) {
    dustora::testing::FixtureTree t;
    HistoryStore store(t.path("history.sqlite"));
    const ScanResult before = result_of({{"", 100}, {"a", 60}, {"a/x", 10}, {"b", 40}},
                                        {{"a/v.mkv", 50}, {"b/w.iso", 40}});
    const ScanResult after = result_of({{"", 130}, {"a", 90}, {"c", 40}, {"c/d", 1}},
                                       {{"a/v.mkv", 70}, {"c/w.iso", 40}});
    const std::int64_t one = store.save(top, before, 1, 2);
    const std::int64_t two = store.save(top, after, 3, 4);
    const auto by_id = store.compare(one, two);
    ASSERT_TRUE(by_id);
    // Scans are listed newest first, so the earlier one is at index 1.
    EXPECT_EQ(by_id->from, store.scans(top)[1]);
    EXPECT_EQ(by_id->to, store.scans(top)[0]);
    const std::string whole = rows(compare(*store.load(one), *store.load(two)));
    EXPECT_EQ(rows(by_id->changes), whole);
    EXPECT_EQ(whole,
              "gone folder b 40>0\n"
              "gone file b/w.iso 40>0\n"
              "new folder c 0>40\n"
              "new file c/w.iso 0>40\n"
              "grown folder  100>130\n"
              "grown folder a 60>90\n"
              "grown file a/v.mkv 50>70\n"
              "gone folder a/x 10>0\n"
              "new folder c/d 0>1\n");
    // Scans of two roots are compared by their paths.
    const std::int64_t other = store.save(at("a"), result_of({{"a", 60}}), 5, 6);
    // The path of "a" is in both scans with 60 bytes and gives no change, though it is the root of
    // one and a subfolder of the other. Only the first row is checked: the old root, found in one
    // scan alone.
    const std::string across = rows(store.compare(one, other)->changes);
    EXPECT_EQ(across.substr(0, across.find('\n')), "gone folder  100>0");
    EXPECT_EQ(store.compare(one, 999), std::nullopt);
}

// Damage inside the rows leaves a file that SQLite still opens, so it has to be caught while the
// scans are read. The job then answers with a message marked unreadable instead of throwing or
// trying a huge allocation.
TEST(HistoryJobs, ADamagedHistoryIsReportedAsUnreadable) {
    const char* const damages[] = {
        // The id of "a", kept in both scans, made one that would ask for a
        // table of 2^31 folders.
        "UPDATE folders SET id = 2147483648 WHERE name = x'61'",
        // The first scan's packed sizes: one step of 2^63 - 1 past the last id.
        "UPDATE scans SET folder_sizes = folder_sizes || x'FFFFFFFFFFFFFFFF7F0000'"
        " WHERE id = (SELECT min(id) FROM scans)",
    };
    for (const char* damage : damages) {
        dustora::testing::FixtureTree t;
        const std::string file = t.path("history.sqlite");
        std::int64_t one = 0;
        std::int64_t two = 0;
        {
            // The inner scope closes the store before the damage is written through a connection
            // of its own.
            HistoryStore store(file);
            one = store.save(top, result_of({{"", 100}, {"a", 60}}), 1, 2);
            two = store.save(top, result_of({{"", 130}, {"a", 90}, {"b", 40}}), 3, 4);
        }
        dustora::history::Db(file, false, 5000).exec(damage);
        const auto current = std::make_shared<const SavedScan>(
            as_saved(top, result_of({{"", 130}, {"a", 90}}), 5, 6));
        // Both ways of comparing are tried: two kept scans by their ids, and the first kept scan
        // against the one held in memory.
        for (const std::optional<std::int64_t> kept :
             {std::optional(two), std::optional<std::int64_t>()}) {
            dustora::history::HistoryQueue queue;
            dustora::history::compare_scans(queue, file, one, kept, current);
            const auto message = queue.take();
            ASSERT_TRUE(message.has_value());
            const auto* compared = std::get_if<dustora::history::ScansCompared>(&*message);
            ASSERT_NE(compared, nullptr);
            // The message has to arrive even on failure; whoever waits on the queue would
            // otherwise hear nothing.
            EXPECT_FALSE(compared->readable)
                << damage << (kept ? ", by ids" : ", against the current scan");
        }
    }
}

// Builds the first layout by hand, since the store writes only the present one, and checks that
// old scans can be read, listed and compared after the store has opened the file.
TEST(HistoryStore, AVersionOneHistoryIsBroughtUpToDate) {
    dustora::testing::FixtureTree t;
    const std::string file = t.path("old.sqlite");
    {
        dustora::history::Db old(file, true, 100);
        // In this layout each folder size is a row of its own, there is no space on disk, and
        // user_version is what marks the file as version 1.
        old.exec(
            "CREATE TABLE roots (id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE);"
            "CREATE TABLE folders (root INTEGER NOT NULL, id INTEGER NOT NULL,"
            " parent INTEGER NOT NULL, name BLOB NOT NULL, PRIMARY KEY (root, id)) WITHOUT ROWID;"
            "CREATE TABLE scans (id INTEGER PRIMARY KEY, root INTEGER NOT NULL,"
            " started INTEGER NOT NULL, finished INTEGER NOT NULL, total_bytes INTEGER NOT NULL,"
            " file_count INTEGER NOT NULL);"
            "CREATE TABLE folder_sizes (scan INTEGER NOT NULL, folder INTEGER NOT NULL,"
            " bytes INTEGER NOT NULL, PRIMARY KEY (scan, folder)) WITHOUT ROWID;"
            "CREATE TABLE big_files (scan INTEGER NOT NULL, folder INTEGER NOT NULL,"
            " name BLOB NOT NULL, bytes INTEGER NOT NULL);"
            "PRAGMA user_version = 1;");
        // Bound as a blob and not written into the SQL, because `top` differs between platforms
        // and the column holds raw bytes.
        dustora::history::Statement(old, "INSERT INTO roots VALUES (1, ?)").bind_blob(1, top).run();
        // Folder 1 is the root, with parent 0 and an empty name; folder 2 is "a" inside it. The
        // big file refers to folder 2, so its path is put together from both.
        old.exec(
            "INSERT INTO folders VALUES (1, 1, 0, x''), (1, 2, 1, 'a');"
            "INSERT INTO scans VALUES (7, 1, 100, 110, 90, 2);"
            "INSERT INTO folder_sizes VALUES (7, 1, 90), (7, 2, 60);"
            "INSERT INTO big_files VALUES (7, 2, 'f.iso', 60);");
    }
    HistoryStore store(file);
    const auto loaded = store.load(7);
    ASSERT_TRUE(loaded);
    // The scan keeps its id 7, and the dashes show that the unknown space on disk was not turned
    // into a number.
    EXPECT_EQ(saved_text(*loaded),
              top + " 90\n" + top + " 90 -\n" + at("a") + " 60 -\n" + at("a/f.iso") + " 60\n");
    // And it takes new scans beside the old.
    store.save(top, result_of({{"", 95}, {"a", 65}}), 200, 210);
    EXPECT_EQ(store.scans(top).size(), 2u);
    // The new scan lists no big files and so has room to spare, which proves f.iso gone. Its 60
    // bytes come before the two changes of 5.
    EXPECT_EQ(rows(compare(*loaded, *store.load(store.scans(top)[0].id))),
              "gone file a/f.iso 60>0\n"
              "grown folder  90>95\n"
              "grown folder a 60>65\n");
}

// This layout already has space on disk and packed folder sizes, but no column for where a scan
// came from or for its path style. Opening it has to fill both in as for a scan made on this
// system.
TEST(HistoryStore, AVersionTwoHistoryIsBroughtUpToDateAndItsScansAreMadeHere) {
    dustora::testing::FixtureTree t;
    const std::string file = t.path("old.sqlite");
    {
        dustora::history::Db old(file, true, 100);
        old.exec(
            "CREATE TABLE roots (id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE);"
            "CREATE TABLE folders (root INTEGER NOT NULL, id INTEGER NOT NULL,"
            " parent INTEGER NOT NULL, name BLOB NOT NULL, PRIMARY KEY (root, id)) WITHOUT ROWID;"
            "CREATE TABLE scans (id INTEGER PRIMARY KEY, root INTEGER NOT NULL,"
            " started INTEGER NOT NULL, finished INTEGER NOT NULL, total_bytes INTEGER NOT NULL,"
            " file_count INTEGER NOT NULL, total_disk_bytes INTEGER,"
            " folder_sizes BLOB NOT NULL);"
            "CREATE INDEX scans_of_root ON scans (root, finished);"
            "CREATE TABLE big_files (scan INTEGER NOT NULL, folder INTEGER NOT NULL,"
            " name BLOB NOT NULL, bytes INTEGER NOT NULL, disk_bytes INTEGER);"
            "CREATE INDEX big_files_of_scan ON big_files (scan);"
            "PRAGMA user_version = 2;");
        dustora::history::Statement(old, "INSERT INTO roots VALUES (1, ?)").bind_blob(1, top).run();
        // Folder 1 (the root) of 90 bytes, 94 on disk; folder 2 ("a") of 60, 61.
        old.exec(
            "INSERT INTO folders VALUES (1, 1, 0, x''), (1, 2, 1, 'a');"
            "INSERT INTO scans VALUES (7, 1, 100, 110, 90, 2, 94, x'015A5F013C3E');"
            "INSERT INTO big_files VALUES (7, 2, 'f.iso', 60, 61);");
    }
    {
        HistoryStore store(file);
        const auto loaded = store.load(7);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(saved_text(*loaded), top + " 90\n" + top + " 90 94\n" + at("a") + " 60 61\n" +
                                           at("a/f.iso") + " 60\n");
        // An empty source marks a scan that was not read from a file.
        EXPECT_EQ(loaded->summary.source, "");
        EXPECT_EQ(loaded->summary.style, dustora::paths::native_style);
        // A scan with a source goes in next to the old one, so the reopened store below has one of
        // each kind.
        store.save(top, result_of({{"", 95}, {"a", 65}}), 200, 210, "/saved/r.json");
    }
    {
        // Read through a plain connection after the store has closed, so the number is the one
        // really written to the file.
        const dustora::history::Db db(file, false, 100);
        dustora::history::Statement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.step());
        EXPECT_EQ(version.integer(0), dustora::history::SCHEMA_VERSION);
        // A literal, so raising the constant fails here even when the file and the constant agree.
        EXPECT_EQ(dustora::history::SCHEMA_VERSION, 3);
    }
    HistoryStore again(file);
    const auto kept = again.scans(top);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].source, "/saved/r.json");
    EXPECT_EQ(kept[1].source, "");
    // Compares a scan carried over from the old layout with one written in the new, so both have
    // to use the same folder ids.
    EXPECT_EQ(rows(again.compare(7, kept[0].id)->changes),
              "gone file a/f.iso 60>0\n"
              "grown folder  90>95\n"
              "grown folder a 60>65\n");
}

// A root of each style is tried on any platform, so at least one of the two is foreign to the
// system the test runs on. Splitting its paths by the native separator would lose the folders'
// parents.
TEST(HistoryStore, AnImportedScanKeepsItsFileAndThePathsOfItsOwnSystem) {
    using dustora::paths::Style;
    struct Case {
        Style style;
        std::string root;
        std::string sep;
    };
    const Case cases[] = {{Style::windows, "D:\\srv", "\\"}, {Style::posix, "/srv", "/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        dustora::testing::FixtureTree t;
        HistoryStore store(t.path("history.sqlite"));
        // Joins paths with the case's own separator; at() would write the native one. Folder "a"
        // gets its number as given, without that of "b" inside it, so it can stay the same while
        // "b" grows.
        const auto scan_of = [&](std::uint64_t a, std::uint64_t b) {
            ScanResult r;
            r.style = c.style;
            r.dir_sizes[c.root] = a + b;
            r.dir_sizes[c.root + c.sep + "a"] = a;
            r.dir_sizes[c.root + c.sep + "a" + c.sep + "b"] = b;
            r.big_files.emplace_back(c.root + c.sep + "a" + c.sep + "b" + c.sep + "v.mkv", b);
            r.total_bytes = a + b;
            r.file_count = 1;
            return r;
        };
        const ScanResult first = scan_of(10, 40);
        const std::int64_t one = store.save(c.root, first, 500, 500, "/tmp/in/first.json");
        const std::int64_t two = store.save(c.root, scan_of(10, 70), 900, 900, "second.json.gz");
        const auto kept = store.scans(c.root);
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].source, "second.json.gz");
        EXPECT_EQ(kept[1].source, "/tmp/in/first.json");
        EXPECT_EQ(kept[1].started, 500);
        EXPECT_EQ(kept[1].style, c.style);
        // Every folder found its parent in its own form: none is dropped,
        // and the paths come back as they went in.
        SavedScan whole = as_saved(c.root, first, 500, 500);
        // as_saved is given neither the id nor the source file, so both are filled in before the
        // summaries are compared.
        whole.summary.id = one;
        whole.summary.source = "/tmp/in/first.json";
        EXPECT_EQ(saved_text(*store.load(one)), saved_text(whole));
        EXPECT_EQ(store.load(one)->summary, whole.summary);
        const auto compared = store.compare(one, two);
        ASSERT_TRUE(compared);
        // The root goes from 50 to 80, and "b" and v.mkv from 40 to 70. These are three equal
        // changes of 30, so they stand in path order, and "a" with 10 in both scans gives no row.
        ASSERT_EQ(compared->changes.size(), 3u);
        EXPECT_EQ(compared->changes[0].path, c.root);
        EXPECT_EQ(compared->changes[2].path, c.root + c.sep + "a" + c.sep + "b" + c.sep + "v.mkv");
        // rows() cuts by the length of `top`, not of this root, but it cuts both sides alike, so
        // they can still be compared.
        EXPECT_EQ(rows(compare(*store.load(one), *store.load(two))), rows(compared->changes));
    }
}

TEST(HistoryFile, ADamagedHistoryIsMovedAsideAndANewOneKeepsTheScan) {
    const ScanResult r = result_of({{"", 10}, {"a", 10}});
    // A history of a few scans, to be damaged in ways a disk or a person might.
    dustora::testing::FixtureTree good_tree;
    const std::string good = good_tree.path("good.sqlite");
    {
        HistoryStore store(good);
        // Each scan adds a folder name of its own, which helps the file grow past the 8192 bytes
        // the damages need.
        for (int i = 0; i < 30; ++i)
            store.save(top, result_of({{"", 10u + i}, {"a", 10}, {"b/" + std::to_string(i), 1}}), i,
                       i);
    }
    const std::string whole = read_file(good);
    // Ends the test if the file is too small: cutting at 8192 would then damage nothing, and
    // substr would throw past the end.
    ASSERT_GT(whole.size(), 8192u);
    // The last two start with the real first 4096 bytes, so the file still looks like a database
    // and the damage is met only further in.
    const std::pair<const char*, std::string> damages[] = {
        {"a file of zeros", std::string(8192, '\0')},
        {"a text", "this is not a database\n"},
        {"cut after its first pages", whole.substr(0, 8192)},
        {"its middle overwritten",
         whole.substr(0, 4096) + std::string(4096, '\x5a') + whole.substr(8192)},
    };
    for (const auto& [what, bytes] : damages) {
        dustora::testing::FixtureTree t;
        const std::string file = t.path("data/history.sqlite");
        // write_file does not make folders, so without this the damaged file would never be
        // written.
        fs::create_directories(fs::u8path(t.path("data")));
        write_file(file, bytes);
        // The last argument is the present time in seconds: 365 days after the start of 1970 is
        // 1971-01-01, the date looked for in the new name. The search leaves the last digit of the
        // day open.
        const auto outcome = dustora::history::save_scan(file, top, r, 1, 2, 86400 * 365);
        EXPECT_EQ(outcome.failure, std::nullopt) << what;
        ASSERT_TRUE(outcome.id) << what;
        EXPECT_NE(outcome.moved_aside.find("history.sqlite.damaged-1971-01-0"), std::string::npos)
            << what << ": " << outcome.moved_aside;
        // Compared inside EXPECT_TRUE, so a failure does not print thousands of raw bytes.
        EXPECT_TRUE(read_file(outcome.moved_aside) == bytes) << what << ": kept as it was";
        HistoryStore fresh(file);
        EXPECT_EQ(fresh.scans().size(), 1u) << what;
    }
}

// A lock held by someone else is not damage: the save has to report busy and leave the file in
// place. Moving it aside would take a good history away from whoever is using it.
TEST(HistoryFile, ALockedHistoryFailsAsBusyAndTwoSaversAtOnceBothKeepTheirScans) {
    dustora::testing::FixtureTree t;
    const std::string file = t.path("history.sqlite");
    const ScanResult r = result_of({{"", 10}, {"a", 10}});
    ASSERT_TRUE(dustora::history::save_scan(file, top, r, 1, 2, 3).id);
    {
        dustora::history::Db other(file, false, 100);
        // An exclusive transaction keeps other connections from writing until the ROLLBACK, so the
        // save below cannot get through.
        other.exec("BEGIN EXCLUSIVE");
        const auto outcome = dustora::history::save_scan(file, top, r, 1, 2, 3, {}, 100);
        EXPECT_EQ(outcome.failure, SaveFailure::busy);
        EXPECT_TRUE(outcome.moved_aside.empty());
        other.exec("ROLLBACK");
    }
    std::vector<std::thread> savers;
    // Sized before the threads start, so no element moves, and each thread writes only to its own.
    std::vector<dustora::history::SaveOutcome> outcomes(2);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        savers.emplace_back([&, i] {
            // Stops at the first failure, so a later success cannot overwrite it before the check
            // after the joins.
            for (int n = 0; n < 5 && !outcomes[i].failure; ++n)
                outcomes[i] = dustora::history::save_scan(file, top, r, 10, 20 + n, 30);
        });
    }
    for (auto& s : savers)
        s.join();
    for (const auto& o : outcomes)
        EXPECT_EQ(o.failure, std::nullopt);
    // One scan from the start and five from each of the two threads; the busy attempt added none.
    EXPECT_EQ(HistoryStore(file).scans(top).size(), 11u);
}

// The style is an argument, so the rules of both systems are checked on either. A relative
// XDG_DATA_HOME is passed over in favour of HOME, and a HOME of "/" or a LOCALAPPDATA without a
// drive is not used. An empty string means there is no folder to keep the history in.
TEST(HistoryFile, TheHistoryLivesInTheUsersDataFolder) {
    using dustora::Environment;
    using dustora::paths::Style;
    using Vars = std::vector<std::pair<std::string, std::string>>;
    const std::tuple<Style, Environment, std::string> cases[] = {
        {Style::posix, Environment(Vars{{"XDG_DATA_HOME", "/d/data"}, {"HOME", "/h"}}),
         "/d/data/dustora"},
        {Style::posix, Environment(Vars{{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}}),
         "/h/.local/share/dustora"},
        {Style::posix, Environment(Vars{{"HOME", "/"}}), ""},
        {Style::posix, Environment(), ""},
        {Style::windows, Environment(Vars{{"LOCALAPPDATA", "C:\\Users\\a\\AppData\\Local"}}),
         "C:\\Users\\a\\AppData\\Local\\Dustora"},
        {Style::windows, Environment(Vars{{"LOCALAPPDATA", "\\x"}}), ""},
        {Style::windows, Environment(), ""},
    };
    for (const auto& [style, env, want] : cases)
        EXPECT_EQ(dustora::data_folder(env, style), want) << want;
}
