#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "platform/listing.h"
#include "scan/file_records.h"
#include "scan/folder_categories.h"
#include "scan/folder_order.h"
#include "scan/folder_spaces.h"
#include "scan/unexplained_part.h"

namespace dustora::scan {

inline constexpr std::uint64_t BIG_FILE_BYTES = 5242880;
inline constexpr std::size_t BIG_FILES_KEPT = 1000;

using SizedPath = std::pair<std::string, std::uint64_t>;
using CategoryBytes = std::vector<std::pair<std::string, std::uint64_t>>;

// A folder the scan could not list, or not to its end, and why.
struct Unreadable {
    std::string path;
    platform::ListingFailure reason = platform::ListingFailure::unreadable;
    bool operator==(const Unreadable&) const = default;
};
// Why a folder could not be read, as a sentence.
std::string failure_text(platform::ListingFailure reason);

// The record of a completed scan. Sizes are logical lengths, every name of
// a file counted; the disk sizes are the space taken on disk: allocated
// blocks, each visited folder's own included, a file with several names
// (hard links) counted once, at its first name in walk order.
struct ScanResult {
    std::unordered_map<std::string, std::uint64_t> dir_sizes;  // every visited folder's total
    std::vector<SizedPath> big_files;  // the largest files, largest first, ties in walk order
    std::uint64_t total_bytes = 0;
    std::uint64_t file_count = 0;
    CategoryBytes cat_bytes;      // keys in order of first occurrence in the walk
    FolderSpaces dir_disk_sizes;  // every visited folder's
    // Every visited folder's files, those of its subfolders included, and
    // the categories of its own files: what a folder held can be taken out
    // when it is scanned again. Empty where the result was not walked here.
    FolderSpaces dir_file_counts;
    FolderCategories dir_categories;
    // dir_sizes' paths in byte order, built when a folder is first scanned
    // again, so that no scan pays for it.
    FolderOrder folder_order;
    std::vector<std::uint64_t> big_disk_bytes;  // each big file's, in the order of big_files
    std::uint64_t total_disk_bytes = 0;
    CategoryBytes cat_disk_bytes;        // keys in the order of cat_bytes
    std::vector<Unreadable> unreadable;  // in walk order
    // Folders kept in the cloud, which listing would fetch: not entered, so
    // their size is unknown. In walk order.
    std::vector<std::string> cloud_folders;
    // The space on disk of the later names of files with several, which the
    // disk sizes leave out.
    std::uint64_t shared_disk_bytes = 0;
    // The volume's used space that the files do not explain, part by part,
    // the rest last; empty when it was not reconciled (a saved scan).
    std::vector<UnexplainedPart> unexplained;
    // How its paths are written: this system's form for a scan, the form of
    // the system it was made on for a saved one (a server's "/srv" opened on
    // Windows), so that a path is cut into its folders where it was made.
    paths::Style style = paths::native_style;
    // Every file counted, for filters and statistics; empty where the
    // result's source keeps no files (a scan kept in the history).
    FileRecords records;
};

// The messages of a scan. At most every 0.15 s while it walks:
struct ScanProgress {
    static constexpr std::string_view kind = "progress";
    std::string current;
    std::uint64_t total_bytes = 0;
    std::uint64_t file_count = 0;
    // A sentence for the status line, when the scan changed its way: why a
    // drive is walked instead of read from its file table.
    std::string note = {};
    // The note's drive could be read from its table by the program's
    // reader started with an administrator's rights.
    bool elevation_helps = false;
};
// Then exactly one of these three.
struct ScanDone {
    static constexpr std::string_view kind = "done";
    ScanResult result;
};
struct ScanCancelled {
    static constexpr std::string_view kind = "cancelled";
};
struct ScanError {
    static constexpr std::string_view kind = "error";
    std::string text;
};

}  // namespace dustora::scan
