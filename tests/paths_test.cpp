/*
 * Pins down path handling as pure text for two sets of rules, Windows and POSIX, without touching
 * a disk. Normalising, joining and taking a parent give the spelling of a path, while case folding
 * and the inside test compare paths. The Windows rules accept both slashes and ignore case; the
 * POSIX ones keep case. Roots are the recurring edge, since a root must keep its separator and has
 * no parent but itself.
 */
#include <gtest/gtest.h>

#include "core/paths.h"

namespace win = dustora::paths::windows;
namespace posix = dustora::paths::posix;

TEST(WindowsPaths, Normalise) {
    // A ".." cancels the name before it, cannot climb above a root, and is kept when a relative
    // path runs out of names: in a\\..\\..\\b the first one removes "a" and the second stays,
    // giving ..\\b. "C:" gains no backslash, because without one it means the drive's current
    // folder.
    const std::pair<const char*, const char*> cases[] = {
        {"C:/Users//Ann/./Docs/../Music", "C:\\Users\\Ann\\Music"},
        {"C:\\", "C:\\"},
        {"C:", "C:"},
        {"C:\\..\\Windows", "C:\\Windows"},
        {"a\\..\\..\\b", "..\\b"},
        {"\\\\server\\share\\x\\..\\y", "\\\\server\\share\\y"},
        {"D:\\Games\\", "D:\\Games"},
        {"", "."},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(win::normalise(in), want) << in;
    }
}

TEST(WindowsPaths, CaseFoldAndInside) {
    // Folding also unifies slashes and drops the trailing one, and it must reach letters beyond
    // ASCII such as Ö.
    EXPECT_EQ(win::case_fold("C:\\Users\\ÖMER"), win::case_fold("c:/users/ömer/"));
    EXPECT_TRUE(win::inside("c:\\windows\\System32", "C:\\Windows"));
    EXPECT_TRUE(win::inside("C:\\Windows\\x", "C:\\Windows\\\\"));
    EXPECT_TRUE(win::inside("C:\\x", "C:\\"));
    // The test is strict: a folder is not inside itself.
    EXPECT_FALSE(win::inside("C:\\Windows", "C:\\Windows"));
    // A shared prefix is not enough; the match has to end at a separator.
    EXPECT_FALSE(win::inside("C:\\WindowsOld\\x", "C:\\Windows"));
}

TEST(WindowsPaths, Join) {
    EXPECT_EQ(win::join("C:\\", "Users"), "C:\\Users");
    // Adding a separator here would change a drive-relative path into an absolute one.
    EXPECT_EQ(win::join("C:", "Users"), "C:Users");
    EXPECT_EQ(win::join("C:\\Users", "Ann"), "C:\\Users\\Ann");
    using dustora::paths::display_name;
    using dustora::paths::Style;
    EXPECT_EQ(display_name(Style::windows, "C:\\Users\\Ann"), "Ann");
    EXPECT_EQ(display_name(Style::windows, "C:\\"), "C:\\");
    EXPECT_EQ(display_name(Style::posix, "/"), "/");
}

TEST(Paths, Extension) {
    // Only the last dot of the last component counts, and the result is lower case: a.tar.gz gives
    // gz, and the dot in dir.d is passed over for the one in Film.MKV.
    const std::pair<const char*, const char*> cases[] = {
        {"a.tar.gz", "gz"}, {"Setup.EXE", "exe"},
        {".log", ""},       {"notes.", ""},
        {"README", ""},     {"..hidden.TXT", "txt"},
        {"dir.d/file", ""}, {"C:\\dir.d\\Film.MKV", "mkv"},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(win::extension(in), want) << in;
    }
    EXPECT_EQ(posix::extension("/x.d/Film.MKV"), "mkv");
    EXPECT_EQ(posix::extension("/x.d/file"), "");
}

TEST(PosixPaths, NormaliseJoinInside) {
    EXPECT_EQ(posix::normalise("/home//ann/./x/../y/"), "/home/ann/y");
    EXPECT_EQ(posix::normalise("/.."), "/");
    EXPECT_EQ(posix::join("/", "home"), "/home");
    EXPECT_EQ(posix::join("/home", "ann"), "/home/ann");
    EXPECT_TRUE(posix::inside("/home/ann", "/home/"));
    EXPECT_TRUE(posix::inside("/etc", "/"));
    EXPECT_FALSE(posix::inside("/Home/ann", "/home"));
    EXPECT_FALSE(posix::inside("/homework", "/home"));
    EXPECT_EQ(posix::parent("/home/ann"), "/home");
    EXPECT_EQ(posix::parent("/home"), "/");
    // A bare name has the current folder as its parent here, whereas the Windows version returns
    // the name itself.
    EXPECT_EQ(posix::parent("file"), ".");
    EXPECT_EQ(posix::parent("/"), "/");
}

TEST(WindowsPaths, ParentKeepsADriveRootWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Data\\A", "D:\\Data"},
        {"D:\\Data", "D:\\"},
        {"D:\\", "D:\\"},
        {"\\\\server\\share\\x", "\\\\server\\share"},
        {"name", "name"},
    };
    for (const auto& [path, want] : cases)
        EXPECT_EQ(dustora::paths::windows::parent(path), want) << path;
}

TEST(Paths, ItemPlaceSplitsAnAbsolutePathIntoFolderAndName) {
    using dustora::paths::item_place;
    using dustora::paths::Style;
    struct Case {
        Style style;
        const char* path;
        const char* folder;  // nullptr: no place
        const char* name;
    };
    const Case cases[] = {
        {Style::posix, "/home/ann/Documents/", "/home/ann", "Documents"},
        {Style::posix, "/a//b/./c", "/a/b", "c"},
        {Style::posix, "/top", "/", "top"},
        {Style::posix, "/", nullptr, nullptr},
        {Style::posix, "relative/x", nullptr, nullptr},
        {Style::windows, "C:\\Users\\ann\\x.", "C:\\Users\\ann", "x."},
        {Style::windows, "c:/data", "c:\\", "data"},
        {Style::windows, "D:\\", nullptr, nullptr},
        {Style::windows, "D:", nullptr, nullptr},
        {Style::windows, "folder\\x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto place = item_place(c.style, c.path);
        // This has to be fatal: the comparisons below would otherwise read a null folder or name
        // when a place is returned unexpectedly.
        ASSERT_EQ(place.has_value(), c.folder != nullptr) << c.path;
        if (place) {
            EXPECT_EQ(place->folder, c.folder) << c.path;
            EXPECT_EQ(place->name, c.name) << c.path;
        }
    }
}
