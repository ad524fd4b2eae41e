#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <tuple>

#include "dup_search.h"
#include "duplicates/disk_order_search.h"
#include "fixture_tree.h"

using namespace dustora::duplicates;
using dustora::testing::as_walked;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::search;
using dustora::testing::Search;
using dustora::testing::write_file;
namespace fs = std::filesystem;

TEST(DuplicateEngine, GroupsSizesAndTheMinimum) {
    FixtureTree t;
    for (const char* p : {"one/a.bin", "two/b.bin", "three.bin"})
        write_file(t.path(p), 10 * MiB, 7);
    write_file(t.path("edge1.bin"), MiB, 8);
    write_file(t.path("edge2.bin"), MiB, 8);
    write_file(t.path("small1.bin"), MiB - 1, 9);
    write_file(t.path("small2.bin"), MiB - 1, 9);
    write_file(t.path("head_same_1.bin"), 3 * MiB, 10);
    write_file(t.path("head_same_2.bin"), 3 * MiB, 10, 2 * MiB);
    write_file(t.path("tail_same_1.bin"), 2 * MiB, 11);
    write_file(t.path("tail_same_2.bin"), 2 * MiB, 11, 100);
    fs::create_hard_link(t.path("edge1.bin"), t.path("edge1_link.bin"));

    const Search s = search(t.root(), MiB);
    ASSERT_EQ(dustora::kind_of(s.messages.back()), "dup_done");
    const DuplicateResult& r = s.result();
    ASSERT_EQ(r.groups.size(), 2u);
    EXPECT_EQ(r.groups[0],
              (DuplicateGroup{
                  10 * MiB, 3, {t.path("one/a.bin"), t.path("three.bin"), t.path("two/b.bin")}}));
    EXPECT_EQ(r.groups[1].size, MiB);
    EXPECT_EQ(r.groups[1].count, 2u);
    EXPECT_EQ(r.wasted, 20 * MiB + MiB);
}

TEST(DuplicateEngine, LargestSavingFirstThenWalkOrder) {
    FixtureTree t;
    write_file(t.path("ten_a.bin"), 10 * MiB, 1);
    write_file(t.path("ten_b.bin"), 10 * MiB, 1);
    for (int i = 0; i < 3; ++i)
        write_file(t.path("sub/five" + std::to_string(i)), 5 * MiB, 2);
    for (int i = 0; i < 20; ++i)
        write_file(t.path("sub/deeper/one" + std::to_string(i)), MiB, 3);
    write_file(t.path("case/B/x.bin"), 64, 4);
    write_file(t.path("case/a/x.bin"), 64, 4);
    const DuplicateResult r = search(t.root(), 1).result();
    ASSERT_EQ(r.groups.size(), 4u);
    EXPECT_EQ(r.groups[0].size, MiB);
    EXPECT_EQ(r.groups[0].count, 20u);
    EXPECT_EQ(r.groups[1].size, 10 * MiB) << "the root's own files are met first";
    EXPECT_EQ(r.groups[2].size, 5 * MiB);
    EXPECT_EQ(r.groups[3].paths,
              (std::vector<std::string>{t.path("case/B/x.bin"), t.path("case/a/x.bin")}));
}

TEST(DuplicateEngine, TheSameResultWithOneOrManyWorkers) {
    FixtureTree t;
    for (unsigned i = 0; i < 60; ++i) {
        const std::uint64_t size = 70000 + (i % 7) * 1000;
        write_file(t.path("d" + std::to_string(i % 5) + "/f" + std::to_string(i)), size, i % 7,
                   i % 4 == 0 ? 69999 : UINT64_MAX);
    }
    const DuplicateResult one = search(t.root(), 1, 1).result();
    const DuplicateResult many = search(t.root(), 1, 4).result();
    ASSERT_FALSE(one.groups.empty());
    EXPECT_EQ(one.groups, many.groups);
    EXPECT_EQ(one.wasted, many.wasted);
}

TEST(DuplicateEngine, StopDuringTheWalkCancels) {
    FixtureTree t;
    write_file(t.path("a"), 100, 1);
    write_file(t.path("b"), 100, 1);
    const Search s = search(t.root(), 1, 0, [](DuplicateEngine& e) {
        e.now = [&e] {
            e.stop->store(true);
            return DuplicateEngine::Clock::time_point{};
        };
    });
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DupCancelled>(s.messages[0]));
}

