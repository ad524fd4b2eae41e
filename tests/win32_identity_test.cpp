// Which item a Windows path reaches, what kind it is and which file it is.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/paths.h"
#include "fixture_tree.h"
#include "list_folder.h"
#include "platform/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "scan/scan_engine.h"

using namespace dustora::platform;
using dustora::testing::FixtureTree;
using dustora::testing::list_folder;
namespace fs = std::filesystem;

namespace {

// Makes `path` as the API takes it literally, so "x." is not "x".
bool make_exact(const std::string& path, bool folder, std::size_t bytes = 0) {
    const std::wstring exact = win32::exact_path(path);
    if (folder)
        return CreateDirectoryW(exact.c_str(), nullptr) != 0;
    const HANDLE h = CreateFileW(exact.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::string data(bytes, 'x');
    DWORD written = 0;
    const bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes;
}

std::optional<dustora::scan::ScanResult> scan(const std::string& root) {
    auto q = std::make_shared<dustora::scan::ScanQueue>();
    dustora::scan::ScanEngine(root, q, std::make_shared<dustora::scan::StopFlag>(false)).run();
    std::optional<dustora::scan::ScanResult> result;
    while (auto m = q->take()) {
        if (auto* done = std::get_if<dustora::scan::ScanDone>(&*m))
            result = std::move(done->result);
    }
    return result;
}

}  // namespace

TEST(Win32Identity, ExactPathsKeepTheirLastDotsAndSpaces) {
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"C:\\a\\x.", L"\\\\?\\C:\\a\\x."},
        {"C:/a/./b/../x ", L"\\\\?\\C:\\a\\x "},
        {"\\\\server\\share\\x.", L"\\\\?\\UNC\\server\\share\\x."},
    };
    for (const auto& [given, exact] : cases)
        EXPECT_EQ(win32::exact_path(given), exact) << given;
    // A relative path is joined to the working folder, its last dot kept.
    const std::wstring here = win32::exact_path(fs::current_path().string());
    EXPECT_EQ(win32::exact_path("relative\\x."), here + L"\\relative\\x.");
    EXPECT_EQ(win32::exact_path("\\top\\x "), here.substr(0, 6) + L"\\top\\x ");
}

// Every call that takes a path reaches the item it names: "x." and "x " are
// items of their own, never their namesakes without the dot or space.
TEST(Win32Identity, EveryPathCallReachesTheItemItNames) {
    FixtureTree t;
    t.file("x", 3);
    t.file("d/inside.txt", 4);
    const std::string dotted = t.path("x.");
    const std::string spaced = t.path("x ");
    const std::string dotted_folder = t.path("d.");
    // None of them exists yet: their namesakes must not answer for them.
    for (const std::string& missing : {dotted, spaced, dotted_folder}) {
        EXPECT_FALSE(exists(missing)) << missing;
        EXPECT_FALSE(is_directory(missing)) << missing;
        EXPECT_FALSE(file_status(missing)) << missing;
        EXPECT_FALSE(file_identity(missing)) << missing;
        EXPECT_FALSE(item_kind(missing)) << missing;
        EXPECT_FALSE(InputFile(missing).is_open()) << missing;
        EXPECT_FALSE(DirListing(missing).is_open()) << missing;
        EXPECT_FALSE(resolve_path(missing)) << missing;
    }
    ASSERT_TRUE(make_exact(dotted, false, 7));
    ASSERT_TRUE(make_exact(dotted_folder, true));
    ASSERT_TRUE(make_exact(t.path("d./own.txt"), false, 5));
    ASSERT_TRUE(file_status(dotted));
    EXPECT_EQ(file_status(dotted)->size, 7u);
    EXPECT_EQ(InputFile(dotted).size(), 7u);
    EXPECT_NE(file_identity(dotted), file_identity(t.path("x")));
    EXPECT_EQ(item_kind(dotted), EntryKind::file);
    EXPECT_EQ(item_kind(dotted_folder), EntryKind::folder);
    const auto inside = list_folder(dotted_folder);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside.begin()->first, "own.txt");

    // A scan lists "d." and "d" each by itself.
    const auto result = scan(t.root());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->dir_sizes.at(dotted_folder), 5u);
    EXPECT_EQ(result->dir_sizes.at(t.path("d")), 4u);
    EXPECT_EQ(result->total_bytes, 3u + 7u + 5u + 4u);
}

