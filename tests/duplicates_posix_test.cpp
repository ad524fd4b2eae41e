// Duplicate search cases whose fixtures need POSIX: permissions, links, trees
// deeper than PATH_MAX, the b2sum tool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "cleaner/gate.h"
#include "cli/dupes_command.h"
#include "dup_search.h"
#include "duplicates/keep_rules.h"
#include "fixture_tree.h"

using namespace dustora::duplicates;
using dustora::testing::as_walked;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::search;
using dustora::testing::Search;
using dustora::testing::write_file;
namespace fs = std::filesystem;

// The expected digest comes from a separate program, so the hash is checked against an outside
// implementation rather than against itself.
TEST(Fingerprint, MatchesB2sumWithA128BitDigest) {
    FixtureTree t;
    // The 17 extra bytes keep the size from being a multiple of 4096, so reading it in blocks of
    // 4096 below ends with a short one.
    write_file(t.path("data.bin"), 3 * MiB + 17, 1);
    init_fingerprints();
    FILE* pipe = popen(("b2sum -l 128 '" + t.path("data.bin") + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    // popen starts a shell and can succeed even when b2sum is not installed; a missing tool then
    // shows here, as a pipe with no output.
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    // A 128-bit digest prints as 32 hex digits (128 / 4), and b2sum puts the file name after it,
    // hence the cut at 32.
    EXPECT_EQ(_hash_file(t.path("data.bin")), std::string(line).substr(0, 32));
    // The third argument is the read size. It must not change the digest, or equal files read in
    // different steps would look different.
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
    // The order matters: "a" comes before "a_link", and "b" before "b_symlink", so the expected
    // result also shows that the first name met is the one kept.
    for (const char* name : {"a", "missing", "a_link", "b", "b_symlink"})
        in.push_back({t.path(name), {}});
    std::vector<std::string> kept;
    for (const Candidate& c : _unique_files(in))
        kept.push_back(c.path);
    EXPECT_EQ(kept, (std::vector<std::string>{t.path("a"), t.path("b")}));
    // What the walk saw is taken as it is: two paths seen as one file are one.
    const auto id = dustora::platform::file_identity(t.path("b")).value();
    // On disk "a" and "b" are separate files, so a result of 1 can only come from the identity
    // passed in with both.
    EXPECT_EQ(_unique_files({{t.path("a"), {10, id}}, {t.path("b"), {10, id}}}).size(), 1u);
}

// The trashed pair has the same size as the look-alikes but other content, so searching the trash
// by mistake would show up as a second group.
TEST(DuplicateEngine, OnlyTheTrashFoldersThemselvesAreSkipped) {
    FixtureTree t;
    // The user's own Trash (by XDG_DATA_HOME) is left out, however it is
    // reached; folders merely named like a trash are searched.
    for (const char* trashed : {"data/Trash/files/a", "data/Trash/files/b"})
        write_file(t.path(trashed), 100, 1);
    for (const char* folder :
         {"notes/.trash-notes", "trashcan", "deep/.Trash", "x/.local/share/Trash"}) {
        write_file(t.path(std::string(folder) + "/a"), 100, 2);
        write_file(t.path(std::string(folder) + "/b"), 100, 2);
    }
    t.folder("data/Trash/info");
    t.symlink(t.path("data/Trash/files"), "trash_link");
    // HOME and XDG_DATA_HOME both point into the fixture, so "x/.local/share/Trash" is not the
    // trash of this user and has to be searched.
    const dustora::Environment env({{"HOME", t.path("home")}, {"XDG_DATA_HOME", t.path("data")}});
    const auto in_env = [&](DuplicateEngine& e) { e.environment = env; };
    const Search all = search(t.root(), 1, 0, in_env);
    ASSERT_EQ(dustora::kind_of(all.messages.back()), "dup_done");
    ASSERT_EQ(all.result().groups.size(), 1u);
    // Four look-alike folders with two equal files each make one group of 8.
    EXPECT_EQ(all.result().groups[0].count, 8u) << "every look-alike folder is searched";
    // A root that is the trash, lies inside it, links into it or does not exist still ends in a
    // normal, empty result, not in an error message.
    for (const std::string& root : {t.path("data/Trash"), t.path("data/Trash/files"),
                                    t.path("trash_link"), t.path("missing")}) {
        const Search s = search(root, 1, 0, in_env);
        ASSERT_EQ(dustora::kind_of(s.messages.back()), "dup_done") << root;
        EXPECT_TRUE(s.result().groups.empty()) << root;
        EXPECT_EQ(s.result().wasted, 0u);
    }
}

// All five files are equal in size and content, so any that became readable by mistake would raise
// the group's count above 2.
TEST(DuplicateEngine, WhatCouldNotBeReadIsReported) {
    FixtureTree t;
    write_file(t.path("a.bin"), 5000, 1);
    write_file(t.path("b.bin"), 5000, 1);
    write_file(t.path("shut/c.bin"), 5000, 1);
    write_file(t.path("listed_only/d.bin"), 5000, 1);
    write_file(t.path("private.bin"), 5000, 1);
    ASSERT_EQ(chmod(t.path("shut").c_str(), 0), 0);
    // Read permission without execute lets the folder's names be listed, but nothing inside can be
    // reached. "shut" differs in that not even its names can be read.
    ASSERT_EQ(chmod(t.path("listed_only").c_str(), 0644), 0);
    ASSERT_EQ(chmod(t.path("private.bin").c_str(), 0), 0);
    Search s;
    // Root passes over permission bits, so the search has to run without privileges for the modes
    // above to have any effect.
    dustora::testing::run_unprivileged([&] { s = search(t.root(), 1); });
    ASSERT_EQ(dustora::kind_of(s.messages.back()), "dup_done");
    ASSERT_EQ(s.result().groups.size(), 1u);
    EXPECT_EQ(s.result().groups[0].count, 2u);
    // Collected in a set because the order of the reports is not part of what is tested.
    std::set<std::pair<std::string, dustora::platform::ListingFailure>> got;
    for (const auto& u : s.result().unreadable)
        got.emplace(u.path, u.reason);
    using F = dustora::platform::ListingFailure;
    EXPECT_EQ(got, (std::set<std::pair<std::string, F>>{{t.path("shut"), F::denied},
                                                        {t.path("listed_only"), F::denied},
                                                        {t.path("private.bin"), F::unreadable}}));
}

TEST(DuplicateEngine, AGroupKnowsEveryNameOfItsFiles) {
    FixtureTree t;
    write_file(t.path("a/x.bin"), 5000, 1);
    write_file(t.path("b/y.bin"), 5000, 1);
    fs::create_directories(t.path("c"));
    fs::create_hard_link(t.path("a/x.bin"), t.path("c/x2.bin"));
    fs::create_hard_link(t.path("a/x.bin"), t.path("a/x3.bin"));
    const DuplicateResult r = search(t.root(), 1).result();
    ASSERT_EQ(r.groups.size(), 1u);
    const DuplicateGroup& g = r.groups[0];
    EXPECT_EQ(g.count, 2u) << "one row per file";
    // The five names on disk stand for two files, so only one spare copy of 5000 bytes counts as
    // wasted; extra hard links take no space of their own.
    EXPECT_EQ(r.wasted, 5000u);
    ASSERT_EQ(g.paths.size(), 2u);
    ASSERT_EQ(g.other_names.size(), 2u);
    // Which of its three names stands for the linked file is left open, so its index is found
    // through "b/y.bin", which has only one name. Sorting likewise leaves the order of the names
    // open.
    std::vector<std::string> x_names = names_of(g, g.paths[0] == t.path("b/y.bin") ? 1 : 0);
    std::sort(x_names.begin(), x_names.end());
    EXPECT_EQ(x_names, (std::vector<std::string>{t.path("a/x.bin"), t.path("a/x3.bin"),
                                                 t.path("c/x2.bin")}));
    EXPECT_EQ(names_of(g, g.paths[0] == t.path("b/y.bin") ? 0 : 1),
              (std::vector<std::string>{t.path("b/y.bin")}));
}

TEST(DuplicateEngine, AFileThatCannotBeReadLeavesTheSearchSilently) {
    FixtureTree t;
    for (const char* p : {"a.bin", "b.bin", "c.bin", "pair1.bin", "pair2.bin"}) {
        // The content seed is the same throughout, so size alone splits the files into two
        // classes: three of 200000 bytes and two of 300000.
        write_file(t.path(p), std::string(p).starts_with("pair") ? 300000 : 200000, 1);
    }
    // Mode 0 stops a file from being opened, not from being listed with its size, so it still
    // enters its size class and can drop out only when it is read.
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
    // Thirty folders of 200 characters plus a slash give 30 * 201 = 6030 characters, beyond the
    // 4096 that Linux accepts in a single path.
    const std::string a = t.chain(std::string(200, 'a'), 30, 2 * MiB) + "/bottom.bin";
    const std::string b = t.chain(std::string(200, 'b'), 30, 2 * MiB) + "/bottom.bin";
    ASSERT_GT(a.size(), 6000u);
    const DuplicateResult r = search(t.root(), MiB).result();
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].paths, (std::vector<std::string>{a, b}));
}

