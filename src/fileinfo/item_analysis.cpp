/*
 * Describes one path for display: its type, size, times, publisher, likely owner and whether
 * deleting it is advisable. analyze drives the rest: it asks the system first, then types the file
 * by extension, by name or by contents, and finishes with the owner and the verdict, which builds
 * on the category found before. For Windows paths the owner and location tests work on text alone,
 * matching case-folded names; POSIX paths are handed to linux_rules. The environment is passed in,
 * so these tests can be asked about either style.
 */
#include "fileinfo/item_analysis.h"

#include <array>
#include <tuple>
#include <vector>

#include "core/case_fold.h"
#include "fileinfo/file_types.h"
#include "fileinfo/linux_rules.h"
#include "fileinfo/program_files.h"
#include "fileinfo/publisher_info.h"
#include "platform/files.h"
#include "platform/system.h"

namespace dustora::fileinfo {

namespace {

constexpr const char* default_system_root = "C:\\Windows";
constexpr const char* date_format = "%Y-%m-%d %H:%M";

// Keys are in folded form: the owner test compares them with a folded folder name, and
// personal_folder_label compares them as they stand, so a key in capitals finds no label.
constexpr std::array<std::pair<const char*, const char*>, 6> personal_folders{{
    {"downloads", "التنزيلات"},
    {"desktop", "سطح المكتب"},
    {"documents", "المستندات"},
    {"pictures", "الصور"},
    {"videos", "الفيديوهات"},
    {"music", "الموسيقى"},
}};

constexpr std::array<const char*, 10> junk_markers{
    "temp",         "tmp",           "inetcache", "cache",      "crashdumps",
    "$recycle.bin", "windows\\temp", "webcache",  "code cache", "gpucache",
};

constexpr std::array<const char*, 6> publisher_extensions{"exe", "dll", "sys", "msi", "ocx", "scr"};

// Keeps empty components: in Windows style "C:\Apps\" gives "C:", "Apps" and "". There is always
// at least one part, so back() can be called on the result.
std::vector<std::string> split(const std::string& path, paths::Style style) {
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
    // For "Program Files", C:\Program Files\App\a.exe gives "App", while C:\Program Files alone
    // gives nothing, as no component follows.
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

// The type of a program or library whose name has no extension of the
// table (Linux names them so: "bash", "libc.so.6"), as the table types the
// Windows ones; nothing for any other file. A file kept in the cloud is
// never opened.
std::optional<FileType> binary_type(const std::string& name, const std::string& path,
                                    bool in_cloud) {
    // The "exe" and "dll" rows must stay in the table: `at` throws when a key is missing.
    const auto& table = EXT_MAP();
    // The name is tested before the contents, so a shared library kept in the cloud still gets its
    // type without being opened.
    if (is_shared_library_name(name))
        return table.at("dll");
    switch (in_cloud ? BinaryKind::none : binary_kind(path)) {
        case BinaryKind::program:
            return table.at("exe");
        case BinaryKind::library:
            return table.at("dll");
        case BinaryKind::none:
            break;
    }
    return std::nullopt;
}

// True for a link of its own, not a mount point (which item_kind counts as
// a link too): what it leads to is not where it stands.
bool is_link_itself(const std::string& path, paths::Style style) {
    if (style != paths::native_style || platform::item_kind(path) != platform::EntryKind::link)
        return false;
    const auto place = paths::item_place(style, path);
    const auto folder = place ? platform::resolve_path(place->folder) : std::nullopt;
    const auto target = platform::resolve_path(path);
    // A mount point resolves to its own place: /mnt/disk gives /mnt/disk, the same as its resolved
    // folder joined with its name. A link resolves elsewhere, and one that cannot be resolved
    // counts as a link. Resolving the folder first keeps a link higher up the path from causing a
    // difference.
    return !folder || !target || *target != paths::native::join(*folder, place->name);
}

// What a link is and what deleting it does; `target` is nothing for a link
// that leads nowhere.
std::string link_note(const std::optional<std::string>& target) {
    if (!target)
        return "هذا رابط لا يشير الى شيء موجود، حذفه يزيل الرابط وحده.";
    return "هذا رابط الى " + *target + "، حذفه يزيل الرابط وحده ويبقى ما يشير اليه.";
}

}  // namespace

std::string_view personal_folder_label(std::string_view key) {
    for (const auto& [k, label] : personal_folders) {
        if (key == k)
            return label;
    }
    return {};
}

// The first rule that matches wins, so their order matters. The AppData rule has to precede the
// profile rule, because that folder normally lies inside the profile and would otherwise be called
// a personal file. A path no rule knows gives nothing.
Owner _owner_from_path(std::string_view path, const Environment& env, paths::Style style) {
    if (style == paths::Style::posix)
        return linux_rules::owner(path, env);
    const std::string norm = paths::normalise(style, path);
    const std::string lower = fold_case(norm);
    const std::vector<std::string> parts = split(norm, style);

    if (lower.starts_with(fold_case(system_root(env)))) {
        return std::pair{std::string("نظام التشغيل ويندوز"),
                         std::string("هذا ملف تابع لنظام ويندوز، لا تحذفه.")};
    }
    for (const char* marker : {"Program Files (x86)", "Program Files"}) {
        // A quick test on the whole text; `after` then needs a full component, so "Program Files"
        // does not match inside "Program Files (x86)". A path that ends at the marker falls
        // through to the rules below.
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
        if (prog && fold_case(*prog) != "microsoft" && fold_case(*prog) != "package cache") {
            return std::pair{"بيانات برنامج: " + *prog, std::string("بيانات مشتركة لبرنامج مثبت.")};
        }
    }
    if (contains(lower, "appdata")) {
        for (const char* marker : {"Local", "LocalLow", "Roaming"}) {
            const auto prog = after(parts, marker);
            if (!prog)
                continue;
            // AppData\Local\App\x names "App", but AppData\Local\Temp\x goes on to the next marker
            // and, when none fits, takes the general answer below.
            const std::string folded = fold_case(*prog);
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
    // Every text starts with an empty one, so without the first test an unset USERPROFILE would
    // claim each path that gets here.
    if (!profile.empty() && lower.starts_with(fold_case(profile))) {
        const std::vector<std::string> profile_parts =
            split(paths::normalise(style, profile), style);
        // The last part of the profile is the user's own folder, and what follows it in the path
        // is looked up: with the profile C:\Users\me, C:\Users\me\Downloads\a.zip gives
        // "Downloads".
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
        // The separators make the marker match whole folder names: C:\Temp\a.txt contains
        // "\temp\", C:\Template\a.txt does not.
        if (contains(folded, "\\" + std::string(marker) + "\\"))
            return true;
    }
    return false;
}

bool _is_system_area(std::string_view path, const Environment& env, paths::Style style) {
    if (style == paths::Style::posix)
        return linux_rules::is_system_area(path, env);
    const std::string folded = fold_case(paths::windows::normalise(path));
    return folded.starts_with(fold_case(system_root(env))) || contains(folded, "program files");
}

const char* verdict_name(Verdict verdict) {
    switch (verdict) {
        case Verdict::safe:
            return "safe";
        case Verdict::unsafe:
            return "unsafe";
        case Verdict::review:
            break;
    }
    return "review";
}

std::pair<Verdict, std::string> safety_verdict(std::string_view path, std::string_view category,
                                               const Environment& env, paths::Style style) {
    // Junk is tested before the system area, because C:\Windows\Temp\a.tmp is in both and is to
    // count as junk. The system area comes before the personal categories, so a picture inside
    // Program Files is not presented as a personal file.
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
    info.is_link = is_link_itself(path, style);
    // Returns with size, times, owner and verdict at their defaults; a link that leads nowhere
    // ends here too and still gets its note.
    if (!info.exists) {
        info.type_desc = info.is_link ? "رابط معطل" : "غير موجود ربما حذف";
        if (info.is_link)
            info.safe_text = link_note(std::nullopt);
        return info;
    }
    // Must come before the typing below, which relies on in_cloud to leave cloud files unopened.
    // Folders report a size of 0, as their contents are not added up here.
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
        // A link is typed by the file it leads to, whose bytes are read there.
        const std::string file = info.is_link ? platform::resolve_path(path).value_or(path) : path;
        info.ext = paths::extension(style, file);
        const auto& table = EXT_MAP();
        if (const auto it = table.find(info.ext); it != table.end()) {
            info.type_desc = it->second.description;
            info.category = it->second.category;
        } else if (const auto binary =
                       binary_type(paths::display_name(style, file), file, info.in_cloud)) {
            info.type_desc = binary->description;
            info.category = binary->category;
        } else {
            info.type_desc = info.ext.empty() ? "ملف بدون امتداد" : "ملف " + info.ext;
            info.category = "other";
        }
        info.category_label = _category_label(info.category);
        for (const char* ext : publisher_extensions) {
            if (info.ext != ext || info.in_cloud)
                continue;
            auto record = get_publisher_info(file);
            info.publisher = record["CompanyName"];
            info.product = record["ProductName"];
            info.description = record["FileDescription"];
            info.version = record["FileVersion"];
        }
    }
    // The location has the first say; the publisher serves as owner only when no path rule
    // matched, and then without a note.
    if (const Owner owner = _owner_from_path(path, env, style)) {
        info.owner = owner->first;
        info.owner_note = owner->second;
    } else if (!info.publisher.empty()) {
        info.owner = info.publisher;
    }

    // The link's own path is judged, not its target's, since deleting acts on the link; the
    // category is still the target's.
    std::tie(info.safe, info.safe_text) = safety_verdict(path, info.category, env, style);
    if (info.is_link) {
        info.type_desc = "رابط الى " + info.type_desc;
        info.safe_text += ". " + link_note(platform::resolve_path(path));
    }
    return info;
}

}  // namespace dustora::fileinfo