// The kind of an item by its path, told as a listing tells it: only a name
// surrogate (a junction, a mount point, a symbolic link) or a reparse point
// of unknown kind is a link. scripts/test-windows.sh makes the link.
TEST(Win32Identity, ItemKindsAsAListingTellsThem) {
    FixtureTree t;
    t.file("f", 1);
    t.folder("d");
    EXPECT_EQ(item_kind(t.path("f")), EntryKind::file);
    EXPECT_EQ(item_kind(t.path("d")), EntryKind::folder);
    EXPECT_FALSE(item_kind(t.path("none")));
    const char* fixture = std::getenv("DUSTORA_LINK_FIXTURE");
    if (fixture == nullptr)
        GTEST_SKIP() << "DUSTORA_LINK_FIXTURE is set by scripts/test-windows.sh";
    const std::string link = dustora::paths::windows::join(fixture, "root\\to_target");
    EXPECT_EQ(item_kind(link),
              list_folder(dustora::paths::windows::join(fixture, "root")).at("to_target").kind);
    EXPECT_EQ(item_kind(link), EntryKind::link);
}

// Ids are whole 128-bit ids where the system gives them: two files whose
// 64-bit halves agree are still two files. A listing and a handle give the
// same id for one file.
TEST(Win32Identity, FileIdsAreWholeAndAlikeFromListingsAndHandles) {
    FILE_ID_128 low{}, high{};
    low.Identifier[0] = 0x11;
    high.Identifier[0] = 0x11;
    high.Identifier[8] = 0x01;
    const FileId a = win32::file_id(7, low), b = win32::file_id(7, high);
    EXPECT_EQ(a.volume, 7u);
    EXPECT_EQ(a.index, 0x11u);
    EXPECT_EQ(a.index_high, 0u);
    EXPECT_EQ(b.index, a.index);
    EXPECT_EQ(b.index_high, 1u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(FileId({0, 0, 1}).known());

    FixtureTree t;
    t.file("one.bin", 10);
    t.file("two.bin", 10);
    t.folder("sub");
    const auto listed = list_folder(t.root());
    for (const char* name : {"one.bin", "two.bin", "sub"}) {
        const auto by_path = file_identity(t.path(name));
        ASSERT_TRUE(by_path) << name;
        EXPECT_EQ(listed.at(name).id, *by_path) << name;
    }
    EXPECT_NE(listed.at("one.bin").id, listed.at("two.bin").id);
    SeenFile seen{10, listed.at("one.bin").id};
    EXPECT_TRUE(InputFile(t.path("one.bin"), seen).is_open()) << "the reader knows the listed id";
    EXPECT_FALSE(InputFile(t.path("two.bin"), seen).is_open());
}

// A scan whose root is a folder link goes through it, as a POSIX scan of a
// root link does; a link met inside is never followed.
TEST(Win32Identity, AScanRootThatIsAFolderLinkIsFollowed) {
    const char* fixture = std::getenv("DUSTORA_LINK_FIXTURE");
    if (fixture == nullptr)
        GTEST_SKIP() << "DUSTORA_LINK_FIXTURE is set by scripts/test-windows.sh";
    const auto through = scan(dustora::paths::windows::join(fixture, "root\\to_target"));
    ASSERT_TRUE(through);
    EXPECT_EQ(through->file_count, 1u) << "keep.txt, through the link";
    const auto above = scan(dustora::paths::windows::join(fixture, "root"));
    ASSERT_TRUE(above);
    EXPECT_EQ(above->file_count, 0u);
}
