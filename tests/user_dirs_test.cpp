/*
 * Feeds parse_user_dirs good and malformed lines together and checks that the good ones come back
 * in file order, with $HOME replaced by the given home.
 */
#include <gtest/gtest.h>

#include "core/user_dirs.h"

using dustora::parse_user_dirs;
using Folders = std::vector<std::pair<std::string, std::string>>;

TEST(UserDirs, LocalisedNamesHomeExpandedAndBadLinesPassedOver) {
    const char* text =
        "# written by the desktop\n"
        "XDG_DESKTOP_DIR=\"$HOME/سطح المكتب\"\n"
        "  XDG_DOWNLOAD_DIR=\"$HOME/تنزيلات\"  \n"
        "XDG_MUSIC_DIR=\"/srv/music/\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/a \\\"b\\\"\"\n"
        "XDG_PUBLICSHARE_DIR=\"$HOME\"\n"
        "XDG_TEMPLATES_DIR=\"$HOMEX/t\"\n"
        "XDG_PICTURES_DIR=relative\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n"
        "XDG_NOTES_DIR=\"notes\"\n"
        "XDG_EXTRA_DIR=\"$HOME/x\" trailing\n"
        "PATH=\"/usr/bin\"\n"
        "XDG_CACHE_DIR=\"$HOME/../../etc\"\n"
        "\xff\xfe=\"\xff\"\n"
        "no equals sign\n";
    const Folders want{
        {"XDG_DESKTOP_DIR", "/home/ann/سطح المكتب"},
        {"XDG_DOWNLOAD_DIR", "/home/ann/تنزيلات"},
        {"XDG_MUSIC_DIR", "/srv/music"},
        {"XDG_VIDEOS_DIR", "/home/ann/a \"b\""},
        {"XDG_PUBLICSHARE_DIR", "/home/ann"},
        {"XDG_CACHE_DIR", "/etc"},
    };
    EXPECT_EQ(parse_user_dirs(text, "/home/ann"), want);
    // With no home known the line is dropped, rather than yielding "/Desktop".
    EXPECT_EQ(parse_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""), Folders{});
    EXPECT_EQ(parse_user_dirs("", "/home/ann"), Folders{});
}
