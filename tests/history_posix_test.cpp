/*
 * Checks what saving a scan does with POSIX permissions, symbolic links and a full disk. Each test
 * prepares a place in a fixture tree, calls save_scan there and looks at the failure reason or at
 * the modes on disk. The denied cases run on an unprivileged thread, since root would pass the
 * permission bits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixture_tree.h"
#include "history/history_file.h"
#include "history/history_store.h"

using dustora::history::SaveFailure;
namespace fs = std::filesystem;

namespace {

// Gives folders + 1 entries of one byte each. The long names are what make the history large:
// 20000 of them come to over 480000 bytes of text.
dustora::scan::ScanResult big_result(int folders) {
    dustora::scan::ScanResult r;
    r.dir_sizes["/r"] = 1;
    for (int i = 0; i < folders; ++i)
        r.dir_sizes["/r/folder with a long name " + std::to_string(i)] = 1;
    return r;
}

}  // namespace

TEST(HistoryFile, ANewHistoryIsTheUsersAloneAndALinkInItsPlaceIsRefused) {
    dustora::testing::FixtureTree t;
    const std::string file = t.path("data/dustora/history.sqlite");
    // Neither "data" nor "data/dustora" exists yet, so the save has to create both before the
    // modes are read.
    ASSERT_TRUE(dustora::history::save_scan(file, "/r", big_result(2), 1, 2, 3).id);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(t.path("data/dustora").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted where the history goes is not followed.
    t.file("elsewhere", 0);
    t.symlink(t.path("elsewhere"), "data/dustora/linked.sqlite");
    const auto linked = dustora::history::save_scan(t.path("data/dustora/linked.sqlite"), "/r",
                                                    big_result(2), 1, 2, 3);
    EXPECT_EQ(linked.failure, SaveFailure::cannot_open);
    // Still empty, so nothing was written through the link.
    EXPECT_EQ(fs::file_size(t.path("elsewhere")), 0u);
}

TEST(HistoryFile, AFolderItCannotWriteOrAFullDiskLeaveTheScanUnkeptWithTheReason) {
    dustora::testing::FixtureTree t;
    // A folder of root's, which an unprivileged user may not write in.
    t.folder("locked");
    chmod(t.path("locked").c_str(), 0755);
    std::optional<SaveFailure> refused;
    dustora::testing::run_unprivileged([&] {
        refused = dustora::history::save_scan(t.path("locked/dustora/history.sqlite"), "/r",
                                              big_result(2), 1, 2, 3)
                      .failure;
    });
    EXPECT_EQ(refused, SaveFailure::no_place);

    // The same with a history already there, made read-only.
    t.folder("mine");
    ASSERT_TRUE(
        dustora::history::save_scan(t.path("mine/history.sqlite"), "/r", big_result(2), 1, 2, 3)
            .id);
    // The order matters: the history is saved while the folder is writable, then handed over, then
    // stripped of write permission. 0500 on the folder also keeps the user from creating other
    // files beside the history.
    dustora::testing::give_to_unprivileged(t.path("mine"));
    chmod(t.path("mine/history.sqlite").c_str(), 0400);
    chmod(t.path("mine").c_str(), 0500);
    std::optional<SaveFailure> read_only;
    dustora::testing::run_unprivileged([&] {
        read_only =
            dustora::history::save_scan(t.path("mine/history.sqlite"), "/r", big_result(2), 1, 2, 3)
                .failure;
    });
    // Either reason will do, as the refusal may come at the opening or at the first write.
    EXPECT_TRUE(read_only == SaveFailure::read_only || read_only == SaveFailure::cannot_open)
        << static_cast<int>(read_only.value_or(SaveFailure::no_place));
    chmod(t.path("mine").c_str(), 0700);

    // Kept last, so a skip here leaves the checks above already made. The mount is declared after
    // the tree and therefore undone before the tree is removed.
    t.folder("small");
    dustora::testing::TmpfsMount disk(t.path("small"), 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "this machine may not mount a tmpfs";
    const auto full = dustora::history::save_scan(t.path("small/history.sqlite"), "/r",
                                                  big_result(20000), 1, 2, 3);
    EXPECT_EQ(full.failure, SaveFailure::disk_full);
    EXPECT_FALSE(full.id);
}
