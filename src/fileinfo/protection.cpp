/*
 * Decides which folders must not be deleted, by path text and by file identity. _protected_paths()
 * gives the list for a path style, with_real_locations() adds where those paths really lead, and
 * PROTECTED() keeps the result for the whole run. is_protected() refuses a listed path and the
 * folders above it; is_protected_folder() does the same by identity. _is_system_file() is a
 * separate rule that covers whole areas.
 */
#include "fileinfo/protection.h"

#include "core/case_fold.h"
#include "fileinfo/item_analysis.h"
#include "fileinfo/linux_rules.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::fileinfo {

namespace {

// Entries are stored case-folded, because is_protected_text() folds the path it looks up. Unset
// variables arrive as empty text and are dropped.
std::set<std::string> windows_protected_paths(const Environment& env) {
    namespace w = paths::windows;
    std::set<std::string> out;
    const auto add = [&](std::string_view path) {
        if (!path.empty())
            out.insert(w::case_fold(path));
    };
    for (const char* fixed : {"C:\\Windows", "C:\\Program Files", "C:\\Program Files (x86)",
                              "C:\\ProgramData", "C:\\Users"}) {
        add(fixed);
    }
    for (const char* name :
         {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramData", "PUBLIC", "USERPROFILE",
          "LOCALAPPDATA", "APPDATA", "OneDrive", "TEMP", "TMP"}) {
        add(env.get(name).value_or(""));
    }
    const std::string profile = env.get("USERPROFILE").value_or("");
    for (const std::string& base : {profile, env.get("OneDrive").value_or("")}) {
        if (base.empty())
            continue;
        for (std::string_view folder : USER_FOLDERS)
            add(w::join(base, folder));
    }
    // Without a profile the join would have no base folder. These entries hold even when
    // LOCALAPPDATA or APPDATA is unset or points elsewhere.
    if (!profile.empty()) {
        const std::string app_data = w::join(profile, "AppData");
        for (const char* sub : {"Local", "LocalLow", "Roaming"})
            add(w::join(app_data, sub));
    }
    return out;
}

}  // namespace

std::set<std::string> _protected_paths(const Environment& env, paths::Style style) {
    return style == paths::Style::windows ? windows_protected_paths(env)
                                          : linux_rules::protected_paths(env);
}

std::set<std::string> with_real_locations(std::set<std::string> protected_paths,
                                          const Resolver& resolve, paths::Style style) {
    // Collected in a second set so the loop does not walk over its own additions. The original
    // entries stay, so a link and its target are both protected, and a path that does not resolve
    // keeps its text.
    std::set<std::string> real;
    for (const std::string& path : protected_paths) {
        if (const auto resolved = resolve(path))
            real.insert(paths::case_fold(style, *resolved));
    }
    protected_paths.merge(real);
    return protected_paths;
}

const std::set<std::string>& PROTECTED() {
    // Never destroyed, like every table a worker may read while the program exits.
    static const auto* paths = new std::set<std::string>(
        with_real_locations(_protected_paths(platform::current_environment()),
                            [](const std::string& path) { return platform::resolve_path(path); }));
    return *paths;
}

namespace {

// The identities of the protected folders and of every folder above one.
std::set<platform::FileId> protected_identities() {
    std::set<platform::FileId> ids;
    for (const std::string& path : PROTECTED()) {
        const auto real = platform::resolve_path(path);
        if (!real)
            continue;
        // Climbs to the root: "/home/u" adds itself, "/home" and "/". The walk ends when parent()
        // returns the same path or nothing.
        for (std::string at = *real;;) {
            if (const auto id = platform::file_identity(at); id && id->known())
                ids.insert(*id);
            const std::string up = paths::parent(paths::native_style, at);
            if (up == at || up.empty())
                break;
            at = up;
        }
    }
    return ids;
}

}  // namespace

// The set is built on the first call, so a folder that did not exist then is not in it. An unknown
// identity gives false, which does not mean that the path is unprotected.
bool is_protected_folder(const platform::FileId& id) {
    // Never destroyed, like PROTECTED.
    static const auto* ids = new std::set<platform::FileId>(protected_identities());
    return id.known() && ids->count(id) > 0;
}

namespace {

bool is_protected_text(std::string_view path, const std::set<std::string>& protected_paths,
                       paths::Style style) {
    std::string folded = paths::case_fold(style, path);
    if (protected_paths.count(folded))
        return true;
    // A bare drive, "c:" or "c:\", is refused whether or not anything on it is listed.
    if (style == paths::Style::windows && folded.size() <= 3 && folded.size() >= 2 &&
        folded[1] == ':')
        return true;
    // Leaves exactly one separator at the end, so that only whole components match: "/home/us"
    // becomes "/home/us/", which does not begin "/home/user/.config", while "/home/user" does
    // match.
    while (!folded.empty() && paths::is_separator(style, folded.back()))
        folded.pop_back();
    folded += paths::separator(style);
    for (const std::string& p : protected_paths) {
        if (p.starts_with(folded))
            return true;
    }
    return false;
}

}  // namespace

bool is_protected(std::string_view path, const std::set<std::string>& protected_paths,
                  paths::Style style) {
    // "Desktop." opens "Desktop" on Windows: the folder it would reach counts.
    return is_protected_text(path, protected_paths, style) ||
           (style == paths::Style::windows &&
            is_protected_text(paths::windows::as_opened(path), protected_paths, style));
}

bool is_protected(std::string_view path) {
    if (is_protected(path, PROTECTED()))
        return true;
    // Mount points are asked for on each call, since they can change while the program runs;
    // PROTECTED() is fixed after its first use.
    const std::vector<std::string> mounts = platform::mount_points();
    return is_protected(path, std::set<std::string>(mounts.begin(), mounts.end()));
}

bool _is_system_file(std::string_view path, const Environment& env, paths::Style style) {
    return _is_system_area(path, env, style) && !_is_junk_location(path, env, style);
}

}  // namespace dustora::fileinfo
