// Deleting for good never follows a link, stops at the first failure with its
// text, and reaches names that are not valid UTF-8.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "cleaner/permanent_delete.h"
#include "fixture_tree.h"
#include "gate_paths.h"

using dustora::testing::delete_path;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;

// Links sit inside the tree, to a folder and to a file, and one is given as the item itself. All
// three lead to outside/, so following any of them would cost keep.txt.
TEST(PermanentDelete, LinksAreRemovedAsLinksAndTheirTargetsStay) {
    FixtureTree t;
    t.file("outside/keep.txt", 5);
    t.file("tree/a/b/f.bin", 10);
    t.file("tree/\xff\xfe.bin", 1);
    t.symlink(t.path("outside"), "tree/a/to-outside");
    t.symlink(t.path("outside/keep.txt"), "tree/file-link");
    t.symlink(t.path("outside"), "given-link");

    EXPECT_EQ(delete_path(t.path("tree")), std::nullopt);
    // symlink_status looks at the name itself; plain exists would also call a dangling link
    // missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path("tree"))));
    EXPECT_EQ(delete_path(t.path("given-link")), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path("given-link"))));
    EXPECT_TRUE(fs::exists(t.path("outside/keep.txt")));
}

TEST(PermanentDelete, AFolderReachedThroughALinkedParentAndAMissingItem) {
    FixtureTree t;
    t.file("real/item/f.txt", 3);
    t.symlink(t.path("real"), "via");
    // The link is a parent here, so it is followed: real/item goes and real stays, even with the
    // slash at the end.
    EXPECT_EQ(delete_path(t.path("via/item/")), std::nullopt);
    EXPECT_FALSE(fs::exists(t.path("real/item")));
    EXPECT_TRUE(fs::is_directory(t.path("real")));
    EXPECT_EQ(delete_path(t.path("via/item")), "العنصر غير موجود");
    // A missing parent gives the same text as a missing item.
    EXPECT_EQ(delete_path(t.path("nowhere/item")), "العنصر غير موجود");
}

TEST(PermanentDelete, StopsAtTheFirstFailureWithItsText) {
    FixtureTree t;
    t.file("tree/locked/held.txt", 7);
    dustora::testing::give_to_unprivileged(t.path("tree"));
    // Without write permission on locked, held.txt cannot be unlinked. The delete runs
    // unprivileged because root passes over permission bits.
    ASSERT_EQ(chmod(t.path("tree/locked").c_str(), 0555), 0);
    std::optional<std::string> failure;
    dustora::testing::run_unprivileged([&] { failure = delete_path(t.path("tree")); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "لا تملك صلاحية الوصول الى هذا العنصر");
    EXPECT_TRUE(fs::exists(t.path("tree/locked/held.txt")));
}
