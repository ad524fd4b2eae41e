#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cleaner/cleaner.h"
#include "cleaner/permanent_delete.h"
#include "core/paths.h"
#include "fileinfo/publisher_info.h"
#include "fixture_tree.h"
#include "gate_paths.h"
#include "list_folder.h"
#include "platform/opened_folder.h"
#include "platform/platform.h"
#include "platform/report_command.h"
#include "platform/win32/wide.h"
#include "scan/scan_engine.h"

using namespace dustora::platform;
using dustora::testing::FixtureTree;
namespace fs = std::filesystem;

using dustora::testing::list_folder;

TEST(Win32Platform, ListingKindsAndSizes) {
    FixtureTree t;
    t.file("f.bin", 1234);
    t.folder("sub");
    const auto entries = list_folder(t.root());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("f.bin").kind, EntryKind::file);
    EXPECT_EQ(entries.at("f.bin").size, 1234u);
    EXPECT_EQ(entries.at("sub").kind, EntryKind::folder);
}

// The listing tells each entry's allocated size and file id without opening
// it; a second name made with CreateHardLinkW has the same id, and a scan
// counts its space once.
TEST(Win32Platform, ListingGivesAllocatedSizesAndFileIds) {
    FixtureTree t;
    t.file("a/empty.bin", 0);
    // Written, not only sized, so that its blocks are allocated.
    std::ofstream(fs::path(win32::api_path(t.path("a/data.bin"))), std::ios::binary)
        << std::string(100000, 'x');
    t.folder("b");
    ASSERT_TRUE(CreateHardLinkW(win32::api_path(t.path("b/same.bin")).c_str(),
                                win32::api_path(t.path("a/data.bin")).c_str(), nullptr));
    const auto a = list_folder(t.path("a"));
    const auto b = list_folder(t.path("b"));
    const DirEntry& data = a.at("data.bin");
    EXPECT_GE(data.disk_size, 100000u);
    EXPECT_EQ(a.at("empty.bin").disk_size, 0u);
    EXPECT_TRUE(data.id.known());
    EXPECT_EQ(b.at("same.bin").id, data.id);
    EXPECT_NE(a.at("empty.bin").id, data.id);
    // A file's status tells the same space, and its two names.
    const auto status = dustora::platform::file_status(t.path("b/same.bin"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->disk_size, data.disk_size);
    EXPECT_EQ(status->links, 2u);

    auto q = std::make_shared<dustora::scan::ScanQueue>();
    dustora::scan::ScanEngine(t.root(), q, std::make_shared<dustora::scan::StopFlag>(false)).run();
    std::optional<dustora::scan::ScanResult> result;
    while (auto m = q->take()) {
        if (auto* done = std::get_if<dustora::scan::ScanDone>(&*m))
            result = std::move(done->result);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->total_bytes, 200000u) << "both names count in the length";
    // The folders' own space comes from the root's listing.
    const auto root = list_folder(t.root());
    const std::uint64_t folders = root.at("a").disk_size + root.at("b").disk_size;
    EXPECT_EQ(result->dir_disk_sizes.at(t.path("a")) + result->dir_disk_sizes.at(t.path("b")),
              folders + data.disk_size)
        << "one name's space on disk";
    EXPECT_EQ(result->total_disk_bytes, folders + data.disk_size);
}

// Wine makes no folder link through its own API, so scripts/test-windows.sh
// makes one in the prefix's drive (a host symbolic link, which Wine reports
// as a reparse point) and names the folder in DUSTORA_LINK_FIXTURE:
// root\to_target is a link to target\, which holds keep.txt.
TEST(Win32Platform, FolderLinksAreListedAsLinksAndRemovedAsLinks) {
    const char* fixture = std::getenv("DUSTORA_LINK_FIXTURE");
    if (fixture == nullptr)
        GTEST_SKIP() << "DUSTORA_LINK_FIXTURE is set by scripts/test-windows.sh";
    const std::string root = dustora::paths::windows::join(fixture, "root");
    const auto entries = list_folder(root);
    ASSERT_EQ(entries.count("to_target"), 1u);
    EXPECT_EQ(entries.at("to_target").kind, EntryKind::link);
    EXPECT_TRUE(entries.at("to_target").attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(dustora::cleaner::measure(root).second, 0u) << "a link is never followed";
    // Windows removes a junction with RemoveDirectoryW; Wine cannot remove a
    // host link at all. Either way the target must keep its contents.
    dustora::cleaner::clear(root);
    EXPECT_TRUE(exists(dustora::paths::windows::join(fixture, "target\\keep.txt")));
    // Chosen by itself, the link is a link too, and deleting it never
    // empties its target.
    const OpenedFolder folder(root, true);
    ASSERT_TRUE(folder.item("to_target"));
    EXPECT_EQ(folder.item("to_target")->kind, EntryKind::link);
    dustora::cleaner::delete_permanently(folder, "to_target");
    EXPECT_TRUE(exists(dustora::paths::windows::join(fixture, "target\\keep.txt")));
}

TEST(Win32Platform, ReadOnlyFilesAreClearedAndDeleted) {
    FixtureTree t;
    t.file("root/ro.tmp", 10);
    ASSERT_TRUE(SetFileAttributesW(fs::path(t.path("root/ro.tmp")).wstring().c_str(),
                                   FILE_ATTRIBUTE_READONLY));
    const auto r = dustora::cleaner::clear(t.path("root"));
    EXPECT_EQ(r.deleted, 1u);
    EXPECT_EQ(r.skipped, 0u);
    EXPECT_FALSE(fs::exists(t.path("root/ro.tmp")));
}

TEST(Win32Platform, LongPathsAndOddNames) {
    FixtureTree t;
    std::string deep = t.root();
    for (int i = 0; i < 8; ++i) {
        deep = dustora::paths::windows::join(deep, std::string(40, static_cast<char>('a' + i)));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + fs::path(deep).wstring()).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }
    ASSERT_GT(deep.size(), 300u);
    const std::string arabic = dustora::paths::windows::join(deep, "ملف عربي.txt");
    {
        std::ofstream out(
            fs::path(L"\\\\?\\" + fs::path(std::u8string(arabic.begin(), arabic.end())).wstring()),
            std::ios::binary);
        out << "hello";
    }
    EXPECT_TRUE(exists(arabic));
    const auto status = file_status(arabic);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->size, 5u);
    const auto entries = list_folder(deep);
    ASSERT_EQ(entries.count("ملف عربي.txt"), 1u);
    const auto usage = dustora::cleaner::measure(t.root());
    EXPECT_EQ(usage, (std::pair<std::uint64_t, std::uint64_t>(5, 1)));
}