TEST(DuplicateEngine, ProgressTexts) {
    FixtureTree t;
    for (int i = 0; i < 12; ++i) {
        write_file(t.path("p" + std::to_string(i) + "a"), 100 + static_cast<std::uint64_t>(i),
                   static_cast<unsigned>(i));
        write_file(t.path("p" + std::to_string(i) + "b"), 100 + static_cast<std::uint64_t>(i),
                   static_cast<unsigned>(i));
    }
    const Search quiet = search(t.root(), 1000);
    EXPECT_TRUE(quiet.texts().empty()) << "no candidate, no progress";

    auto clock = DuplicateEngine::Clock::time_point{};
    const Search s = search(t.root(), 1, 0, [&](DuplicateEngine& e) {
        e.now = [&clock] { return clock += std::chrono::milliseconds(250); };
    });
    const auto texts = s.texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "المسح: 1 ملف مرشح");
    EXPECT_EQ(texts[texts.size() - 2], "تحليل البصمات: 5 من 12 مجموعة حجم");
    EXPECT_EQ(texts.back(), "تحليل البصمات: 10 من 12 مجموعة حجم");
    EXPECT_EQ(dustora::kind_of(s.messages.back()), "dup_done");
}

TEST(Fingerprint, EqualContentGroupsCompareBytesAcrossBlocks) {
    FixtureTree t;
    const std::uint64_t size = 700 * 1024;
    write_file(t.path("c1"), size, 5, 600 * 1024);
    write_file(t.path("a1"), size, 5);
    write_file(t.path("lone"), size, 5, 10);
    write_file(t.path("a2"), size, 5);
    write_file(t.path("c2"), size, 5, 600 * 1024);
    write_file(t.path("end"), size, 5, size - 1);
    std::vector<Candidate> in;
    for (const char* name : {"c1", "a1", "missing", "lone", "a2", "c2", "end"})
        in.push_back(as_walked(t.path(name)));
    using Groups = std::vector<std::vector<std::size_t>>;
    const Groups whole{{0, 5}, {1, 4}};
    const Groups same_head{{0, 1, 4, 5, 6}};
    const Groups same_tail{{0, 1, 3, 4, 5}};
    // In blocks, in small blocks, and each file's part in one read.
    const std::tuple<FilePart, std::size_t, Groups> cases[] = {
        {FilePart::whole, COMPARE_BLOCK_BYTES, whole},
        {FilePart::whole, 4096, whole},
        {FilePart::whole, size, whole},
        {FilePart::head, PARTIAL_BYTES, same_head},
        {FilePart::head, 4096, same_head},
        {FilePart::tail, PARTIAL_BYTES, same_tail},
        {FilePart::tail, 4096, same_tail},
    };
    for (const auto& [part, block, expected] : cases) {
        EXPECT_EQ(equal_content_groups(in, nullptr, block, part), expected)
            << static_cast<int>(part) << " in blocks of " << block;
    }
}

TEST(DuplicateEngine, ManyCopiesOfOneContentAreFingerprinted) {
    // With one reader, copies that together hold more than 64 MiB are
    // fingerprinted; fewer are read whole and compared. The groups are the same.
    for (const std::uint64_t size : {std::uint64_t{100000}, std::uint64_t{2} << 20}) {
        FixtureTree t;
        for (int i = 0; i < 40; ++i)
            write_file(t.path("copies/c" + std::to_string(i)), size, 3);
        write_file(t.path("copies/odd"), size, 3, size - 1);
        const DuplicateResult r = search(t.root(), 1).result();
        ASSERT_EQ(r.groups.size(), 1u) << size;
        EXPECT_EQ(r.groups[0].count, 40u);
        EXPECT_EQ(r.wasted, 39u * size);
    }
}

TEST(Fingerprint, ASetStopFlagEndsEveryRead) {
    FixtureTree t;
    write_file(t.path("a"), 300000, 4);
    write_file(t.path("b"), 300000, 4);
    init_fingerprints();
    const std::vector<Candidate> pair{as_walked(t.path("a")), as_walked(t.path("b"))};
    StopFlag running{false};
    StopFlag stopped{true};
    EXPECT_TRUE(_hash_file(t.path("a"), false, CHUNK_BYTES, pair[0].seen, &running).has_value());
    EXPECT_FALSE(_hash_file(t.path("a"), false, CHUNK_BYTES, pair[0].seen, &stopped).has_value());
    EXPECT_EQ(equal_content_groups(pair, &running).size(), 1u);
    EXPECT_TRUE(equal_content_groups(pair, &stopped).empty());
}

