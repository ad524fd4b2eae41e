// Cleaner cases whose fixtures need POSIX: links, permissions, the freedesktop
// Trash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cleaner/cleaner.h"
#include "fixture_tree.h"
#include "gate_paths.h"
#include "platform/files.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"
#include "platform/recycle_bin.h"

using namespace dustora::cleaner;
using dustora::Environment;
using dustora::paths::Style;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;
using Variables = std::vector<std::pair<std::string, std::string>>;

namespace {

// Keeps the entries in the order the walk reports them, since the order is what the tests below
// check.
std::vector<WalkEntry> walk(const std::string& root, const std::vector<std::string>& skip = {}) {
    std::vector<WalkEntry> entries;
    _walk(root, skip, [&](const WalkEntry& e) { entries.push_back(e); });
    return entries;
}

// A path that was not walked is recorded as a failure without ending the test, and yields the
// number of entries, one past the last index.
std::size_t index_of(const std::vector<WalkEntry>& entries, const std::string& path) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].path == path)
            return i;
    }
    ADD_FAILURE() << "not walked: " << path;
    return entries.size();
}

}  // namespace

// Eight entries are four files, one link and three folders (d1, d1/e, d2). The root itself is not
// reported, and d1's contents are not met a second time through the link.
TEST(CleanerWalk, FilesAndLinksFirstThenFoldersChildrenFirst) {
    FixtureTree t;
    t.file("top.txt", 4);
    t.file("d1/x.txt", 10);
    t.file("d1/e/y.txt", 20);
    t.file("d2/z.txt", 30);
    t.symlink(t.path("d1"), "link_to_d1");
    const auto entries = walk(t.root());

    ASSERT_EQ(entries.size(), 8u);
    // Splits the walk at its first folder: if everything from there on is a folder, no file or
    // link comes after one.
    const auto first_dir =
        std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.kind == "dir"; });
    EXPECT_TRUE(std::all_of(first_dir, entries.end(), [](auto& e) { return e.kind == "dir"; }));
    EXPECT_LT(index_of(entries, t.path("d1/e")), index_of(entries, t.path("d1")));
    EXPECT_EQ(entries[index_of(entries, t.path("link_to_d1"))].kind, "link");
    EXPECT_EQ(entries[index_of(entries, t.path("d1/e/y.txt"))].size, 20u);
    for (const auto& e : entries)
        EXPECT_NE(e.path, t.root());

    // The subfolder listed last is walked first.
    const auto names = dustora::platform::list_names(t.root());
    // The order in which a folder lists its names depends on the file system, so the expectation
    // is worked out from the actual listing. If d2 is listed after d1, d2/z.txt must be walked
    // before d1/x.txt, and the reverse otherwise.
    const bool d2_later =
        std::find(names.begin(), names.end(), "d2") > std::find(names.begin(), names.end(), "d1");
    const std::string later = d2_later ? "d2/z.txt" : "d1/x.txt";
    const std::string earlier = d2_later ? "d1/x.txt" : "d2/z.txt";
    EXPECT_LT(index_of(entries, t.path(later)), index_of(entries, t.path(earlier)));
}

// With outside skipped, 100 + 50 + 7 bytes in three files remain. Following sub/link would add the
// 1000 bytes behind it, since the skip list names the target's path and not the link's. Folders
// and links add nothing to the count.
TEST(CleanerMeasure, CountsFilesOnlyAndHonoursTheSkipList) {
    FixtureTree t;
    t.file("a.bin", 100);
    t.file("keep/b.bin", 50);
    t.file("sub/c.bin", 7);
    t.file("outside/big.bin", 1000);
    t.folder("root");
    t.symlink(t.path("outside"), "sub/link");
    using Total = std::pair<std::uint64_t, std::uint64_t>;
    EXPECT_EQ(measure(t.root(), {t.path("outside")}), Total(157, 3));
    EXPECT_EQ(measure(t.root(), {t.path("KEEP"), t.path("outside")}), Total(157, 3))
        << "POSIX names keep their case";
    // Skipping keep takes its 50 bytes and one file off the total: 107 in two files.
    EXPECT_EQ(measure(t.root(), {t.path("keep"), t.path("outside")}), Total(107, 2));
    EXPECT_EQ(measure(t.path("missing")), Total(0, 0));
}