TEST(DuplicateEngine, TrashingACopyTakesEveryNameAndFreesItsBytesOnce) {
    FixtureTree t;
    write_file(t.path("keep/x.bin"), 5000, 1);
    write_file(t.path("go/x.bin"), 5000, 1);
    fs::create_directories(t.path("elsewhere"));
    fs::create_hard_link(t.path("go/x.bin"), t.path("elsewhere/x2.bin"));
    // The trash named by this environment lies inside the fixture, so the test leaves the real
    // user's trash alone.
    const dustora::Environment env({{"HOME", t.path("home")}, {"XDG_DATA_HOME", t.path("data")}});
    const DuplicateResult r = search(t.root(), 1).result();
    ASSERT_EQ(r.groups.size(), 1u);
    const DuplicateGroup& g = r.groups[0];
    ASSERT_EQ(g.count, 2u);
    // The position of the kept file in the group is looked up, not assumed, since the wrong index
    // would trash the copy meant to stay.
    const std::size_t keep = g.paths[0] == t.path("keep/x.bin") ? 0 : 1;
    dustora::cli::ActionReport report;
    std::vector<dustora::cleaner::ItemFailure> skipped;
    dustora::cli::trash_copies(g, {keep, true}, env, dustora::cleaner::item_rules(env), report,
                               skipped);
    EXPECT_TRUE(skipped.empty());
    EXPECT_TRUE(report.failed.empty() && report.refused.empty());
    EXPECT_EQ(report.done.size(), 2u) << "both names of the copy went";
    // Counting the size once per name would give 10000 here, though the disk holds those 5000
    // bytes only once.
    EXPECT_EQ(report.freed, 5000u) << "its bytes count once, with its last name";
    EXPECT_TRUE(fs::exists(t.path("keep/x.bin")));
    EXPECT_FALSE(fs::exists(t.path("go/x.bin")) || fs::exists(t.path("elsewhere/x2.bin")));
}