TEST(Win32Platform, VersionResourceThroughTheVersionLibrary) {
    const auto record = dustora::fileinfo::get_publisher_info(PE_FIXTURES "/versioned.exe");
    EXPECT_EQ(record.at("CompanyName"), "Acme Tools");
    EXPECT_EQ(record.at("FileVersion"), "1.2.3.4");
    EXPECT_EQ(
        dustora::fileinfo::get_publisher_info(PE_FIXTURES "/two_languages.dll").at("CompanyName"),
        "Erste GmbH");
}

TEST(Win32Platform, DrivesTempIdentityAndEnvironment) {
    const auto drives = list_drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().root.size(), 3u);
    EXPECT_EQ(drives.front().root.substr(1), ":\\");
    EXPECT_GE(drives.front().total, drives.front().free);

    EXPECT_TRUE(is_directory(default_temp_dir()));
    FixtureTree t;
    t.file("a", 1);
    ASSERT_TRUE(CreateHardLinkW(fs::path(t.path("b")).wstring().c_str(),
                                fs::path(t.path("a")).wstring().c_str(), nullptr));
    EXPECT_EQ(file_identity(t.path("a")), file_identity(t.path("b")));
    EXPECT_TRUE(current_environment().get("systemroot").has_value());
}

// "x." and "x " are items of their own: the API would open "x" for them
// by path, so a deletion that went by path would take the namesake.
TEST(Win32Platform, NamesEndingInADotOrASpaceAreDeletedAsThemselves) {
    FixtureTree t;
    t.file("x", 3);
    t.file("y", 3);
    t.file("d/inner.txt", 3);
    const auto make = [&](const std::string& rel, bool folder) {
        const std::wstring exact = L"\\\\?\\" + fs::path(t.path(rel)).wstring();
        if (folder)
            return CreateDirectoryW(exact.c_str(), nullptr) != 0;
        const HANDLE h = CreateFileW(exact.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    };
    ASSERT_TRUE(make("x.", false));
    ASSERT_TRUE(make("y ", false));
    ASSERT_TRUE(make("d.", true));
    for (const char* rel : {"x.", "y ", "d."})
        EXPECT_EQ(dustora::testing::delete_path(t.path(rel)), std::nullopt) << rel;
    const auto left = list_folder(t.root());
    EXPECT_EQ(left.size(), 3u);
    for (const char* kept : {"x", "y", "d"})
        EXPECT_EQ(left.count(kept), 1u) << kept;
    EXPECT_TRUE(exists(t.path("d/inner.txt")));
}

// scripts/test-windows.sh gives Wine a Recycle Bin of its own (a private
// XDG_DATA_HOME), so emptying it here empties nobody's real bin.
TEST(Win32Platform, RecycleBinRoundTrip) {
    if (std::getenv("DUSTORA_PRIVATE_RECYCLE_BIN") == nullptr) {
        GTEST_SKIP() << "needs the private Recycle Bin of scripts/test-windows.sh";
    }
    FixtureTree t;
    t.file("doomed.txt", 4096);
    const dustora::Environment env;
    ASSERT_TRUE(dustora::cleaner::empty_recycle_bin(env).all_gone());
    const auto before = dustora::cleaner::recycle_bin_info(env);
    EXPECT_EQ(dustora::testing::trash_path(t.path("doomed.txt"), env), std::nullopt);
    EXPECT_FALSE(exists(t.path("doomed.txt")));
    const auto after = dustora::cleaner::recycle_bin_info(env);
    EXPECT_EQ(after.second, before.second + 1);
    EXPECT_TRUE(dustora::cleaner::empty_recycle_bin(env).all_gone());
    EXPECT_EQ(dustora::cleaner::recycle_bin_info(env).second, 0u);

    EXPECT_TRUE(dustora::testing::trash_path("relative\\name.txt", env).has_value());
    EXPECT_TRUE(dustora::testing::trash_path(t.path("missing.txt"), env).has_value());

    // Names Windows opens as another item never reach the shell.
    t.file("kept.txt", 10);
    for (const char* rewritten : {".", " ", ". .", "..."}) {
        const std::string path = t.path("kept.txt") + rewritten;
        EXPECT_TRUE(dustora::testing::trash_path(path, env).has_value()) << path;
    }
    EXPECT_TRUE(exists(t.path("kept.txt")));
    EXPECT_EQ(dustora::cleaner::recycle_bin_info(env).second, 0u);
}

TEST(Win32Platform, AReportToolIsReadOnlyWhenItEndsWellWithinItsLimit) {
    using namespace std::chrono_literals;
    EXPECT_EQ(run_report("cmd /c echo report-line", 5s), "report-line\r\n");
    EXPECT_EQ(run_report("cmd /c exit 3", 5s), std::nullopt);
    EXPECT_EQ(run_report("no-such-report-tool", 5s), std::nullopt);
    // A tool that outlives its limit is ended and gives nothing.
    EXPECT_EQ(run_report("cmd /c for /l %i in (1,1,2000000000) do @rem", 300ms), std::nullopt);
}
