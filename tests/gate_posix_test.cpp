// The gate resolves a path once as the kernel does, takes the entry through
// the folder it opened, judges where that entry really is, and acts only on
// the entry it judged; clearing keeps a protected folder whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "cleaner/cleaner.h"
#include "cleaner/freed_bytes.h"
#include "cleaner/gate.h"
#include "fileinfo/protection.h"
#include "fixture_tree.h"
#include "platform/files.h"

using dustora::Environment;
using dustora::cleaner::ActionOutcome;
using dustora::cleaner::ActionStatus;
using dustora::cleaner::ExpectedEntry;
using dustora::cleaner::ItemAction;
using dustora::cleaner::OpenedItem;
using dustora::platform::EntryKind;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

// The item `path` opens, or the outcome that refused it.
const OpenedItem* opened(const dustora::cleaner::Opening& opening) {
    // Null when the opening was refused. Otherwise it points into `opening`, which therefore has
    // to outlive each use of the item.
    return std::get_if<OpenedItem>(&opening);
}
// For refused openings only: std::get throws when the path was opened after all, which fails the
// test.
ActionStatus refusal(const dustora::cleaner::Opening& opening) {
    return std::get<ActionOutcome>(opening).status;
}

// The current working folder, put back when the object goes.
class WorkingFolder {
  public:
    // The old folder is read before the change, since the initializer runs ahead of the body.
    explicit WorkingFolder(const std::string& path) : before_(fs::current_path()) {
        fs::current_path(path);
    }
    ~WorkingFolder() { fs::current_path(before_); }

  private:
    fs::path before_;
};

}  // namespace

// The link leads to other/inner, so the kernel takes w/link/../victim to other/victim, while
// folding ".." in the text alone would give w/victim. The two victims differ in size, 1 and 2
// bytes, so a test can tell which was opened.
TEST(Gate, APathIsResolvedOnceAsTheKernelResolvesIt) {
    FixtureTree t;
    t.file("w/victim", 1);
    t.file("other/victim", 2);
    t.folder("other/inner");
    t.symlink(t.path("other/inner"), "w/link");
    t.file("file.txt", 3);
    // Expected paths are resolved first, because the temporary folder may itself lie behind a
    // symlink and real_path would then differ from t.path().
    const std::string other = *dustora::platform::resolve_path(t.path("other"));
    struct Case {
        std::string given;
        std::optional<std::string> real;  // where it leads; nothing when it is not opened
        ActionStatus status = ActionStatus::done;
    };
    // A slash after the link still means the link itself, not the folder it leads to. Paths ending
    // in "." or ".." are refused outright, while a slash after a plain file, a missing name, the
    // root and an empty path fail.
    const Case cases[] = {
        {t.path("w/link/../victim"), other + "/victim"},
        {t.path("w/link/"), *dustora::platform::resolve_path(t.path("w")) + "/link"},
        {t.path("w/."), std::nullopt, ActionStatus::refused},
        {t.path("w/.."), std::nullopt, ActionStatus::refused},
        {t.path("w/link/.."), std::nullopt, ActionStatus::refused},
        {t.path("file.txt/"), std::nullopt, ActionStatus::failed},
        {t.path("w/missing"), std::nullopt, ActionStatus::failed},
        {"/", std::nullopt, ActionStatus::failed},
        {"", std::nullopt, ActionStatus::failed},
    };
    for (const Case& c : cases) {
        const auto opening = dustora::cleaner::open_item(c.given);
        if (c.real) {
            // An assertion that ends the test, because the next line dereferences the pointer.
            ASSERT_NE(opened(opening), nullptr) << c.given;
            EXPECT_EQ(opened(opening)->real_path, *c.real) << c.given;
        } else {
            ASSERT_EQ(opened(opening), nullptr) << c.given;
            EXPECT_EQ(refusal(opening), c.status) << c.given;
        }
    }
    // A relative path is taken from the working folder.
    const WorkingFolder here(t.path("w"));
    const auto relative = dustora::cleaner::open_item("link/../victim");
    ASSERT_NE(opened(relative), nullptr);
    // 2 bytes means other/victim: the link was followed before ".." was applied, as for the
    // absolute path.
    EXPECT_EQ(opened(relative)->entry.size, 2u);
}

