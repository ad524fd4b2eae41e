#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>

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
    // A pipe is neither file, folder nor link. It is the sixth entry, so the test stops here if it
    // cannot be made.
    ASSERT_EQ(mkfifo(t.path("pipe").c_str(), 0600), 0);

    const auto entries = list_folder(t.root());
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.at("f.bin").kind, EntryKind::file);
    EXPECT_EQ(entries.at("f.bin").size, 1234u);
    EXPECT_EQ(entries.at("sub").kind, EntryKind::folder);
    for (const char* link : {"to_sub", "to_file", "dangling"}) {
        EXPECT_EQ(entries.at(link).kind, EntryKind::link) << link;
        // Holds for the dangling link too, since the attributes are the link's own and need no
        // target.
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
        // Calling next on a listing that did not open is allowed and answers failed, so a reading
        // loop ends at once.
        EXPECT_EQ(listing.next(e), ReadStatus::failed);
    }
}

TEST(DirListing, OpensFoldersDeeperThanPathMax) {
    FixtureTree t;
    // Thirty names of 200 characters with their separators come to 6,030, well past the 4,096 of
    // PATH_MAX on Linux. The last argument is the size of bottom.bin.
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
    // Status by path follows links, unlike a listing, which reports the link itself.
    EXPECT_TRUE(is_directory(t.path("link_to_root")));
    EXPECT_FALSE(exists(t.path("missing")));
}

TEST(DirListing, AFoundFolderSwappedBeforeItIsOpenedIsNotEntered) {
    // The folder "victim" is listed, then replaced before it is opened: by a
    // link to a folder outside, or by another folder moved into its place.
    // Opened relative to its parent, or by path where the parent was not
    // kept open, it must not be entered either way.
    const std::pair<const char*, bool> cases[] = {
        {"link", true}, {"link", false}, {"other folder", true}, {"other folder", false}};
    for (const auto& [swap, relative] : cases) {
        FixtureTree t;
        t.file("root/victim/own.txt", 1);
        t.file("root/untouched/own.txt", 1);
        t.file("outside/secret.bin", 20);
        DirListing root(t.path("root"));
        FoundFolder victim, untouched;
        DirEntry e;
        while (root.next(e) == ReadStatus::entry) {
            // With a null parent the folder can only be opened by path, and the id from the
            // listing is what is left to tell a swap.
            FoundFolder found{relative ? root.folder() : nullptr, e.name, e.id};
            (e.name == "victim" ? victim : untouched) = found;
        }
        // Moved aside, not deleted: the old folder still exists, so the file system cannot give
        // its inode number to the link that takes its place.
        std::filesystem::rename(t.path("root/victim"), t.path("victim.old"));
        if (std::string(swap) == "link")
            t.symlink(t.path("outside"), "root/victim");
        else
            std::filesystem::rename(t.path("outside"), t.path("root/victim"));

        EXPECT_FALSE(DirListing(t.path("root/victim"), victim).is_open()) << swap << relative;
        // The sibling that was left alone must still open, or a check that refused every folder
        // would pass this test.
        EXPECT_TRUE(DirListing(t.path("root/untouched"), untouched).is_open()) << swap << relative;
    }
}

TEST(DirListing, AFoundFolderAMountIsPutOnBeforeItIsOpenedIsNotEntered) {
    // "victim" is listed, then something is mounted on it before it is
    // opened relative to its parent: another folder, or the folder itself
    // (the same folder, but a mount of its own). On the machine's disk and
    // on a tmpfs, as the listing tells a folder's identity differently by
    // file system; a folder swapped for another is refused on both.
    enum class Swap { other_folder, mount_of_other, mount_of_itself };
    for (const bool on_tmpfs : {false, true}) {
        for (const Swap swap : {Swap::other_folder, Swap::mount_of_other, Swap::mount_of_itself}) {
            FixtureTree t;
            t.folder("volume");
            // A mount of its own either way, made before anything is opened:
            // the first mount may move the test into a mount namespace of
            // its own, which a folder opened before it would not see.
            std::optional<dustora::testing::TmpfsMount> tmpfs;
            std::optional<dustora::testing::BindMount> disk;
            if (on_tmpfs)
                tmpfs.emplace(t.path("volume"), 1 << 20);
            else
                disk.emplace(t.path("volume"), t.path("volume"));
            if (!(on_tmpfs ? tmpfs->mounted() : disk->mounted()))
                GTEST_SKIP() << "mounts need root and the right to mount";
            t.file("volume/root/victim/own.txt", 1);
            t.file("volume/root/untouched/own.txt", 1);
            t.file("volume/outside/secret.bin", 20);
            DirListing root(t.path("volume/root"));
            FoundFolder victim, untouched;
            DirEntry e;
            while (root.next(e) == ReadStatus::entry)
                (e.name == "victim" ? victim : untouched) = {root.folder(), e.name, e.id};
            std::optional<dustora::testing::BindMount> mount;
            if (swap == Swap::other_folder) {
                std::filesystem::rename(t.path("volume/root/victim"), t.path("volume/victim.old"));
                std::filesystem::rename(t.path("volume/outside"), t.path("volume/root/victim"));
            } else {
                mount.emplace(
                    t.path(swap == Swap::mount_of_other ? "volume/outside" : "volume/root/victim"),
                    t.path("volume/root/victim"));
                if (!mount->mounted())
                    GTEST_SKIP() << "mounts need root and the right to mount";
            }
            const auto trace = ::testing::Message()
                               << "tmpfs " << on_tmpfs << ", swap " << static_cast<int>(swap);
            DirListing swapped(t.path("volume/root/victim"), victim);
            EXPECT_FALSE(swapped.is_open()) << trace;
            EXPECT_EQ(swapped.failure(), ListingFailure::changed) << trace;
            DirListing kept(t.path("volume/root/untouched"), untouched);
            ASSERT_TRUE(kept.is_open()) << trace;
            ASSERT_EQ(kept.next(e), ReadStatus::entry) << trace;
            EXPECT_EQ(e.name, "own.txt") << trace;
            EXPECT_EQ(e.kind, EntryKind::file) << trace;
        }
    }
}

TEST(PlatformStatus, PathsLongerThanPathMax) {
    FixtureTree t;
    const std::string deep = t.chain(std::string(200, 'x'), 30, 7);
    const std::string file = deep + "/bottom.bin";
    ASSERT_GT(file.size(), 6000u);
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(is_directory(deep));
    EXPECT_FALSE(is_directory(file));
    ASSERT_TRUE(file_status(file).has_value());
    EXPECT_EQ(file_status(file)->size, 7u);
    EXPECT_TRUE(file_identity(file).has_value());
    InputFile in(file);
    ASSERT_TRUE(in.is_open());
    std::uint8_t bytes[16];
    // Asking for 16 bytes of a 7-byte file gives the 7 there are; a short read is no failure.
    EXPECT_EQ(in.read_at(0, bytes, sizeof bytes), std::optional<std::size_t>(7));
    EXPECT_FALSE(exists(deep + "/missing"));
}

TEST(PlatformStatus, RotationalIsAskedOfTheDeviceThatHoldsThePath) {
    FixtureTree t;
    // No answer is kept apart from "not rotational": a missing path gives an empty optional, not
    // false.
    EXPECT_FALSE(is_rotational(t.path("missing")).has_value());
    // Whatever this machine's disk is, the answer for a folder and for a
    // file on it is the same.
    t.file("f", 1);
    // Two empty optionals compare equal, so this also holds where the system cannot tell.
    EXPECT_EQ(is_rotational(t.root()), is_rotational(t.path("f")));
}
