#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "duplicates/duplicate_engine.h"
#include "duplicates/fingerprint.h"
#include "fixture_tree.h"

using namespace dustora::duplicates;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

struct Search {
    std::vector<DupMessage> messages;

    const DuplicateResult& result() const { return std::get<DupDone>(messages.back()).result; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) {
            if (const auto* progress = std::get_if<DupProgress>(&m))
                out.push_back(progress->text);
        }
        return out;
    }
};

Search search(const std::string& root, std::uint64_t min_size, unsigned workers = 0,
              const std::function<void(DuplicateEngine&)>& setup = {}) {
    auto q = std::make_shared<DupQueue>();
    DuplicateEngine engine(root, min_size, q, std::make_shared<StopFlag>(false));
    engine.workers = workers;
    if (setup)
        setup(engine);
    engine.run();
    Search s;
    while (auto m = q->take())
        s.messages.push_back(std::move(*m));
    return s;
}

// A file of `size` bytes drawn from `seed`, so equal seeds give equal content.
void write_file(const std::string& path, std::uint64_t size, unsigned seed,
                std::uint64_t flip_at = UINT64_MAX) {
    fs::create_directories(fs::path(path).parent_path());
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    if (flip_at < size)
        bytes[flip_at] ^= 1;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

// A file as the walk would have seen it; a missing one with nothing seen.
Candidate as_walked(const std::string& path) {
    std::error_code error;
    const std::uint64_t size = fs::file_size(path, error);
    const auto id = dustora::platform::file_identity(path);
    return {path, {error ? 0 : size, id.value_or(dustora::platform::FileId{})}};
}

}  // namespace

TEST(Fingerprint, MatchesB2sumWithA128BitDigest) {
    FixtureTree t;
    write_file(t.path("data.bin"), 3 * MiB + 17, 1);
    init_fingerprints();
    FILE* pipe = popen(("b2sum -l 128 '" + t.path("data.bin") + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(_hash_file(t.path("data.bin")), std::string(line).substr(0, 32));
    EXPECT_EQ(_hash_file(t.path("data.bin"), false, 4096), _hash_file(t.path("data.bin")));
    EXPECT_NE(_hash_file(t.path("data.bin"), true), _hash_file(t.path("data.bin")));
    EXPECT_FALSE(_hash_file(t.path("missing")).has_value());
}

TEST(Fingerprint, UniqueFilesDropHardLinksAndVanishedPaths) {
    FixtureTree t;
    t.file("a", 10);
    t.file("b", 10);
    fs::create_hard_link(t.path("a"), t.path("a_link"));
    t.symlink(t.path("b"), "b_symlink");
    // Nothing seen by a walk: each file's status decides.
    std::vector<Candidate> in;
    for (const char* name : {"a", "missing", "a_link", "b", "b_symlink"})
        in.push_back({t.path(name), {}});
    std::vector<std::string> kept;
    for (const Candidate& c : _unique_files(in))
        kept.push_back(c.path);
    EXPECT_EQ(kept, (std::vector<std::string>{t.path("a"), t.path("b")}));
    // What the walk saw is taken as it is: two paths seen as one file are one.
    const auto id = dustora::platform::file_identity(t.path("b")).value();
    EXPECT_EQ(_unique_files({{t.path("a"), {10, id}}, {t.path("b"), {10, id}}}).size(), 1u);
}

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

TEST(DuplicateEngine, SkippedFoldersAndUnreadableRoots) {
    FixtureTree t;
    write_file(t.path("home/.local/share/Trash/files/a"), 100, 1);
    write_file(t.path("home/.local/share/Trash/files/b"), 100, 1);
    write_file(t.path("vol/.Trash-1000/files/a"), 100, 2);
    write_file(t.path("vol/.Trash-1000/files/b"), 100, 2);
    for (const std::string& root :
         {t.root(), t.path("home/.local/share/Trash"), t.path("missing")}) {
        const Search s = search(root, 1);
        ASSERT_EQ(dustora::kind_of(s.messages.back()), "dup_done") << root;
        EXPECT_TRUE(s.result().groups.empty()) << root;
        EXPECT_EQ(s.result().wasted, 0u);
    }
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
    std::vector<Candidate> in;
    for (const char* name : {"c1", "a1", "missing", "lone", "a2", "c2"})
        in.push_back(as_walked(t.path(name)));
    const auto groups = equal_content_groups(in);
    EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{t.path("c1"), t.path("c2")},
                                                             {t.path("a1"), t.path("a2")}}));
}

TEST(DuplicateEngine, ManyCopiesOfOneContentAreFingerprinted) {
    FixtureTree t;
    for (int i = 0; i < 40; ++i)
        write_file(t.path("copies/c" + std::to_string(i)), 100000, 3);
    write_file(t.path("copies/odd"), 100000, 3, 99999);
    const DuplicateResult r = search(t.root(), 1).result();
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].count, 40u);
    EXPECT_EQ(r.wasted, 39u * 100000);
}

TEST(DuplicateEngine, AFileThatCannotBeReadLeavesTheSearchSilently) {
    FixtureTree t;
    for (const char* p : {"a.bin", "b.bin", "c.bin", "pair1.bin", "pair2.bin"}) {
        write_file(t.path(p), std::string(p).starts_with("pair") ? 300000 : 200000, 1);
    }
    ASSERT_EQ(chmod(t.path("c.bin").c_str(), 0), 0);
    ASSERT_EQ(chmod(t.path("pair2.bin").c_str(), 0), 0);
    Search s;
    dustora::testing::run_unprivileged([&] { s = search(t.root(), 1); });
    ASSERT_EQ(dustora::kind_of(s.messages.back()), "dup_done");
    ASSERT_EQ(s.result().groups.size(), 1u) << "the pair lost one file and is not reported";
    EXPECT_EQ(s.result().groups[0].paths,
              (std::vector<std::string>{t.path("a.bin"), t.path("b.bin")}));
}

TEST(DuplicateEngine, FilesDeeperThanPathMaxTakePart) {
    FixtureTree t;
    const std::string a = t.chain(std::string(200, 'a'), 30, 2 * MiB) + "/bottom.bin";
    const std::string b = t.chain(std::string(200, 'b'), 30, 2 * MiB) + "/bottom.bin";
    ASSERT_GT(a.size(), 6000u);
    const DuplicateResult r = search(t.root(), MiB).result();
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].paths, (std::vector<std::string>{a, b}));
}
