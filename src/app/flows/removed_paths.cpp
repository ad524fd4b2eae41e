/*
 * Folds the removed paths into a set and looks a path up there level by level, so a question costs
 * one lookup per folder above it, however many items were removed.
 */
#include "app/flows/removed_paths.h"

namespace dustora::app {

RemovedPaths::RemovedPaths(const std::vector<std::string>& removed, paths::Style style)
    : style_(style) {
    for (const std::string& path : removed)
        folded_.insert(paths::case_fold(style, path));
}

bool RemovedPaths::gone(const std::string& path) const {
    if (folded_.empty())
        return false;
    // The path and each folder above it, up to its root.
    std::string folded = paths::case_fold(style_, path);
    for (;;) {
        if (folded_.count(folded))
            return true;
        std::string up = paths::parent(style_, folded);
        // At the top the parent is the path itself or "."; without this check the loop would not
        // end.
        if (up == folded || up == ".")
            return false;
        folded = std::move(up);
    }
}

}  // namespace dustora::app
