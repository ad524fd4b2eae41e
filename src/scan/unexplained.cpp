/*
 * Builds the list that explains why a volume's used space and the scan's size on disk differ.
 * Helpers each append parts to one shared vector, working from unreadable paths, well-known
 * Windows files and the volume's own figures, and the rest is then computed from that finished
 * vector. The arithmetic hangs on each part's in_difference flag: a part the scan has already
 * counted is listed for information only, while one outside the scan's total is subtracted from
 * the difference. A part with an empty size adds nothing to the sum but changes how the rest is
 * worded.
 */
#include "scan/unexplained.h"

#include <algorithm>

#include "core/paths.h"
#include "fileinfo/size_text.h"

namespace dustora::scan {

namespace {

// A part with no remedy.
UnexplainedPart plain(PartKind kind, std::string name, std::optional<std::uint64_t> bytes,
                      std::string reason, bool in_difference = true) {
    // The remedy, the freed size and the administrator flag keep their defaults, so a caller with
    // a remedy to offer sets them on the returned part. Leaving in_difference at its default of
    // true means the part's size is subtracted from the unexplained rest.
    UnexplainedPart part;
    part.kind = kind;
    part.name = std::move(name);
    part.bytes = bytes;
    part.reason = std::move(reason);
    part.in_difference = in_difference;
    return part;
}

// The conversion to double may round very large counts, which is harmless because the result is
// only shown and never used in the sums.
std::string size_words(std::uint64_t bytes) {
    return fileinfo::human_size(static_cast<double>(bytes));
}

// Tells a drive path such as C: or C:\Users by its second character, whatever system the code runs
// on. The choice of separator and of the Windows-only parts both follow from it.
bool windows_root(const std::string& root) {
    return root.size() >= 2 && root[1] == ':';
}

// Backslash separates names only in a drive path, because elsewhere it is a legal character inside
// a name: /home/a\b yields a\b, while C:\a\b yields b. A path without a separator is returned
// whole, and one that ends in a separator yields an empty name.
std::string last_name(std::string_view path) {
    const std::size_t cut = path.find_last_of(windows_root(std::string(path)) ? "\\/" : "/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string parent_of(std::string_view path) {
    const std::size_t cut = path.find_last_of(windows_root(std::string(path)) ? "\\/" : "/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string with_slash(const std::string& root) {
    if (root.empty() || root.back() == '/' || root.back() == '\\')
        return root;
    return root + (windows_root(root) ? "\\" : "/");
}

// A bin the scan could not read: the volume's bin of another user
// (.Trash-UID, .Trash/UID, $Recycle.Bin\SID) or one in another's home.
bool is_bin(std::string_view path) {
    // A path matches by its own name or by the folder directly above it, so /mnt/.Trash/1000 is a
    // bin through its parent. The comparison is case-sensitive.
    const std::string name = last_name(path);
    // parent_of leaves a separator at the end, which would make last_name return nothing, so one
    // character is cut first: /mnt/.Trash/ becomes /mnt/.Trash and then .Trash. The test for an
    // empty parent keeps size() - 1 from wrapping below zero.
    const std::string parent = last_name(
        parent_of(path).substr(0, parent_of(path).empty() ? 0 : parent_of(path).size() - 1));
    return name.starts_with(".Trash-") || name == "Trash" || parent == ".Trash" ||
           parent == "$Recycle.Bin" || name == "$Recycle.Bin";
}

// Every part added here has an unknown size and lies inside the difference, so a single one is
// enough to make rest_part say that the remainder may sit in parts of unknown size.
void name_unreadable(const ScanResult& result, const std::string& root,
                     std::vector<UnexplainedPart>& parts) {
    const std::string shadow = with_slash(root) + "System Volume Information";
    std::size_t named = 0;
    std::size_t others = 0;
    for (const Unreadable& u : result.unreadable) {
        // name_windows_parts lists this folder with the size the system reported, and without the
        // skip it would appear twice. The skip is tied to a Windows root because only then does
        // that function run.
        if (windows_root(root) && u.path == shadow)
            continue;  // the shadow copies' own part
        // Bins are tested first and do not use up the limit on named folders, so each one gets its
        // own part however many there are.
        if (is_bin(u.path)) {
            parts.push_back(plain(PartKind::other_users_bin, "سلة مهملات لا تظهر لك: " + u.path,
                                  std::nullopt,
                                  "سلة مستخدم آخر: لا يقرؤها الا صاحبها او مدير النظام، فحجمها غير "
                                  "معروف. " +
                                      failure_text(u.reason)));
        } else if (named < NAMED_UNREADABLE) {
            ++named;
            parts.push_back(plain(PartKind::unreadable_folder, "مجلد تعذرت قراءته: " + u.path,
                                  std::nullopt, failure_text(u.reason) + "؛ حجم ما فيه غير معروف"));
        } else {
            // Past the limit folders are only counted: with 25 unreadable folders that are not
            // bins, 20 are named and one last part stands for the other 5.
            ++others;
        }
    }
    if (others) {
        parts.push_back(plain(PartKind::unreadable_folder,
                              "مجلدات أخرى تعذرت قراءتها: " + std::to_string(others), std::nullopt,
                              "لم يسمح النظام بقراءتها؛ حجم ما فيها غير معروف"));
    }
}

// Files and folders found by the scan are added with in_difference false, since their blocks are
// already in its total and subtracting them again would shrink the rest wrongly. The shadow copies
// are the exception: they are listed only when their folder could not be read, so their size is
// missing from that total.
void name_windows_parts(const ScanResult& result, const std::string& root,
                        const SystemReports& reports, std::vector<UnexplainedPart>& parts) {
    const std::string base = with_slash(root);
    for (std::size_t i = 0; i < result.big_files.size(); ++i) {
        const std::string& path = result.big_files[i].first;
        // The two vectors are parallel: entry i of big_disk_bytes belongs to entry i of big_files,
        // so they must keep the same length and order.
        const std::uint64_t disk = result.big_disk_bytes[i];
        const std::string name = last_name(path);
        std::string lower = name;
        // Windows names ignore case, so the file name is compared in lower case. The lambda takes
        // an unsigned char because std::tolower is undefined for negative values, which the bytes
        // of a non-ASCII name can be.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Only a file directly in the root counts as the system's own; a file of the same name
        // deeper in the tree gets no part. The command to turn hibernation off is left out only
        // when the report says it is already off, so an unknown state still shows it.
        if (parent_of(path) == base && lower == "hiberfil.sys") {
            parts.push_back({PartKind::system_file, "ملف السبات hiberfil.sys", disk,
                             "يحفظ فيه النظام الذاكرة عند السبات والبدء السريع؛ محسوب في "
                             "المجلدات",
                             false,
                             reports.hibernation == false
                                 ? ""
                                 : "إيقاف السبات بالأمر: powercfg /h off (لا تحذف الملف: يعود)",
                             disk, true});
        } else if (parent_of(path) == base &&
                   (lower == "pagefile.sys" || lower == "swapfile.sys")) {
            // The freed size stays empty because the remedy resizes the file, and how much that
            // gives back depends on the size chosen.
            parts.push_back({PartKind::system_file, "ملف الذاكرة الافتراضية " + name, disk,
                             "يستعمله النظام امتدادا للذاكرة؛ محسوب في المجلدات", false,
                             "يغير حجمه من إعدادات الذاكرة الافتراضية في خصائص النظام",
                             std::nullopt, true});
        } else if (lower == "ext4.vhdx" || lower == "docker_data.vhdx") {
            parts.push_back({PartKind::virtual_disk, "قرص افتراضي: " + path, disk,
                             "قرص WSL او الحاويات يكبر ولا يصغر وحده؛ محسوب في المجلدات", false,
                             "اضغطه بعد الأمر wsl --shutdown (Optimize-VHD او diskpart compact "
                             "vdisk)",
                             std::nullopt, true});
        }
    }
    if (const auto old = result.dir_disk_sizes.find(base + "Windows.old")) {
        parts.push_back({PartKind::old_windows, "نسخة ويندوز السابقة Windows.old", *old,
                         "يتركها التحديث للرجوع الى النسخة السابقة؛ محسوبة في المجلدات", false,
                         "تزال من تنظيف القرص الخاص بالنظام (تثبيتات ويندوز السابقة)", *old, true});
    }
    // The report's figure is preferred and the scan's own is the fallback, so the store is never
    // listed twice. A remedy and a freed size are given only when the report recommends a cleanup.
    if (reports.component_store) {
        const ComponentStore& store = *reports.component_store;
        parts.push_back(
            {PartKind::component_store, "مخزن مكونات النظام WinSxS", store.actual_bytes,
             "حجمه الحقيقي، الروابط الصلبة محسوبة مرة واحدة؛ محسوب في المجلدات", false,
             store.cleanup_recommended ? "DISM /Online /Cleanup-Image /StartComponentCleanup" : "",
             store.cleanup_recommended ? std::optional(store.reclaimable_bytes) : std::nullopt,
             true});
    } else if (const auto own = result.dir_disk_sizes.find(base + "Windows\\WinSxS")) {
        // Without the analysis, the scan itself tells what the store holds
        // beyond the files it shares with Windows: a file of several names
        // takes its space at its first name in walk order, and System32
        // comes before WinSxS.
        parts.push_back({PartKind::component_store, "مخزن مكونات النظام WinSxS", *own,
                         "ما ينفرد به المخزن بعد الملفات المشتركة مع ويندوز (الروابط الصلبة "
                         "محسوبة مرة واحدة)؛ محسوب في المجلدات",
                         false,
                         "حلله أولا بالأمر DISM /Online /Cleanup-Image /AnalyzeComponentStore، "
                         "ونظفه بـ /StartComponentCleanup إن أوصى التحليل بذلك",
                         std::nullopt, true});
    }
    for (const Unreadable& u : result.unreadable) {
        if (u.path != base + "System Volume Information")
            continue;
        // Without a reported size the part is still added with an empty one, which marks the rest
        // as possibly hidden in it.
        parts.push_back(
            {PartKind::shadow_copies, "نسخ الظل ونقاط الاستعادة (System Volume Information)",
             reports.shadow_storage,
             reports.shadow_storage ? "حسب تقرير النظام vssadmin"
                                    : "غير معروف: يحتاج تقرير vssadmin الى مدير النظام",
             true, "تقلل من إعدادات حماية النظام (مساحة الاستعادة)", std::nullopt, true});
    }
}

// Requires facts.usage to be set, as it is dereferenced unchecked; reconcile tests that before
// calling. The space held back is split in two, first the file system's own reserve and then
// whatever remains, so the two parts together equal held_back().
void name_volume_parts(const platform::VolumeFacts& facts, const std::string& root,
                       std::vector<UnexplainedPart>& parts) {
    const platform::VolumeUsage& usage = *facts.usage;
    const std::uint64_t held = usage.held_back();
    std::uint64_t own = 0;
    if (facts.file_system_reserve) {
        // Capped at the space held back, so that the unsigned subtraction held - own below cannot
        // wrap when the file system reports a larger reserve.
        own = std::min(*facts.file_system_reserve, held);
        parts.push_back(plain(PartKind::file_system_reserve, "مساحة يحتفظ بها نظام الملفات لنفسه",
                              own,
                              "يبقيها نظام الملفات احتياطا لعملياته حتى لا يمتلئ القرص تماما"));
    }
    if (held > own) {
        const std::uint64_t reserve = held - own;
        const std::uint64_t one_percent = usage.total / 100;
        UnexplainedPart part =
            plain(PartKind::administrator_reserve, "مساحة محجوزة لمدير النظام", reserve,
                  "كتل فارغة لا يكتب فيها الا مدير النظام، ليبقى النظام عاملا إذا امتلأ "
                  "القرص");
        // The remedy lowers the reserve to 1% of the volume, so it is offered only above that.
        // With a total of 1000 GB and a reserve of 50 GB, one percent is 10 GB and the remedy
        // frees 40 GB.
        if (facts.file_system_reserve && reserve > one_percent) {
            part.remedy = "يقللها مدير النظام الى 1% بالأمر: tune2fs -m 1 على جهاز القرص";
            part.frees = reserve - one_percent;
            part.needs_administrator = true;
        }
        parts.push_back(std::move(part));
    }
    if (!facts.structures_left_out) {
        const bool ntfs = windows_root(root);
        // An unknown size does not drop the part: it goes in with empty bytes and a reason that
        // says why, and so counts as unknown in rest_part.
        const bool told = facts.structures_bytes.has_value();
        parts.push_back(plain(
            PartKind::file_system_structures, ntfs ? "جدول ملفات NTFS ($MFT)" : "بنية نظام الملفات",
            facts.structures_bytes,
            ntfs ? (told ? "سجل لكل ملف ومجلد على القرص، لا يظهر في المجلدات ويكبر معها ولا يصغر"
                         : "غير معروف: لم يخبر القرص بحجم جدول ملفاته (ليس NTFS او رفض النظام "
                           "السؤال)")
                 : (told ? "البيانات الوصفية بنسخها والاحتياطي الذي يبقيه نظام الملفات لها، "
                           "داخل المساحة المستخدمة"
                         : "السجل والجداول داخل المساحة المستخدمة، ونظام الملفات هذا لا يخبر "
                           "بحجمها")));
    }
    if (facts.other_subvolumes) {
        UnexplainedPart part = plain(
            PartKind::other_subvolumes, "لقطات btrfs ومجلدات فرعية مستقلة (subvolumes)",
            facts.other_subvolumes_bytes,
            facts.other_subvolumes_bytes
                ? "كتل لا تملكها الا لقطات او مجلدات فرعية مستقلة لا يدخلها الفحص، حسب حصص btrfs"
                : "غير معروف: قد تكون على القرص لقطات او مجلدات فرعية مستقلة لا يدخلها الفحص، "
                  "وحجمها لا يعرف الا بتفعيل الحصص (btrfs quota enable)");
        part.remedy =
            "احذف اللقطات القديمة التي لا تحتاجها بأداة اللقطات او بالأمر btrfs "
            "subvolume delete";
        // Empty whenever the size itself is unknown, so no freed amount is promised without a
        // figure.
        part.frees = facts.other_subvolumes_bytes;
        part.needs_administrator = true;
        parts.push_back(std::move(part));
    }
    // Programs that could not be looked into are enough for a part even when no deleted file was
    // found, because the size is then only a lower bound, and the reason says so.
    if (facts.deleted_open && (facts.deleted_open->files || facts.deleted_open->unseen_programs)) {
        const platform::DeletedOpenFiles& open = *facts.deleted_open;
        std::string reason = "حذفت " + std::to_string(open.files) +
                             " ملفات وما زال برنامج يفتحها، فتبقى مساحتها مشغولة حتى يغلقها";
        if (open.unseen_programs)
            reason += "؛ هذا أقل حجمها: تعذر النظر في ملفات " +
                      std::to_string(open.unseen_programs) + " برامج";
        parts.push_back({PartKind::deleted_open, "ملفات محذوفة ما زالت مفتوحة", open.disk_bytes,
                         reason, true, "أغلق البرامج التي تفتحها او أعد تشغيل الجهاز",
                         open.disk_bytes, false});
    }
}

// Must see the finished list, since it sums the parts that lie inside the difference. The size
// stays empty when the volume's figures do not apply or are missing, and is otherwise a number,
// zero included. With 100 GB used, 90 GB scanned and 7 GB in known parts, the rest is 3 GB.
UnexplainedPart rest_part(const ScanResult& result, const platform::VolumeFacts& facts,
                          const std::vector<UnexplainedPart>& parts) {
    UnexplainedPart rest =
        plain(PartKind::unexplained_rest, "مساحة لم يعرف سببها", std::nullopt, "");
    if (!facts.volume_root) {
        rest.reason = "المجلد ليس جذر قرص: أرقام القرص تخص القرص كله لا هذا المجلد";
        return rest;
    }
    if (!facts.usage || facts.usage->total == 0) {
        rest.reason = "لم يخبر القرص بحجمه ومساحته، فلا يعرف ما لا تظهره المجلدات";
        return rest;
    }
    const std::uint64_t used = facts.usage->used();
    const std::uint64_t scanned = result.total_disk_bytes;
    std::uint64_t known = 0;
    bool any_unknown = false;
    for (const UnexplainedPart& part : parts) {
        // Parts already inside the scanned total are skipped, for their size as well as for the
        // unknown flag.
        if (!part.in_difference)
            continue;
        known += part.bytes.value_or(0);
        any_unknown |= !part.bytes;
    }
    // Checked before subtracting because the values are unsigned: with 105 GB scanned and 100 GB
    // used the difference would wrap to a huge number. The rest is then 0 and the reason names the
    // 5 GB excess.
    if (scanned > used) {
        rest.bytes = 0;
        rest.reason = "حسب الفحص " + size_words(scanned - used) +
                      " أكثر مما يقول القرص إنه مستخدم: ملفات تتشارك كتلها (روابط صلبة الى "
                      "خارج الفحص او نسخ مشتركة الكتل) حسبت أكثر من مرة";
        return rest;
    }
    const std::uint64_t difference = used - scanned;
    // The same guard for the named parts: 12 GB of them against a difference of 10 GB leaves a
    // rest of 0 and a reason that names the 2 GB.
    if (known > difference) {
        rest.bytes = 0;
        rest.reason = "الأجزاء المسماة أكبر من الفرق بـ " + size_words(known - difference) +
                      ": تغير القرص أثناء الفحص او تشاركت ملفات كتلها";
        return rest;
    }
    rest.bytes = difference - known;
    rest.reason = any_unknown ? "ما بقي من الفرق بين المستخدم وحجم الملفات؛ قد يكون أكثره في "
                                "الأجزاء غير المعروفة الحجم أعلاه"
                              : "ما بقي من الفرق بين المستخدم وحجم الملفات بعد الأجزاء المسماة؛ "
                                "يتغير القرص أثناء الفحص فيبقى منه قليل";
    return rest;
}

}  // namespace

// The order of the calls is the order of the parts in the result. Unreadable folders and shared
// names are reported for any root, the volume's parts only for a volume's root.
std::vector<UnexplainedPart> reconcile(const ScanResult& result, const std::string& root,
                                       const platform::VolumeFacts& facts,
                                       const SystemReports& reports) {
    std::vector<UnexplainedPart> parts;
    name_unreadable(result, root, parts);
    if (result.shared_disk_bytes) {
        // Passed with in_difference false because the scan's size on disk counts each such file
        // once, so the repeated names explain no missing space.
        parts.push_back(plain(PartKind::shared_names, "ملفات لها أكثر من اسم",
                              result.shared_disk_bytes,
                              "روابط صلبة: حسب كل ملف منها مرة واحدة على القرص، وأحجام الملفات "
                              "بالأسماء تحسبه عند كل اسم",
                              false));
    }
    if (windows_root(root))
        name_windows_parts(result, root, reports, parts);
    // Guards the dereference in name_volume_parts and matches the early returns of rest_part:
    // where the volume's figures cannot be used, neither its parts nor a size for the rest is
    // given.
    if (facts.usage && facts.usage->total && facts.volume_root)
        name_volume_parts(facts, root, parts);
    // Has to come after every other part, both to be last in the list and because any part added
    // later would be missing from its sum.
    parts.push_back(rest_part(result, facts, parts));
    return parts;
}

}  // namespace dustora::scan
