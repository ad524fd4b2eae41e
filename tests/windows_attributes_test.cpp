#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A walk's root that is a folder link is followed, as a POSIX root link is;
// nothing that is not a name surrogate to a folder is.
TEST(WindowsAttributes, OnlyFolderLinksAreFollowedAsARoot) {
    constexpr std::uint32_t junction = 0xA0000003, symlink = 0xA000000C, wof = 0x80000017,
                            cloud = 0x9000001A;
    const struct {
        std::uint32_t attributes;
        std::uint32_t tag;
        bool followed;
    } cases[] = {
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, junction, true},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, symlink, true},
        {ATTRIBUTE_REPARSE_POINT, symlink, false},  // a link to a file
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, 0, false},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT, wof, false},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT | ATTRIBUTE_RECALL_ON_OPEN, cloud, false},
        {ATTRIBUTE_DIRECTORY | ATTRIBUTE_REPARSE_POINT | ATTRIBUTE_OFFLINE, junction, false},
        {ATTRIBUTE_DIRECTORY, junction, false},  // no reparse point at all
        {INVALID_ATTRIBUTES, junction, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(followed_as_root(c.attributes, c.tag), c.followed)
            << std::hex << c.attributes << " " << c.tag;
    }
}

TEST(WindowsAttributes, NamesWithAColonAreStreams) {
    for (const char* stream : {"Documents::$INDEX_ALLOCATION", "Documents:$I30:$INDEX_ALLOCATION",
                               "notes.txt:extra", "notes.txt::$DATA", ":"}) {
        EXPECT_TRUE(stream_name(stream)) << stream;
    }
    for (const char* name : {"Documents", "DOCUME~1", "x.", "x ", "$Recycle.Bin", ""})
        EXPECT_FALSE(stream_name(name)) << name;
}

namespace {

// Mount-point reparse data as FSCTL_GET_REPARSE_POINT gives it: the tag, the
// data's length, a reserved field, the names' offsets and lengths, then the
// substitute name and the print name.
std::vector<std::uint8_t> mount_data(const std::u16string& substitute, std::uint32_t tag) {
    std::vector<std::uint8_t> data;
    const auto put16 = [&](std::uint32_t v) {
        data.push_back(static_cast<std::uint8_t>(v & 0xFF));
        data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    const std::u16string print = u"shown";
    const std::uint32_t names = static_cast<std::uint32_t>(substitute.size() + print.size()) * 2;
    put16(tag & 0xFFFF);
    put16(tag >> 16);
    put16(8 + names);
    put16(0);
    put16(0);
    put16(static_cast<std::uint32_t>(substitute.size() * 2));
    put16(static_cast<std::uint32_t>(substitute.size() * 2));
    put16(static_cast<std::uint32_t>(print.size() * 2));
    for (const char16_t c : substitute + print)
        put16(c);
    return data;
}

}  // namespace

// A volume mounted in a folder is a mount-point reparse point naming a
// volume; a junction names a folder on a drive letter or a share.
TEST(WindowsAttributes, MountedVolumesAreToldFromJunctions) {
    const struct {
        std::u16string substitute;
        bool volume;
    } cases[] = {
        {u"\\??\\Volume{2f2c7c6e-1d0b-4e43-9a47-5c0e8a1d7b11}\\", true},
        {u"\\??\\GLOBALROOT\\Device\\HarddiskVolume3\\", true},
        {u"\\??\\C:\\Users\\me\\Documents", false},
        {u"\\??\\d:\\", false},
        {u"\\??\\UNC\\server\\share\\x", false},
        {u"C:\\Users", true},  // not a path the system takes: it cannot be told
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mounts_a_volume(mount_data(c.substitute, TAG_MOUNT_POINT)), c.volume)
            << std::string(c.substitute.begin(), c.substitute.end());
    }
    // Not mount-point data: a symbolic link's tag, or bytes cut short.
    EXPECT_FALSE(mounts_a_volume(mount_data(u"\\??\\C:\\x", 0xA000000C)));
    auto cut = mount_data(u"\\??\\Volume{x}\\", TAG_MOUNT_POINT);
    cut.resize(cut.size() - 16);
    EXPECT_FALSE(mounts_a_volume(cut));
    EXPECT_FALSE(mounts_a_volume({}));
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