// Freed is 10 + 20 bytes from the two files. The two links are removed as well but count neither
// as deleted nor as freed, and what the skip list protects does not count as skipped.
TEST(CleanerClear, EmptiesTheRootButKeepsItAndEveryLinkTarget) {
    FixtureTree t;
    t.file("target/precious.txt", 9);
    t.file("target_file.txt", 3);
    t.file("root/a.tmp", 10);
    t.file("root/sub/deeper/b.tmp", 20);
    t.file("root/skipme/c.tmp", 30);
    t.symlink(t.path("target"), "root/sub/junction");
    t.symlink(t.path("target_file.txt"), "root/file_link");

    const ClearResult r = clear(t.path("root"), {t.path("root/skipme")});
    EXPECT_EQ(r.freed, 30u);
    EXPECT_EQ(r.deleted, 2u);
    EXPECT_EQ(r.skipped, 0u);
    EXPECT_TRUE(fs::exists(t.path("root")));
    EXPECT_FALSE(fs::exists(t.path("root/sub")));
    EXPECT_FALSE(fs::is_symlink(t.path("root/file_link")));
    EXPECT_TRUE(fs::exists(t.path("root/skipme/c.tmp")));
    EXPECT_TRUE(fs::exists(t.path("target/precious.txt")));
    EXPECT_TRUE(fs::exists(t.path("target_file.txt")));

    // A root that does not exist is no error: every figure stays zero.
    const ClearResult none = clear(t.path("missing"));
    EXPECT_EQ(none.deleted + none.freed + none.skipped, 0u);
}

