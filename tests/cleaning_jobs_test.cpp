#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cleaner/cleaning_jobs.h"
#include "fixture_tree.h"

using namespace dustora::cleaner;
using dustora::Environment;
using dustora::testing::FixtureTree;

namespace {

template <typename Queue>
auto messages_of(Queue& q) {
    std::vector<typename decltype(q.take())::value_type> out;
    while (auto m = q.take())
        out.push_back(std::move(*m));
    return out;
}

// Folders of junk with 1,500 bytes in two files below "cache", and an empty one.
void junk_fixture(const FixtureTree& t) {
    t.file("cache/a.bin", 1000);
    t.file("cache/sub/b.bin", 500);
    t.folder("empty");
    t.file("logs/x.log", 300);
}

Environment scratch_environment(const FixtureTree& t) {
    return Environment{{{"HOME", t.path("home")},
                        {"XDG_DATA_HOME", t.path("home/data")},
                        {"USERPROFILE", t.path("home")}}};
}

}  // namespace

// The junk scan posts a row for each candidate folder that holds files, in
// the candidates' order and each folder once (a name differing only in case
// is the same folder on Windows and none on POSIX); a missing or empty one
// posts nothing. The Recycle Bin's row comes last, the scan's end after it.
TEST(CleaningJobs, JunkScanPostsItsRowsThenItsEnd) {
    FixtureTree t;
    junk_fixture(t);
    const std::vector<JunkCandidate> candidates{
        {t.path("cache"), "cache", JunkKind::clean},
        {t.path("missing"), "missing", JunkKind::clean},
        {t.path("empty"), "empty", JunkKind::clean},
        {t.path("logs"), "logs", JunkKind::review},
        {t.path("CACHE"), "again", JunkKind::clean},
    };
    JunkScanQueue q;
    scan_junk(candidates, scratch_environment(t), q);
    const auto messages = messages_of(q);
    ASSERT_EQ(messages.size(), 4u);
    const auto& cache = std::get<JunkRowFound>(messages[0]);
    EXPECT_EQ(cache.path, t.path("cache"));
    EXPECT_EQ(cache.label, "cache");
    EXPECT_EQ(cache.size, 1500u);
    const auto& logs = std::get<JunkRowFound>(messages[1]);
    EXPECT_EQ(logs.path, t.path("logs"));
    EXPECT_EQ(logs.row_kind, JunkKind::review);
    EXPECT_EQ(logs.size, 300u);
    EXPECT_EQ(std::get<JunkRowFound>(messages[2]).row_kind, JunkKind::bin);
    EXPECT_TRUE(std::holds_alternative<JunkScanDone>(messages[3]));
}

// Cleaning empties each folder, keeps it, and tells what each still holds
// and, at the end, what all freed.
TEST(CleaningJobs, JunkCleaningEmptiesEachFolderAndKeepsIt) {
    FixtureTree t;
    junk_fixture(t);
    JunkCleanQueue q;
    clean_junk({{3, t.path("cache")}, {7, t.path("empty")}}, q);
    const auto messages = messages_of(q);
    ASSERT_EQ(messages.size(), 3u);
    const auto& cache = std::get<JunkRowCleaned>(messages[0]);
    EXPECT_EQ(cache.row, 3);
    EXPECT_EQ(cache.size, 0u);
    EXPECT_EQ(cache.freed, 1500u);
    EXPECT_EQ(cache.skipped, 0u);
    EXPECT_EQ(std::get<JunkRowCleaned>(messages[1]).row, 7);
    const auto& done = std::get<JunkCleanDone>(messages[2]);
    EXPECT_EQ(done.freed, 1500u);
    EXPECT_EQ(done.skipped, 0u);
    EXPECT_TRUE(std::filesystem::is_directory(t.path("cache")));
    EXPECT_TRUE(std::filesystem::is_empty(t.path("cache")));
    EXPECT_TRUE(std::filesystem::exists(t.path("logs/x.log"))) << "only the rows named";
}

// Stopped, it begins no folder and tells only its end.
TEST(CleaningJobs, JunkCleaningStoppedBeginsNoFolder) {
    FixtureTree t;
    junk_fixture(t);
    JunkCleanQueue q;
    const dustora::StopFlag stop{true};
    clean_junk({{3, t.path("cache")}, {7, t.path("logs")}}, q, &stop);
    const auto messages = messages_of(q);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::get<JunkCleanDone>(messages[0]).freed, 0u);
    EXPECT_FALSE(std::filesystem::is_empty(t.path("cache")));
    EXPECT_TRUE(std::filesystem::exists(t.path("logs/x.log")));
}

// The speed-up measures its folder, then clears it, telling its progress;
// with no item in the Recycle Bin it leaves the bin alone.
TEST(CleaningJobs, SpeedUpMeasuresThenClears) {
    FixtureTree t;
    junk_fixture(t);
    const Environment env = scratch_environment(t);
    BoostQueue q;
    measure_speed_up(t.path("cache"), env, q);
    auto messages = messages_of(q);
    ASSERT_EQ(messages.size(), 1u);
    const auto& measured = std::get<BoostMeasured>(messages[0]);
    EXPECT_EQ(measured.root, t.path("cache"));
    EXPECT_EQ(measured.size, 1500u);
    EXPECT_EQ(measured.count, 2u);

    clear_speed_up(t.path("cache"), measured.count, 0, 0, env, q);
    messages = messages_of(q);
    ASSERT_FALSE(messages.empty());
    for (std::size_t i = 0; i + 1 < messages.size(); ++i)
        EXPECT_TRUE(std::holds_alternative<BoostProgress>(messages[i])) << i;
    const auto& cleared = std::get<BoostCleared>(messages.back());
    EXPECT_EQ(cleared.freed, 1500u);
    EXPECT_EQ(cleared.deleted, 2u);
    EXPECT_EQ(cleared.bin_freed, 0u);
    EXPECT_TRUE(cleared.bin_ok);
    EXPECT_TRUE(std::filesystem::is_empty(t.path("cache")));
}

#ifndef _WIN32
// A candidate that is a link to a folder of files is no junk folder: the
// scan offers no row for it, and a row whose folder was swapped for a link
// since the scan is cleaned without touching what the link points at.
TEST(CleaningJobs, ALinkIsNeitherOfferedNorFollowed) {
    FixtureTree t;
    t.file("pictures/holiday.jpg", 800);
    t.symlink(t.path("pictures"), "thumbnails");
    JunkScanQueue scan_q;
    scan_junk({{t.path("thumbnails"), "thumbnails", JunkKind::clean}}, scratch_environment(t),
              scan_q);
    const auto found = messages_of(scan_q);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::get<JunkRowFound>(found[0]).row_kind, JunkKind::bin) << "no row for the link";

    JunkCleanQueue clean_q;
    clean_junk({{1, t.path("thumbnails")}}, clean_q);
    const auto cleaned = messages_of(clean_q);
    ASSERT_EQ(cleaned.size(), 2u);
    EXPECT_EQ(std::get<JunkRowCleaned>(cleaned[0]).freed, 0u);
    EXPECT_EQ(std::get<JunkCleanDone>(cleaned[1]).freed, 0u);
    EXPECT_TRUE(std::filesystem::exists(t.path("pictures/holiday.jpg")));
    EXPECT_TRUE(std::filesystem::is_symlink(t.path("thumbnails")));
}
#endif
