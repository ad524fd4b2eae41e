// The rules for Linux paths, as pure text rules: they run on every platform.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "fileinfo/item_analysis.h"
#include "fileinfo/linux_rules.h"
#include "fileinfo/protection.h"

using namespace dustora::fileinfo;
using dustora::Environment;
using dustora::paths::Style;
using Variables = std::vector<std::pair<std::string, std::string>>;

namespace {

// Ann's Downloads folder has an Arabic name; her music folder is written
// outside her home (so the English default stands); her TMPDIR is private.
const Environment ann(Variables{{"HOME", "/home/ann/"},
                                {"XDG_DOWNLOAD_DIR", "/home/ann/تنزيلات"},
                                {"XDG_MUSIC_DIR", "/etc"},
                                {"XDG_DESKTOP_DIR", "/home/ann"},
                                {"TMPDIR", "/home/ann/tmp"}});

// What the separate rules should say about one path. They are listed together because they must
// agree with each other: a path can be protected without being a system item, such as `/srv`, or a
// system item without being protected, such as `/etc/passwd`.
struct Expected {
    const char* owner;  // owner text, or "none"
    // The name of the verdict: "safe", "review" or "unsafe".
    const char* safe;
    // True for a folder that must not go as a whole, which includes any folder above a protected
    // one. It says nothing about the files inside.
    bool is_protected;
    bool system_item;
    // True only for what lies inside a temporary, cache or crash folder, not for that folder
    // itself.
    bool junk;
};

// Runs each path through all five rules in one environment. The category matters only to the
// verdict; the other rules go by the path alone. Each failure prints the path, since the loop
// gives no other hint of the row.
void expect_rules(const Environment& env,
                  std::initializer_list<std::tuple<const char*, const char*, Expected>> cases) {
    for (const auto& [path, category, want] : cases) {
        const Owner owner = _owner_from_path(path, env, Style::posix);
        // Compares only the owner's name, not the note that comes with it.
        EXPECT_EQ(owner ? owner->first : "none", want.owner) << path;
        EXPECT_EQ(
            std::string(verdict_name(safety_verdict(path, category, env, Style::posix).first)),
            want.safe)
            << path;
        // The set is built anew from `env` for each row, so the home, user and temporary folders
        // of that environment are part of the answer.
        EXPECT_EQ(is_protected(path, _protected_paths(env, Style::posix), Style::posix),
                  want.is_protected)
            << path;
        EXPECT_EQ(_is_system_file(path, env, Style::posix), want.system_item) << path;
        EXPECT_EQ(_is_junk_location(path, env, Style::posix), want.junk) << path;
    }
}

}  // namespace

// Protection covers the folder, and the system rule covers what is in it: `/etc` is both,
// `/etc/passwd` only a system item. Whole components are compared, so `/library` and `/usr2` are
// ordinary folders although they begin like `/lib` and `/usr`.
TEST(LinuxRules, SystemFoldersProgramsAndTheirVerdicts) {
    const char* os = "نظام التشغيل لينكس";
    // Below `/usr/share` the next folder names the program, as with `gimp`, and below
    // `/usr/share/doc` the one after it, as with `bash`. `man`, `locale` and `icons` are shared by
    // many programs, so they stay with the system instead of being shown as programs of those
    // names. The icon of `gimp` is "unsafe" despite its media category, because the system rule
    // comes before the personal ones. `/opt`, `/var/lib/dpkg` and `/snap` show that a path can be
    // "unsafe" with no owner named.
    expect_rules(ann,
                 {
                     {"/usr/bin/ls", "other", {os, "unsafe", false, true, false}},
                     {"/etc/passwd", "other", {os, "unsafe", false, true, false}},
                     {"/etc", "folder", {os, "unsafe", true, true, false}},
                     {"/usr", "folder", {os, "unsafe", true, true, false}},
                     {"/lib64/ld-linux-x86-64.so.2", "other", {os, "unsafe", false, true, false}},
                     {"/boot/vmlinuz", "other", {os, "unsafe", false, true, false}},
                     {"/usr/share/gimp/icon.png",
                      "media",
                      {"برنامج مثبت: gimp", "unsafe", false, true, false}},
                     {"/usr/share/doc/bash/copyright",
                      "other",
                      {"برنامج مثبت: bash", "unsafe", false, true, false}},
                     {"/usr/share/doc", "folder", {os, "unsafe", false, true, false}},
                     {"/usr/share/man/man1/ls.1.gz", "other", {os, "unsafe", false, true, false}},
                     {"/usr/share/locale/ar/LC_MESSAGES/bash.mo",
                      "other",
                      {os, "unsafe", false, true, false}},
                     {"/usr/share/icons/hicolor/48x48/apps/gimp.png",
                      "media",
                      {os, "unsafe", false, true, false}},
                     {"/opt/editor/bin/editor",
                      "other",
                      {"برنامج مثبت: editor", "unsafe", false, true, false}},
                     {"/opt", "folder", {"none", "unsafe", true, true, false}},
                     {"/var/lib/dpkg/status", "other", {"none", "unsafe", false, true, false}},
                     {"/snap/core/1/x", "other", {"none", "unsafe", false, true, false}},
                     {"/library/x.pdf", "doc", {"none", "review", false, false, false}},
                     {"/usr2/x", "other", {"none", "review", false, false, false}},
                     {"/srv/data/film.mkv", "media", {"none", "review", false, false, false}},
                     {"/srv", "folder", {"none", "review", true, false, false}},
                     {"/", "folder", {"none", "review", true, false, false}},
                 });
}

