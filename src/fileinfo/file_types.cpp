/*
 * Turns a file extension into an Arabic description and a category key. The rows are grouped by
 * description for writing and unfolded once, on first use, into a map with one entry per
 * extension. Lookups go from a name to its extension, through that map, to the category. A
 * separate short list turns a category key into its display label, so a new category needs an
 * entry in both places.
 */
#include "fileinfo/file_types.h"

#include <array>
#include <utility>

#include "core/paths.h"

namespace dustora::fileinfo {

namespace {

// The views point at string literals, so they can be copied into the map after the rows are gone.
// The extension lists last only as long as the row array, so they must be read inside
// build_ext_map.
struct Group {
    std::string_view category;
    std::string_view description;
    std::initializer_list<const char*> extensions;
};

std::unordered_map<std::string, FileType>* build_ext_map() {
    const Group groups[] = {
        {"exec", "برنامج تنفيذي", {"exe", "com"}},
        {"exec", "حزمة تثبيت", {"msi"}},
        {"exec", "سكربت اوامر", {"bat", "cmd"}},
        {"exec", "سكربت بوويرشيل", {"ps1"}},
        {"exec", "شاشة توقف او تنفيذي", {"scr"}},
        {"system", "مكتبة نظام او برنامج", {"dll"}},
        {"system", "ملف نظام تعريف", {"sys"}},
        {"system", "تعريف جهاز", {"drv"}},
        {"junk", "ملف مؤقت", {"tmp", "temp"}},
        {"junk", "سجل احداث", {"log"}},
        {"junk", "ملف كاش", {"cache"}},
        {"junk", "ملف تفريغ ذاكرة", {"dmp"}},
        {"junk", "نسخة قديمة", {"old"}},
        {"junk", "نسخة احتياطية", {"bak"}},
        {"junk", "بقايا فحص القرص", {"chk"}},
        {"junk", "سجل تتبع نظام", {"etl"}},
        {"media", "فيديو", {"mp4", "mkv", "avi", "mov", "wmv", "flv", "webm", "m4v", "ts"}},
        {"media", "صوت", {"mp3", "wav", "flac", "aac", "ogg", "wma", "m4a"}},
        {"media", "صورة", {"jpg", "jpeg", "png", "gif", "bmp", "webp", "tiff", "svg"}},
        {"media", "ايقونة", {"ico"}},
        {"media", "صورة خام", {"raw"}},
        {"media", "ملف فوتوشوب", {"psd"}},
        {"doc", "مستند بي دي اف", {"pdf"}},
        {"doc", "مستند وورد", {"doc", "docx"}},
        {"doc", "جدول اكسل", {"xls", "xlsx"}},
        {"doc", "عرض باوربوينت", {"ppt", "pptx"}},
        {"doc", "نص", {"txt"}},
        {"doc", "مستند منسق", {"rtf"}},
        {"doc", "بيانات جدولية", {"csv"}},
        {"doc", "مستند", {"odt"}},
        {"doc", "كتاب الكتروني", {"epub"}},
        {"archive", "ارشيف مضغوط", {"zip", "rar", "7z", "gz"}},
        {"archive", "ارشيف", {"tar"}},
        {"archive", "صورة قرص", {"iso"}},
        {"archive", "ارشيف ويندوز", {"cab"}},
        {"code", "كود بايثون", {"py"}},
        {"code", "كود جافاسكربت", {"js"}},
        {"code", "كود جافا", {"java"}},
        {"code", "كود سي", {"c"}},
        {"code", "كود سي بلس", {"cpp"}},
        {"code", "كود سي شارب", {"cs"}},
        {"code", "صفحة ويب", {"html"}},
        {"code", "ستايل", {"css"}},
        {"code", "بيانات جيسون", {"json"}},
        {"code", "بيانات اكس ام ال", {"xml"}},
        {"vm", "قرص ظاهري", {"vmdk", "vhd", "vhdx"}},
        {"game", "بيانات لعبة", {"pak", "vpk"}},
    };
    auto* map = new std::unordered_map<std::string, FileType>();
    for (const Group& g : groups) {
        for (const char* ext : g.extensions) {
            // FileType takes the description first, the reverse of Group: "jpg" becomes {"صورة",
            // "media"}. emplace keeps the first entry if an extension is listed twice.
            map->emplace(ext, FileType{g.description, g.category});
        }
    }
    return map;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> labels{{
    {"exec", "برنامج تنفيذي"},
    {"system", "ملف نظام او برنامج"},
    {"junk", "ملف مؤقت او مخلفات"},
    {"media", "وسائط"},
    {"doc", "مستند"},
    {"archive", "ملف مضغوط"},
    {"code", "ملف برمجي"},
    {"vm", "قرص ظاهري"},
    {"game", "بيانات لعبة"},
    {"other", "غير مصنف"},
}};

}  // namespace

const std::unordered_map<std::string, FileType>& EXT_MAP() {
    // Never destroyed: a scan thread may still read it while the program exits.
    static const auto* map = build_ext_map();
    // The language runs the static initialisation once, even when several threads make the first
    // call together. The map is only read afterwards, so no lock is needed.
    return *map;
}

std::string_view _category_label(std::string_view category) {
    for (const auto& [key, label] : labels) {
        if (key == category) {
            return label;
        }
    }
    // A "folder" category also ends here, which is why analyze sets the label of a folder itself.
    return "غير مصنف";
}

std::string_view category_of(std::string_view name) {
    const auto& map = EXT_MAP();
    // The match is exact, so it relies on an extension in the form of the table's keys, lower case
    // and without a dot.
    const auto it = map.find(paths::native::extension(name));
    return it == map.end() ? std::string_view("other") : it->second.category;
}

}  // namespace dustora::fileinfo
