#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace dustora::fileinfo {

// One row of the file-type table: an Arabic description and a category key.
struct FileType {
    std::string_view description;
    std::string_view category;
};

// Extension (lower case, no dot) -> file type; 80 rows.
const std::unordered_map<std::string, FileType>& EXT_MAP();

// Arabic label of a category key; "غير مصنف" for any key without one.
std::string_view _category_label(std::string_view category);

// Category key of a file name or path, by its extension; "other" when unknown.
std::string_view category_of(std::string_view name);

}  // namespace dustora::fileinfo
