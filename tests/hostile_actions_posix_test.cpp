// Deleting, moving to the Trash and emptying it, tried as an attacker would:
// folders swapped for links while the action runs, links above a protected
// folder, items that cannot go, mounts inside a folder, odd trash volumes.
// Races run a bounded number of rounds and count what the victim lost. The
// duplicate search's trash step is tried the same way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "cleaner/cleaner.h"
#include "cleaner/item_action.h"
#include "cleaner/permanent_delete.h"
#include "cli/dupes_command.h"
#include "dup_search.h"
#include "fileinfo/protection.h"
#include "fixture_tree.h"
#include "gate_paths.h"
#include "platform/recycle_bin.h"

using dustora::Environment;
using dustora::cleaner::ActionStatus;
using dustora::cleaner::ItemAction;
using dustora::testing::BindMount;
using dustora::testing::FixtureTree;
using dustora::testing::TmpfsMount;
namespace fs = std::filesystem;
using Variables = std::vector<std::pair<std::string, std::string>>;

namespace {

// The Trash is measured and emptied as a user of its own: as root the bin
// would be root's trash on every mount of the machine.
const unsigned bin_user = geteuid() == 0 ? dustora::testing::private_user_id() : geteuid();
const std::string uid = std::to_string(bin_user);

// Counts regular files at any depth without entering linked folders. A folder that is missing or
// cannot be opened yields 0 instead of throwing, so a lost victim folder shows up as a failed
// count.
std::size_t files_in(const std::string& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

// Creates `count` one-byte files named f0, f1 and so on, so a later files_in on an otherwise empty
// folder must return exactly `count`.
void fill(const FixtureTree& t, const std::string& folder, int count) {
    for (int i = 0; i < count; ++i)
        t.file(folder + "/f" + std::to_string(i), 1);
}

// An attacker: runs `step` over and over on a thread of its own, pausing a
// little after each, until it goes out of scope.
class Attacker {
  public:
    // The thread captures `this`, so the object must stay where it was built; the atomic and the
    // user-declared destructor rule out copies and moves.
    explicit Attacker(std::function<void()> step)
        : thread_([this, step = std::move(step)] {
              // The flag is read only between steps, so a step that has begun always runs to its
              // end. A swap is therefore never abandoned halfway by the shutdown.
              while (!stop_) {
                  step();
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          }) {}
    // Joining is required: destroying a joinable std::thread ends the process. Once this returns
    // nothing changes the tree in the background, so tests close the scope before counting files.
    ~Attacker() {
        stop_ = true;
        thread_.join();
    }

  private:
    // Must stay declared above thread_. Members are initialised in declaration order, and the new
    // thread reads this flag at once.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Moves the folder `place` aside, puts a link to `target` there for a
// moment, and puts the folder back.
std::function<void()> swap_for_link(const std::string& place, const std::string& target) {
    // The spare name is a sibling of `place`, so both renames stay within one folder and never
    // have to cross a file system.
    return [place, target, aside = place + ".aside"] {
        // Fails when the folder is not there to be moved, and then the whole step is skipped until
        // the next turn.
        if (rename(place.c_str(), aside.c_str()) != 0)
            return;
        // The result is kept only to quiet the unused-result warning. Even when the link could not
        // be made, the lines below must run to bring the folder back.
        [[maybe_unused]] const int linked = symlink(target.c_str(), place.c_str());
        // Holds the link in place long enough for the other thread to meet it; the pause after
        // each step does the same for the real folder.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        // Removes the link and not what it points to. It has to go first, because rename cannot
        // put a folder over a link.
        unlink(place.c_str());
        rename(aside.c_str(), place.c_str());
    };
}

// Points the link `place` at `a` and at `b` in turn, each change atomic.
std::function<void()> flip_link(const std::string& place, const std::string& a,
                                const std::string& b) {
    // Shared state behind a pointer, because the lambda's call operator is const and could not
    // change a bool captured by value. The first step points at `a`, the second at `b`.
    auto to_a = std::make_shared<bool>(true);
    return [place, a, b, to_a, next = place + ".next"] {
        // Clears any link left by a step whose rename failed; otherwise symlink would keep failing
        // because the name exists.
        unlink(next.c_str());
        // The new link is built under a spare name and renamed over the old one, so a reader of
        // `place` finds one target or the other and never a gap.
        if (symlink((*to_a ? a : b).c_str(), next.c_str()) == 0)
            rename(next.c_str(), place.c_str());
        *to_a = !*to_a;
    };
}

// Rules that protect the fixture's "victim" home and its Documents.
dustora::cleaner::ItemRules victim_rules(const FixtureTree& t) {
    const std::set<std::string> guarded{t.path("victim"), t.path("victim/Documents")};
    return {
        [guarded](std::string_view path) { return dustora::fileinfo::is_protected(path, guarded); },
        [](std::string_view) { return false; },
        {}};
}

}  // namespace

TEST(HostileTrash, ATrashSwappedForALinkWhileEmptyingLosesNothing) {
    struct Case {
        const char* what;
        std::function<void(const FixtureTree&)> prepare;
        std::string swapped;  // relative to the volume
    };
    const Case cases[] = {
        {"a shared .Trash another user made, its $uid swapped",
         [](const FixtureTree& t) {
             t.folder("vol/.Trash/" + uid + "/files");
             t.folder("vol/.Trash/" + uid + "/info");
             fs::permissions(t.path("vol/.Trash"), fs::perms::all | fs::perms::sticky_bit);
             ASSERT_EQ(chown(t.path("vol/.Trash").c_str(), 65534, 65534), 0);
         },
         ".Trash/" + uid},
        {"the user's .Trash-$uid in a folder others write, swapped",
         [](const FixtureTree& t) {
             t.folder("vol/.Trash-" + uid + "/files");
             t.folder("vol/.Trash-" + uid + "/info");
             fs::permissions(t.path("vol"), fs::perms::all);
         },
         ".Trash-" + uid},
    };
    for (const Case& c : cases) {
        FixtureTree t;
        t.folder("vol");
        const BindMount volume(t.path("vol"), t.path("vol"));
        if (!volume.mounted())
            GTEST_SKIP() << "bind mounts need root and the right to mount";
        c.prepare(t);
        fill(t, "victim/files", 50);
        t.folder("victim/info");
        const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
        // The victim is the emptying user's own, so only the gate keeps it.
        if (geteuid() == 0) {
            dustora::testing::give_to(t.path("vol/" + c.swapped), bin_user);
            dustora::testing::give_to(t.path("victim"), bin_user);
        }
        {
            const Attacker attacker(swap_for_link(t.path("vol/" + c.swapped), t.path("victim")));
            dustora::testing::with_own_bin(t, {}, [&] {
                for (int round = 0; round < 1000; ++round)
                    dustora::cleaner::empty_recycle_bin(env);
            });
        }
        EXPECT_EQ(files_in(t.path("victim/files")), 50u) << c.what << ": victim files lost";
    }
}

// The paths given here differ as text from the guarded ones: "homelink/Documents" only becomes
// "victim/Documents" once the link above it is resolved. A comparison of plain strings would let
// both actions through.
TEST(HostileDelete, ALinkAboveAProtectedFolderIsSeenThrough) {
    FixtureTree t;
    fill(t, "victim/Documents", 3);
    t.file("victim/notes.txt", 1);
    t.symlink(t.path("victim"), "homelink");
    t.folder("share");
    t.symlink(t.path("victim"), "share/vproj");
    const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
    const auto rules = victim_rules(t);
    for (const char* given : {"homelink/Documents", "share/vproj/Documents"}) {
        EXPECT_TRUE(dustora::cleaner::protected_item(t.path(given), rules)) << given;
        for (const ItemAction action :
             {ItemAction::delete_permanently, ItemAction::to_recycle_bin}) {
            const auto outcome =
                dustora::cleaner::act_on_item(t.path(given), action, true, env, rules);
            EXPECT_EQ(outcome.status, ActionStatus::refused) << given;
        }
    }
    EXPECT_EQ(files_in(t.path("victim/Documents")), 3u);
    // What is not protected goes through the same link: the item itself, never
    // the link above it.
    const auto notes = dustora::cleaner::act_on_item(
        t.path("homelink/notes.txt"), ItemAction::delete_permanently, false, env, rules);
    EXPECT_EQ(notes.status, ActionStatus::done);
    EXPECT_FALSE(fs::exists(t.path("victim/notes.txt")));
    EXPECT_TRUE(fs::is_symlink(t.path("homelink")));
    // The link named with a trailing separator is the link: it alone goes.
    EXPECT_EQ(dustora::cleaner::act_on_item(t.path("homelink/"), ItemAction::delete_permanently,
                                            false, env, rules)
                  .status,
              ActionStatus::done);
    // symlink_status looks at the link itself, so this holds only when the link is gone and not
    // merely when its target cannot be reached.
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path("homelink"))));
    EXPECT_EQ(files_in(t.path("victim/Documents")), 3u);
}

