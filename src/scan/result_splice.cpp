#include "scan/result_splice.h"

#include <algorithm>

#include "scan/largest_files.h"

namespace dustora::scan {

namespace {

// `path` is `folder` or lies inside it, by the bytes the scan wrote.
bool within(paths::Style style, std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder))
        return false;
    if (path.size() == folder.size())
        return true;
    // A drive or file-system root ends with its separator already.
    return paths::is_separator(style, folder.back()) ||
           paths::is_separator(style, path[folder.size()]);
}

// `total` with `before` taken out and `after` put in, never below 0.
std::uint64_t replaced(std::uint64_t total, std::uint64_t before, std::uint64_t after) {
    return (total > before ? total - before : 0) + after;
}

template <typename List, typename Path>
void replace_within(List& list, const List& fresh, paths::Style style, std::string_view folder,
                    Path path_of) {
    std::erase_if(list, [&](const auto& item) { return within(style, path_of(item), folder); });
    list.insert(list.end(), fresh.begin(), fresh.end());
}

void replace_big_files(ScanResult& result, const ScanResult* fresh, paths::Style style,
                       std::string_view folder) {
    // The disk sizes stand beside the files, when the result has them.
    const bool with_disk = result.big_disk_bytes.size() == result.big_files.size();
    std::vector<SizedPath> files;
    std::vector<std::uint64_t> disk;
    for (std::size_t i = 0; i < result.big_files.size(); ++i) {
        if (within(style, result.big_files[i].first, folder))
            continue;
        files.push_back(std::move(result.big_files[i]));
        disk.push_back(with_disk ? result.big_disk_bytes[i] : 0);
    }
    if (fresh) {
        const bool fresh_disk = fresh->big_disk_bytes.size() == fresh->big_files.size();
        for (std::size_t i = 0; i < fresh->big_files.size(); ++i) {
            files.push_back(fresh->big_files[i]);
            disk.push_back(fresh_disk ? fresh->big_disk_bytes[i] : 0);
        }
    }
    keep_largest(files, disk);
    result.big_files = std::move(files);
    if (with_disk)
        result.big_disk_bytes = std::move(disk);
}

}  // namespace

void splice_folder(ScanResult& result, const std::string& folder, const ScanResult* fresh,
                   paths::Style style) {
    const auto old_length = result.dir_sizes.find(folder);
    const std::uint64_t before = old_length != result.dir_sizes.end() ? old_length->second : 0;
    const std::uint64_t before_disk = result.dir_disk_sizes.find(folder).value_or(0);
    const std::uint64_t after = fresh ? fresh->total_bytes : 0;
    const std::uint64_t after_disk = fresh ? fresh->total_disk_bytes : 0;

    for (auto it = result.dir_sizes.begin(); it != result.dir_sizes.end();) {
        if (within(style, it->first, folder)) {
            result.dir_disk_sizes.erase(it->first);
            it = result.dir_sizes.erase(it);
        } else {
            ++it;
        }
    }
    if (fresh) {
        for (const auto& [path, size] : fresh->dir_sizes)
            result.dir_sizes[path] = size;
        result.dir_disk_sizes.merge(fresh->dir_disk_sizes);
    }

    // Every folder above it that the scan counted, up to the root.
    std::string above = paths::parent(style, folder);
    for (std::string below = folder; above != below;) {
        const auto found = result.dir_sizes.find(above);
        if (found == result.dir_sizes.end())
            break;
        found->second = replaced(found->second, before, after);
        if (const auto space = result.dir_disk_sizes.find(above))
            result.dir_disk_sizes.set(above, replaced(*space, before_disk, after_disk));
        below = std::exchange(above, paths::parent(style, above));
    }
    result.total_bytes = replaced(result.total_bytes, before, after);
    result.total_disk_bytes = replaced(result.total_disk_bytes, before_disk, after_disk);

    replace_big_files(result, fresh, style, folder);
    static const ScanResult nothing;
    const ScanResult& found = fresh ? *fresh : nothing;
    replace_within(result.unreadable, found.unreadable, style, folder,
                   [](const Unreadable& u) -> std::string_view { return u.path; });
    replace_within(result.cloud_folders, found.cloud_folders, style, folder,
                   [](const std::string& path) -> std::string_view { return path; });
}

}  // namespace dustora::scan
