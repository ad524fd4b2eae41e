/*
 * Pins down which folders are offered for junk cleaning, in what order and under which label. The
 * first tests build a list from a hand-made Environment and an explicit path style, so the Windows
 * and Linux lists can be checked on either platform. The later ones give expand_candidates
 * patterns over a real fixture tree and look at which folders come back. Both kinds flatten the
 * list through paths_of before comparing.
 */
#include <gtest/gtest.h>

#include "cleaner/junk_candidates.h"
#include "fixture_tree.h"

using namespace dustora::cleaner;
using dustora::Environment;
using dustora::paths::Style;
using Variables = std::vector<std::pair<std::string, std::string>>;

namespace {

// Marks review entries with a suffix, so one string comparison covers path, kind and order
// together.
std::vector<std::string> paths_of(const std::vector<JunkCandidate>& list) {
    std::vector<std::string> out;
    for (const JunkCandidate& c : list)
        out.push_back(c.path + (c.kind == JunkKind::review ? " (review)" : ""));
    return out;
}

}  // namespace

TEST(JunkCandidates, WindowsVariablesExpandedAndUnsetOnesKept) {
    // USERPROFILE is left unset on purpose, so its name must survive unexpanded in the first and
    // last paths.
    const Environment env(Variables{{"TEMP", "%USERPROFILE%\\AppData\\Local\\Temp"},
                                    {"SystemRoot", "C:\\Windows"},
                                    {"LOCALAPPDATA", "C:\\Users\\Ann\\AppData\\Local"}});
    const auto list = junk_candidates(env, Style::windows);
    const std::vector<std::string> want{
        "%USERPROFILE%\\AppData\\Local\\Temp",
        "C:\\Windows\\Temp",
        "C:\\Users\\Ann\\AppData\\Local\\Temp",
        "C:\\Users\\Ann\\AppData\\Local\\Microsoft\\Windows\\INetCache",
        "C:\\Users\\Ann\\AppData\\Local\\CrashDumps",
        "C:\\Users\\Ann\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache",
        "C:\\Users\\Ann\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache",
        "C:\\Users\\Ann\\AppData\\Local\\pip\\cache",
        "C:\\Users\\Ann\\AppData\\Local\\NVIDIA\\DXCache",
        "%USERPROFILE%\\Downloads (review)",
    };
    EXPECT_EQ(paths_of(list), want);
    EXPECT_EQ(list[0].label, "ملفات مؤقتة للمستخدم");
    // Labels are checked by position, which ties these indexes to the order of the list above.
    EXPECT_EQ(list[8].label, "كاش انفيديا");
    EXPECT_EQ(list[9].label, "التنزيلات راجعها بنفسك");
    // Without TEMP the first entry stays in the list with an empty path, so the later entries keep
    // their positions.
    EXPECT_EQ(junk_candidates(Environment(), Style::windows)[0].path, "");
    // None of these ends in a temporary folder's name. The last has tmp in the middle, but its
    // final part is keep, so it is refused as well.
    for (const char* temp : {"C:\\Users\\Ann", "D:\\", "C:\\Data\\tmp\\keep"}) {
        EXPECT_EQ(junk_candidates(Environment(Variables{{"TEMP", temp}}), Style::windows)[0].path,
                  "")
            << "never offered for emptying: " << temp;
    }
    // A numbered folder directly below tmp is accepted, although its own last part is just 2.
    EXPECT_EQ(
        junk_candidates(Environment(Variables{{"TEMP", "D:\\Scratch\\tmp\\2"}}), Style::windows)[0]
            .path,
        "D:\\Scratch\\tmp\\2");
}

TEST(JunkCandidates, LinuxHomeSystemAndUserFolders) {
    // All three variables differ from the defaults, so a fixed /tmp or Downloads in the result
    // would show that a variable was ignored.
    const Environment env(Variables{{"HOME", "/home/ann"},
                                    {"TMPDIR", "/run/user/1000/tmp"},
                                    {"XDG_DOWNLOAD_DIR", "/home/ann/تنزيلات"}});
    const std::vector<std::string> want{
        "/run/user/1000/tmp",
        "/var/tmp",
        "/home/ann/.cache/thumbnails",
        "/home/ann/.thumbnails",
        "/home/ann/.cache/mozilla/firefox/*/cache2",
        "/home/ann/.cache/google-chrome/*/Cache",
        "/home/ann/.cache/chromium/*/Cache",
        "/home/ann/.cache/pip",
        "/home/ann/.local/share/apport",
        "/var/crash",
        "/home/ann/تنزيلات (review)",
    };
    EXPECT_EQ(paths_of(junk_candidates(env, Style::posix)), want);

    // A TMPDIR not named like a temporary folder is never offered for
    // emptying, and without a home only the system's folders remain.
    for (const char* temp : {"/home/ann", "/", "tmp"}) {
        // HOME set to the root counts as no home, which removes the per-user entries, and the
        // refused TMPDIR falls back to /tmp.
        const Environment odd(Variables{{"HOME", "/"}, {"TMPDIR", temp}});
        EXPECT_EQ(paths_of(junk_candidates(odd, Style::posix)),
                  (std::vector<std::string>{"/tmp", "/var/tmp", "/var/crash"}))
            << temp;
    }
}

#ifndef _WIN32
TEST(JunkCandidates, EachProfileFolderOfABrowserIsMeasured) {
    dustora::testing::FixtureTree t;
    t.folder("cache/chromium/Default/Cache");
    t.folder("cache/chromium/Profile 1/Cache");
    // A plain file beside the profiles, which the star must pass over.
    t.file("cache/chromium/Local State", 10);
    t.folder("cache/pip");
    // The star stands for one folder level. The first pattern gives two paths, the second has no
    // star and stays as it is, and the third matches nothing and drops out.
    const auto list = expand_candidates({{t.path("cache/chromium/*/Cache"), "x", JunkKind::clean},
                                         {t.path("cache/pip"), "y", JunkKind::clean},
                                         {t.path("missing/*/Cache"), "z", JunkKind::clean}});
    EXPECT_EQ(paths_of(list), (std::vector<std::string>{t.path("cache/chromium/Default/Cache"),
                                                        t.path("cache/chromium/Profile 1/Cache"),
                                                        t.path("cache/pip")}));
    // Index 1 is the second path made from the first pattern, so this shows that the label is
    // carried to every match.
    EXPECT_EQ(list[1].label, "x");
}

TEST(JunkCandidates, AProfileOrCacheThatIsALinkIsNotOffered) {
    dustora::testing::FixtureTree t;
    t.folder("docs/webproj/cache2");
    t.folder("docs/pictures");
    t.folder("firefox/good.default/cache2");
    // The profile itself is the link here. Following it would offer docs/webproj/cache2, a folder
    // outside the browser's tree.
    t.symlink(t.path("docs/webproj"), "firefox/abc.default");
    t.folder("firefox/odd.default");
    // Here the profile is real and its cache2 is the link, so the check has to cover the last part
    // of the path as well as the starred one.
    t.symlink(t.path("docs/pictures"), "firefox/odd.default/cache2");
    const auto list = expand_candidates({{t.path("firefox/*/cache2"), "x", JunkKind::clean}});
    EXPECT_EQ(paths_of(list), (std::vector<std::string>{t.path("firefox/good.default/cache2")}));
}
#endif