// Races a permanent delete against a parent link that alternates between the share and the
// victim's home. Each attempt must either delete the share's Documents or be refused, and must
// never reach the victim's 50 files.
TEST(HostileDelete, AParentSwappedForALinkDuringDeletesLosesNothing) {
    FixtureTree t;
    fill(t, "victim/Documents", 50);
    t.folder("share/real");
    const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
    const auto rules = victim_rules(t);
    t.symlink(t.path("share/real"), "share/vproj");
    int deleted = 0;
    int refused = 0;
    {
        // The share's folder is a link its owner keeps turning to the victim's home.
        const Attacker attacker(
            flip_link(t.path("share/vproj"), t.path("share/real"), t.path("victim")));
        // Runs until both outcomes have been seen 20 times, so a quick machine stops early, while
        // 20000 rounds bound the test when one outcome is rare.
        for (int round = 0; round < 20000 && (deleted < 20 || refused < 20); ++round) {
            // A successful delete removes this folder, so it is made anew each round. It is named
            // by its real path, because going through the link could create it in the victim's
            // home.
            t.folder("share/real/Documents");
            const auto outcome = dustora::cleaner::act_on_item(
                t.path("share/vproj/Documents"), ItemAction::delete_permanently, true, env, rules);
            deleted += outcome.status == ActionStatus::done ? 1 : 0;
            refused += outcome.status == ActionStatus::refused ? 1 : 0;
        }
    }
    EXPECT_EQ(files_in(t.path("victim/Documents")), 50u) << "victim files lost";
    // Both outcomes must occur at least once; otherwise an untouched victim would only show that
    // the race never took place.
    EXPECT_GT(deleted, 0) << "the share's own folder was never deleted";
    EXPECT_GT(refused, 0) << "the link never pointed at the victim during a delete";
}

