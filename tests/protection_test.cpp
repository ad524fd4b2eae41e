/*
 * Checks which Windows paths may not be deleted and which count as system files. The environment
 * variables of a made-up user are turned into a list of protected folders, and a path is then
 * tested against that list. The system-file test reads the environment directly and judges a path
 * by its components. All of it works on text with the style passed in, so no such folders need to
 * exist.
 */
#include <gtest/gtest.h>

#include "fileinfo/protection.h"

using namespace dustora::fileinfo;
using dustora::Environment;
using dustora::paths::Style;
using Variables = std::vector<std::pair<std::string, std::string>>;

namespace {

// Tests change entries by position, so the order matters: index 2 is the temp folder. Its
// lower-case name also checks that variables are found whatever their case.
Variables user1() {
    return {{"USERPROFILE", "C:\\Users\\user1"},
            {"LOCALAPPDATA", "C:\\Users\\user1\\AppData\\Local"},
            {"temp", "C:\\Users\\user1\\AppData\\Local\\Temp"},
            {"TMP", "C:\\Users\\user1\\AppData\\Local\\Temp"},
            {"SystemRoot", "C:\\Windows"}};
}

// Builds the list anew from the given variables on each call, so cases share no state.
bool protected_in(const Variables& vars, const char* path) {
    return is_protected(path, _protected_paths(Environment(vars), Style::windows), Style::windows);
}

}  // namespace

TEST(Protection, ProtectedFoldersAndTheirAncestors) {
    // A protected folder and every folder above it are refused, but not what lies inside: Desktop
    // is protected, Desktop\\report.docx is not. Whole components are compared, so C:\\Program
    // does not match Program Files. Drive roots are refused even for drives that no variable
    // mentions.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Users\\user1\\Desktop", true},
        {"C:\\Users\\user1\\Desktop\\report.docx", false},
        {"c:/users/USER1/desktop", true},
        {"C:\\Users\\user1\\AppData\\Local\\Temp", true},
        {"C:\\Users\\user1\\AppData\\Local\\Temp\\a.tmp", false},
        {"D:", true},
        {"d:\\", true},
        {"Z:\\", true},
        {"D:\\Data", false},
        {"C:\\Users\\user1\\AppData", true},
        {"C:\\Users", true},
        {"C:\\Users\\user1", true},
        {"C:\\Program", false},
        {"C:\\Users2", false},
        {"C:\\Program Files (x86)\\", true},
        {"C:\\Users\\user1\\OneDrive", true},
        {"C:\\Users\\user1\\3D Objects", true},
        {"C:\\Users\\user1\\AppData\\Roaming", true},
        {"C:\\Users\\user1\\AppData\\Roaming\\App", false},
        // Names Windows opens as another: the folder reached is what counts.
        {"C:\\Users\\user1\\Desktop.", true},
        {"C:\\Users\\user1\\Desktop. .", true},
        {"C:\\Users\\user1\\Documents \\", true},
        {"C:\\Users.\\user1", true},
        {"C:\\Users\\user1\\Desktop..", true},
        {"C:\\Users\\user1\\Desktop.\\a.txt", false},
        {"C:\\Users\\user1\\Desktop.x", false},
    };
    for (const auto& [path, want] : cases) {
        EXPECT_EQ(protected_in(user1(), path), want) << path;
    }
}

TEST(Protection, TempElsewhereOneDriveAndMissingProfile) {
    Variables scratch = user1();
    // TMP still names the old folder, so D:\\Scratch can only be protected as the parent of this
    // one.
    scratch[2].second = "D:\\Scratch\\tmp";
    EXPECT_TRUE(protected_in(scratch, "D:\\Scratch"));
    EXPECT_FALSE(protected_in(scratch, "D:\\Scratch\\tmp\\a.txt"));

    Variables one_drive = user1();
    one_drive.emplace_back("OneDrive", "C:\\Users\\user1\\OneDrive");
    // Setting the variable extends protection to the user folders below OneDrive. Without it, as
    // the last check shows, just the OneDrive folder itself is covered.
    EXPECT_TRUE(protected_in(one_drive, "C:\\Users\\user1\\OneDrive\\Documents"));
    EXPECT_TRUE(protected_in(one_drive, "C:\\Users\\user1\\OneDrive\\AppData"));
    EXPECT_FALSE(protected_in(user1(), "C:\\Users\\user1\\OneDrive\\Documents"));

    const auto bare = _protected_paths(Environment(), Style::windows);
    EXPECT_EQ(bare.size(), 5u);
    // Five fixed, the profile, local app data and temp, fourteen user folders,
    // LocalLow and Roaming; SystemRoot, TMP and AppData\Local repeat others.
    EXPECT_EQ(_protected_paths(Environment(user1()), Style::windows).size(), 5u + 3 + 14 + 2);
}

TEST(Protection, SystemFiles) {
    const Environment env(user1());
    // System folder names count on other drives and at depth, as in D:\\Backup\\Program Files.
    // Contents of Temp or cache folders are exempt, yet C:\\Windows\\Temp itself is not.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Windows\\System32\\drivers\\x.sys", true},
        {"C:\\Windows\\Temp\\setup.log", false},
        {"C:\\Windows\\Temp", true},
        {"C:\\Windows.old\\file.dll", true},
        {"D:\\Backup\\Program Files\\app.exe", true},
        {"C:\\Program Files\\App\\cache\\data.bin", false},
        {"D:\\Films\\a.mkv", false},
    };
    for (const auto& [path, want] : cases) {
        EXPECT_EQ(_is_system_file(path, env, Style::windows), want) << path;
    }
    const Environment other(Variables{{"SystemRoot", "D:\\WIN"}});
    // The Windows folder is looked for on the drive of SystemRoot, here D:, so the same folder on
    // C: is no system location.
    EXPECT_TRUE(_is_system_file("D:\\Windows\\x", other, Style::windows));
    EXPECT_FALSE(_is_system_file("C:\\Windows\\x", other, Style::windows));
    // The protected list is independent of that: C:\\Windows stays on it although SystemRoot
    // points elsewhere.
    EXPECT_TRUE(
        is_protected("C:\\Windows", _protected_paths(other, Style::windows), Style::windows));
    const Environment blank(Variables{{"SystemRoot", ""}});
    EXPECT_FALSE(_is_system_file("D:\\Films\\a.mkv", blank, Style::windows));
    EXPECT_FALSE(_is_system_file("/home/ann/a.mkv", blank, Style::posix));
}