// Each temporary folder is tested in two ways: what is inside is junk and "safe", while the folder
// itself is protected and only up for review, because programs expect it to exist.
TEST(LinuxRules, TemporaryCacheAndCrashFolders) {
    // Junk is decided before ownership. `/home/ann/tmp/x` is in Ann's home and the apport file in
    // a program's data folder, and both keep those owners, yet their verdict is "safe".
    // `/home/ann/tmp` counts only because TMPDIR names it. The thumbnail is a media file, which
    // alone would have given "review".
    expect_rules(
        ann, {
                 {"/tmp/a.txt", "doc", {"none", "safe", false, false, true}},
                 {"/tmp", "folder", {"none", "review", true, false, false}},
                 {"/var/tmp/x", "other", {"none", "safe", false, false, true}},
                 {"/var/tmp", "folder", {"none", "review", true, false, false}},
                 {"/var/crash/app.crash", "other", {"none", "safe", false, false, true}},
                 {"/home/ann/tmp/x", "other", {"ملفاتك الشخصية", "safe", false, false, true}},
                 {"/home/ann/tmp", "folder", {"ملفاتك الشخصية", "review", true, false, false}},
                 {"/home/ann/.cache/thumbnails/large/a.png",
                  "media",
                  {"كاش برنامج: thumbnails", "safe", false, false, true}},
                 {"/home/ann/.cache", "folder", {"ملفاتك الشخصية", "review", true, false, false}},
                 {"/home/ann/.thumbnails/normal/a.png",
                  "media",
                  {"ملفاتك الشخصية", "safe", false, false, true}},
                 {"/home/ann/.local/share/apport/x.crash",
                  "other",
                  {"بيانات برنامج: apport", "safe", false, false, true}},
             });
}

