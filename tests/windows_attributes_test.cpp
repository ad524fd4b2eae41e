/*
 * Table-driven checks of how raw Windows attribute bits and reparse tags become an entry kind, and
 * of the two helpers that detect cloud placeholders and folders that would have to be fetched. The
 * first two tests must agree: a directory that cloud_folder reports as fetched is classified as a
 * link. The last two tests cover is_link on a filled DirEntry and the command text that selects a
 * path in the file manager.
 */
#include <gtest/gtest.h>

#include "platform/explorer_command.h"
#include "platform/windows_attributes.h"
#include "scan/link_test.h"

using namespace dustora::platform;

TEST(WindowsAttributes, LinksAreNameSurrogatesAndFilesNotOnThisDisk) {
    // Bit 0x20000000 of a reparse tag marks a name surrogate, an entry that stands for another
    // path. 0xA0000003 and 0xA000000C have it; 0x80000017, 0x80000013 and 0x9000001A do not, so
    // those entries keep their file or folder kind.
    constexpr std::uint32_t junction = 0xA0000003, symlink = 0xA000000C, wof = 0x80000017,
                            dedup = 0x80000013, cloud = 0x9000001A;
    // A reparse directory with tag 0 is expected to be a link even though the surrogate bit is
    // clear.
    const struct {
        std::uint32_t attributes;
        std::uint32_t tag;
        EntryKind kind;
    } cases[] = {
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, junction, EntryKind::link},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, symlink, EntryKind::link},
        {ATTRIBUTE_REPARSE_POINT, symlink, EntryKind::link},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, 0, EntryKind::link},
        {ATTRIBUTE_REPARSE_POINT, wof, EntryKind::file},
        {ATTRIBUTE_REPARSE_POINT, dedup, EntryKind::file},
        {ATTRIBUTE_REPARSE_POINT, cloud, EntryKind::file},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, cloud, EntryKind::folder},
        {ATTRIBUTE_REPARSE_POINT | ATTRIBUTE_RECALL_ON_DATA_ACCESS, cloud, EntryKind::file},
        {ATTRIBUTE_RECALL_ON_OPEN, 0, EntryKind::file},
        {ATTRIBUTE_OFFLINE, 0, EntryKind::file},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_RECALL_ON_OPEN, 0, EntryKind::link},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_OFFLINE, 0, EntryKind::link},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_RECALL_ON_DATA_ACCESS, 0, EntryKind::folder},
        {0x20, 0, EntryKind::file},
        {ATTRIBUTE_DIRECTORY, 0, EntryKind::folder},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_windows_entry(c.attributes, c.tag), c.kind)
            << std::hex << c.attributes << " " << c.tag;
    }
}

// Cloud placeholders by their attributes: any of the three marks a file kept
// elsewhere; a folder is fetched only when it is opened or offline.
TEST(WindowsAttributes, CloudPlaceholdersByTheirAttributes) {
    // A directory with only the data-access recall bit is a placeholder but is not fetched, so it
    // stays a folder above. INVALID_ATTRIBUTES must give false twice, even where its bits overlap
    // the masks.
    const struct {
        std::uint32_t attributes;
        bool placeholder;
        bool folder_fetched;
    } cases[] = {
        {0x20, false, false},
        {ATTRIBUTE_DIRECTORY, false, false},
        {ATTRIBUTE_OFFLINE, true, false},
        {ATTRIBUTE_RECALL_ON_OPEN, true, false},
        {ATTRIBUTE_RECALL_ON_DATA_ACCESS | ATTRIBUTE_REPARSE_POINT, true, false},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_RECALL_ON_OPEN, true, true},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_OFFLINE, true, true},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_RECALL_ON_DATA_ACCESS, true, false},
        {INVALID_ATTRIBUTES, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cloud_placeholder(c.attributes), c.placeholder) << std::hex << c.attributes;
        EXPECT_EQ(cloud_folder(c.attributes), c.folder_fetched) << std::hex << c.attributes;
    }
}

TEST(LinkTest, ByKindAndReadableAttributes) {
    DirEntry e;
    e.attributes_read = true;
    e.kind = EntryKind::file;
    e.attributes = ATTRIBUTE_REPARSE_POINT;  // a compressed system file, say
    EXPECT_FALSE(dustora::scan::is_link(e));
    e.kind = EntryKind::link;
    EXPECT_TRUE(dustora::scan::is_link(e));
    e.kind = EntryKind::folder;
    // Unread attributes make even a folder count as a link.
    e.attributes_read = false;
    EXPECT_TRUE(dustora::scan::is_link(e));
}

TEST(ExplorerCommand, SelectsTheNormalisedPlainPath) {
    // The a/.. pair cancels out, slashes become backslashes, and the quotes keep the space inside
    // one argument.
    EXPECT_EQ(explorer_select_command("C:/Users/a/../b/ملف 1.txt"),
              "explorer.exe /select,\"C:\\Users\\b\\ملف 1.txt\"");
    // The file manager does not take the \\?\ form, however long the path.
    const std::string long_path = "C:\\" + std::string(300, 'x');
    // At 303 characters this exceeds the classic 260-character MAX_PATH, yet must come through
    // unchanged.
    EXPECT_EQ(explorer_select_command(long_path), "explorer.exe /select,\"" + long_path + "\"");
}
