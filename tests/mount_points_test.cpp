// Mount points inside a walked tree, a bind mount of a folder or file of the
// same file system included, are never entered, counted or deleted through.
#include <gtest/gtest.h>

#include <filesystem>

#include "cleaner/cleaner.h"
#include "cleaner/permanent_delete.h"
#include "duplicates/duplicate_engine.h"
#include "fileinfo/protection.h"
#include "fixture_tree.h"
#include "gate_paths.h"
#include "list_folder.h"
#include "platform/identity.h"
#include "platform/opened_folder.h"
#include "platform/recycle_bin.h"
#include "scan/scan_engine.h"

using dustora::Environment;
using dustora::platform::EntryKind;
using dustora::testing::BindMount;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;
namespace scan = dustora::scan;
namespace duplicates = dustora::duplicates;

namespace {

// The last message of a finished run, of the kind that ends it well.
template <typename Done, typename Message>
Done final_message(dustora::MessageQueue<Message>& q) {
    // Drains the queue and keeps just the newest message. A run that posted nothing makes value()
    // throw, and a last message of another kind makes std::get throw, so a run that ended badly
    // fails the test instead of handing back an empty result.
    std::optional<Message> last;
    while (auto m = q.take())
        last = std::move(m);
    return std::get<Done>(last.value());
}

scan::ScanResult scanned(const std::string& root) {
    auto q = std::make_shared<scan::ScanQueue>();
    // The queue is drained after run() returns, so the last message taken is the one that ended
    // the run.
    scan::ScanEngine(root, q, std::make_shared<scan::StopFlag>(false)).run();
    return final_message<scan::ScanDone>(*q).result;
}

duplicates::DuplicateResult duplicates_in(const std::string& root) {
    auto q = std::make_shared<duplicates::DupQueue>();
    duplicates::DuplicateEngine(root, 1, q, std::make_shared<duplicates::StopFlag>(false)).run();
    return final_message<duplicates::DupDone>(*q).result;
}

}  // namespace

TEST(MountPoints, ABindMountIsALinkToEveryWalkAndTheRemover) {
    FixtureTree t;
    // Apart from the mounts, target holds just the 10 bytes of own.txt. Entering inner would add 2
    // x 4096 = 8192 bytes, and following bound.txt would add the 5 of lone.txt, so either one
    // would show in the totals below.
    t.file("outside/secret.bin", 4096);
    t.file("outside/copy.bin", 4096);
    t.file("lone.txt", 5);
    t.file("target/own.txt", 10);
    t.file("target/bound.txt", 0);
    t.folder("target/inner");
    const BindMount folder_mount(t.path("outside"), t.path("target/inner"));
    if (!folder_mount.mounted())
        GTEST_SKIP() << "bind mounts need root and the right to mount";
    const BindMount file_mount(t.path("lone.txt"), t.path("target/bound.txt"));
    // The folder mount has already worked, so a failure here is not put down to missing rights and
    // fails the test rather than skipping it.
    ASSERT_TRUE(file_mount.mounted());

    const auto entries = dustora::testing::list_folder(t.path("target"));
    // Neither entry is a symbolic link: the listing gives a mount point this kind, for a folder
    // and for a file alike.
    EXPECT_EQ(entries.at("inner").kind, EntryKind::link);
    EXPECT_EQ(entries.at("bound.txt").kind, EntryKind::link);
    EXPECT_EQ(entries.at("own.txt").kind, EntryKind::file);

    const scan::ScanResult r = scanned(t.path("target"));
    EXPECT_EQ(r.total_bytes, 10u);
    EXPECT_EQ(r.dir_sizes.count(t.path("target/inner")), 0u);
    EXPECT_TRUE(duplicates_in(t.path("target")).groups.empty());
    EXPECT_EQ(dustora::cleaner::measure(t.path("target")),
              (std::pair<std::uint64_t, std::uint64_t>(10, 1)));

    EXPECT_FALSE(dustora::platform::OpenedFolder(t.path("target"), false).remove("inner"));
    // The one deletion is own.txt. The two mount points stay, and the files behind them are
    // checked by their paths outside target.
    const auto cleared = dustora::cleaner::clear(t.path("target"));
    EXPECT_EQ(cleared.deleted, 1u);
    for (const char* kept : {"outside/secret.bin", "outside/copy.bin", "lone.txt"})
        EXPECT_TRUE(fs::exists(t.path(kept))) << kept;
    EXPECT_FALSE(fs::exists(t.path("target/own.txt")));
}

TEST(MountPoints, AMountPointIsNotMovedToTheTrash) {
    FixtureTree t;
    t.file("outside/secret.bin", 7);
    t.folder("target/inner");
    const BindMount mount(t.path("outside"), t.path("target/inner"));
    if (!mount.mounted())
        GTEST_SKIP() << "bind mounts need root and the right to mount";
    // Puts the data folder inside the fixture, so the trash of the user running the test is not
    // involved.
    const Environment env(
        std::vector<std::pair<std::string, std::string>>{{"XDG_DATA_HOME", t.path("data")}});

    // A value here is the sentence that refuses the move, so the test needs one before it compares
    // the text.
    const auto refusal = dustora::testing::trash_path(t.path("target/inner"), env);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, "هذا العنصر نقطة تركيب لقرص او مجلد، فلا يمكن نقله الى سلة المهملات");
    EXPECT_TRUE(fs::exists(t.path("target/inner/secret.bin")));
    EXPECT_TRUE(dustora::testing::trash_path("/", env).has_value());
}

TEST(MountPoints, AMountedFolderAndTheFoldersAboveItAreProtected) {
    FixtureTree t;
    t.folder("outside");
    t.file("target/media/disk/.keep", 1);
    t.file("target/media/plain.txt", 1);
    // Asked before mounting, so the change to protected below can be put down to the mount.
    EXPECT_FALSE(dustora::fileinfo::is_protected(t.path("target/media/disk")));
    const BindMount mount(t.path("outside"), t.path("target/media/disk"));
    if (!mount.mounted())
        GTEST_SKIP() << "bind mounts need root and the right to mount";
    // Mounted after the program started: the mount table is read at each call.
    EXPECT_TRUE(dustora::fileinfo::is_protected(t.path("target/media/disk")));
    EXPECT_TRUE(dustora::fileinfo::is_protected(t.path("target/media")));
    // Protection reaches the mount point and the folders above it. It spreads neither to a
    // neighbour such as plain.txt nor down to a path inside the mount.
    EXPECT_FALSE(dustora::fileinfo::is_protected(t.path("target/media/plain.txt")));
    EXPECT_FALSE(dustora::fileinfo::is_protected(t.path("target/media/disk/x")));
}

TEST(MountPoints, APermanentDeletionStopsAtAMountPoint) {
    FixtureTree t;
    t.file("outside/secret.bin", 7);
    t.file("tree/before.txt", 1);
    t.folder("tree/inner");
    const BindMount mount(t.path("outside"), t.path("tree/inner"));
    if (!mount.mounted())
        GTEST_SKIP() << "bind mounts need root and the right to mount";
    // A value means the deletion was refused or failed. It is asked for with the mount point
    // inside the tree and then with the mount point as the path itself, and the file must survive
    // under both of its paths.
    EXPECT_TRUE(dustora::testing::delete_path(t.path("tree")).has_value());
    EXPECT_TRUE(dustora::testing::delete_path(t.path("tree/inner")).has_value());
    EXPECT_TRUE(fs::exists(t.path("tree/inner/secret.bin")));
    EXPECT_TRUE(fs::exists(t.path("outside/secret.bin")));
}