// The most specific owner wins inside the home: key folders, program folders and named user
// folders come before the general label. The home is given as `/home/ann/` in the environment, so
// these rows also show that a slash at its end changes nothing.
TEST(LinuxRules, TheHomeFolderItsProgramsKeysAndUserFolders) {
    // The label for whatever lies in the home and fits no narrower rule.
    const char* mine = "ملفاتك الشخصية";
    // The keys in `.ssh` and `.gnupg` are the one part of the home judged like system files, since
    // losing them can lock the user out. `Templates` is protected but has no label of its own. The
    // name `\xff\xfe` is not valid UTF-8, which Linux allows in file names; it must pass through
    // the rules like any other.
    expect_rules(
        ann, {
                 {"/home/ann", "folder", {mine, "review", true, false, false}},
                 {"/home", "folder", {"none", "review", true, false, false}},
                 {"/home/ann/notes.txt", "doc", {mine, "review", false, false, false}},
                 {"/home/ann/.config", "folder", {mine, "review", true, false, false}},
                 {"/home/ann/.config/gtk-3.0/settings.ini",
                  "other",
                  {"اعدادات برنامج: gtk-3.0", "review", false, false, false}},
                 {"/home/ann/.local", "folder", {mine, "review", true, false, false}},
                 {"/home/ann/.local/share", "folder", {mine, "review", true, false, false}},
                 {"/home/ann/.local/share/game/save.dat",
                  "other",
                  {"بيانات برنامج: game", "review", false, false, false}},
                 {"/home/ann/.var/app/org.gimp.GIMP/config/x",
                  "other",
                  {"تطبيق فلاتباك: org.gimp.GIMP", "review", false, false, false}},
                 {"/home/ann/snap/firefox/common/x",
                  "other",
                  {"تطبيق سناب: firefox", "review", false, false, false}},
                 {"/home/ann/.ssh", "folder", {"مفاتيح الدخول (SSH)", "unsafe", true, true, false}},
                 {"/home/ann/.ssh/known_hosts",
                  "other",
                  {"مفاتيح الدخول (SSH)", "unsafe", false, true, false}},
                 {"/home/ann/.gnupg/private-keys-v1.d/k.key",
                  "other",
                  {"مفاتيح التشفير (GnuPG)", "unsafe", false, true, false}},
                 {"/home/ann/تنزيلات",
                  "folder",
                  {"ملفاتك الشخصية (التنزيلات)", "review", true, false, false}},
                 {"/home/ann/تنزيلات/فيلم.mkv",
                  "media",
                  {"ملفاتك الشخصية (التنزيلات)", "review", false, false, false}},
                 // The XDG name replaces the English default, which is a plain folder.
                 {"/home/ann/Downloads", "folder", {mine, "review", false, false, false}},
                 // A user folder named outside the home, or the home itself, is
                 // not believed: the English default stands.
                 {"/home/ann/Music/a.mp3",
                  "media",
                  {"ملفاتك الشخصية (الموسيقى)", "review", false, false, false}},
                 {"/home/ann/Music",
                  "folder",
                  {"ملفاتك الشخصية (الموسيقى)", "review", true, false, false}},
                 {"/home/ann/Desktop",
                  "folder",
                  {"ملفاتك الشخصية (سطح المكتب)", "review", true, false, false}},
                 {"/home/ann/Templates", "folder", {mine, "review", true, false, false}},
                 // Linux names are case-sensitive, and a separator ends a folder's name.
                 {"/home/ann/DOWNLOADS", "folder", {mine, "review", false, false, false}},
                 {"/HOME/ann", "folder", {"none", "review", false, false, false}},
                 {"/home/annex/x", "other", {"none", "review", false, false, false}},
                 {"/home/ann/\xff\xfe/x.bin", "other", {mine, "review", false, false, false}},
             });
}

// Every value here must count as having no home. Were `/` accepted, each path on the disk would be
// the user's own and `/.ssh/id_rsa` would be taken for the user's keys; the last row checks that
// it is not.
TEST(LinuxRules, AHomeThatIsMissingEmptyRootOrRelativeSpeaksOfNoUser) {
    for (const char* home : {"", "/", "//", "ann", "./x"}) {
        // The download folder is named as `/etc` to show that, without a home to hold it, such a
        // setting is ignored: no user folders are given and `/etc` keeps its system owner.
        const Environment env(Variables{{"HOME", home}, {"XDG_DOWNLOAD_DIR", "/etc"}});
        EXPECT_FALSE(linux_rules::home(env)) << home;
        EXPECT_TRUE(linux_rules::user_folders(env).empty()) << home;
        // The system stays protected and judged without one.
        expect_rules(
            env, {
                     {"/", "folder", {"none", "review", true, false, false}},
                     {"/home", "folder", {"none", "review", true, false, false}},
                     {"/etc/passwd", "other", {"نظام التشغيل لينكس", "unsafe", false, true, false}},
                     {"/etc", "folder", {"نظام التشغيل لينكس", "unsafe", true, true, false}},
                     {"/.ssh/id_rsa", "other", {"none", "review", false, false, false}},
                 });
    }
}

