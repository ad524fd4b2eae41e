/*
 * Checks how one copy of each duplicate group is chosen to stay, and what guards it until the
 * others are removed. The first tests build groups from made-up paths and times, so `kept_member`
 * and `whole_groups` are judged on text and numbers alone. The later ones run a real search in a
 * temporary tree, then change files behind its back and ask whether the recorded copies still
 * count. The common thread is that a choice that is not clear, or a kept copy that is no longer
 * the one seen, must lead to nothing being moved.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "cli/dupes_command.h"
#include "core/paths.h"
#include "dup_search.h"
#include "duplicates/keep_rules.h"
#include "fixture_tree.h"
#include "scan/result_upkeep.h"

using dustora::duplicates::DuplicateGroup;
using dustora::duplicates::KeepRule;
using dustora::duplicates::kept_member;
using dustora::duplicates::whole_groups;

namespace {

// An absolute path in the form of the platform, since the path rules under test follow the native
// style. Nothing is read from it.
const std::string top =
    dustora::paths::native_style == dustora::paths::Style::windows ? "C:\\r" : "/r";

// Takes a path with forward slashes and gives the native one under `top`, so the tables can be
// written once for every platform.
std::string at(const std::string& rel) {
    return dustora::testing::native_join(top, rel);
}

using Times = std::vector<std::optional<std::int64_t>>;

// Leaving out `times` makes `modified` empty, not a list of unset times, so a rule must cope with
// a list shorter than `paths`. Three relative paths give a `count` of 3.
DuplicateGroup group(std::vector<std::string> rel, Times times = {}) {
    DuplicateGroup g;
    g.size = 100;
    for (const std::string& r : rel)
        g.paths.push_back(at(r));
    g.count = g.paths.size();
    g.modified = std::move(times);
    return g;
}

// The lists run in step with `paths`: entry i holds the further names of member i, and an empty
// entry means that it has none.
DuplicateGroup with_names(DuplicateGroup g, std::vector<std::vector<std::string>> names) {
    g.other_names = std::move(names);
    return g;
}

}  // namespace

// The answer has two parts: the index of the member to keep and whether the rule really singled it
// out. On a tie the index is the first of the best ones, not the first of the group: times 300,
// 100, 100 under `oldest` give index 1, undecided.
TEST(KeepRules, EachRuleKeepsItsMemberOrTheFirstOfTheBestWhenItCannotTell) {
    const auto three = [](Times t) { return group({"a/1.bin", "b/2.bin", "c/3.bin"}, t); };
    struct Case {
        const char* what;
        DuplicateGroup g;
        KeepRule rule;
        std::vector<std::string> folders;
        std::size_t kept;
        bool decided;
    };
    // The row on characters works because both paths are equally long in bytes: `abcdef/x.bin` has
    // 12, and `ملف/x.bin` has 6 + 6 = 12 but only 9 characters, so it wins. A member's other names
    // count too, both for the shortest path and for being in a folder. A folder matches whole
    // components only, so `k2/1.bin` is not in `k`. With two members inside, the first of them is
    // given, undecided; with none, index 0.
    const Case cases[] = {
        {"newest", three({100, 300, 200}), KeepRule::newest, {}, 1, true},
        {"oldest", three({100, 300, 200}), KeepRule::oldest, {}, 0, true},
        {"newest tied", three({300, 300, 100}), KeepRule::newest, {}, 0, false},
        {"oldest past a tie for newest", three({300, 300, 100}), KeepRule::oldest, {}, 2, true},
        {"a member without a time is passed over",
         three({std::nullopt, 200, 100}),
         KeepRule::newest,
         {},
         1,
         true},
        {"no time at all", three({}), KeepRule::oldest, {}, 0, false},
        {"shortest path",
         group({"aa/x.bin", "b.bin", "ccc/d/x.bin"}),
         KeepRule::shortest_path,
         {},
         1,
         true},
        {"shortest in characters, not bytes",
         group({"abcdef/x.bin", "ملف/x.bin"}),
         KeepRule::shortest_path,
         {},
         1,
         true},
        {"shortest tied", group({"a/x.bin", "b/x.bin"}), KeepRule::shortest_path, {}, 0, false},
        {"newest tied after an older one", three({100, 300, 300}), KeepRule::newest, {}, 1, false},
        {"oldest tied after a newer one", three({300, 100, 100}), KeepRule::oldest, {}, 1, false},
        {"a tie for the shortest never keeps the longest",
         group({"aaaa/long/x.bin", "b/x.bin", "c/x.bin"}),
         KeepRule::shortest_path,
         {},
         1,
         false},
        {"a file is as short as its shortest name",
         with_names(group({"a/x.bin", "b/y.bin"}), {{}, {at("z")}}),
         KeepRule::shortest_path,
         {},
         1,
         true},
        {"a file with another name in the folder is in it",
         with_names(group({"a/x.bin", "b/y.bin"}), {{at("k/x.bin")}, {}}),
         KeepRule::in_folder,
         {at("k")},
         0,
         true},
        {"in the folder", three({}), KeepRule::in_folder, {at("b")}, 1, true},
        {"the folder by its real path as well",
         three({}),
         KeepRule::in_folder,
         {at("link"), at("c")},
         2,
         true},
        {"no member in the folder", three({}), KeepRule::in_folder, {at("z")}, 0, false},
        {"two members in the folder",
         group({"a/1.bin", "k/2.bin", "k/s/3.bin"}),
         KeepRule::in_folder,
         {at("k")},
         1,
         false},
        {"a folder whose name starts like another's",
         group({"k2/1.bin", "k/2.bin"}),
         KeepRule::in_folder,
         {at("k")},
         1,
         true},
    };
    for (const Case& c : cases) {
        const auto kept = kept_member(c.g, c.rule, c.folders);
        EXPECT_EQ(kept.index, c.kept) << c.what;
        EXPECT_EQ(kept.decided, c.decided) << c.what;
    }
}

// A group is reported when none of its copies would remain. A copy counts as going only when all
// its names go, since a file lives on under a hard link that stays: selecting `a/4` and `b/4`
// leaves `c/4`, so group 3 is reported only once `c/4` is selected too.
TEST(KeepRules, AGroupWhoseEveryCopyIsSelectedIsFound) {
    const std::vector<DuplicateGroup> groups{group({"a/1", "b/1"}), group({"a/2", "b/2", "c/2"}),
                                             group({"a/3", "b/3"}),
                                             with_names(group({"a/4", "b/4"}), {{}, {at("c/4")}})};
    // `b/3` is already gone before anything is selected, so `a/3` is the last copy of group 2 and
    // selecting it alone is enough to lose the content. With nothing selected that group is not
    // reported.
    const std::set<std::string> removed{at("b/3")};
    const auto gone = [&](const std::string& path) { return removed.contains(path); };
    struct Case {
        const char* what;
        std::vector<std::string> selected;
        std::vector<std::size_t> whole;
    };
    const Case cases[] = {
        {"one group by hand", {at("a/1"), at("b/1"), at("a/2")}, {0}},
        {"all but one of each", {at("b/1"), at("b/2"), at("c/2")}, {}},
        {"two groups", {at("a/1"), at("b/1"), at("a/2"), at("b/2"), at("c/2")}, {0, 1}},
        {"the last copy left of a group", {at("a/3")}, {2}},
        {"nothing", {}, {}},
        {"a folder above every copy", {at("a"), at("b"), at("c")}, {0, 1, 2, 3}},
        {"a copy whose other name stays", {at("a/4"), at("b/4")}, {}},
        {"a copy with every name", {at("a/4"), at("b/4"), at("c/4")}, {3}},
    };
    for (const Case& c : cases) {
        const dustora::scan::RemovedPaths selected(c.selected);
        // Hides the set of the same name above; `gone` was bound to the set and still uses it.
        // Asking `selected.gone` rather than looking for the path in the list is what lets a
        // selected folder cover the copies below it.
        const auto removed = [&](const std::string& path) { return selected.gone(path); };
        EXPECT_EQ(whole_groups(groups, removed, gone), c.whole) << c.what;
    }
}

TEST(KeepRules, TheSearchKeepsWhatItsWalkSawOfEachCopy) {
    dustora::testing::FixtureTree t;
    // Same size and same last argument in both calls, so the two files hold the same bytes and the
    // search puts them in one group.
    dustora::testing::write_file(t.path("old/a.bin"), 8192, 7);
    dustora::testing::write_file(t.path("new/a.bin"), 8192, 7);
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(t.path("old/a.bin"), old_time);
    const auto found = dustora::testing::search(t.root(), 1024);
    // An assertion that stops the test, because the next line indexes the first group. The size
    // checks below guard their indexes in the same way.
    ASSERT_EQ(found.result().groups.size(), 1u);
    const DuplicateGroup& g = found.result().groups[0];
    // `new` comes before `old`, which fixes the indexes used from here on: 0 is the fresh copy, 1
    // the one set back in time.
    ASSERT_EQ(g.paths, (std::vector<std::string>{t.path("new/a.bin"), t.path("old/a.bin")}));
    ASSERT_EQ(g.seen.size(), 2u);
    EXPECT_EQ(g.seen[0].size, 8192u);
    ASSERT_EQ(g.modified.size(), 2u);
    ASSERT_TRUE(g.modified[0] && g.modified[1]);
    // The times are in seconds. They lie about 48 hours apart, 172800; asking only for more than
    // 47 hours, 169200, leaves room for the time between making the file and reading the clock.
    EXPECT_GT(*g.modified[0] - *g.modified[1], 47 * 3600);
    EXPECT_EQ(kept_member(g, KeepRule::oldest).index, 1u);
    EXPECT_EQ(kept_member(g, KeepRule::newest).index, 0u);
}

TEST(KeepRules, ACopyReplacedSinceTheSearchIsNoLongerOne) {
    dustora::testing::FixtureTree t;
    dustora::testing::write_file(t.path("a.bin"), 4096, 1);
    // Records the size and identity before any change; every later check compares the path with
    // this one record.
    const auto walked = dustora::testing::as_walked(t.path("a.bin"));
    // The untouched file must pass first, or the refusals below would prove nothing.
    EXPECT_TRUE(dustora::duplicates::still_as_seen(walked.path, walked.seen));

    // Grown, then put back at its size as another file, then gone.
    dustora::testing::write_file(t.path("a.bin"), 5000, 1);
    EXPECT_FALSE(dustora::duplicates::still_as_seen(walked.path, walked.seen)) << "grown";
    // Moved aside, not removed, so the new file cannot be given its freed
    // identity (which files made by tests running beside this one make likely).
    std::filesystem::rename(t.path("a.bin"), t.path("other.bin"));
    // Back at 4096 bytes, so the size alone can no longer tell the difference and only the
    // identity can.
    dustora::testing::write_file(t.path("a.bin"), 4096, 1);
    // Where the file system gives no identity, a replacement of the same size cannot be told apart
    // this way, so nothing is expected.
    if (walked.seen.id.known()) {
        EXPECT_FALSE(dustora::duplicates::still_as_seen(walked.path, walked.seen)) << "replaced";
    }
    std::filesystem::remove(t.path("a.bin"));
    EXPECT_FALSE(dustora::duplicates::still_as_seen(walked.path, walked.seen)) << "gone";
    if (dustora::paths::native_style == dustora::paths::Style::posix) {
        t.symlink(t.path("other.bin"), "a.bin");
        EXPECT_FALSE(dustora::duplicates::still_as_seen(walked.path, walked.seen)) << "a link";
    }
}

// The kept copy is what makes deleting the others acceptable, so it is checked again right before
// they are moved. If it has changed, the whole group is left alone and reported as skipped.
TEST(KeepRules, AGroupWhoseKeptCopyWasSwappedSinceTheSearchIsLeftWhole) {
    dustora::testing::FixtureTree t;
    dustora::testing::write_file(t.path("a/copy.bin"), 8192, 3);
    dustora::testing::write_file(t.path("b/copy.bin"), 8192, 3);
    dustora::testing::write_file(t.path("c/other.bin"), 8192, 4);
    const auto found = dustora::testing::search(t.root(), 1024);
    ASSERT_EQ(found.result().groups.size(), 1u);
    const DuplicateGroup& g = found.result().groups[0];
    // A trash of the fixture's own: were a copy moved, it would not land in
    // the volume's trash that every other test running as this user shares.
    const dustora::Environment env({{"XDG_DATA_HOME", t.path("data")}});
    // Every call gets a fresh report and must leave it empty: nothing moved and nothing failed.
    // The caller then looks only at what was skipped.
    const auto trash = [&](dustora::duplicates::KeptMember kept) {
        dustora::cli::ActionReport report;
        std::vector<dustora::cleaner::ItemFailure> skipped;
        dustora::cli::trash_copies(g, kept, env, dustora::cleaner::item_rules(env), report,
                                   skipped);
        EXPECT_TRUE(report.done.empty() && report.failed.empty());
        return skipped;
    };
    // A rule that could not decide moves nothing.
    const auto undecided = trash({0, false});
    ASSERT_EQ(undecided.size(), 1u);
    // One entry stands for the whole group, and it names the member at the index the rule gave.
    EXPECT_EQ(undecided[0].path, g.paths[0]);
    // The kept copy replaced by another file of its size (an existing one,
    // so it cannot take the same identity), then grown.
    if (g.seen[0].id.known()) {
        // The rename replaces the kept copy. The new file has the same 8192 bytes in size but
        // other content, so only its identity gives it away, hence the condition above.
        std::filesystem::rename(t.path("c/other.bin"), g.paths[0]);
        EXPECT_EQ(trash({0, true}).size(), 1u);
    }
    // The changed size is enough here, so this case also holds where identities are not known.
    dustora::testing::write_file(g.paths[0], 9000, 3);
    EXPECT_EQ(trash({0, true}).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(g.paths[1])) << "the other copy stays";
}
