// Actions on Windows items through an opened folder, with fixtures Wine can
// make: what is judged is the item really opened, whatever its spelling, and
// what is acted on is the item that was judged.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "cleaner/item_action.h"
#include "core/paths.h"
#include "fixture_tree.h"
#include "list_folder.h"
#include "platform/opened_folder.h"
#include "platform/recycle_bin.h"
#include "platform/recycle_policy.h"
#include "platform/win32/wide.h"

using namespace dustora;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

std::string short_name(const std::string& path) {
    const std::wstring exact = platform::win32::exact_path(path);
    wchar_t out[MAX_PATH];
    const DWORD n = GetShortPathNameW(exact.c_str(), out, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    const std::string whole = platform::win32::from_wide(out, n);
    return whole.substr(whole.find_last_of('\\') + 1);
}

// Rules that protect exactly the folders given, by their case-folded text.
cleaner::ItemRules protecting(std::set<std::string> folders) {
    std::set<std::string> folded;
    for (const std::string& f : folders)
        folded.insert(paths::windows::case_fold(f));
    return {[folded](std::string_view path) {
                return folded.count(paths::windows::case_fold(path)) > 0;
            },
            [](std::string_view) { return false; },
            {}};
}

std::string real_root(const FixtureTree& t) {
    return platform::OpenedFolder(t.root(), true).real_path();
}

}  // namespace

// A short 8.3 name opens the folder itself: protection is judged on where
// the opened item really is, so DOCUME~1 is the protected Documents.
TEST(Win32Actions, AShortNameOfAProtectedFolderIsThatFolder) {
    FixtureTree t;
    t.file("Documents/letter.txt", 10);
    const std::string shortened = short_name(t.path("Documents"));
    ASSERT_FALSE(shortened.empty());
    ASSERT_NE(shortened, "Documents") << "the file system gives no short names";
    const std::string documents = paths::windows::join(real_root(t), "Documents");

    const platform::OpenedFolder folder(t.root(), true);
    const auto real = folder.real_item_path(shortened);
    ASSERT_TRUE(real);
    EXPECT_EQ(paths::windows::case_fold(*real), paths::windows::case_fold(documents));

    const auto rules = protecting({documents});
    const std::string given = paths::windows::join(t.root(), shortened);
    EXPECT_TRUE(cleaner::protected_item(given, rules));
    for (const auto action :
         {cleaner::ItemAction::delete_permanently, cleaner::ItemAction::to_recycle_bin}) {
        const auto outcome = cleaner::act_on_item(given, action, true, Environment{}, rules);
        EXPECT_EQ(outcome.status, cleaner::ActionStatus::refused) << outcome.reason;
    }
    EXPECT_TRUE(fs::exists(t.path("Documents/letter.txt")));
}

// A name holding ':' is a stream: "Documents::$INDEX_ALLOCATION" opens the
// folder Documents on NTFS. No such name is ever acted on, whatever it opens.
TEST(Win32Actions, StreamNamesAreNeverActedOn) {
    FixtureTree t;
    t.file("Documents/letter.txt", 10);
    t.file("notes.txt", 10);
    const platform::OpenedFolder folder(t.root(), true);
    for (const char* name : {"Documents::$INDEX_ALLOCATION", "Documents:$I30:$INDEX_ALLOCATION",
                             "notes.txt:extra", "notes.txt::$DATA"}) {
        const auto refusal = platform::unactionable_name(name);
        ASSERT_TRUE(refusal) << name;
        EXPECT_FALSE(folder.item(name)) << name;
        EXPECT_EQ(folder.move_to_recycle_bin(name, Environment{}), refusal) << name;
        std::string heard;
        platform::RemovalRules rules;
        rules.heard = [&](const std::string&, const platform::DirEntry&, platform::Removal,
                          const std::string& failure) {
            heard = failure;
            return true;
        };
        EXPECT_FALSE(folder.remove(name, rules)) << name;
        EXPECT_EQ(heard, *refusal) << name;
        const auto outcome = cleaner::act_on_item(paths::windows::join(t.root(), name),
                                                  cleaner::ItemAction::delete_permanently, true,
                                                  Environment{}, protecting({}));
        EXPECT_EQ(outcome.status, cleaner::ActionStatus::refused) << name;
        EXPECT_EQ(outcome.reason, *refusal) << name;
    }
    EXPECT_FALSE(platform::unactionable_name("Documents"));
    EXPECT_TRUE(fs::exists(t.path("Documents/letter.txt")));
    EXPECT_TRUE(fs::exists(t.path("notes.txt")));
}