TEST(CleanerClear, AFileThatCannotGoIsSkippedAndItsFoldersStay) {
    FixtureTree t;
    t.file("root/ok.tmp", 5);
    t.file("root/a/locked/held.tmp", 7);
    t.file("root/b/gone.tmp", 1);
    dustora::testing::give_to_unprivileged(t.path("root"));
    // Removing a file needs write permission on its folder, not on the file, so 0555 on locked is
    // what keeps held.tmp in place. Root would pass over that permission, hence the unprivileged
    // run.
    ASSERT_EQ(chmod(t.path("root/a/locked").c_str(), 0555), 0);

    ClearResult r;
    dustora::testing::run_unprivileged([&] { r = clear(t.path("root")); });
    // ok.tmp and gone.tmp go, 5 + 1 bytes. Only held.tmp counts as skipped: the folders a and
    // a/locked, which stay because of it, are not counted.
    EXPECT_EQ(r.deleted, 2u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(r.freed, 6u);
    EXPECT_TRUE(fs::exists(t.path("root/a/locked/held.tmp")));
    EXPECT_FALSE(fs::exists(t.path("root/b")));
}

// A folder its owner may enter but not list keeps what it holds unseen: the
// clearing is not reported as complete.
TEST(CleanerClear, AFolderThatCannotBeListedIsNotReportedCleared) {
    FixtureTree t;
    t.file("root/old.tmp", 5);
    dustora::testing::give_to_unprivileged(t.path("root"));
    ASSERT_EQ(chmod(t.path("root").c_str(), 0311), 0);

    ClearResult r;
    dustora::testing::run_unprivileged([&] { r = clear(t.path("root")); });
    // Gives the owner the read bit back, so that the folder can be listed again.
    ASSERT_EQ(chmod(t.path("root").c_str(), 0700), 0);
    EXPECT_EQ(r.deleted, 0u);
    // The one skip stands for the folder that could not be listed, as the file inside it was never
    // seen.
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_TRUE(fs::exists(t.path("root/old.tmp")));
}

// Each case replaces root/a in the middle of the removal, between its listing and its opening, and
// names the single outcome that must be reported.
TEST(OpenedFolder, ARemovalNeverEntersAFolderSwappedAfterItsListing) {
    using dustora::platform::Removal;
    struct Case {
        const char* what;
        std::function<void(const FixtureTree&)> swap;
        Removal heard;
    };
    // A link in the folder's place is refused as something that cannot be listed. A real folder
    // can be opened, so it has to be recognised as not being the one listed before.
    const Case cases[] = {
        {"a link to another folder",
         [](const FixtureTree& t) { t.symlink(t.path("outside"), "root/a"); }, Removal::not_listed},
        {"another folder moved in",
         [](const FixtureTree& t) { fs::rename(t.path("outside"), t.path("root/a")); },
         Removal::moved},
    };
    for (const Case& c : cases) {
        FixtureTree t;
        t.file("root/a/f.txt", 1);
        t.file("outside/f.txt", 1);
        const dustora::platform::OpenedFolder root(t.path("root"), false);
        dustora::platform::RemovalRules rules;
        std::vector<Removal> outcomes;
        // Swapped after the listing, just before the removal goes in.
        rules.take = [&](const std::string& path, const dustora::platform::DirEntry&) {
            // Acts for root/a alone. The old folder is removed first to free its name for the link
            // or the rename, and returning true lets the removal go ahead into the swapped item.
            if (path == t.path("root/a")) {
                fs::remove_all(t.path("root/a"));
                c.swap(t);
            }
            return true;
        };
        rules.heard = [&](const std::string&, const dustora::platform::DirEntry&, Removal outcome,
                          const std::string&) {
            outcomes.push_back(outcome);
            return true;
        };
        root.empty(rules);
        // Exactly one outcome, the one for root/a: a second would mean that something inside the
        // swapped folder had been handled.
        EXPECT_EQ(outcomes, std::vector{c.heard}) << c.what;
        // In the second case outside itself was moved to root/a, so its file is looked for there.
        // Its one byte shows that it survived under either name.
        EXPECT_EQ(fs::file_size(fs::exists(t.path("outside")) ? t.path("outside/f.txt")
                                                              : t.path("root/a/f.txt")),
                  1u)
            << c.what;
    }
}

// A TMPDIR is accepted only if it resolves to a folder named tmp that belongs to the user and that
// nobody else can write into or replace from above. Anything else falls back to the shared /tmp.
TEST(TempDir, TheUsersOwnTmpdirElseTheSharedTmp) {
    FixtureTree t;
    t.folder("real/tmp");
    t.folder("home/ann");
    t.folder("links");
    t.symlink(t.path("home/ann"), "links/tmp");
    t.folder("tmp");
    t.symlink(t.path("tmp"), "link2");
    t.folder("open/tmp");
    // The modes are set with chmod because those given when a folder is made are cut down by the
    // umask.
    ASSERT_EQ(chmod(t.path("open/tmp").c_str(), 01777), 0);
    t.folder("group/tmp");
    ASSERT_EQ(chmod(t.path("group/tmp").c_str(), 0775), 0);
    t.folder("shared/own/tmp");
    ASSERT_EQ(chmod(t.path("shared").c_str(), 0777), 0);
    t.folder("sticky/own/tmp");
    ASSERT_EQ(chmod(t.path("sticky").c_str(), 01777), 0);
    // The expected fallback is resolved too, since /tmp is itself a link on some systems.
    const std::string shared = dustora::platform::resolve_path("/tmp").value();
    const auto with = [](const std::string& value) {
        return temp_dir(Environment(Variables{{"TMPDIR", value}}));
    };
    // Doubled and trailing slashes are gone from the answer, which is the resolved path.
    EXPECT_EQ(with(t.path("real//tmp/")), t.path("real/tmp"));
    // The link's own name is not tmp but its target's is, so it is accepted; links/tmp below is
    // the opposite case.
    EXPECT_EQ(with(t.path("link2")), t.path("tmp"));
    EXPECT_EQ(with(t.path("links/tmp")), shared)
        << "judged by the resolved path: a home folder behind a link named tmp";
    EXPECT_EQ(with(t.path("open/tmp")), shared) << "others may write into it";
    EXPECT_EQ(with(t.path("group/tmp")), shared) << "its group may write into it";
    EXPECT_EQ(with(t.path("shared/own/tmp")), shared) << "others may write into a folder above it";
    EXPECT_EQ(with(t.path("sticky/own/tmp")), t.path("sticky/own/tmp"))
        << "a sticky folder above keeps what is the user's";
    EXPECT_EQ(with("/"), shared);
    EXPECT_EQ(with(t.path("home/ann")), shared);
    EXPECT_EQ(with(t.path("missing/tmp")), shared);
    EXPECT_EQ(temp_dir(Environment()), shared);
    EXPECT_EQ(temp_dir(Environment(Variables{{"TEMP", t.path("real/tmp")}})), shared)
        << "TEMP and TMP are Windows names";
    // Only root can give a folder away. This comes last because it changes real/tmp, which was
    // accepted above, so the new owner is the only reason for the refusal.
    if (geteuid() == 0) {
        dustora::testing::give_to_unprivileged(t.path("real/tmp"));
        EXPECT_EQ(with(t.path("real/tmp")), shared) << "another user's folder";
    }
}

// POSIX lets an open file be unlinked, so held.log stays only if the cleaner itself finds out that
// another process has it open. That process is a forked child, which tells through a pipe when it
// is ready.
TEST(CleanerClear, AFileARunningProgramHoldsOpenStays) {
    FixtureTree t;
    t.file("tmp/held.log", 10);
    t.file("tmp/done.log", 3);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(t.path("tmp/held.log").c_str(), O_RDONLY);
        const char ok = fd >= 0 ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // Keeps the descriptor open until the parent's signal. Should pause return, _exit leaves
        // without running the destructors and exit handlers copied from the parent, which would
        // act on the parent's fixture.
        pause();
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried to open the file, so the clearing cannot start before the
    // file is held.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    const ClearResult r = clear(t.path("tmp"));
    // The child is ended only after the clearing and then waited for, so that no zombie process is
    // left behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(r.deleted, 1u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(r.freed, 3u);
    EXPECT_TRUE(fs::exists(t.path("tmp/held.log")));
    EXPECT_FALSE(fs::exists(t.path("tmp/done.log")));
}

// The folder is cleared as root, for whom no permission stands in the way, so everything that
// stays was left by the cleaner's own rules on owners and shared folders.
TEST(CleanerClear, OtherUsersItemsAndSharedFoldersAreLeftAlone) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making another user's files needs root";
    // As in a shared /tmp, cleaned by root: root's own files go, nobody else's.
    FixtureTree t;
    t.file("tmp/mine.tmp", 4);
    t.file("tmp/theirs.tmp", 8);
    t.file("tmp/their-folder/inner.tmp", 16);
    t.file("tmp/.X11-unix/lock", 32);
    t.symlink(t.path("tmp/mine.tmp"), "tmp/their-link");
    for (const char* rel : {"tmp/theirs.tmp", "tmp/their-folder", "tmp/their-link"})
        dustora::testing::give_to_unprivileged(t.path(rel));
    // Their folder holds a file of root's own: it is not entered at all.
    ASSERT_EQ(lchown(t.path("tmp/their-folder/inner.tmp").c_str(), 0, 0), 0);
    // Root owns this folder and the file in it, but the folder is open to everyone, which is
    // reason enough to leave its contents.
    ASSERT_EQ(chmod(t.path("tmp/.X11-unix").c_str(), 01777), 0);

    // The measure follows the same rules as the clearing: only mine.tmp counts, 4 bytes in one
    // file.
    EXPECT_EQ(measure(t.path("tmp")), (std::pair<std::uint64_t, std::uint64_t>(4, 1)));
    const ClearResult r = clear(t.path("tmp"));
    EXPECT_EQ(r.deleted, 1u);
    // Items left because they belong to others are not failures, so they do not count as skipped.
    EXPECT_EQ(r.skipped, 0u);
    EXPECT_FALSE(fs::exists(t.path("tmp/mine.tmp")));
    for (const char* rel : {"tmp/theirs.tmp", "tmp/their-folder/inner.tmp", "tmp/.X11-unix/lock"})
        EXPECT_TRUE(fs::exists(t.path(rel))) << rel;
    EXPECT_TRUE(fs::is_symlink(t.path("tmp/their-link")));
}

