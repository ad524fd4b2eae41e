#include <gtest/gtest.h>

#include "core/paths.h"

namespace win = dustora::paths::windows;
namespace posix = dustora::paths::posix;

TEST(WindowsPaths, Normalise) {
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
    EXPECT_EQ(win::case_fold("C:\\Users\\ÖMER"), win::case_fold("c:/users/ömer/"));
    EXPECT_TRUE(win::inside("c:\\windows\\System32", "C:\\Windows"));
    EXPECT_TRUE(win::inside("C:\\Windows\\x", "C:\\Windows\\\\"));
    EXPECT_TRUE(win::inside("C:\\x", "C:\\"));
    EXPECT_FALSE(win::inside("C:\\Windows", "C:\\Windows"));
    EXPECT_FALSE(win::inside("C:\\WindowsOld\\x", "C:\\Windows"));
}

TEST(WindowsPaths, Join) {
    EXPECT_EQ(win::join("C:\\", "Users"), "C:\\Users");
    EXPECT_EQ(win::join("C:", "Users"), "C:Users");
    EXPECT_EQ(win::join("C:\\Users", "Ann"), "C:\\Users\\Ann");
    using dustora::paths::display_name;
    using dustora::paths::Style;
    EXPECT_EQ(display_name(Style::windows, "C:\\Users\\Ann"), "Ann");
    EXPECT_EQ(display_name(Style::windows, "C:\\"), "C:\\");
    EXPECT_EQ(display_name(Style::posix, "/"), "/");
}

TEST(Paths, Extension) {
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