// The remover opens each entry again to delete it: a file put in the place of
// the one listed is not the one listed, and stays.
TEST(Win32Actions, TheRemoverDeletesOnlyTheFileItListed) {
    FixtureTree t;
    t.file("root/swapped.txt", 10);
    t.file("root/plain.txt", 10);
    const platform::OpenedFolder folder(t.path("root"), true);
    std::map<std::string, platform::Removal> outcomes;
    platform::RemovalRules rules;
    rules.take = [&](const std::string& path, const platform::DirEntry& e) {
        if (e.name == "swapped.txt") {
            // Another file under the same name, after the listing (the
            // listed one kept, so the new one cannot reuse its number).
            fs::rename(path, path + ".listed");
            std::ofstream(path) << "someone else's";
        }
        return true;
    };
    rules.heard = [&](const std::string&, const platform::DirEntry& e, platform::Removal outcome,
                      const std::string&) {
        outcomes[e.name] = outcome;
        return true;
    };
    folder.empty(rules);
    EXPECT_EQ(outcomes["swapped.txt"], platform::Removal::moved);
    EXPECT_EQ(outcomes["plain.txt"], platform::Removal::removed);
    EXPECT_TRUE(fs::exists(t.path("root/swapped.txt")));
    EXPECT_TRUE(fs::exists(t.path("root/swapped.txt.listed")));
    EXPECT_FALSE(fs::exists(t.path("root/plain.txt")));
}

// The folder an action opened moves away and another takes its path, with
// an item of the same name: the Recycle Bin must not be handed that other
// item by the path the folder had.
TEST(Win32Actions, AFolderMovedAwayAfterOpeningIsNeverFollowedToTheBin) {
    if (std::getenv("DUSTORA_PRIVATE_RECYCLE_BIN") == nullptr)
        GTEST_SKIP() << "needs the private Recycle Bin of scripts/test-windows.sh";
    FixtureTree t;
    t.file("a/victim.txt", 10);
    const platform::OpenedFolder folder(t.path("a"), true);
    ASSERT_TRUE(folder.is_open());
    ASSERT_TRUE(MoveFileW(fs::path(t.path("a")).wstring().c_str(),
                          fs::path(t.path("moved")).wstring().c_str()));
    t.file("a/victim.txt", 20);  // the decoy, at the path the folder had

    const auto refusal = folder.move_to_recycle_bin("victim.txt", Environment{});
    EXPECT_TRUE(refusal.has_value());
    ASSERT_TRUE(fs::exists(t.path("a/victim.txt"))) << "the decoy stays";
    EXPECT_EQ(fs::file_size(t.path("a/victim.txt")), 20u);
    EXPECT_TRUE(fs::exists(t.path("moved/victim.txt")));
}

// With no desktop to show it on (a service, a task run without a logged-on
// user) the shell's warning before destroying an item would wait for ever:
// the move is refused instead, and the item stays.
TEST(Win32Actions, NoMoveToTheBinWithoutADesktop) {
    FixtureTree t;
    t.file("kept.txt", 10);
    const HWINSTA own = GetProcessWindowStation();
    const HWINSTA hidden = CreateWindowStationW(L"dustora-hidden", 0, WINSTA_ALL_ACCESS, nullptr);
    ASSERT_NE(hidden, nullptr);
    ASSERT_TRUE(SetProcessWindowStation(hidden));
    const auto refusal =
        platform::OpenedFolder(t.root(), true).move_to_recycle_bin("kept.txt", Environment{});
    SetProcessWindowStation(own);
    CloseWindowStation(hidden);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find("سطح مكتب"), std::string::npos) << *refusal;
    EXPECT_TRUE(fs::exists(t.path("kept.txt")));
}

// A folder with a reparse point inside that cannot be told from a mounted
// volume is not moved to the bin with it. scripts/test-windows.sh makes the
// link in the prefix's drive (a host link, whose reparse data Wine does not
// give, so it cannot be told apart).
TEST(Win32Actions, AFolderThatMayHoldAMountedVolumeStaysOutOfTheBin) {
    const char* fixture = std::getenv("DUSTORA_LINK_FIXTURE");
    if (fixture == nullptr)
        GTEST_SKIP() << "DUSTORA_LINK_FIXTURE is set by scripts/test-windows.sh";
    const platform::OpenedFolder folder(fixture, true);
    EXPECT_TRUE(folder.holds_mount_point("root"));
    EXPECT_FALSE(folder.holds_mount_point("target"));
    EXPECT_EQ(folder.move_to_recycle_bin("root", Environment{}),
              std::string(platform::HOLDS_MOUNT_REFUSED));
    EXPECT_TRUE(fs::exists(paths::windows::join(fixture, "root")));
    EXPECT_TRUE(fs::exists(paths::windows::join(fixture, "target\\keep.txt")));
}
