#include "scan/result_splice.h"

#include <algorithm>

#include "scan/folder_order.h"
#include "scan/largest_files.h"

namespace dustora::scan {

namespace {

// `total` with `before` taken out and `after` put in, never below 0.
std::uint64_t replaced(std::uint64_t total, std::uint64_t before, std::uint64_t after) {
    return (total > before ? total - before : 0) + after;
}

template <typename List, typename Path>
void replace_within(List& list, const List& fresh, paths::Style style, std::string_view folder,
                    Path path_of) {
    std::erase_if(list,
                  [&](const auto& item) { return path_within(style, path_of(item), folder); });
    list.insert(list.end(), fresh.begin(), fresh.end());
}

void replace_big_files(ScanResult& result, const ScanResult* fresh, paths::Style style,
                       std::string_view folder) {
    // The disk sizes stand beside the files, when the result has them.
    const bool with_disk = result.big_disk_bytes.size() == result.big_files.size();
    std::vector<SizedPath> files;
    std::vector<std::uint64_t> disk;
    for (std::size_t i = 0; i < result.big_files.size(); ++i) {
        if (path_within(style, result.big_files[i].first, folder))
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

// The category totals with what the folders `gone` held taken out and what
// `fresh` found put in; their records likewise. A category no folder holds a
// file of any more leaves the totals, as a new scan would not name it.
void replace_categories(ScanResult& result, const std::vector<std::string_view>& gone,
                        const ScanResult* fresh) {
    const auto place_of = [&](const std::string& key) {
        const auto found = std::find_if(result.cat_bytes.begin(), result.cat_bytes.end(),
                                        [&](const auto& cat) { return cat.first == key; });
        if (found == result.cat_bytes.end()) {
            result.cat_bytes.emplace_back(key, 0);
            result.cat_disk_bytes.emplace_back(key, 0);
            return result.cat_bytes.size() - 1;
        }
        return static_cast<std::size_t>(found - result.cat_bytes.begin());
    };
    for (const FolderCategories::Held& held : result.dir_categories.take(gone)) {
        const std::size_t c = place_of(held.key);
        result.cat_bytes[c].second = replaced(result.cat_bytes[c].second, held.bytes, 0);
        result.cat_disk_bytes[c].second = replaced(result.cat_disk_bytes[c].second, held.disk, 0);
    }
    if (fresh) {
        result.dir_categories.merge(fresh->dir_categories);
        for (std::size_t f = 0; f < fresh->cat_bytes.size(); ++f) {
            const std::size_t c = place_of(fresh->cat_bytes[f].first);
            result.cat_bytes[c].second += fresh->cat_bytes[f].second;
            if (f < fresh->cat_disk_bytes.size())
                result.cat_disk_bytes[c].second += fresh->cat_disk_bytes[f].second;
        }
    }
    for (std::size_t c = result.cat_bytes.size(); c-- > 0;) {
        if (result.dir_categories.holds(result.cat_bytes[c].first))
            continue;
        const auto at = static_cast<std::ptrdiff_t>(c);
        result.cat_bytes.erase(result.cat_bytes.begin() + at);
        result.cat_disk_bytes.erase(result.cat_disk_bytes.begin() + at);
    }
}

}  // namespace

void splice_folder(ScanResult& result, const std::string& folder, const ScanResult* fresh,
                   paths::Style style) {
    // The file records follow the folder, so filters and statistics see its
    // new files.
    result.records.replace_folder(folder, fresh ? &fresh->records : nullptr);
    const auto old_length = result.dir_sizes.find(folder);
    const std::uint64_t before = old_length != result.dir_sizes.end() ? old_length->second : 0;
    const std::uint64_t before_disk = result.dir_disk_sizes.find(folder).value_or(0);
    const std::optional<std::uint64_t> before_count = result.dir_file_counts.find(folder);
    const std::uint64_t after = fresh ? fresh->total_bytes : 0;
    const std::uint64_t after_disk = fresh ? fresh->total_disk_bytes : 0;
    const std::uint64_t after_count = fresh ? fresh->file_count : 0;
    // A result walked here keeps each folder's files and categories; one
    // without them (a saved scan) keeps its whole-root figures.
    const bool counted = before_count.has_value();

    // The folder and everything inside it, found as one run of the paths in
    // order, and forgotten while their keys still stand.
    if (!result.folder_order.built())
        result.folder_order.build(result.dir_sizes);
    const std::vector<std::string_view> gone = result.folder_order.take_within(style, folder);
    result.dir_disk_sizes.take(gone);
    result.dir_file_counts.take(gone);
    if (counted) {
        replace_categories(result, gone, fresh);
        result.file_count = replaced(result.file_count, *before_count, after_count);
    }
    // A folder still there keeps its key, which the new total replaces.
    for (const std::string_view path : gone) {
        std::string key(path);
        if (!fresh || !fresh->dir_sizes.contains(key))
            result.dir_sizes.erase(key);
    }
    if (fresh) {
        std::vector<std::string_view> added;
        added.reserve(fresh->dir_sizes.size());
        for (const auto& [path, size] : fresh->dir_sizes)
            added.emplace_back(result.dir_sizes.insert_or_assign(path, size).first->first);
        result.folder_order.add(std::move(added));
        result.dir_disk_sizes.merge(fresh->dir_disk_sizes);
        if (counted)
            result.dir_file_counts.merge(fresh->dir_file_counts);
    }

    // Every folder above it that the scan counted, up to the root.
    std::string top = folder;
    std::string above = paths::parent(style, folder);
    for (std::string below = folder; above != below;) {
        const auto found = result.dir_sizes.find(above);
        if (found == result.dir_sizes.end())
            break;
        found->second = replaced(found->second, before, after);
        if (const auto space = result.dir_disk_sizes.find(above))
            result.dir_disk_sizes.set(above, replaced(*space, before_disk, after_disk));
        if (const auto count = result.dir_file_counts.find(above))
            result.dir_file_counts.set(above,
                                       replaced(*count, before_count.value_or(0), after_count));
        top = above;
        below = std::exchange(above, paths::parent(style, above));
    }
    // The whole is the root's total when the result holds it: a deletion
    // lowers the folders' totals alone, so a difference applied to the
    // whole would keep what it removed.
    if (const auto root = result.dir_sizes.find(top); root != result.dir_sizes.end()) {
        result.total_bytes = root->second;
        result.total_disk_bytes = result.dir_disk_sizes.find(top).value_or(result.total_disk_bytes);
        if (counted)
            result.file_count = result.dir_file_counts.find(top).value_or(result.file_count);
    } else {
        result.total_bytes = replaced(result.total_bytes, before, after);
        result.total_disk_bytes = replaced(result.total_disk_bytes, before_disk, after_disk);
    }

    replace_big_files(result, fresh, style, folder);
    static const ScanResult nothing;
    const ScanResult& found = fresh ? *fresh : nothing;
    replace_within(result.unreadable, found.unreadable, style, folder,
                   [](const Unreadable& u) -> std::string_view { return u.path; });
    replace_within(result.cloud_folders, found.cloud_folders, style, folder,
                   [](const std::string& path) -> std::string_view { return path; });
}

}  // namespace dustora::scan
