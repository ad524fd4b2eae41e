#include "cleaner/junk_candidates.h"

#include <algorithm>

#include "core/temp_folder.h"
#include "fileinfo/linux_rules.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/listing.h"
#include "platform/opened_folder.h"

namespace dustora::cleaner {

namespace {

// Replaces each %NAME% whose variable is set; the others stay as written.
std::string expand(const std::string& text, const Environment& env) {
    // With SystemRoot set to C:\Windows, "%SystemRoot%\Temp" has its signs at 0 and 11, so the
    // name is the 10 characters between them and the result is C:\Windows\Temp.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('%', i);
        const std::size_t close =
            open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        // No complete pair is left: the rest is copied as it is, a lone percent sign included.
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        if (const auto value = env.get(name)) {
            // The value is appended without being scanned again, so percent signs inside it stay
            // literal.
            out += *value;
        } else {
            out += text.substr(open, close - open + 1);
        }
        // Continuing after the closing sign keeps it from being taken as the start of another
        // name.
        i = close + 1;
    }
    return out;
}

std::vector<JunkCandidate> windows_candidates(const Environment& env) {
    // TEMP as written, but only when it names a temporary folder: a TEMP set
    // to the profile would otherwise offer the profile for emptying.
    std::string temp = env.get("TEMP").value_or("");
    // Only the test uses the normalised form; the row keeps the text of the variable. A rejected
    // value leaves an empty path, which find_junk passes over.
    if (!looks_like_temp_dir(paths::windows::normalise(temp), paths::Style::windows))
        temp.clear();
    std::vector<JunkCandidate> out{{temp, "ملفات مؤقتة للمستخدم", JunkKind::clean}};
    const std::pair<const char*, const char*> rows[] = {
        {"%SystemRoot%\\Temp", "ملفات مؤقتة للنظام"},
        {"%LOCALAPPDATA%\\Temp", "ملفات مؤقتة"},
        {"%LOCALAPPDATA%\\Microsoft\\Windows\\INetCache", "كاش الانترنت"},
        {"%LOCALAPPDATA%\\CrashDumps", "تفريغات الاعطال"},
        {"%LOCALAPPDATA%\\Google\\Chrome\\User Data\\Default\\Cache", "كاش كروم"},
        {"%LOCALAPPDATA%\\Microsoft\\Edge\\User Data\\Default\\Cache", "كاش ايدج"},
        {"%LOCALAPPDATA%\\pip\\cache", "كاش بيب"},
        {"%LOCALAPPDATA%\\NVIDIA\\DXCache", "كاش انفيديا"},
    };
    for (const auto& [path, label] : rows)
        out.push_back({expand(path, env), label, JunkKind::clean});
    out.push_back(
        {expand("%USERPROFILE%\\Downloads", env), "التنزيلات راجعها بنفسك", JunkKind::review});
    return out;
}

std::vector<JunkCandidate> linux_candidates(const Environment& env) {
    namespace p = paths::posix;
    // TMPDIR names the user's temporary folder only when its name says so;
    // anything else (a home folder, "/") is never offered for emptying.
    std::string temp = p::normalise(env.get("TMPDIR").value_or(""));
    if (!temp.starts_with('/') || !looks_like_temp_dir(temp, paths::Style::posix))
        temp = "/tmp";
    // A temporary folder that is the home itself (HOME=/tmp) is the home:
    // never offered for emptying.
    const auto home = fileinfo::linux_rules::home(env);
    std::vector<JunkCandidate> out;
    if (temp != home)
        out.push_back({temp, "ملفات مؤقتة للمستخدم", JunkKind::clean});
    if (temp != "/var/tmp" && home != "/var/tmp")
        out.push_back({"/var/tmp", "ملفات مؤقتة للنظام", JunkKind::clean});
    if (home) {
        const std::pair<const char*, const char*> rows[] = {
            {".cache/thumbnails", "الصور المصغرة"},
            {".thumbnails", "الصور المصغرة"},
            {".cache/mozilla/firefox/*/cache2", "كاش فايرفوكس"},
            {".cache/google-chrome/*/Cache", "كاش كروم"},
            {".cache/chromium/*/Cache", "كاش كروميوم"},
            {".cache/pip", "كاش بيب"},
            {".local/share/apport", "تفريغات الاعطال"},
        };
        for (const auto& [path, label] : rows)
            out.push_back({p::join(*home, path), label, JunkKind::clean});
    }
    out.push_back({"/var/crash", "تفريغات الاعطال", JunkKind::clean});
    if (home) {
        for (const auto& folder : fileinfo::linux_rules::user_folders(env)) {
            if (folder.variable == "XDG_DOWNLOAD_DIR")
                out.push_back({folder.path, "التنزيلات راجعها بنفسك", JunkKind::review});
        }
    }
    return out;
}

}  // namespace

std::vector<JunkCandidate> junk_candidates(const Environment& env, paths::Style style) {
    return style == paths::Style::windows ? windows_candidates(env) : linux_candidates(env);
}

std::vector<JunkCandidate> expand_candidates(const std::vector<JunkCandidate>& candidates) {
    std::vector<JunkCandidate> out;
    for (const JunkCandidate& c : candidates) {
        // Only a "*" that is a whole component with more path after it is expanded; other paths
        // pass through unchanged.
        const std::size_t star = c.path.find("/*/");
        if (star == std::string::npos) {
            out.push_back(c);
            continue;
        }
        const std::string folder = c.path.substr(0, star);
        // If the folder cannot be listed, the fallback is an empty list, so the candidate yields
        // no rows.
        const platform::OpenedFolder opened(folder, true);
        std::vector<std::string> names;
        for (const platform::DirEntry& e :
             opened.entries().value_or(std::vector<platform::DirEntry>{})) {
            // A profile that is a link leads elsewhere: what it points at is
            // no cache of this folder.
            if (e.kind == platform::EntryKind::folder)
                names.push_back(e.name);
        }
        // Sorting makes the row order independent of the order the listing gives.
        std::sort(names.begin(), names.end());
        std::vector<JunkCandidate> found;
        for (const std::string& name : names) {
            JunkCandidate each = c;
            each.path = folder + "/" + name + c.path.substr(star + 2);
            // Nor is a cache reached through a link further down.
            const auto real = platform::resolve_path(each.path);
            // The comparison uses the opened folder's real path, so a link above the "*" does not
            // rule out every match. A path that does not resolve is kept here and left to the
            // measuring step.
            if (real && !paths::posix::inside(*real, opened.real_path()))
                continue;
            found.push_back(std::move(each));
        }
        // A second "*" further on is expanded the same way.
        for (const JunkCandidate& each : expand_candidates(found))
            out.push_back(each);
    }
    return out;
}

}  // namespace dustora::cleaner