// Each stage reads only the files the stages before left tied: a pair that
// differs in its first 4 KiB is read no further, one that differs later
// reaches the next stage, and only a pair equal in both ends is read whole
// (one at a time, or side by side until a block differs).
TEST(DuplicateEngine, EachStageReadsOnlyWhatTheStagesBeforeLeftTied) {
    constexpr std::uint64_t size = 300 * 1024;
    constexpr std::uint64_t start = START_BYTES, part = PARTIAL_BYTES;
    struct Case {
        const char* name;
        std::uint64_t flip_at;  // where the pair's second file differs; none when equal
        std::array<std::uint64_t, FILE_PARTS> read;  // bytes by stage: start, head, tail, whole
        std::size_t groups;
    };
    const Case cases[] = {
        {"differs at byte 0", 0, {2 * start, 0, 0, 0}, 0},
        {"differs in the first 64 KiB", 10000, {2 * start, 2 * part, 0, 0}, 0},
        {"differs in the last 64 KiB", size - 10, {2 * start, 2 * part, 2 * part, 0}, 0},
        {"differs in the middle", size / 2, {2 * start, 2 * part, 2 * part, 2 * size}, 0},
        {"equal", UINT64_MAX, {2 * start, 2 * part, 2 * part, 2 * size}, 1},
    };
    for (const unsigned readers : {1u, 4u}) {
        for (const Case& c : cases) {
            FixtureTree t;
            write_file(t.path("a.bin"), size, 21);
            write_file(t.path("b.bin"), size, 21, c.flip_at);
            const DuplicateResult r = search(t.root(), 1, readers).result();
            std::array<std::uint64_t, FILE_PARTS> read = c.read;
            // Read side by side, a pair stops at the first block that differs.
            if (readers > 1 && c.groups == 0 && read[3] > 0)
                read[3] = 2 * COMPARE_BLOCK_BYTES;
            EXPECT_EQ(r.bytes_read, read) << c.name << ", readers " << readers;
            EXPECT_EQ(r.groups.size(), c.groups) << c.name;
        }
    }
}

// Thousands of same-size files that differ from their first bytes cost one
// small read each.
TEST(DuplicateEngine, AClassThatDiffersAtTheStartReadsOnlyItsStarts) {
    FixtureTree t;
    constexpr unsigned files = 2000;
    constexpr std::uint64_t size = 5000;
    for (unsigned i = 0; i < files; ++i)
        write_file(t.path("class/" + std::to_string(i)), size, 1000 + i);
    for (const unsigned readers : {1u, 4u}) {
        const DuplicateResult r = search(t.root(), 1, readers).result();
        EXPECT_TRUE(r.groups.empty());
        EXPECT_EQ(r.bytes_read,
                  (std::array<std::uint64_t, FILE_PARTS>{files * START_BYTES, 0, 0, 0}))
            << "readers " << readers;
    }
}

// One reader reads in the order the disk stores files: by volume, then by
// where each file's data lies, or by file index where the file system cannot
// tell that for every file. A file that cannot be opened keeps its place.
TEST(DiskOrder, ByVolumeThenWhereEachFileLies) {
    FixtureTree t;
    std::vector<Candidate> files;
    for (unsigned i = 0; i < 12; ++i) {
        write_file(t.path("f" + std::to_string(i)), 8192 + i, i);
        files.push_back(as_walked(t.path("f" + std::to_string(i))));
    }
    const dustora::platform::FileId far{UINT64_MAX, 1};
    files.insert(files.begin() + 3, Candidate{t.path("gone-a"), {8192, far}});
    files.insert(files.begin() + 8, Candidate{t.path("gone-b"), {8192, far}});
    std::vector<const Candidate*> in;
    for (const Candidate& c : files)
        in.push_back(&c);

    // Where each file lies, as the order should see it.
    std::vector<std::optional<std::uint64_t>> at;
    bool told = true;
    for (const Candidate& c : files) {
        const dustora::platform::InputFile file(c.path, c.seen);
        at.push_back(file.is_open() ? file.disk_position() : std::uint64_t{0});
        told = told && at.back().has_value();
    }
    const auto key = [&](std::size_t i) {
        return std::tuple(files[i].seen.id.volume, told ? *at[i] : files[i].seen.id.index, i);
    };
    const std::vector<std::size_t> order = disk_order(in);
    ASSERT_EQ(order.size(), files.size());
    for (std::size_t k = 1; k < order.size(); ++k)
        EXPECT_LT(key(order[k - 1]), key(order[k])) << "at " << k;
    // Both files of the far volume come last, in the order given.
    EXPECT_EQ(files[order[order.size() - 2]].path, t.path("gone-a"));
    EXPECT_EQ(files[order.back()].path, t.path("gone-b"));
}

// Reads far apart answer in a fraction of a millisecond on a solid-state or
// virtual disk, in several on a spinning one; a few cached files or slow
// reads do not change the verdict.
TEST(DiskOrder, SolidStateLatencyByTheMiddleRead) {
    using std::chrono::microseconds;
    const auto reads = [](std::initializer_list<std::pair<int, int>> runs) {
        std::vector<microseconds> out;
        for (const auto& [count, micros] : runs)
            out.insert(out.end(), static_cast<std::size_t>(count), microseconds(micros));
        return out;
    };
    const std::tuple<const char*, std::vector<microseconds>, bool> cases[] = {
        {"solid-state", reads({{16, 80}}), true},
        {"spinning", reads({{16, 9000}}), false},
        {"spinning, a few files cached", reads({{10, 8000}, {6, 40}}), false},
        {"solid-state, a few slow reads", reads({{5, 12000}, {11, 90}}), true},
        {"too few reads to tell", reads({{7, 50}}), false},
    };
    for (const auto& [name, times, solid] : cases)
        EXPECT_EQ(solid_state_latency(times), solid) << name;
}
