#include <gtest/gtest.h>

#include "platform/explorer_command.h"
#include "platform/windows_attributes.h"
#include "scan/link_test.h"

using namespace dustora::platform;

TEST(WindowsAttributes, LinksAreNameSurrogatesAndFilesNotOnThisDisk) {
    constexpr std::uint32_t junction = 0xA0000003, symlink = 0xA000000C, wof = 0x80000017,
                            dedup = 0x80000013, cloud = 0x9000001A;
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
        {ATTRIBUTE_REPARSE_POINT | ATTRIBUTE_RECALL_ON_DATA_ACCESS, cloud, EntryKind::link},
        {ATTRIBUTE_RECALL_ON_OPEN, 0, EntryKind::link},
        {ATTRIBUTE_OFFLINE, 0, EntryKind::link},
        {0x20, 0, EntryKind::file},
        {ATTRIBUTE_DIRECTORY, 0, EntryKind::folder},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_windows_entry(c.attributes, c.tag), c.kind)
            << std::hex << c.attributes << " " << c.tag;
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
    e.attributes_read = false;
    EXPECT_TRUE(dustora::scan::is_link(e));
}

TEST(ExplorerCommand, SelectsTheNormalisedPlainPath) {
    EXPECT_EQ(explorer_select_command("C:/Users/a/../b/ملف 1.txt"),
              "explorer.exe /select,\"C:\\Users\\b\\ملف 1.txt\"");
    // The file manager does not take the \\?\ form, however long the path.
    const std::string long_path = "C:\\" + std::string(300, 'x');
    EXPECT_EQ(explorer_select_command(long_path), "explorer.exe /select,\"" + long_path + "\"");
}
