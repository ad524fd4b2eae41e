#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "fixture_tree.h"
#include "list_folder.h"
#include "platform/platform.h"

using namespace dustora::platform;
using dustora::testing::FixtureTree;

using dustora::testing::list_folder;

TEST(DirListing, ReportsKindAndSizeWithoutFollowingLinks) {
    FixtureTree t;
    t.file("f.bin", 1234);
    t.folder("sub");
    t.symlink(t.path("sub"), "to_sub");
    t.symlink(t.path("f.bin"), "to_file");
    t.symlink("/nonexistent/target", "dangling");
    ASSERT_EQ(mkfifo(t.path("pipe").c_str(), 0600), 0);

    const auto entries = list_folder(t.root());
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.at("f.bin").kind, EntryKind::file);
    EXPECT_EQ(entries.at("f.bin").size, 1234u);
    EXPECT_EQ(entries.at("sub").kind, EntryKind::folder);
    for (const char* link : {"to_sub", "to_file", "dangling"}) {
        EXPECT_EQ(entries.at(link).kind, EntryKind::link) << link;
        EXPECT_TRUE(entries.at(link).attributes_read);
    }
    EXPECT_EQ(entries.at("pipe").kind, EntryKind::other);
}

TEST(DirListing, MissingFolderOrFileDoesNotOpen) {
    FixtureTree t;
    t.file("f", 1);
    for (const std::string& p : {t.path("missing"), t.path("f")}) {
        DirListing listing(p);
        DirEntry e;
        EXPECT_FALSE(listing.is_open()) << p;
        EXPECT_EQ(listing.next(e), ReadStatus::failed);
    }
}

TEST(DirListing, OpensFoldersDeeperThanPathMax) {
    FixtureTree t;
    const std::string deep = t.chain(std::string(200, 'x'), 30, 7);
    ASSERT_GT(deep.size(), 6000u);
    const auto entries = list_folder(deep);
    ASSERT_EQ(entries.count("bottom.bin"), 1u);
    EXPECT_EQ(entries.at("bottom.bin").size, 7u);
}

TEST(PlatformStatus, ExistsAndIsDirectory) {
    FixtureTree t;
    t.file("f", 1);
    t.symlink(t.root(), "link_to_root");
    EXPECT_TRUE(exists(t.path("f")));
    EXPECT_FALSE(is_directory(t.path("f")));
    EXPECT_TRUE(is_directory(t.path("link_to_root")));
    EXPECT_FALSE(exists(t.path("missing")));
}
