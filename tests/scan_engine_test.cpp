/*
 * Builds small folder trees, runs the scan engine over them and checks the messages it leaves in
 * its queue. Most tests go through scan(), which runs the engine to its end on the calling thread
 * and then drains the queue, so the last message tells how the scan ended. The progress and
 * failure tests build the engine by hand instead, because they must replace its clock `now` before
 * run() is called.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture_tree.h"
#include "scan_run.h"

using namespace dustora::scan;
using dustora::testing::drain;
using dustora::testing::expect_stops_with_cancelled_only;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::scan;
using dustora::testing::ScanRun;

// A folder's size includes the folders below it: a/b is 20 + 3 = 23, a is 1000 + 23 = 1023, and
// the root is 100 + 1023 + 50 = 1173.
TEST(ScanEngine, TotalsAddUpChildrenFirst) {
    FixtureTree t;
    t.file("top.txt", 100);
    t.file("a/one.mp4", 1000);
    t.file("a/b/two.log", 20);
    t.file("a/b/c/three.log", 3);
    t.folder("empty");
    t.file("x/y.zip", 50);

    const ScanRun run = scan(t.root());
    ASSERT_EQ(run.final_kind(), "done");
    EXPECT_EQ(run.count("done"), 1);
    const ScanResult& r = run.result();
    EXPECT_EQ(r.total_bytes, 1173u);
    EXPECT_EQ(r.file_count, 5u);
    const std::map<std::string, std::uint64_t> want{
        {t.root(), 1173},     {t.path("a"), 1023},  {t.path("a/b"), 23},
        {t.path("a/b/c"), 3}, {t.path("empty"), 0}, {t.path("x"), 50},
    };
    // Copied into a sorted map, so only the sizes are compared here and not the order in which the
    // folders were reported.
    EXPECT_EQ(std::map(r.dir_sizes.begin(), r.dir_sizes.end()), want);
    EXPECT_TRUE(r.big_files.empty());

    std::map<std::string, std::uint64_t> cats(r.cat_bytes.begin(), r.cat_bytes.end());
    // The two .log files, 20 and 3 bytes, add up to the 23 of junk.
    EXPECT_EQ(cats, (std::map<std::string, std::uint64_t>{
                        {"doc", 100}, {"media", 1000}, {"junk", 23}, {"archive", 50}}));
    EXPECT_EQ(r.cat_bytes.front().first, "doc") << "the root's own file is met first";
}

// The limit is inclusive: 5 MiB is listed and one byte less is not. Files of equal size keep the
// order of the walk, where a folder's own files come before those of its subfolders, so
// tie_root.bin leads although sub/tie.bin was made first.
TEST(ScanEngine, BigFilesFromFiveMebibytes) {
    FixtureTree t;
    t.file("exact.bin", 5 * MiB);
    t.file("short.bin", 5 * MiB - 1);
    t.file("sub/tie.bin", 6 * MiB);
    t.file("tie_root.bin", 6 * MiB);
    const ScanResult r = scan(t.root()).result();
    const std::vector<SizedPath> want{{t.path("tie_root.bin"), 6 * MiB},
                                      {t.path("sub/tie.bin"), 6 * MiB},
                                      {t.path("exact.bin"), 5 * MiB}};
    EXPECT_EQ(r.big_files, want);
}

TEST(ScanEngine, KeepsTheThousandLargest) {
    FixtureTree t;
    for (int i = 0; i < 1010; ++i) {
        // Each size differs by one byte, so no tie can blur the cut: 1010 files less the ten
        // smallest, f0 to f9, leaves f1009 down to f10.
        t.file("f" + std::to_string(i), 5 * MiB + static_cast<std::uint64_t>(i));
    }
    const ScanResult r = scan(t.root()).result();
    ASSERT_EQ(r.big_files.size(), 1000u);
    EXPECT_EQ(r.big_files.front(), SizedPath(t.path("f1009"), 5 * MiB + 1009));
    EXPECT_EQ(r.big_files.back(), SizedPath(t.path("f10"), 5 * MiB + 10));
    EXPECT_EQ(r.file_count, 1010u);
}

TEST(ScanEngine, EmptyTarget) {
    FixtureTree t;
    t.folder("a/b");
    const ScanRun run = scan(t.root());
    ASSERT_EQ(run.final_kind(), "done");
    EXPECT_EQ(run.result().file_count, 0u);
    // A category gets an entry only once a file of it is met, so folders alone leave the list
    // empty.
    EXPECT_TRUE(run.result().cat_bytes.empty());
    for (const auto& [path, size] : run.result().dir_sizes) {
        EXPECT_EQ(size, 0u) << path;
    }
}

TEST(ScanEngine, StopEndsWithCancelledOnly) {
    FixtureTree t;
    for (int i = 0; i < 20; ++i) {
        t.file("d" + std::to_string(i) + "/f", 1);
    }
    expect_stops_with_cancelled_only(t.root(), 1);
}

TEST(ScanEngine, ProgressAfterWholeFoldersAtMostEveryInterval) {
    FixtureTree t;
    t.file("a/f", 4);
    t.file("b/g", 6);
    auto q = std::make_shared<ScanQueue>();
    ScanEngine engine(t.root(), q, std::make_shared<StopFlag>(false));
    auto clock = ScanEngine::Clock::time_point{};
    // Each read moves the time on by 200 ms, whatever the real speed of the machine. The root, a
    // and b then give one progress message each, followed by "done". The root comes first and has
    // no files of its own, hence the count of 0.
    engine.now = [&] { return clock += std::chrono::milliseconds(200); };
    engine.run();
    const ScanRun run = drain(*q);
    ASSERT_EQ(run.messages.size(), 4u);
    const auto& first = std::get<ScanProgress>(run.messages[0]);
    EXPECT_EQ(first.current, t.root());
    EXPECT_EQ(first.file_count, 0u);
    const auto& last = std::get<ScanProgress>(run.messages[2]);
    EXPECT_EQ(last.total_bytes, 10u);
    EXPECT_EQ(last.file_count, 2u);
    EXPECT_EQ(run.final_kind(), "done");

    EXPECT_EQ(scan(t.root()).count("progress"), 0) << "a quick scan reports no progress";
}

TEST(ScanEngine, AnyFailureEndsTheScanWithAnError) {
    FixtureTree t;
    t.file("a.txt", 1);
    for (const bool standard : {true, false}) {
        auto q = std::make_shared<ScanQueue>();
        ScanEngine engine(t.root(), q, std::make_shared<StopFlag>(false));
        // The clock is the point of failure. The return type is spelled out because the lambda
        // only throws. A standard exception passes on its own text, while the thrown int has none
        // and gets the fixed one.
        engine.now = [standard]() -> ScanEngine::Clock::time_point {
            if (standard)
                throw std::runtime_error("clock broke");
            throw 42;
        };
        engine.run();
        const ScanRun run = drain(*q);
        ASSERT_EQ(run.messages.size(), 1u);
        ASSERT_EQ(run.final_kind(), "error");
        EXPECT_EQ(std::get<ScanError>(run.messages[0]).text,
                  standard ? "clock broke" : "خطأ غير معروف");
    }
}
