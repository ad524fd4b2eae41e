/*
 * Builds the explanation of one item and judges whether it may be deleted. analyze reads the disk
 * for existence, sizes, dates and publisher data, then takes the type from the extension, the
 * owner from the path and the verdict from path and category together. The path rules use text and
 * environment alone; each hands a posix path to linux_rules and treats the rest as a Windows path.
 * The category must be known before the verdict is asked for.
 */
#include "fileinfo/item_analysis.h"

#include <array>
#include <tuple>
#include <vector>

#include "core/case_fold.h"
#include "fileinfo/file_types.h"
#include "fileinfo/linux_rules.h"
#include "fileinfo/publisher_info.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::fileinfo {

namespace {

// Used when the environment has no SystemRoot, so the system rules still have a folder to compare
// with.
constexpr const char* default_system_root = "C:\\Windows";
constexpr const char* date_format = "%Y-%m-%d %H:%M";

// Keys are lower case because they are compared with folded folder names. linux_rules finds the
// same labels through personal_folder_label.
constexpr std::array<std::pair<const char*, const char*>, 6> personal_folders{{
    {"downloads", "التنزيلات"},
    {"desktop", "سطح المكتب"},
    {"documents", "المستندات"},
    {"pictures", "الصور"},
    {"videos", "الفيديوهات"},
    {"music", "الموسيقى"},
}};

// Lower case, since they are searched for in a folded path. An entry may span several components,
// as "windows\\temp" does.
constexpr std::array<const char*, 10> junk_markers{
    "temp",         "tmp",           "inetcache", "cache",      "crashdumps",
    "$recycle.bin", "windows\\temp", "webcache",  "code cache", "gpucache",
};

// File types whose publisher record is worth opening the file for.
constexpr std::array<const char*, 6> publisher_extensions{"exe", "dll", "sys", "msi", "ocx", "scr"};

std::vector<std::string> split(const std::string& path, paths::Style style) {
    // Starting with one empty part means the result is never empty, even for an empty path, so
    // callers may use back(). "C:\\Users\\me" gives "C:", "Users", "me".
    std::vector<std::string> parts(1);
    for (char c : path) {
        if (paths::is_separator(style, c)) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The component right after the first one equal to `marker` (ignoring case)
// that is not the last one.
std::optional<std::string> after(const std::vector<std::string>& parts, std::string_view marker) {
    const std::string wanted = fold_case(marker);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (fold_case(parts[i]) == wanted)
            return parts[i + 1];
    }
    return std::nullopt;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

std::string system_root(const Environment& env) {
    return env.get("SystemRoot").value_or(default_system_root);
}

}  // namespace

std::string_view personal_folder_label(std::string_view key) {
    for (const auto& [k, label] : personal_folders) {
        if (key == k)
            return label;
    }
    return {};
}

// The first rule that matches wins, so the order matters: AppData normally lies inside the user
// profile and has to be tried before it, or program data would be described as personal files.
Owner _owner_from_path(std::string_view path, const Environment& env, paths::Style style) {
    if (style == paths::Style::posix)
        return linux_rules::owner(path, env);
    const std::string norm = paths::normalise(style, path);
    // Comparisons use the folded text, while the parts come from the unfolded one so that a
    // program's name is shown as it is written in the path.
    const std::string lower = fold_case(norm);
    const std::vector<std::string> parts = split(norm, style);

    if (lower.starts_with(fold_case(system_root(env)))) {
        return std::pair{std::string("نظام التشغيل ويندوز"),
                         std::string("هذا ملف تابع لنظام ويندوز، لا تحذفه.")};
    }
    for (const char* marker : {"Program Files (x86)", "Program Files"}) {
        // Only a quick test. A path in "Program Files (x86)" also contains "program files"; the
        // comparison of whole components in after() tells the two apart.
        if (!contains(lower, fold_case(marker)))
            continue;
        if (const auto prog = after(parts, marker)) {
            return std::pair{
                "برنامج مثبت: " + *prog,
                std::string("ملف تابع لبرنامج مثبت، احذفه من خلال ازالة البرامج وليس يدويا.")};
        }
    }
    if (contains(lower, "programdata")) {
        const auto prog = after(parts, "ProgramData");
        // These two folders are not named as programs; such a path goes on to the rules below
        // instead.
        if (prog && fold_case(*prog) != "microsoft" && fold_case(*prog) != "package cache") {
            return std::pair{"بيانات برنامج: " + *prog, std::string("بيانات مشتركة لبرنامج مثبت.")};
        }
    }
    if (contains(lower, "appdata")) {
        for (const char* marker : {"Local", "LocalLow", "Roaming"}) {
            const auto prog = after(parts, marker);
            if (!prog)
                continue;
            const std::string folded = fold_case(*prog);
            // A shared folder is not a program name, so the next marker is tried. For
            // "AppData\\Local\\Temp\\a.tmp" the first marker yields "Temp", the other two yield
            // nothing, and the general AppData text is returned.
            if (folded != "temp" && folded != "microsoft" && folded != "packages") {
                return std::pair{
                    "اعدادات او كاش برنامج: " + *prog,
                    std::string("ملف اعدادات او كاش لبرنامج، غالبا يعاد انشاؤه تلقائيا.")};
            }
        }
        return std::pair{std::string("بيانات تطبيقات المستخدم"),
                         std::string("ملف ضمن مجلد بيانات التطبيقات.")};
    }
    const std::string profile = env.get("USERPROFILE").value_or("");
    // Without the empty check an unset profile would be a prefix of every path.
    if (!profile.empty() && lower.starts_with(fold_case(profile))) {
        const std::vector<std::string> profile_parts =
            split(paths::normalise(style, profile), style);
        // The profile's own last component serves as the marker. With the profile "C:\\Users\\me",
        // the path "C:\\Users\\me\\Downloads\\a.zip" gives "Downloads".
        if (const auto folder = after(parts, profile_parts.back())) {
            for (const auto& [key, label] : personal_folders) {
                if (fold_case(*folder) == key) {
                    return std::pair{"ملفاتك الشخصية (" + std::string(label) + ")",
                                     std::string("ملف من ملفاتك الشخصية، راجعه قبل الحذف.")};
                }
            }
        }
        return std::pair{std::string("ملفاتك الشخصية"), std::string("ملف ضمن مجلد المستخدم.")};
    }
    return std::nullopt;
}

bool _is_junk_location(std::string_view path, const Environment& env, paths::Style style) {
    if (style == paths::Style::posix)
        return linux_rules::is_junk_location(path, env);
    const std::string folded = fold_case(paths::windows::normalise(path));
    for (const char* marker : junk_markers) {
        // The separators on both sides demand a whole component with something below it:
        // "C:\\Temp\\a.txt" matches, "C:\\Temp" and "C:\\Templates\\a.txt" do not.
        if (contains(folded, "\\" + std::string(marker) + "\\"))
            return true;
    }
    return false;
}

bool _is_system_area(std::string_view path, const Environment& env, paths::Style style) {
    if (style == paths::Style::posix)
        return linux_rules::is_system_area(path, env);
    const std::string folded = fold_case(paths::windows::normalise(path));
    // The text "program files" covers both program folders, on whichever drive they are.
    return folded.starts_with(fold_case(system_root(env))) || contains(folded, "program files");
}

const char* verdict_name(Verdict verdict) {
    switch (verdict) {
        case Verdict::safe:
            return "safe";
        case Verdict::unsafe:
            return "unsafe";
        // Leaves the switch for the shared return, which also answers for a value outside the
        // enum. With no default case, a compiler can warn when a new verdict is not handled.
        case Verdict::review:
            break;
    }
    return "review";
}

std::pair<Verdict, std::string> safety_verdict(std::string_view path, std::string_view category,
                                               const Environment& env, paths::Style style) {
    // Junk is tested before the system area because the two overlap: "C:\\Windows\\Temp\\a.dll"
    // lies in both and gets Verdict::safe.
    if (_is_junk_location(path, env, style) || category == "junk") {
        return {Verdict::safe, "امن للحذف، ملف مؤقت او كاش يعاد انشاؤه"};
    }
    if (_is_system_area(path, env, style)) {
        return {Verdict::unsafe, "لا تحذفه، ملف نظام او برنامج، استخدم ازالة البرامج"};
    }
    if (category == "media" || category == "doc") {
        return {Verdict::review, "ملفك الشخصي، راجعه واحذفه اذا ما تحتاجه"};
    }
    return {Verdict::review, "راجع قبل الحذف"};
}

ItemInfo analyze(const std::string& path, const Environment& env, paths::Style style) {
    ItemInfo info;
    info.path = path;
    info.name = paths::display_name(style, path);
    info.exists = platform::exists(path);
    info.is_dir = platform::is_directory(path);
    // A missing item keeps the defaults of ItemInfo: no owner, "-" for the dates and
    // Verdict::review.
    if (!info.exists) {
        info.type_desc = "غير موجود ربما حذف";
        return info;
    }
    // The status can still fail after the existence check, for instance when the item is deleted
    // in between; sizes then stay 0 and dates "-". A folder reports 0 for both sizes, not the
    // total of its content.
    if (const auto status = platform::file_status(path)) {
        info.size = status->is_dir ? 0 : status->size;
        info.disk_size = status->is_dir ? 0 : status->disk_size;
        info.in_cloud = status->cloud;
        info.modified = platform::format_local_time(status->modified, date_format);
        if (status->created)
            info.created = platform::format_local_time(*status->created, date_format);
    }
    if (info.is_dir) {
        info.type_desc = "مجلد";
        info.category = "folder";
        info.category_label = "مجلد";
    } else {
        info.ext = paths::extension(style, path);
        const auto& table = EXT_MAP();
        if (const auto it = table.find(info.ext); it != table.end()) {
            info.type_desc = it->second.description;
            info.category = it->second.category;
        } else {
            info.type_desc = info.ext.empty() ? "ملف بدون امتداد" : "ملف " + info.ext;
            info.category = "other";
        }
        info.category_label = _category_label(info.category);
        // The extension equals at most one entry, so the record is read at most once. Cloud files
        // are skipped because reading their content would download them.
        for (const char* ext : publisher_extensions) {
            if (info.ext != ext || info.in_cloud)
                continue;
            auto record = get_publisher_info(path);
            info.publisher = record["CompanyName"];
            info.product = record["ProductName"];
            info.description = record["FileDescription"];
            info.version = record["FileVersion"];
        }
    }
    // An owner found from the path outranks the publisher. The publisher is only a fallback and
    // leaves the note empty.
    if (const Owner owner = _owner_from_path(path, env, style)) {
        info.owner = owner->first;
        info.owner_note = owner->second;
    } else if (!info.publisher.empty()) {
        info.owner = info.publisher;
    }

    std::tie(info.safe, info.safe_text) = safety_verdict(path, info.category, env, style);
    return info;
}

}  // namespace dustora::fileinfo