// Each of the four altered expectations differs from `seen` in one field, so a refusal can be put
// down to that field alone. The unaltered one has to open, or the refusals would prove nothing.
TEST(Gate, AnEntryThatIsNotTheOneASearchSawIsRefused) {
    FixtureTree t;
    t.file("copy.bin", 10);
    const auto id = dustora::platform::file_identity(t.path("copy.bin"));
    ASSERT_TRUE(id.has_value());
    const auto status = dustora::platform::file_status(t.path("copy.bin"));
    ASSERT_TRUE(status.has_value());
    // Writing to a file in place keeps its identity and may keep its size, so the modified time is
    // what gives such a change away.
    const std::int64_t when = status->modified;
    const ExpectedEntry seen{EntryKind::file, 10, *id, when};
    EXPECT_NE(opened(dustora::cleaner::open_item(t.path("copy.bin"), seen)), nullptr);
    // Another size, kind, identity, or a file rewritten in place since.
    for (const ExpectedEntry& other : {ExpectedEntry{EntryKind::file, 11, *id, when},
                                       ExpectedEntry{EntryKind::folder, 10, *id, when},
                                       ExpectedEntry{EntryKind::file, 10, {id->volume, 1}, when},
                                       ExpectedEntry{EntryKind::file, 10, *id, when - 60}}) {
        EXPECT_EQ(refusal(dustora::cleaner::open_item(t.path("copy.bin"), other)),
                  ActionStatus::refused);
    }
}

// The rename falls between opening and acting, so the name `item` then leads to a different file
// from the one the opening holds. Both actions have to notice this and leave the newcomer where it
// is.
TEST(Gate, AnEntrySwappedAfterItWasJudgedIsLeftAlone) {
    FixtureTree t;
    t.file("item", 4);
    t.file("newcomer", 8);
    // The Trash is looked up under XDG_DATA_HOME, so this keeps it inside the fixture and away
    // from the user's own.
    const Environment env(
        std::vector<std::pair<std::string, std::string>>{{"XDG_DATA_HOME", t.path("data")}});
    for (const ItemAction action : {ItemAction::delete_permanently, ItemAction::to_recycle_bin}) {
        const auto opening = dustora::cleaner::open_item(t.path("item"));
        ASSERT_NE(opened(opening), nullptr);
        fs::rename(t.path("newcomer"), t.path("item"));
        const ActionOutcome outcome =
            dustora::cleaner::act_on_opened(*opened(opening), action, env);
        EXPECT_EQ(outcome.status, ActionStatus::refused);
        ASSERT_TRUE(fs::exists(t.path("item")));
        // 8 bytes is the newcomer's size; the judged item had 4, so the file still standing is the
        // swapped one.
        EXPECT_EQ(fs::file_size(t.path("item")), 8u);
        // Puts both files back for the second action: the newcomer gets its name again, and a new
        // 4 byte item takes the free place.
        fs::rename(t.path("item"), t.path("newcomer"));
        t.file("item", 4);
    }
}

TEST(Gate, ProtectionIsJudgedBothWaysAndDevicesArePrograms) {
    FixtureTree t;
    t.file("home/Documents/report.txt", 5);
    t.file("home/notes.txt", 5);
    ASSERT_EQ(mkfifo(t.path("home/pipe").c_str(), 0600), 0);
    // The guarded set has to hold resolved paths, since the gate judges where an entry really is.
    const std::string home = *dustora::platform::resolve_path(t.path("home"));
    const std::set<std::string> guarded{home + "/Documents"};
    // The second callback says no to each path, so a refusal in this test cannot come from it.
    const dustora::cleaner::ItemRules rules{
        [guarded](std::string_view path) { return dustora::fileinfo::is_protected(path, guarded); },
        [](std::string_view) { return false; },
        {}};
    // Only judges, so nothing is removed and the same tree serves all the checks. A missing
    // outcome means there is no objection and is turned into `done`. The path has to exist,
    // because the opened item is dereferenced unchecked.
    const auto judged = [&](const std::string& rel, bool allow_system) {
        const auto opening = dustora::cleaner::open_item(t.path(rel));
        const auto outcome = dustora::cleaner::judge_item(*opened(opening), allow_system, rules);
        return outcome ? outcome->status : ActionStatus::done;
    };
    // Something protected inside the item, and the protected folder itself.
    EXPECT_EQ(judged("home", true), ActionStatus::refused);
    // Passing true for allow_system does not lift the protection, unlike for the pipe below.
    EXPECT_EQ(judged("home/Documents", true), ActionStatus::refused);
    // What lies inside a protected folder may go.
    EXPECT_EQ(judged("home/Documents/report.txt", false), ActionStatus::done);
    EXPECT_EQ(judged("home/notes.txt", false), ActionStatus::done);
    // A pipe is a program's: only once confirmed.
    EXPECT_EQ(judged("home/pipe", false), ActionStatus::refused);
    EXPECT_EQ(judged("home/pipe", true), ActionStatus::done);
}

