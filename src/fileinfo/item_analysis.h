#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/environment.h"
#include "core/paths.h"

namespace dustora::fileinfo {

// What the program knows of one file or folder.
struct ItemInfo {
    std::string name;
    std::string path;
    bool exists = false;
    bool is_dir = false;
    std::uint64_t size = 0;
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
    std::string safe = "review";
    std::string safe_text = "راجع قبل الحذف";
};

// (owner text, note), when an owner rule applies.
using Owner = std::optional<std::pair<std::string, std::string>>;

// The program or system area a path belongs to, from the path text and the
// SystemRoot and USERPROFILE variables alone; touches no file.
Owner _owner_from_path(std::string_view path, const Environment& env,
                       paths::Style style = paths::native_style);

// True for a path inside a temporary or cache folder; touches no file.
bool _is_junk_location(std::string_view path, paths::Style style = paths::native_style);

// The verdict (`safe`, `review` or `unsafe`, and its text) for a path of a category.
std::pair<std::string, std::string> safety_verdict(std::string_view path, std::string_view category,
                                                   const Environment& env,
                                                   paths::Style style = paths::native_style);

// Explains a path: type, owner, publisher data, dates and a safety verdict.
ItemInfo analyze(const std::string& path, const Environment& env,
                 paths::Style style = paths::native_style);

}  // namespace dustora::fileinfo
