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

// The result keeps each folder's files and its own files' categories, as a
// walk of this computer records them (a saved or table-read result may not).
bool keeps_folder_counts(const ScanResult& result) {
    return !result.dir_file_counts.empty() &&
           result.dir_cat_bytes.size() == result.cat_bytes.size() &&
           result.dir_cat_disk_bytes.size() == result.cat_bytes.size();
}

// The file count and category totals with what the folders `gone` held taken
// out and what `fresh` found put in; their own records likewise. A category
// no folder holds a file of any more leaves the totals.
void replace_counts(ScanResult& result, const std::vector<std::string>& gone,
                    const ScanResult* fresh) {
    const std::size_t categories = result.cat_bytes.size();
    std::vector<std::uint64_t> held(categories, 0);
    std::vector<std::uint64_t> held_disk(categories, 0);
    for (const std::string& path : gone) {
        result.dir_file_counts.erase(path);
        for (std::size_t c = 0; c < categories; ++c) {
            held[c] += result.dir_cat_bytes[c].find(path).value_or(0);
            held_disk[c] += result.dir_cat_disk_bytes[c].find(path).value_or(0);
            result.dir_cat_bytes[c].erase(path);
            result.dir_cat_disk_bytes[c].erase(path);
        }
    }
    for (std::size_t c = 0; c < categories; ++c) {
        result.cat_bytes[c].second = replaced(result.cat_bytes[c].second, held[c], 0);
        result.cat_disk_bytes[c].second =
            replaced(result.cat_disk_bytes[c].second, held_disk[c], 0);
    }
    if (fresh) {
        result.dir_file_counts.merge(fresh->dir_file_counts);
        const bool fresh_kept = keeps_folder_counts(*fresh);
        for (std::size_t f = 0; f < fresh->cat_bytes.size(); ++f) {
            const std::string& key = fresh->cat_bytes[f].first;
            auto place = std::find_if(result.cat_bytes.begin(), result.cat_bytes.end(),
                                      [&](const auto& cat) { return cat.first == key; });
            const auto c = static_cast<std::size_t>(place - result.cat_bytes.begin());
            if (place == result.cat_bytes.end()) {
                result.cat_bytes.emplace_back(key, 0);
                result.cat_disk_bytes.emplace_back(key, 0);
                result.dir_cat_bytes.emplace_back();
                result.dir_cat_disk_bytes.emplace_back();
            }
            result.cat_bytes[c].second += fresh->cat_bytes[f].second;
            result.cat_disk_bytes[c].second +=
                f < fresh->cat_disk_bytes.size() ? fresh->cat_disk_bytes[f].second : 0;
            if (fresh_kept) {
                result.dir_cat_bytes[c].merge(fresh->dir_cat_bytes[f]);
                result.dir_cat_disk_bytes[c].merge(fresh->dir_cat_disk_bytes[f]);
            }
        }
    }
    for (std::size_t c = result.cat_bytes.size(); c-- > 0;) {
        if (!result.dir_cat_bytes[c].empty())
            continue;
        const auto at = static_cast<std::ptrdiff_t>(c);
        result.cat_bytes.erase(result.cat_bytes.begin() + at);
        result.cat_disk_bytes.erase(result.cat_disk_bytes.begin() + at);
        result.dir_cat_bytes.erase(result.dir_cat_bytes.begin() + at);
        result.dir_cat_disk_bytes.erase(result.dir_cat_disk_bytes.begin() + at);
    }
}

}  // namespace

void splice_folder(ScanResult& result, const std::string& folder, const ScanResult* fresh,
                   paths::Style style) {
    const auto old_length = result.dir_sizes.find(folder);
    const std::uint64_t before = old_length != result.dir_sizes.end() ? old_length->second : 0;
    const std::uint64_t before_disk = result.dir_disk_sizes.find(folder).value_or(0);
    const std::uint64_t before_count = result.dir_file_counts.find(folder).value_or(0);
    const std::uint64_t after = fresh ? fresh->total_bytes : 0;
    const std::uint64_t after_disk = fresh ? fresh->total_disk_bytes : 0;
    const std::uint64_t after_count = fresh ? fresh->file_count : 0;

    std::vector<std::string> gone;
    for (auto it = result.dir_sizes.begin(); it != result.dir_sizes.end();) {
        if (within(style, it->first, folder)) {
            result.dir_disk_sizes.erase(it->first);
            gone.push_back(it->first);
            it = result.dir_sizes.erase(it);
        } else {
            ++it;
        }
    }
    if (keeps_folder_counts(result)) {
        replace_counts(result, gone, fresh);
        result.file_count = replaced(result.file_count, before_count, after_count);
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
        if (const auto count = result.dir_file_counts.find(above))
            result.dir_file_counts.set(above, replaced(*count, before_count, after_count));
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