// What lies in a junk folder is offered as "safe" to delete, so the variable is not taken at its
// word. Set to the home itself, it would otherwise turn all of Ann's files into junk.
TEST(LinuxRules, ATemporaryVariableCountsAsJunkOnlyWhenNamedLikeOne) {
    for (const char* temp : {"/home/ann", "/", "/etc", "relative/tmp"}) {
        const Environment env(Variables{{"HOME", "/home/ann"}, {"TMPDIR", temp}});
        EXPECT_FALSE(_is_junk_location("/home/ann/notes.txt", env, Style::posix)) << temp;
        // A temporary folder set to `/` or `/etc` must not weaken the system rule either.
        EXPECT_TRUE(_is_system_file("/etc/passwd", env, Style::posix)) << temp;
    }
    // The last component is `tmp` and the path is absolute, so this one is believed even though it
    // lies outside the usual places.
    const Environment scratch(Variables{{"TMPDIR", "/scratch/tmp"}});
    EXPECT_TRUE(_is_junk_location("/scratch/tmp/x", scratch, Style::posix));
    // `/scratch` is protected because it holds the temporary folder: deleting it would take that
    // folder along.
    EXPECT_TRUE(is_protected("/scratch", _protected_paths(scratch, Style::posix), Style::posix));
}

// Compares the whole set, so a folder added to the rules or dropped from them fails here until the
// list is changed as well. The order of the entries does not matter.
TEST(LinuxRules, TheProtectedSet) {
    // The Arabic download folder stands in place of `/home/ann/Downloads`, which is missing from
    // the list. `Music` and `Desktop` keep their English names, because their variables point
    // outside the home and at the home itself. `/home/ann/tmp` comes from TMPDIR, and the home
    // appears without the slash it was given. Folders above these need no entry of their own,
    // since `is_protected` finds them through what they contain.
    const std::set<std::string> want{
        "/",
        "/bin",
        "/boot",
        "/dev",
        "/etc",
        "/home",
        "/lib",
        "/lib32",
        "/lib64",
        "/libx32",
        "/media",
        "/mnt",
        "/opt",
        "/proc",
        "/root",
        "/run",
        "/sbin",
        "/snap",
        "/srv",
        "/sys",
        "/tmp",
        "/usr",
        "/var",
        "/var/tmp",
        "/home/ann/tmp",
        "/home/ann",
        "/home/ann/.config",
        "/home/ann/.local",
        "/home/ann/.local/share",
        "/home/ann/.cache",
        "/home/ann/.ssh",
        "/home/ann/.gnupg",
        "/home/ann/Desktop",
        "/home/ann/تنزيلات",
        "/home/ann/Documents",
        "/home/ann/Pictures",
        "/home/ann/Videos",
        "/home/ann/Music",
        "/home/ann/Templates",
        "/home/ann/Public",
    };
    EXPECT_EQ(_protected_paths(ann, Style::posix), want);
}

// When the home is a link, the same folder can be reached by a second path. Protecting only the
// name in HOME would leave that other path open to deletion, so the real locations are added to
// the set.
TEST(LinuxRules, AHomeBehindALinkIsProtectedUnderItsRealNameToo) {
    const Environment env(Variables{{"HOME", "/home/ann"}});
    const auto set = with_real_locations(
        _protected_paths(env, Style::posix),
        [](const std::string& path) -> std::optional<std::string> {
            // `/home/ann` is 9 characters long, so `substr(9)` keeps the rest with its slash:
            // `/home/ann/Documents` becomes `/data/ann/Documents`, and the home itself becomes
            // `/data/ann`. The slash in the second test keeps `/home/annex` from being treated as
            // part of the home.
            if (path == "/home/ann" || path.starts_with("/home/ann/"))
                return "/data/ann" + path.substr(9);
            // No real location to add, as for `/etc` here; such an entry simply brings no second
            // name.
            return std::nullopt;
        },
        Style::posix);
    EXPECT_TRUE(is_protected("/data/ann", set, Style::posix));
    EXPECT_TRUE(is_protected("/data/ann/Documents", set, Style::posix));
    // Protected only as a folder above `/data/ann`. Its neighbour `/data/other`, checked last,
    // holds nothing protected and stays free.
    EXPECT_TRUE(is_protected("/data", set, Style::posix));
    // As with the usual names, the folder is protected but a file inside it can still be removed.
    EXPECT_FALSE(is_protected("/data/ann/Documents/a.pdf", set, Style::posix));
    EXPECT_FALSE(is_protected("/data/other", set, Style::posix));
}
