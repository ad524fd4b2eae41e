/*
 * Splits a path into case-folded components and decides from the last one or two names, without
 * looking at the disk.
 */
#include "core/temp_folder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/case_fold.h"

namespace dustora {

bool looks_like_temp_dir(std::string_view candidate, paths::Style style) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : candidate) {
        if (paths::is_separator(style, c)) {
            // Empty pieces are dropped, so leading, doubled and trailing separators do not raise
            // the count: "/tmp/" gives the single component "tmp".
            if (!part.empty())
                parts.push_back(fold_case(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(fold_case(part));
    const std::size_t minimum = style == paths::Style::windows ? 3 : 1;
    if (parts.size() < minimum)
        return false;
    const auto is_temp_name = [](const std::string& name) {
        return std::find(TEMP_NAMES.begin(), TEMP_NAMES.end(), name) != TEMP_NAMES.end();
    };
    const std::string& last = parts.back();
    if (is_temp_name(last))
        return true;
    const bool numbered = !last.empty() && std::all_of(last.begin(), last.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    // "/tmp/1000" passes here, as its number follows "tmp". The size test must come before the
    // index, since a POSIX path such as "/123" has just one component.
    return numbered && parts.size() >= 2 && is_temp_name(parts[parts.size() - 2]);
}

}  // namespace dustora
