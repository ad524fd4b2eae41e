#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/environment.h"
#include "core/paths.h"

namespace dustora::fileinfo {

// Whether deleting an item is safe: junk that programs make again, an item
// to review first, or part of the system or of an installed program.
enum class Verdict { safe, review, unsafe };
// "safe", "review" or "unsafe".
const char* verdict_name(Verdict verdict);

// What the program knows of one file or folder.
struct ItemInfo {
    std::string name;
    std::string path;
    bool exists = false;
    bool is_dir = false;
    // A symbolic link (or junction) itself: the other fields describe what
    // it leads to, and deleting it removes the link alone.
    bool is_link = false;
    std::uint64_t size = 0;
    std::uint64_t disk_size = 0;  // the space a file takes on disk
    std::string modified = "-";
    std::string created = "-";
    std::string ext;
    std::string type_desc = "غير معروف";
    std::string category = "other";
    std::string category_label = "غير مصنف";
    std::string owner = "غير معروف";
    std::string owner_note;
    std::string publisher;
    std::string product;
    std::string description;
    std::string version;
    // Kept in the cloud: its content was not read, as that would fetch it.
    bool in_cloud = false;
    Verdict safe = Verdict::review;
    std::string safe_text = "راجع قبل الحذف";
};

// (owner text, note), when an owner rule applies.
using Owner = std::optional<std::pair<std::string, std::string>>;

// The Arabic label of a known personal folder ("downloads", "music", ...);
// empty for any other key.
std::string_view personal_folder_label(std::string_view key);

// The program or system area a path belongs to, from the path text and the
// environment alone (Windows paths: SystemRoot and USERPROFILE; Linux paths:
// HOME and the user's folders); touches no file.
Owner _owner_from_path(std::string_view path, const Environment& env,
                       paths::Style style = paths::native_style);

// True for a path inside a temporary or cache folder; touches no file.
bool _is_junk_location(std::string_view path, const Environment& env,
                       paths::Style style = paths::native_style);

// True at or below a folder of the operating system or of installed programs
// (on Linux also the user's SSH and GnuPG keys), junk locations included.
bool _is_system_area(std::string_view path, const Environment& env,
                     paths::Style style = paths::native_style);

// The verdict and its text for a path of a category.
std::pair<Verdict, std::string> safety_verdict(std::string_view path, std::string_view category,
                                               const Environment& env,
                                               paths::Style style = paths::native_style);

// Explains a path: type, owner, publisher data, dates and a safety verdict.
ItemInfo analyze(const std::string& path, const Environment& env,
                 paths::Style style = paths::native_style);

}  // namespace dustora::fileinfo
