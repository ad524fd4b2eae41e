#include "scan/result_upkeep.h"

#include <algorithm>

namespace dustora::scan {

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
        if (up == folded || up == ".")
            return false;
        folded = std::move(up);
    }
}

void drop_removed_files(ScanResult& result, const RemovedPaths& removed) {
    // The disk sizes stand beside the files, when the result has them.
    const bool with_disk = result.big_disk_bytes.size() == result.big_files.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < result.big_files.size(); ++i) {
        if (removed.gone(result.big_files[i].first))
            continue;
        if (kept != i) {
            result.big_files[kept] = std::move(result.big_files[i]);
            if (with_disk)
                result.big_disk_bytes[kept] = result.big_disk_bytes[i];
        }
        ++kept;
    }
    result.big_files.resize(kept);
    if (with_disk)
        result.big_disk_bytes.resize(kept);
}

namespace {

// Forgets each removed folder's own total and lowers those above it.
template <typename Forget, typename Lower>
void lower_totals(const std::vector<SizedPath>& removed, paths::Style style, Forget forget,
                  Lower lower) {
    for (const auto& [path, size] : removed) {
        forget(path);
        std::string parent = paths::parent(style, path);
        while (size != 0 && lower(parent, size)) {
            std::string up = paths::parent(style, parent);
            if (up == parent)
                break;
            parent = std::move(up);
        }
    }
}

}  // namespace

void subtract_removed_sizes(ScanResult& result, const std::vector<SizedPath>& removed,
                            SizeKind kind, paths::Style style) {
    if (kind == SizeKind::on_disk) {
        FolderSpaces& spaces = result.dir_disk_sizes;
        lower_totals(
            removed, style, [&](const std::string& path) { spaces.erase(path); },
            [&](const std::string& path, std::uint64_t size) { return spaces.lower(path, size); });
        return;
    }
    auto& sizes = result.dir_sizes;
    lower_totals(
        removed, style,
        [&](const std::string& path) {
            result.folder_order.erase(path);
            sizes.erase(path);
        },
        [&](const std::string& path, std::uint64_t size) {
            const auto found = sizes.find(path);
            if (found == sizes.end())
                return false;
            found->second = found->second > size ? found->second - size : 0;
            return true;
        });
}

}  // namespace dustora::scan