// Three items share one trash: a plain file that can go, a folder nobody but root can list, and a
// folder whose inner folder belongs to root. Only the first may disappear, and the other two must
// keep their info records so they can still be restored.
TEST(HostileTrash, EmptyingKeepsWhatCannotGoWithItsRestoreRecord) {
    FixtureTree t;
    t.file("data/Trash/files/plain.txt", 3);
    t.file("data/Trash/files/locked/inner.txt", 5);
    t.file("data/Trash/files/shared/theirs/their.txt", 7);
    for (const char* name : {"plain.txt", "locked", "shared"})
        t.file(std::string("data/Trash/info/") + name + ".trashinfo", 10);
    dustora::testing::give_to_unprivileged(t.path("data"));
    // Ownership and mode are changed after the tree is handed over, so the hand-over cannot undo
    // them. Removing their.txt needs write permission on "theirs", which the unprivileged user
    // lacks.
    ASSERT_EQ(chown(t.path("data/Trash/files/shared/theirs").c_str(), 0, 0), 0);
    ASSERT_EQ(chown(t.path("data/Trash/files/shared/theirs/their.txt").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(t.path("data/Trash/files/locked").c_str(), 0), 0);
    const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});

    dustora::cleaner::EmptyResult result;
    dustora::testing::run_unprivileged([&] { result = dustora::cleaner::empty_recycle_bin(env); });
    EXPECT_FALSE(result.all_gone());
    // Counts top-level trash items, so the folders "locked" and "shared" give 2 whatever they
    // hold.
    EXPECT_EQ(result.remaining, 2u);
    std::set<std::string> stayed;
    for (const auto& item : result.stayed) {
        stayed.insert(item.path);
        EXPECT_NE(item.reason, "") << item.path;
    }
    EXPECT_EQ(stayed, (std::set<std::string>{t.path("data/Trash/files/locked"),
                                             t.path("data/Trash/files/shared")}));
    // Only the 3 bytes of plain.txt are counted; its 10-byte info record is removed as well but
    // adds nothing.
    EXPECT_EQ(result.freed, 3u);
    EXPECT_FALSE(fs::exists(t.path("data/Trash/files/plain.txt")));
    EXPECT_FALSE(fs::exists(t.path("data/Trash/info/plain.txt.trashinfo")));
    EXPECT_TRUE(fs::exists(t.path("data/Trash/info/locked.trashinfo")));
    EXPECT_TRUE(fs::exists(t.path("data/Trash/info/shared.trashinfo")));
    EXPECT_TRUE(fs::exists(t.path("data/Trash/files/shared/theirs/their.txt")));
}

