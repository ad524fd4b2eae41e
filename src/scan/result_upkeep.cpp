/*
 * Brings a finished scan result in line with a deletion without scanning again. RemovedPaths folds
 * the deleted paths into hash sets, and drop_removed_files asks it about each big file, folder
 * record and file in a folder that lost something. Folder totals are separate work:
 * subtract_removed_sizes takes the deleted items with their sizes and climbs from each towards the
 * root. Neither function calls the other, and neither changes the result's whole-scan totals or
 * category totals.
 */
#include "scan/result_upkeep.h"

#include <algorithm>

namespace dustora::scan {

RemovedPaths::RemovedPaths(const std::vector<std::string>& removed, paths::Style style)
    : style_(style) {
    for (const std::string& path : removed) {
        folded_.insert(paths::case_fold(style, path));
        parents_.insert(paths::case_fold(style, paths::parent(style, path)));
    }
}

bool RemovedPaths::held(const std::string& folder) const {
    return parents_.count(paths::case_fold(style_, folder)) > 0;
}

// Looks up whole paths rather than prefixes: with /d/a removed, /d/a/x/y is found after two steps
// up, while /d/ab is not matched.
bool RemovedPaths::gone(const std::string& path) const {
    if (folded_.empty())
        return false;
    // The path and each folder above it, up to its root.
    std::string folded = paths::case_fold(style_, path);
    for (;;) {
        if (folded_.count(folded))
            return true;
        std::string up = paths::parent(style_, folded);
        // The climb ends where a path is its own parent, or at "." for a relative path; without
        // this test the loop would not end for a path that was kept.
        if (up == folded || up == ".")
            return false;
        folded = std::move(up);
    }
}

namespace {

// A folder's path is built from its parent's, and a file's only in a folder
// a removed item lay in, so a deletion costs a pass over the folders.
void mark_removed_records(FileRecords& records, const RemovedPaths& removed) {
    if (records.empty())
        return;
    std::vector<std::string> paths(records.folder_count());
    std::vector<char> gone(records.folder_count(), 0);
    std::vector<char> held(records.folder_count(), 0);
    // Relies on a parent having a lower index than its children, since paths[parent] and
    // gone[parent] must already be filled in.
    for (std::uint32_t i = 0; i < records.folder_count(); ++i) {
        const std::uint32_t parent = records.parent(i);
        paths[i] = parent == FileRecords::NO_PARENT
                       ? std::string(records.folder_name(i))
                       : records.join(paths[parent], records.folder_name(i));
        gone[i] = (parent != FileRecords::NO_PARENT && gone[parent]) || removed.gone(paths[i]);
        held[i] = !gone[i] && removed.held(paths[i]);
    }
    // Records are flagged rather than erased, so the indexes of the others stay valid.
    for (std::size_t i = 0; i < records.size(); ++i) {
        FileRecords::File& file = records.file(i);
        if (gone[file.folder] ||
            (held[file.folder] && removed.gone(records.join(paths[file.folder], records.name(i)))))
            file.gone = 1;
    }
}

}  // namespace

// Copied field by field so the records are not duplicated even for a moment; a field added to
// ScanResult reaches the copy only if it is also added here.
ScanResult without_records(const ScanResult& result) {
    ScanResult copy;
    copy.dir_sizes = result.dir_sizes;
    copy.big_files = result.big_files;
    copy.total_bytes = result.total_bytes;
    copy.file_count = result.file_count;
    copy.cat_bytes = result.cat_bytes;
    copy.dir_disk_sizes = result.dir_disk_sizes;
    copy.big_disk_bytes = result.big_disk_bytes;
    copy.total_disk_bytes = result.total_disk_bytes;
    copy.cat_disk_bytes = result.cat_disk_bytes;
    copy.unreadable = result.unreadable;
    copy.cloud_folders = result.cloud_folders;
    copy.shared_disk_bytes = result.shared_disk_bytes;
    copy.unexplained = result.unexplained;
    copy.style = result.style;
    return copy;
}

void drop_removed_files(ScanResult& result, const RemovedPaths& removed) {
    // The disk sizes stand beside the files, when the result has them.
    const bool with_disk = result.big_disk_bytes.size() == result.big_files.size();
    // Compacts in place and keeps the order: with the second of three files gone, the third moves
    // to slot 1 and both lists are cut to 2.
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
    mark_removed_records(result.records, removed);
}

namespace {

// Forgets each removed folder's own total and lowers those above it.
template <typename Forget, typename Lower>
void lower_totals(const std::vector<SizedPath>& removed, paths::Style style, Forget forget,
                  Lower lower) {
    for (const auto& [path, size] : removed) {
        forget(path);
        std::string parent = paths::parent(style, path);
        // A size of 0 changes no total, so the climb is skipped.
        while (size != 0 && lower(parent, size)) {
            std::string up = paths::parent(style, parent);
            if (up == parent)
                break;
            parent = std::move(up);
        }
    }
}

}  // namespace

// Lowers one kind of total per call, so the sizes in `removed` must be of that `kind`.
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
            // Looked up exactly as spelled, without the case folding RemovedPaths does.
            const auto found = sizes.find(path);
            if (found == sizes.end())
                return false;
            // Unsigned, so a plain subtraction could wrap round: 100 less 30 leaves 70, but 20
            // less 30 leaves 0.
            found->second = found->second > size ? found->second - size : 0;
            return true;
        });
}

}  // namespace dustora::scan