// The bin is found as the Trash folder below XDG_DATA_HOME, here the fixture's root.
TEST(RecycleBin, TheHomeTrashIsMeasuredAndEmptied) {
    FixtureTree t;
    t.file("Trash/files/a.txt", 3);
    t.file("Trash/files/dir/b.txt", 5);
    t.file("Trash/info/a.txt.trashinfo", 40);
    t.file("Trash/info/dir.trashinfo", 40);
    t.file("Trash/directorysizes", 10);
    t.file("elsewhere/keep.txt", 100);
    t.symlink(t.path("elsewhere"), "Trash/files/link");
    const Environment env(Variables{{"XDG_DATA_HOME", t.root()}});

    using Usage = std::pair<std::uint64_t, std::uint64_t>;
    dustora::testing::with_own_bin(t, {"Trash"}, [&] {
        // The size is 3 + 5 bytes. The count is of items directly in Trash/files: a.txt, dir and
        // link. The info files and directorysizes add to neither.
        EXPECT_EQ(recycle_bin_info(env), Usage(8, 3));
        const EmptyResult emptied = empty_recycle_bin(env);
        EXPECT_TRUE(emptied.all_gone());
        EXPECT_EQ(emptied.freed, 8u)
            << "the files inside a trashed folder count, the link's target not";
        EXPECT_EQ(recycle_bin_info(env), Usage(0, 0));
    });
    // The files and info folders are emptied but kept, while directorysizes, with no folder left
    // to describe, is removed.
    EXPECT_TRUE(fs::is_empty(t.path("Trash/files")));
    EXPECT_TRUE(fs::is_empty(t.path("Trash/info")));
    EXPECT_FALSE(fs::exists(t.path("Trash/directorysizes")));
    EXPECT_TRUE(fs::exists(t.path("elsewhere/keep.txt")));
}

