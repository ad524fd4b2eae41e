/*
 * Sorts Linux paths into system, junk, key and personal areas by matching them against fixed
 * folder tables and folders derived from the environment. The path questions normalise their input
 * first, because the helpers compare plain text. home() carries the user-specific half:
 * user_folders() builds on it, and protected_paths() and owner() use both, so without a usable
 * HOME just the fixed tables and TMPDIR still count. Junk and system areas can overlap, and
 * is_system_item() settles that in favour of junk.
 */
#include "fileinfo/linux_rules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/paths.h"
#include "core/temp_folder.h"

namespace dustora::fileinfo::linux_rules {

namespace {

namespace p = paths::posix;

// A row gives the variable to look up, the folder name used below home when that variable does not
// serve, and the key for personal_folder_label(). An empty key keeps the folder protected, while
// home_owner() passes over it and uses its general text.
struct FolderKind {
    std::string_view variable;
    std::string_view english;
    std::string_view personal_key;
};
constexpr std::array<FolderKind, 8> xdg_folders{{
    {"XDG_DESKTOP_DIR", "Desktop", "desktop"},
    {"XDG_DOWNLOAD_DIR", "Downloads", "downloads"},
    {"XDG_DOCUMENTS_DIR", "Documents", "documents"},
    {"XDG_PICTURES_DIR", "Pictures", "pictures"},
    {"XDG_VIDEOS_DIR", "Videos", "videos"},
    {"XDG_MUSIC_DIR", "Music", "music"},
    {"XDG_TEMPLATES_DIR", "Templates", ""},
    {"XDG_PUBLICSHARE_DIR", "Public", ""},
}};

// Folders at the top of the tree that hold the system, mounts or other users.
constexpr std::array<std::string_view, 22> top_level{
    "/bin",    "/boot",  "/dev", "/etc", "/home", "/lib",  "/lib32", "/lib64",
    "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run",   "/sbin",
    "/snap",   "/srv",   "/sys", "/tmp", "/usr",  "/var",
};

// Below these, every item belongs to the system or to an installed program.
constexpr std::array<std::string_view, 8> system_areas{
    "/usr", "/etc", "/opt", "/boot", "/bin", "/sbin", "/var/lib", "/snap",
};
constexpr std::array<std::string_view, 2> key_folders{".ssh", ".gnupg"};
// Everything inside these is the kernel's: devices and its own views.
constexpr std::array<std::string_view, 3> kernel_folders{"/dev", "/proc", "/sys"};

// Everything inside these is re-created or left behind by programs.
constexpr std::array<std::string_view, 3> junk_roots{"/tmp", "/var/tmp", "/var/crash"};
// Relative to home. What lies inside these is junk, but the folders themselves are not, as
// is_junk_location() tests with p::inside.
constexpr std::array<std::string_view, 3> home_junk{".cache", ".thumbnails", ".local/share/apport"};

// p::inside leaves out the folder itself, so equality is tested separately. Both arguments must be
// normalised already.
bool at_or_inside(std::string_view path, std::string_view folder) {
    return path == folder || p::inside(path, folder);
}

// At or below "/lib", "/lib32", "/lib64" or "/libx32".
bool in_lib_folder(std::string_view path) {
    // The search starts at 1 to skip the leading slash: "/lib64/x.so" is cut to "/lib64", and
    // "/lib64" alone stays whole. Comparing the full component keeps "/library" out.
    const std::string_view top = path.substr(0, path.find('/', 1));
    return top == "/lib" || top == "/lib32" || top == "/lib64" || top == "/libx32";
}

// The first component of `path` below `folder`, when `path` lies inside it.
std::optional<std::string> child_of(std::string_view path, std::string_view folder) {
    // This test must come first: it guarantees that `path` is longer than `folder`, so the substr
    // below stays in range.
    if (!p::inside(path, folder))
        return std::nullopt;
    // The extra 1 drops the slash: "/opt/foo/bin" below "/opt" leaves "foo/bin", which is then cut
    // to "foo".
    const std::string_view rest = path.substr(folder.size() + 1);
    return std::string(rest.substr(0, rest.find('/')));
}

// TMPDIR counts as a junk root only when it is absolute and passes looks_like_temp_dir(), since
// everything inside the returned folder is reported as junk.
std::optional<std::string> temp_variable(const Environment& env) {
    const std::string value = p::normalise(env.get("TMPDIR").value_or(""));
    if (!value.starts_with('/') || !looks_like_temp_dir(value, paths::Style::posix))
        return std::nullopt;
    return value;
}

Owner owner_pair(std::string owner, std::string_view note) {
    return std::pair{std::move(owner), std::string(note)};
}

// Expects a normalised path at or inside `home`. The rules run from the particular to the general
// and the first match wins; the last return catches whatever is left, including the home folder
// itself.
Owner home_owner(const std::string& path, const std::string& home, const Environment& env) {
    if (at_or_inside(path, p::join(home, ".ssh"))) {
        return owner_pair("مفاتيح الدخول (SSH)",
                          "مفاتيح تدخل بها الى اجهزة اخرى، حذفها قد يمنعك من الدخول.");
    }
    if (at_or_inside(path, p::join(home, ".gnupg"))) {
        return owner_pair("مفاتيح التشفير (GnuPG)",
                          "مفاتيح تشفير وتوقيع، حذفها يفقدك الوصول الى ما شفرته بها.");
    }
    const std::pair<const char*, std::pair<const char*, const char*>> program_folders[] = {
        {".config",
         {"اعدادات برنامج: ", "ملف اعدادات لبرنامج، حذفه يعيد البرنامج الى اعداداته الاولى."}},
        {".cache", {"كاش برنامج: ", "ملف كاش لبرنامج، يعاد انشاؤه تلقائيا."}},
        {".local/share", {"بيانات برنامج: ", "بيانات يحفظها برنامج في مجلدك، راجعها قبل الحذف."}},
        {".var/app",
         {"تطبيق فلاتباك: ", "بيانات تطبيق مثبت، احذفه من خلال ازالة البرامج وليس يدويا."}},
        {"snap", {"تطبيق سناب: ", "بيانات تطبيق مثبت، احذفه من خلال ازالة البرامج وليس يدويا."}},
    };
    // The text is completed with the first component below the folder: "~/.config/foo/a.ini" is
    // credited to "foo". The folder itself, such as "~/.config", has no such component and falls
    // through to the rules below.
    for (const auto& [folder, texts] : program_folders) {
        if (const auto program = child_of(path, p::join(home, folder)))
            return owner_pair(texts.first + *program, texts.second);
    }
    for (const UserFolder& folder : user_folders(env)) {
        if (!folder.personal_key.empty() && at_or_inside(path, folder.path)) {
            return owner_pair(
                "ملفاتك الشخصية (" + std::string(personal_folder_label(folder.personal_key)) + ")",
                "ملف من ملفاتك الشخصية، راجعه قبل الحذف.");
        }
    }
    return owner_pair("ملفاتك الشخصية", "ملف ضمن مجلد المستخدم.");
}

}  // namespace

std::optional<std::string> home(const Environment& env) {
    const std::string value = p::normalise(env.get("HOME").value_or(""));
    // With "/" as home, every absolute path would count as the user's own.
    if (!value.starts_with('/') || value == "/")
        return std::nullopt;
    return value;
}

std::vector<UserFolder> user_folders(const Environment& env) {
    std::vector<UserFolder> out;
    const auto base = home(env);
    if (!base)
        return out;
    for (const FolderKind& kind : xdg_folders) {
        std::string path = p::normalise(env.get(kind.variable).value_or(""));
        // A value equal to home fails this test as well. With HOME=/home/u, an XDG_MUSIC_DIR of
        // /home/u becomes /home/u/Music; otherwise the whole home would be labelled as music.
        if (!p::inside(path, *base))
            path = p::join(*base, kind.english);
        // The two views point at string literals in xdg_folders, so they stay valid after this
        // function returns. Only the path is owned.
        out.push_back({kind.variable, kind.personal_key, std::move(path)});
    }
    return out;
}

// Lists single folders, not whole trees: an item inside one of them is not covered unless it is
// listed too. Whole areas are the business of is_system_area().
std::set<std::string> protected_paths(const Environment& env) {
    std::set<std::string> out{"/", "/var/tmp"};
    out.insert(top_level.begin(), top_level.end());
    // Unlike temp_variable(), this takes any absolute TMPDIR, because here the value only adds
    // protection. It comes before the home test so that it holds without HOME too.
    if (const auto temp = env.get("TMPDIR"); temp && temp->starts_with('/'))
        out.insert(p::normalise(*temp));
    const auto base = home(env);
    if (!base)
        return out;
    out.insert(*base);
    for (const char* sub : {".config", ".local", ".local/share", ".cache", ".ssh", ".gnupg"})
        out.insert(p::join(*base, sub));
    for (const UserFolder& folder : user_folders(env))
        out.insert(folder.path);
    return out;
}

bool is_junk_location(std::string_view path, const Environment& env) {
    const std::string norm = p::normalise(path);
    const auto temp = temp_variable(env);
    if (const auto base = home(env); base && at_or_inside(norm, *base)) {
        // The home's own rules outrank a temporary folder it lies in (a
        // guest's home directly in /tmp): inside it, only its caches and a
        // TMPDIR of its own hold junk.
        for (std::string_view folder : home_junk) {
            if (p::inside(norm, p::join(*base, folder)))
                return true;
        }
        // This answer is final for the home, so the roots below are not consulted. With
        // HOME=/tmp/guest, "/tmp/guest/notes.txt" is not junk although it lies in /tmp; with
        // TMPDIR=/tmp/guest/tmp accepted, "/tmp/guest/tmp/x" is.
        return temp && p::inside(*temp, *base) && p::inside(norm, *temp);
    }
    for (std::string_view root : junk_roots) {
        if (p::inside(norm, root))
            return true;
    }
    return temp && p::inside(norm, *temp);
}

bool is_system_area(std::string_view path, const Environment& env) {
    const std::string norm = p::normalise(path);
    for (std::string_view area : system_areas) {
        if (at_or_inside(norm, area))
            return true;
    }
    if (in_lib_folder(norm))
        return true;
    // Only the contents match here; "/dev", "/proc" and "/sys" themselves are covered by
    // protected_paths().
    for (std::string_view folder : kernel_folders) {
        if (p::inside(norm, folder))
            return true;
    }
    if (const auto base = home(env)) {
        for (std::string_view folder : key_folders) {
            if (at_or_inside(norm, p::join(*base, folder)))
                return true;
        }
    }
    return false;
}

// Junk wins where both apply. With HOME=/var/lib/svc, "/var/lib/svc/.cache/x" is in a system area
// through /var/lib, yet it is a cache file and so not a system item.
bool is_system_item(std::string_view path, const Environment& env) {
    return is_system_area(path, env) && !is_junk_location(path, env);
}

// The installed program a path under /opt or /usr/share belongs to. Many
// folders of /usr/share are shared by every program (manuals, translations,
// icons, ...) and name none; in doc and licenses each package has a folder.
std::optional<std::string> installed_program(const std::string& path) {
    if (auto program = child_of(path, "/opt"))
        return program;
    // "/usr/share/vim/x" gives "vim", "/usr/share/doc/curl/README" goes one level deeper and gives
    // "curl", and "/usr/share/icons/x" gives nothing, which leaves it to the system rule in
    // owner().
    auto area = child_of(path, "/usr/share");
    if (!area)
        return std::nullopt;
    if (*area == "doc" || *area == "licenses")
        return child_of(path, p::join("/usr/share", *area));
    static constexpr std::array<std::string_view, 24> shared{"applications",
                                                             "backgrounds",
                                                             "bash-completion",
                                                             "common-licenses",
                                                             "dbus-1",
                                                             "desktop-directories",
                                                             "fonts",
                                                             "glib-2.0",
                                                             "gtk-doc",
                                                             "help",
                                                             "icons",
                                                             "info",
                                                             "lintian",
                                                             "locale",
                                                             "man",
                                                             "menu",
                                                             "metainfo",
                                                             "mime",
                                                             "pixmaps",
                                                             "polkit-1",
                                                             "sounds",
                                                             "themes",
                                                             "xml",
                                                             "zoneinfo"};
    if (std::find(shared.begin(), shared.end(), *area) != shared.end())
        return std::nullopt;
    return area;
}

Owner owner(std::string_view path, const Environment& env) {
    const std::string norm = p::normalise(path);
    // Must run before the system test: /usr/share lies below /usr, so that test would claim every
    // program's folder there.
    if (const auto program = installed_program(norm)) {
        return owner_pair("برنامج مثبت: " + *program,
                          "ملف تابع لبرنامج مثبت، احذفه من خلال ازالة البرامج وليس يدويا.");
    }
    bool system = in_lib_folder(norm);
    // /opt is not in this list because installed_program() has already answered for everything
    // inside it.
    for (std::string_view folder : {"/usr", "/bin", "/sbin", "/boot", "/etc"})
        system = system || at_or_inside(norm, folder);
    if (system)
        return owner_pair("نظام التشغيل لينكس", "هذا ملف تابع لنظام لينكس، لا تحذفه.");
    if (const auto base = home(env); base && at_or_inside(norm, *base))
        return home_owner(norm, *base, env);
    // Paths such as "/var/log/x" end here when they lie outside the home.
    return std::nullopt;
}

}  // namespace dustora::fileinfo::linux_rules
