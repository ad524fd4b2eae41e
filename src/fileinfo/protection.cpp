#include "fileinfo/protection.h"

#include "core/case_fold.h"
#include "fileinfo/item_analysis.h"
#include "platform/platform.h"

namespace dustora::fileinfo {

namespace {

std::string case_fold(std::string_view path, paths::Style style) {
    return fold_case(paths::normalise(style, path));
}

std::string join(paths::Style style, std::string_view folder, std::string_view name) {
    return style == paths::Style::windows ? paths::windows::join(folder, name)
                                          : paths::posix::join(folder, name);
}

}  // namespace

std::set<std::string> _protected_paths(const Environment& env, paths::Style style) {
    std::set<std::string> out;
    const auto add = [&](std::string_view path) {
        if (!path.empty())
            out.insert(case_fold(path, style));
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
            add(join(style, base, folder));
    }
    if (!profile.empty()) {
        const std::string app_data = join(style, profile, "AppData");
        for (const char* sub : {"Local", "LocalLow", "Roaming"})
            add(join(style, app_data, sub));
    }
    return out;
}

const std::set<std::string>& PROTECTED() {
    // Never destroyed, like every table a worker may read while the program exits.
    static const auto* paths =
        new std::set<std::string>(_protected_paths(platform::current_environment()));
    return *paths;
}

bool is_protected(std::string_view path, const std::set<std::string>& protected_paths,
                  paths::Style style) {
    std::string folded = case_fold(path, style);
    if (protected_paths.count(folded))
        return true;
    if (folded.size() <= 3 && folded.size() >= 2 && folded[1] == ':')
        return true;
    while (!folded.empty() && paths::is_separator(style, folded.back()))
        folded.pop_back();
    folded += paths::separator(style);
    for (const std::string& p : protected_paths) {
        if (p.starts_with(folded))
            return true;
    }
    return false;
}

bool is_protected(std::string_view path) {
    return is_protected(path, PROTECTED());
}

bool _is_system_file(std::string_view path, const Environment& env, paths::Style style) {
    const std::string folded = case_fold(path, style);
    const std::string system_root = fold_case(env.get("SystemRoot").value_or("C:\\Windows"));
    const bool system =
        folded.starts_with(system_root) || folded.find("program files") != std::string::npos;
    return system && !_is_junk_location(path, style);
}

}  // namespace dustora::fileinfo