// A file with two links gives up its bytes when the second name is removed, and a folder's own
// size is not counted. The names are tallied by file identity, so removing another file in between
// does not disturb the count.
TEST(FreedBytes, AFileCountsOnlyWhenItsLastNameGoes) {
    dustora::platform::DirEntry shared;
    shared.kind = EntryKind::file;
    shared.size = 100;
    shared.links = 2;
    shared.id = {1, 7};
    dustora::platform::DirEntry single = shared;
    single.links = 1;
    single.id = {1, 8};
    dustora::platform::DirEntry folder;
    folder.kind = EntryKind::folder;
    folder.size = 4096;

    dustora::cleaner::FreedBytes one_name;
    one_name.removed(shared);
    one_name.removed(folder);
    EXPECT_EQ(one_name.total(), 0u);
    dustora::cleaner::FreedBytes both_names;
    both_names.removed(shared);
    both_names.removed(single);
    both_names.removed(shared);
    // 100 for `single` at once and 100 for `shared` at its second removal.
    EXPECT_EQ(both_names.total(), 200u);
}

// A folder moved to the Trash frees the bytes of the files whose every name
// went with it: a file named also outside frees nothing, one named twice
// inside frees its bytes once.
TEST(FreedBytes, AFolderMovedToTheTrashCountsEachFileByItsNames) {
    FixtureTree t;
    // Also makes the folder `out`, which link() needs for the second name of d1/f.
    t.file("out/kept.bin", 1000);
    t.file("d1/f", 1000);
    ASSERT_EQ(link(t.path("d1/f").c_str(), t.path("out/f1").c_str()), 0);
    t.file("d3/f", 3000);
    ASSERT_EQ(link(t.path("d3/f").c_str(), t.path("d3/g").c_str()), 0);
    t.folder("data");
    const dustora::Environment env(
        std::vector<std::pair<std::string, std::string>>{{"XDG_DATA_HOME", t.path("data")}});
    const dustora::cleaner::ItemRules none{
        [](std::string_view) { return false; }, [](std::string_view) { return false; }, {}};
    // Nothing for d1, since out/f1 still holds its bytes. d3 loses both names of one file, so it
    // counts 3000 and not 6000.
    for (const auto& [rel, freed] : {std::pair{"d1", 0u}, std::pair{"d3", 3000u}}) {
        const auto outcome = dustora::cleaner::act_on_item(
            t.path(rel), dustora::cleaner::ItemAction::to_recycle_bin, false, env, none);
        EXPECT_EQ(outcome.status, ActionStatus::done) << rel << ": " << outcome.reason;
        EXPECT_EQ(outcome.freed, freed) << rel;
    }
}

TEST(CleanerClear, AProtectedFolderInsideIsKeptWholeAndNamed) {
    // A guest's home directly in the folder being cleared: protected itself,
    // or only its Documents, it stays whole either way.
    for (const char* guarded_rel : {"tmp/guest", "tmp/guest/Documents"}) {
        FixtureTree t;
        t.file("tmp/guest/Documents/report.txt", 10);
        t.file("tmp/guest/.ssh/id_rsa", 5);
        t.file("tmp/old/obj/a.o", 20);
        t.file("tmp/leftover.log", 30);
        const std::set<std::string> guarded{*dustora::platform::resolve_path(t.path(guarded_rel))};
        // is_protected also holds for a folder that contains a guarded one, so with only
        // guest/Documents guarded this still returns a reason for guest. That keeps .ssh, which is
        // not guarded in that case.
        const auto keep = [&guarded](const std::string& real) -> std::optional<std::string> {
            if (dustora::fileinfo::is_protected(real, guarded))
                return "kept";
            return std::nullopt;
        };
        const auto result = dustora::cleaner::clear(t.path("tmp"), {}, {}, keep);
        ASSERT_EQ(result.kept.size(), 1u) << guarded_rel;
        // The kept folder is named by the path as given to clear, while the guarded set holds the
        // resolved one.
        EXPECT_EQ(result.kept[0].path, t.path("tmp/guest")) << guarded_rel;
        EXPECT_EQ(result.kept[0].reason, "kept");
        EXPECT_TRUE(fs::exists(t.path("tmp/guest/Documents/report.txt"))) << guarded_rel;
        EXPECT_TRUE(fs::exists(t.path("tmp/guest/.ssh/id_rsa"))) << guarded_rel;
        EXPECT_FALSE(fs::exists(t.path("tmp/old"))) << guarded_rel;
        EXPECT_FALSE(fs::exists(t.path("tmp/leftover.log"))) << guarded_rel;
        // 20 bytes of a.o and 30 of leftover.log; the 15 bytes kept under guest are not in the
        // sum.
        EXPECT_EQ(result.freed, 50u) << guarded_rel;
        EXPECT_EQ(result.deleted, 2u) << guarded_rel;
    }
}