TEST(RecycleBin, WhatStaysKeepsItsLineOfTheFolderSizes) {
    if (geteuid() != 0)
        GTEST_SKIP() << "an item that stays needs another user's folder";
    FixtureTree t;
    t.file("Trash/files/gone/a.txt", 3);
    t.file("Trash/files/kept dir/b.txt", 5);
    t.file("Trash/info/gone.trashinfo", 40);
    t.file("Trash/info/kept dir.trashinfo", 40);
    // Each line holds a folder's size, a time and its percent-encoded name. The three stand for a
    // folder that goes, one that stays and one that was never in the bin.
    std::ofstream(t.path("Trash/directorysizes"))
        << "3 1700000000 gone\n5 1700000001 kept%20dir\n7 1700000002 never%20there\n";
    const unsigned uid = dustora::testing::private_user_id();
    dustora::testing::give_to(t.path("Trash"), uid);
    // Root's own folder inside: the user cannot empty it, so it stays.
    ASSERT_EQ(lchown(t.path("Trash/files/kept dir").c_str(), 0, 0), 0);
    const Environment env(Variables{{"XDG_DATA_HOME", t.root()}});

    // Emptying reports the one item it could not remove.
    dustora::testing::with_own_bin(t, {}, [&] { EXPECT_EQ(empty_recycle_bin(env).remaining, 1u); });
    EXPECT_FALSE(fs::exists(t.path("Trash/files/gone")));
    std::ifstream sizes(t.path("Trash/directorysizes"));
    const std::string kept{std::istreambuf_iterator<char>(sizes), {}};
    // The line of the remaining folder is kept exactly as written, matched through its encoded
    // name. The line naming a folder that is not there is dropped along with that of the removed
    // one.
    EXPECT_EQ(kept, "5 1700000001 kept%20dir\n");
}

// Two files of the same name and a whole folder are moved into a data folder that has no Trash
// yet, then the record needed to restore the first is read back.
TEST(RecycleBin, MovedItemsCanBeRestoredFromTheHomeTrash) {
    FixtureTree t;
    t.file("docs/report 1.txt", 11);
    t.file("other/report 1.txt", 22);
    t.file("folder/inner/a.bin", 33);
    t.folder("data");
    const Environment env(Variables{{"XDG_DATA_HOME", t.path("data")}});
    using Usage = std::pair<std::uint64_t, std::uint64_t>;
    dustora::testing::with_own_bin(t, {""}, [&] {
        // An empty optional means that the item was moved; a value is an error, as the two refused
        // paths further down show.
        EXPECT_EQ(dustora::testing::trash_path(t.path("docs/report 1.txt"), env), std::nullopt);
        EXPECT_EQ(dustora::testing::trash_path(t.path("other/report 1.txt"), env), std::nullopt);
        EXPECT_EQ(dustora::testing::trash_path(t.path("folder"), env), std::nullopt);
        // 11 + 22 + 33 bytes in three items: the folder counts once, with the size of what it
        // holds.
        EXPECT_EQ(recycle_bin_info(env), Usage(66, 3));
    });
    EXPECT_FALSE(fs::exists(t.path("docs/report 1.txt")));
    EXPECT_FALSE(fs::exists(t.path("folder")));
    EXPECT_EQ(fs::file_size(t.path("data/Trash/files/report 1.txt")), 11u);
    // The second file of the same name does not overwrite the first: a number is added after its
    // whole name, extension included.
    EXPECT_EQ(fs::file_size(t.path("data/Trash/files/report 1.txt.2")), 22u);
    std::ifstream info(t.path("data/Trash/info/report 1.txt.trashinfo"));
    std::string header, path_line, date_line;
    std::getline(info, header);
    std::getline(info, path_line);
    std::getline(info, date_line);
    info.close();  // a file this process holds open would stay in the bin
    EXPECT_EQ(header, "[Trash Info]");
    // The original path is stored percent-encoded, the space as %20, while its slashes stay as
    // they are.
    EXPECT_EQ(path_line, "Path=" + t.path("docs") + "/report%201.txt");
    EXPECT_TRUE(date_line.starts_with("DeletionDate=")) << date_line;

    // A path that does not exist and one that is not absolute are both refused with an error.
    EXPECT_TRUE(dustora::testing::trash_path(t.path("missing"), env).has_value());
    EXPECT_TRUE(dustora::testing::trash_path("relative/path", env).has_value());
    dustora::testing::with_own_bin(t, {}, [&] {
        EXPECT_TRUE(empty_recycle_bin(env).all_gone());
        EXPECT_EQ(recycle_bin_info(env), Usage(0, 0));
    });
}