TEST(HostileTrash, AFolderHoldingAMountIsNotMovedToTheBin) {
    struct Case {
        const char* what;
        std::function<bool(const FixtureTree&)> mount;  // false when it may not mount
    };
    std::vector<std::unique_ptr<BindMount>> binds;
    std::vector<std::unique_ptr<TmpfsMount>> tmpfs;
    const Case cases[] = {
        {"a bind-mounted folder",
         [&](const FixtureTree& t) {
             t.folder("project/deep/mnt");
             binds.push_back(
                 std::make_unique<BindMount>(t.path("outside"), t.path("project/deep/mnt")));
             return binds.back()->mounted();
         }},
        {"a bind-mounted file",
         [&](const FixtureTree& t) {
             t.file("project/bound.txt", 1);
             binds.push_back(std::make_unique<BindMount>(t.path("outside/secret.bin"),
                                                         t.path("project/bound.txt")));
             return binds.back()->mounted();
         }},
        {"a tmpfs",
         [&](const FixtureTree& t) {
             t.folder("project/ram");
             tmpfs.push_back(std::make_unique<TmpfsMount>(t.path("project/ram"), 1 << 20));
             return tmpfs.back()->mounted();
         }},
    };
    for (const Case& c : cases) {
        FixtureTree t;
        t.file("outside/secret.bin", 7);
        t.file("project/own.txt", 1);
        if (!c.mount(t))
            GTEST_SKIP() << "mounting needs root and the right to mount";
        const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
        const auto refusal = dustora::testing::trash_path(t.path("project"), env);
        EXPECT_EQ(
            refusal,
            "في هذا المجلد نقطة تركيب لقرص او مجلد، فلا ينقل الى سلة المهملات ومعه ما ركب فيه")
            << c.what;
        EXPECT_TRUE(fs::exists(t.path("project/own.txt"))) << c.what;
        EXPECT_TRUE(dustora::testing::delete_path(t.path("project")).has_value()) << c.what;
        EXPECT_TRUE(fs::exists(t.path("outside/secret.bin"))) << c.what;
        binds.clear();
        tmpfs.clear();
    }
}

TEST(HostileTrash, ATrashOnATmpfsIsMeasuredAndEmptied) {
    FixtureTree t;
    t.folder("vol");
    const TmpfsMount volume(t.path("vol"), 1 << 20);
    if (!volume.mounted())
        GTEST_SKIP() << "mounting needs root and the right to mount";
    t.file("vol/docs/item.txt", 9);
    const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
    dustora::testing::with_own_bin(t, {""}, [&] {
        ASSERT_EQ(dustora::testing::trash_path(t.path("vol/docs/item.txt"), env), std::nullopt);
        EXPECT_TRUE(fs::exists(t.path("vol/.Trash-" + uid + "/files/item.txt")));
        EXPECT_EQ(dustora::cleaner::recycle_bin_info(env),
                  (std::pair<std::uint64_t, std::uint64_t>(9, 1)));
        EXPECT_TRUE(dustora::cleaner::empty_recycle_bin(env).all_gone());
        EXPECT_FALSE(fs::exists(t.path("vol/.Trash-" + uid + "/files/item.txt")));
    });
}

