#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace dustora::app {

// The categories of files the views tell apart, in the order they are
// offered: label -> category key of the file types.
inline const std::vector<std::pair<QString, std::string>>& file_categories() {
    static const std::vector<std::pair<QString, std::string>> categories{
        {"وسائط", "media"},           {"مستندات", "doc"}, {"مضغوط", "archive"},  {"تنفيذي", "exec"},
        {"نظام او برنامج", "system"}, {"مخلفات", "junk"}, {"غير مصنف", "other"},
    };
    return categories;
}

}  // namespace dustora::app
