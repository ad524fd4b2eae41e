// Duplicate search cases whose fixtures need POSIX: permissions, links, trees
// deeper than PATH_MAX, the b2sum tool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "dup_search.h"
#include "fixture_tree.h"

using namespace dustora::duplicates;
using dustora::testing::as_walked;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::search;
using dustora::testing::Search;
using dustora::testing::write_file;
namespace fs = std::filesystem;

TEST(Fingerprint, MatchesB2sumWithA128BitDigest) {
    FixtureTree t;
    // The 17 extra bytes leave a partial last block, so the digest must also cover a read that
    // comes up short.
    write_file(t.path("data.bin"), 3 * MiB + 17, 1);
    init_fingerprints();
    FILE* pipe = popen(("b2sum -l 128 '" + t.path("data.bin") + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    // The tool prints the digest first and the file name after it; 128 bits make 32 hex digits.
    EXPECT_EQ(_hash_file(t.path("data.bin")), std::string(line).substr(0, 32));
    // The size of each read must not change the digest.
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
    // Order decides which path stays: a_link shares its inode with a and comes later, so a is
    // kept. The missing path has no status and drops out.
    for (const char* name : {"a", "missing", "a_link", "b", "b_symlink"})
        in.push_back({t.path(name), {}});
    std::vector<std::string> kept;
    for (const Candidate& c : _unique_files(in))
        kept.push_back(c.path);
    EXPECT_EQ(kept, (std::vector<std::string>{t.path("a"), t.path("b")}));
    // What the walk saw is taken as it is: two paths seen as one file are one.
    const auto id = dustora::platform::file_identity(t.path("b")).value();
    // On disk these are two separate files, but both are given the id of b, so the second is
    // dropped as a repeat without asking the disk again.
    EXPECT_EQ(_unique_files({{t.path("a"), {10, id}}, {t.path("b"), {10, id}}}).size(), 1u);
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

TEST(DuplicateEngine, AFileThatCannotBeReadLeavesTheSearchSilently) {
    FixtureTree t;
    for (const char* p : {"a.bin", "b.bin", "c.bin", "pair1.bin", "pair2.bin"}) {
        // Size keeps the two sets apart: three files of 200,000 bytes and two of 300,000. Losing
        // c.bin leaves a and b as a group, while losing pair2.bin leaves pair1.bin with no
        // partner.
        write_file(t.path(p), std::string(p).starts_with("pair") ? 300000 : 200000, 1);
    }
    ASSERT_EQ(chmod(t.path("c.bin").c_str(), 0), 0);
    ASSERT_EQ(chmod(t.path("pair2.bin").c_str(), 0), 0);
    Search s;
    // Mode 0 does not stop root from reading a file, so the search has to run without privileges
    // for the two files to be unreadable.
    dustora::testing::run_unprivileged([&] { s = search(t.root(), 1); });
    ASSERT_EQ(dustora::kind_of(s.messages.back()), "dup_done");
    ASSERT_EQ(s.result().groups.size(), 1u) << "the pair lost one file and is not reported";
    EXPECT_EQ(s.result().groups[0].paths,
              (std::vector<std::string>{t.path("a.bin"), t.path("b.bin")}));
}

TEST(DuplicateEngine, FilesDeeperThanPathMaxTakePart) {
    FixtureTree t;
    // The chains differ in their folder names, which gives two separate files past PATH_MAX. At 2
    // MiB each they are above the 1 MiB minimum of the search, so a missing group means the depth
    // lost them.
    const std::string a = t.chain(std::string(200, 'a'), 30, 2 * MiB) + "/bottom.bin";
    const std::string b = t.chain(std::string(200, 'b'), 30, 2 * MiB) + "/bottom.bin";
    ASSERT_GT(a.size(), 6000u);
    const DuplicateResult r = search(t.root(), MiB).result();
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].paths, (std::vector<std::string>{a, b}));
}
