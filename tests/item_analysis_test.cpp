/*
 * Checks what the program tells a user about one path: who owns it, whether it lies in a junk
 * folder, what the verdict on deleting it is, and the full record that `analyze` builds. The
 * owner, junk and verdict tests pass a path, an environment and a path style as plain values, so
 * they need no real files and give the same answer on every platform. The `analyze` tests create
 * real files, links and program headers in a temporary tree, because that function reads the disk.
 * The expected Arabic texts are compared exactly, so rewording a message means changing it here
 * too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fileinfo/item_analysis.h"
#include "fixture_tree.h"

using namespace dustora::fileinfo;
using dustora::Environment;
using dustora::paths::Style;
using dustora::testing::FixtureTree;

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// The system root equals the one used when none is set, but the profile has no such default:
// without it the rows for the user's own folders would all get "none", as the test with a bare
// environment shows.
const Environment windows_env(Variables{{"SYSTEMROOT", "C:\\Windows"},
                                        {"UserProfile", "C:\\Users\\Ann"}});

std::string owner_of(const std::string& path, const Environment& env = windows_env) {
    // The style is passed by hand, so backslashes, drive letters and case are handled the Windows
    // way even when the test runs elsewhere.
    const Owner owner = _owner_from_path(path, env, Style::windows);
    // Joins the owner and its note into one string, so a single comparison covers both; a path
    // that no rule claims becomes "none".
    return owner ? owner->first + " | " + owner->second : "none";
}

}  // namespace

// Case and the direction of slashes do not matter, and `Program Files` is recognised below another
// folder too, as in a backup on D:. The program is named after the next folder down, so
// `C:\Program Files` alone names none. `Microsoft` and `Package Cache` under ProgramData are not
// taken for program names, while `Temp` and `Microsoft` under AppData fall back to the general
// application data owner. A path in the profile that fits no narrower rule is still the user's
// own.
TEST(OwnerRules, WindowsPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Windows\\Temp\\x.tmp", "نظام التشغيل ويندوز | هذا ملف تابع لنظام ويندوز، لا تحذفه."},
        {"c:/windows/system32/drivers/a.sys",
         "نظام التشغيل ويندوز | هذا ملف تابع لنظام ويندوز، لا تحذفه."},
        {"C:\\Program Files (x86)\\Acme\\acme.exe",
         "برنامج مثبت: Acme | ملف تابع لبرنامج مثبت، احذفه من خلال ازالة البرامج وليس يدويا."},
        {"D:\\Backup\\Program Files\\Tool\\t.dll",
         "برنامج مثبت: Tool | ملف تابع لبرنامج مثبت، احذفه من خلال ازالة البرامج وليس يدويا."},
        {"C:\\Program Files", "none"},
        {"C:\\ProgramData\\Vendor\\db.bin", "بيانات برنامج: Vendor | بيانات مشتركة لبرنامج مثبت."},
        {"C:\\ProgramData\\Microsoft\\x", "none"},
        {"C:\\ProgramData\\Package Cache\\x", "none"},
        {"C:\\Users\\Ann\\AppData\\Roaming\\Editor\\cfg.json",
         "اعدادات او كاش برنامج: Editor | ملف اعدادات او كاش لبرنامج، غالبا يعاد انشاؤه تلقائيا."},
        {"C:\\Users\\Ann\\AppData\\Local\\Temp",
         "بيانات تطبيقات المستخدم | ملف ضمن مجلد بيانات التطبيقات."},
        {"C:\\Users\\Ann\\AppData\\Local\\Microsoft\\x",
         "بيانات تطبيقات المستخدم | ملف ضمن مجلد بيانات التطبيقات."},
        {"C:\\Users\\Ann\\AppData\\LocalLow\\Game\\s",
         "اعدادات او كاش برنامج: Game | ملف اعدادات او كاش لبرنامج، غالبا يعاد انشاؤه تلقائيا."},
        {"C:\\Users\\Ann\\Downloads\\film.mkv",
         "ملفاتك الشخصية (التنزيلات) | ملف من ملفاتك الشخصية، راجعه قبل الحذف."},
        {"c:\\users\\ann\\MUSIC\\a.mp3",
         "ملفاتك الشخصية (الموسيقى) | ملف من ملفاتك الشخصية، راجعه قبل الحذف."},
        {"C:\\Users\\Ann\\notes.txt", "ملفاتك الشخصية | ملف ضمن مجلد المستخدم."},
        {"E:\\Films\\big.mkv", "none"},
    };
    for (const auto& [path, want] : cases) {
        EXPECT_EQ(owner_of(path), want) << path;
    }
}

TEST(OwnerRules, EnvironmentDefaultsAndMissingProfile) {
    const Environment bare;
    // With no system root set, `C:\Windows` is assumed, so both environments must give the same
    // owner.
    EXPECT_EQ(owner_of("C:\\Windows\\x", bare), owner_of("C:\\Windows\\x"));
    // There is no default for the profile: guessing one could label another user's files as the
    // reader's own.
    EXPECT_EQ(owner_of("C:\\Users\\Ann\\Downloads\\x", bare), "none");
    // A root that is set replaces the default instead of adding to it, so `C:\Windows` is an
    // ordinary folder here.
    const Environment other_root(Variables{{"SystemRoot", "D:\\Win"}});
    EXPECT_EQ(owner_of("C:\\Windows\\x", other_root), "none");
}

TEST(OwnerRules, EmptyVariablesCountAsUnset) {
    // An empty value used as a folder prefix would match any path. Each of these must therefore
    // act as if it were not set: the system root falls back to its default, and the profile and
    // home name no user.
    const Environment blank(Variables{{"SystemRoot", ""}, {"USERPROFILE", ""}, {"HOME", ""}});
    EXPECT_EQ(owner_of("D:\\Films\\a.mkv", blank), "none");
    EXPECT_EQ(owner_of("C:\\Windows\\x", blank), owner_of("C:\\Windows\\x"));
    EXPECT_FALSE(_owner_from_path("/home/ann/notes.txt", blank, Style::posix));
    // The verdict still works without a known home: a media file is for the user to look over,
    // because of its category and not its place.
    EXPECT_EQ(safety_verdict("/home/ann/a.mkv", "media", blank, Style::posix).first,
              Verdict::review);
}

// The junk folder's name must be a whole component with something below it. `Temp` itself is not
// junk, but `Temp\x.dat` is. Longer names such as `caches` and `tmpfiles` do not match, which
// keeps ordinary folders that merely begin like a junk one from being offered for deletion.
TEST(JunkLocation, NeedsASeparatorOnBothSides) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Users\\Ann\\AppData\\Local\\Temp", false},
        {"C:\\Users\\Ann\\AppData\\Local\\Temp\\x.dat", true},
        {"C:\\Windows\\Temp\\a", true},
        {"C:\\x\\$Recycle.Bin\\S-1\\f", true},
        {"C:\\app\\Code Cache\\js\\f", true},
        {"C:\\app\\GPUCache\\f", true},
        {"C:\\app\\caches\\f", false},
        {"C:\\tmpfiles\\f", false},
    };
    for (const auto& [path, want] : cases) {
        EXPECT_EQ(_is_junk_location(path, windows_env, Style::windows), want) << path;
    }
}

// The order of the checks decides when several fit. Junk comes first, by place or by category, so
// `C:\Windows\Temp\x.dat` and a junk log in System32 are "safe" although they lie under Windows.
// System and program paths come next, then the personal categories media and doc, and whatever is
// left gets the plain advice to look first. Swapping the first two would turn every temporary file
// under Windows into "unsafe".
TEST(Verdict, FirstMatchWins) {
    struct Case {
        const char* path;
        const char* category;
        const char* safe;
        const char* text;
    };
    // The system check reaches further than the owner rules: `C:\Program Files` has no owner in
    // the WindowsPaths test, yet it is "unsafe" here. The last row is the `Temp` folder itself,
    // which is not junk and so ends at the default.
    const Case cases[] = {
        {"C:\\Windows\\Temp\\x.dat", "other", "safe", "امن للحذف، ملف مؤقت او كاش يعاد انشاؤه"},
        {"C:\\Windows\\System32\\setup.log", "junk", "safe",
         "امن للحذف، ملف مؤقت او كاش يعاد انشاؤه"},
        {"C:\\Windows\\System32\\kernel32.dll", "system", "unsafe",
         "لا تحذفه، ملف نظام او برنامج، استخدم ازالة البرامج"},
        {"C:\\WindowsApps\\x", "other", "unsafe",
         "لا تحذفه، ملف نظام او برنامج، استخدم ازالة البرامج"},
        {"C:\\Program Files", "folder", "unsafe",
         "لا تحذفه، ملف نظام او برنامج، استخدم ازالة البرامج"},
        {"D:\\Photos\\a.jpg", "media", "review", "ملفك الشخصي، راجعه واحذفه اذا ما تحتاجه"},
        {"D:\\Docs\\a.pdf", "doc", "review", "ملفك الشخصي، راجعه واحذفه اذا ما تحتاجه"},
        {"C:\\Users\\Ann\\AppData\\Local\\Temp", "folder", "review", "راجع قبل الحذف"},
    };
    for (const Case& c : cases) {
        const auto [safe, text] = safety_verdict(c.path, c.category, windows_env, Style::windows);
        EXPECT_EQ(verdict_name(safe), std::string(c.safe)) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
}

TEST(Analyze, FilesFoldersAndVanishedPaths) {
    FixtureTree t;
    t.file("movie.mkv", 2048);
    t.file("control.ocx", 10);
    t.file(".profile", 3);
    t.folder("sub");
    // Empty on purpose of the checks below: with no home or profile, no path in the tree belongs
    // to a user, and the owner stays the "unknown" text.
    const Environment env;

    const ItemInfo file = analyze(t.path("movie.mkv"), env);
    EXPECT_EQ(file.name, "movie.mkv");
    EXPECT_TRUE(file.exists);
    EXPECT_FALSE(file.is_dir);
    EXPECT_EQ(file.size, 2048u);
    EXPECT_EQ(file.ext, "mkv");
    EXPECT_EQ(file.type_desc, "فيديو");
    EXPECT_EQ(file.category, "media");
    EXPECT_EQ(file.category_label, "وسائط");
    EXPECT_EQ(file.owner, "غير معروف");
    // Only the length is compared, since the value depends on when the test runs and on the local
    // time zone. The sample has the expected shape, 16 characters; the next check rules out the
    // dash used when there is no time.
    EXPECT_EQ(file.modified.size(), std::string("2024-03-05 14:07").size());
    EXPECT_NE(file.modified, "-");

    // An extension without a description of its own is still shown to the user: the text is built
    // from the extension, and the category is "other".
    const ItemInfo ocx = analyze(t.path("control.ocx"), env);
    EXPECT_EQ(ocx.type_desc, "ملف ocx");
    EXPECT_EQ(ocx.category, "other");
    // A leading dot makes a hidden name, not an extension, so `.profile` counts as having none.
    EXPECT_EQ(analyze(t.path(".profile"), env).type_desc, "ملف بدون امتداد");

    const ItemInfo folder = analyze(t.path("sub"), env);
    EXPECT_TRUE(folder.is_dir);
    EXPECT_EQ(folder.type_desc, "مجلد");
    EXPECT_EQ(folder.category, "folder");
    EXPECT_EQ(folder.category_label, "مجلد");
    // A folder is reported as 0 bytes; its contents are not added up here.
    EXPECT_EQ(folder.size, 0u);
    // The root has no last component, so its name is the path itself rather than an empty string.
    EXPECT_EQ(analyze("/", env).name, "/");

    // A path that vanished still gets a full record. The name comes from the path alone, but
    // `.mp4` does not make it a video: type, category, owner and time all take their neutral
    // values, and the verdict is to look first.
    const ItemInfo gone = analyze(t.path("gone.mp4"), env);
    EXPECT_FALSE(gone.exists);
    EXPECT_EQ(gone.name, "gone.mp4");
    EXPECT_EQ(gone.type_desc, "غير موجود ربما حذف");
    EXPECT_EQ(gone.category_label, "غير مصنف");
    EXPECT_EQ(gone.owner, "غير معروف");
    EXPECT_EQ(gone.modified, "-");
    EXPECT_EQ(gone.safe, Verdict::review);
    EXPECT_EQ(gone.safe_text, "راجع قبل الحذف");
}

TEST(Analyze, PublisherBecomesTheOwnerWhenNoRuleApplies) {
    FixtureTree t;
    // The analysis opens the file at its path, so the prepared Windows program is copied into the
    // tree under a name that no owner rule knows.
    std::filesystem::copy_file(PE_FIXTURES "/versioned.exe", t.path("tool.exe"));
    std::filesystem::copy_file(PE_FIXTURES "/no_company.exe", t.path("nameless.exe"));
    const ItemInfo tool = analyze(t.path("tool.exe"), Environment());
    EXPECT_EQ(tool.publisher, "Acme Tools");
    EXPECT_EQ(tool.product, "Acme Cleaner");
    EXPECT_EQ(tool.description, "Cleaner engine");
    EXPECT_EQ(tool.version, "1.2.3.4");
    // The company name in the version resource fills the owner only because no path rule gave one,
    // and it brings no note with it.
    EXPECT_EQ(tool.owner, "Acme Tools");
    EXPECT_EQ(tool.owner_note, "");
    EXPECT_EQ(tool.category, "exec");

    // With no company name the owner stays unknown; the product name is read but does not stand in
    // for it.
    const ItemInfo nameless = analyze(t.path("nameless.exe"), Environment());
    EXPECT_EQ(nameless.product, "Nameless");
    EXPECT_EQ(nameless.owner, "غير معروف");
}

namespace {

// An ELF header of `type` (2: executable, 3: shared object), 64-bit little
// endian, with one program header of `segment` (3: the loader's name).
std::string elf(std::uint16_t type, std::uint32_t segment) {
    // 64 bytes of file header and 56 of one program header, 120 in all. Everything starts as zero,
    // so only the fields that matter are set below.
    std::string bytes(64 + 56, '\0');
    // The literal is split because a hex escape takes every hex digit that follows, and the `E` of
    // `ELF` is one.
    bytes.replace(0, 4,
                  "\x7f"
                  "ELF");
    bytes[4] = 2;  // 64-bit
    bytes[5] = 1;  // little endian
    bytes[6] = 1;
    // Only the low byte of each wider field is written. That is enough because the values used
    // here fit in one byte and, in little endian order, the low byte comes first.
    bytes[16] = static_cast<char>(type);
    bytes[32] = 64;  // program headers right after this header
    // The size and then the number of the program headers. A reader needs both, with the offset
    // above, to find the single entry at byte 64.
    bytes[54] = 56;
    bytes[56] = 1;
    // The first field of the program header, its type, which tells a program from a library when
    // the file type is 3.
    bytes[64] = static_cast<char>(segment);
    return bytes;
}

}  // namespace

// File type 2 is a program. Type 3 is shared by libraries and position independent programs, so
// the segment that names a loader decides: `pie-tool` has one and is "exec", `plugin` has none and
// is "system". Library names such as `libz.so.1.2.13` are recognised without a valid header, but
// only with numbers after `.so`, so `bad.so.x` is "other".
TEST(Analyze, ProgramsAndLibrariesWithoutAnExtensionAreKnownByTheirHeader) {
    FixtureTree t;
    const auto put = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before `analyze` opens the file.
        std::ofstream(t.path(name), std::ios::binary) << bytes;
    };
    put("tool", elf(2, 1));
    put("pie-tool", elf(3, 3));
    put("plugin", elf(3, 1));
    put("libc.so.6", "not even ELF");
    put("libz.so.1.2.13", "");
    put("libgl.so", "");
    put("notes", "plain words");
    // 20 bytes hold the magic and the file type but not the rest of the header, so the file must
    // not be taken for a program.
    put("dump.6", elf(2, 1).substr(0, 20));  // cut short
    put("bad.so.x", "");
    const std::pair<const char*, const char*> cases[] = {
        {"tool", "exec"},        {"pie-tool", "exec"},         {"plugin", "system"},
        {"libc.so.6", "system"}, {"libz.so.1.2.13", "system"}, {"libgl.so", "system"},
        {"notes", "other"},      {"dump.6", "other"},          {"bad.so.x", "other"},
    };
    for (const auto& [name, category] : cases) {
        const ItemInfo info = analyze(t.path(name), Environment());
        EXPECT_EQ(info.category, category) << name;
        // An empty `want` marks a name with an extension that has no description of its own; its
        // text is then built from `info.ext` below.
        const char* want = std::string(category) == "exec"     ? "برنامج تنفيذي"
                           : std::string(category) == "system" ? "مكتبة نظام او برنامج"
                           : info.ext.empty()                  ? "ملف بدون امتداد"
                                                               : "";
        if (*want != '\0')
            EXPECT_EQ(info.type_desc, want) << name;
        else
            EXPECT_EQ(info.type_desc, "ملف " + info.ext) << name;
    }
}

TEST(Analyze, ALinkSaysItIsOneAndThatOnlyTheLinkGoes) {
    if (dustora::paths::native_style != Style::posix)
        GTEST_SKIP() << "links are made with POSIX calls";
    // The first argument of `symlink` is what the link points to, the second the name it gets in
    // the tree.
    FixtureTree t;
    t.file("real/movie.mkv", 2048);
    t.symlink(t.path("real"), "to-folder");
    t.symlink(t.path("real/movie.mkv"), "to-movie");
    t.symlink(t.path("missing"), "broken");
    const ItemInfo folder = analyze(t.path("to-folder"), Environment());
    EXPECT_TRUE(folder.is_link);
    EXPECT_EQ(folder.type_desc, "رابط الى مجلد");
    // Searched for inside the text rather than compared with all of it, since the sentence about
    // the link may stand beside the usual verdict. It must name the target and say that the target
    // stays.
    EXPECT_NE(folder.safe_text.find("هذا رابط الى " + t.path("real") +
                                    "، حذفه يزيل الرابط وحده ويبقى ما يشير اليه."),
              std::string::npos)
        << folder.safe_text;
    const ItemInfo movie = analyze(t.path("to-movie"), Environment());
    EXPECT_TRUE(movie.is_link);
    EXPECT_EQ(movie.type_desc, "رابط الى فيديو");
    // The category is that of the target, while the type text says that this is a link to it.
    EXPECT_EQ(movie.category, "media");
    // A broken link and a vanished path both have `exists` false; `is_link` is what tells them
    // apart, because the link itself is still there to be deleted.
    const ItemInfo broken = analyze(t.path("broken"), Environment());
    EXPECT_TRUE(broken.is_link);
    EXPECT_FALSE(broken.exists);
    EXPECT_EQ(broken.type_desc, "رابط معطل");
    EXPECT_EQ(broken.safe_text, "هذا رابط لا يشير الى شيء موجود، حذفه يزيل الرابط وحده.");
    // Neither the real file nor a folder reached through a link is a link.
    EXPECT_FALSE(analyze(t.path("real/movie.mkv"), Environment()).is_link);
    EXPECT_FALSE(analyze(t.path("to-folder/movie.mkv"), Environment()).is_link);
}