TEST(HostileTrash, ALongNameIsStoredShortenedAndAFullDiskSaysSo) {
    FixtureTree t;
    const std::string name = std::string(246, 'n') + "\xd9\x85\xd9\x84.txt";  // 254 bytes
    t.file("docs/" + name, 4);
    const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
    ASSERT_EQ(dustora::testing::trash_path(t.path("docs/" + name), env), std::nullopt);
    std::vector<std::string> stored;
    for (const auto& e : fs::directory_iterator(t.path("data/Trash/files")))
        stored.push_back(e.path().filename().string());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_LE(stored[0].size() + std::string(".trashinfo").size(), 255u);
    std::ifstream info(t.path("data/Trash/info/" + stored[0] + ".trashinfo"));
    std::string header, path_line;
    std::getline(info, header);
    std::getline(info, path_line);
    EXPECT_EQ(path_line,
              "Path=" + t.path("docs") + "/" + std::string(246, 'n') + "%D9%85%D9%84.txt");

    t.folder("full");
    const TmpfsMount disk(t.path("full"), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting needs root and the right to mount";
    t.file("full/item.txt", 1);
    std::ofstream filler(t.path("full/filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()))
        ;
    filler.close();
    EXPECT_EQ(dustora::testing::trash_path(t.path("full/item.txt"), env),
              "القرص ممتلئ، فلم ينقل العنصر الى سلة المهملات");
    EXPECT_TRUE(fs::exists(t.path("full/item.txt")));
}

// The closed folder has mode 0, so the unprivileged run cannot look inside. It must be reported as
// one skipped entry instead of being passed over silently, and gone.tmp must still be deleted.
TEST(HostileClear, AFolderThatCannotBeListedCountsAsSkipped) {
    FixtureTree t;
    t.file("root/gone.tmp", 2);
    t.file("root/closed/inner.tmp", 3);
    dustora::testing::give_to_unprivileged(t.path("root"));
    ASSERT_EQ(chmod(t.path("root/closed").c_str(), 0), 0);
    dustora::cleaner::ClearResult r;
    dustora::testing::run_unprivileged([&] { r = dustora::cleaner::clear(t.path("root")); });
    EXPECT_EQ(r.deleted, 1u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_TRUE(fs::exists(t.path("root/closed/inner.tmp")));
}

TEST(DeepTrees, AChain5000FoldersDeepIsDeletedClearedAndEmptied) {
    FixtureTree t;
    t.folder("doomed");
    t.folder("cleared");
    t.folder("trashed");
    // The whole bin is measured and emptied, so the chains are made and
    // dealt with by a user of the test's own.
    dustora::testing::with_own_bin(t, {""}, [&] {
        // The chain is built below the fixture's root, then moved under each folder.
        for (const char* top : {"doomed", "cleared", "trashed"}) {
            t.chain("d", 5000, 1);
            fs::rename(t.path("d"), t.path(std::string(top) + "/d"));
        }
        const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
        EXPECT_EQ(dustora::testing::delete_path(t.path("doomed/d")), std::nullopt);
        EXPECT_FALSE(fs::exists(t.path("doomed/d")));
        const auto cleared = dustora::cleaner::clear(t.path("cleared"));
        EXPECT_EQ(cleared.deleted, 1u);
        EXPECT_EQ(cleared.skipped, 0u);
        EXPECT_TRUE(fs::is_empty(t.path("cleared")));
        ASSERT_EQ(dustora::testing::trash_path(t.path("trashed/d"), env), std::nullopt);
        EXPECT_EQ(dustora::cleaner::recycle_bin_info(env),
                  (std::pair<std::uint64_t, std::uint64_t>(1, 1)));
        EXPECT_TRUE(dustora::cleaner::empty_recycle_bin(env).all_gone());
        EXPECT_TRUE(fs::is_empty(t.path("data/Trash/files")));
    });
}

namespace {

// A group of copies as a search saw them just now, each by its path.
dustora::duplicates::DuplicateGroup seen_group(const std::vector<std::string>& paths) {
    dustora::duplicates::DuplicateGroup g;
    for (const std::string& p : paths) {
        const auto walked = dustora::testing::as_walked(p);
        g.paths.push_back(p);
        g.seen.push_back(walked.seen);
        g.modified.push_back(std::nullopt);
        g.size = walked.seen.size;
    }
    g.count = g.paths.size();
    return g;
}

// `step` after a pause of up to 3 ms, about as long as moving two copies
// takes: each round meets the attacker at another moment of the action, and
// most rounds find the copy in its place.
std::function<void()> now_and_then(std::function<void()> step) {
    return [step = std::move(step), rng = std::make_shared<std::mt19937>(std::random_device{}())] {
        std::this_thread::sleep_for(std::chrono::microseconds((*rng)() % 3000));
        step();
    };
}

// A file of 4 KiB of content `seed`, given to the unprivileged user.
void own_file(const std::string& path, unsigned seed) {
    dustora::testing::write_file(path, 4096, seed);
    dustora::testing::give_to_unprivileged(path);
}

// Moves a group's copies but the first to the Trash as `dupes --trash` does,
// as the unprivileged user; what it moved.
std::size_t trash_the_rest(const dustora::duplicates::DuplicateGroup& group,
                           const Environment& env) {
    dustora::cli::ActionReport report;
    dustora::testing::run_unprivileged([&] {
        std::vector<dustora::cleaner::ItemFailure> skipped;
        dustora::cli::trash_copies(group, {0, true}, env, dustora::cleaner::item_rules(env), report,
                                   skipped);
    });
    return report.done.size();
}

}  // namespace

TEST(HostileDupes, AFolderSwappedForALinkInASharedFolderLosesNothing) {
    // Another user's folder in a shared sticky folder holds a copy of the
    // user's kept file; its owner swaps it for a link to one of the user's
    // folders, holding a unique file of the same name and size or the kept
    // copy itself, while the copies are moved to the Trash.
    FixtureTree t;
    t.folder("shared/p");
    ASSERT_EQ(chmod(t.path("shared").c_str(), 01777), 0);
    ASSERT_EQ(chmod(t.path("shared/p").c_str(), 0777), 0);
    t.folder("mine/keep");
    t.folder("mine/p");
    t.folder("data");
    dustora::testing::give_to_unprivileged(t.path("mine"));
    dustora::testing::give_to_unprivileged(t.path("data"));
    const Environment env(Variables{{"HOME", t.path("mine")}, {"XDG_DATA_HOME", t.path("data")}});
    for (const char* target : {"mine/p", "mine/keep"}) {
        int lost = 0;
        std::size_t moved = 0;
        for (int round = 0; round < 300; ++round) {
            for (const auto& [path, seed] :
                 {std::pair{"mine/keep/x.bin", 1u}, {"mine/p/x.bin", 2u}, {"shared/p/x.bin", 1u}}) {
                if (!fs::exists(t.path(path)))
                    own_file(t.path(path), seed);
            }
            const auto group = seen_group({t.path("mine/keep/x.bin"), t.path("shared/p/x.bin")});
            {
                const Attacker attacker(
                    now_and_then(swap_for_link(t.path("shared/p"), t.path(target))));
                moved += trash_the_rest(group, env);
            }
            for (const char* victim : {"mine/keep/x.bin", "mine/p/x.bin"})
                lost += fs::exists(t.path(victim)) ? 0 : 1;
        }
        EXPECT_EQ(lost, 0) << "the user's own files trashed through " << target;
        EXPECT_GT(moved, 0u) << "the shared copy was never moved";
    }
}

TEST(HostileDupes, TheUsersOwnSwapsNeverTrashAnotherObject) {
    // The copy is replaced for a moment by a pipe, a folder, another file of
    // its size or a link to the kept copy while the copies go to the Trash:
    // only the copy the search saw may reach the Trash.
    FixtureTree t;
    t.folder("data");
    dustora::testing::give_to_unprivileged(t.path("data"));
    const Environment env(Variables{{"HOME", t.path("mine")}, {"XDG_DATA_HOME", t.path("data")}});
    using Decoy = std::function<void(const std::string&)>;
    const std::vector<std::pair<const char*, Decoy>> decoys{
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a file of the same size", [](const std::string& p) { own_file(p, 3); }},
        {"a link", [&](const std::string& p) { fs::create_symlink(t.path("mine/k/x.bin"), p); }},
    };
    for (const auto& [what, make] : decoys) {
        int wrong = 0;
        std::size_t moved = 0;
        for (int round = 0; round < 150; ++round) {
            fs::remove_all(t.path("mine"));
            fs::remove_all(t.path("data/Trash"));
            own_file(t.path("mine/k/x.bin"), 1);
            own_file(t.path("mine/d/x.bin"), 1);
            make(t.path("mine/d/decoy"));
            dustora::testing::give_to_unprivileged(t.path("mine"));
            const auto group = seen_group({t.path("mine/k/x.bin"), t.path("mine/d/x.bin")});
            const std::string copy = t.path("mine/d/x.bin");
            const std::string real = t.path("mine/d/real");
            const std::string decoy = t.path("mine/d/decoy");
            {
                const Attacker attacker(now_and_then([&] {
                    if (rename(copy.c_str(), real.c_str()) != 0)
                        return;
                    rename(decoy.c_str(), copy.c_str());
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    rename(copy.c_str(), decoy.c_str());
                    rename(real.c_str(), copy.c_str());
                }));
                moved += trash_the_rest(group, env);
            }
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(t.path("data/Trash/files"), ec)) {
                struct stat st {};
                const bool the_copy = lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                                      st.st_ino == group.seen[1].id.index;
                wrong += the_copy ? 0 : 1;
            }
            wrong += fs::exists(t.path("mine/k/x.bin")) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << what << ": another object reached the Trash";
        EXPECT_GT(moved, 0u) << what << ": the copy was never moved";
    }
}
