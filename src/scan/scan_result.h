#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dustora::scan {

inline constexpr std::uint64_t BIG_FILE_BYTES = 5242880;
inline constexpr std::size_t BIG_FILES_KEPT = 1000;

using SizedPath = std::pair<std::string, std::uint64_t>;
using CategoryBytes = std::vector<std::pair<std::string, std::uint64_t>>;

// The record of a completed scan.
struct ScanResult {
    std::unordered_map<std::string, std::uint64_t> dir_sizes;  // every visited folder's total
    std::vector<SizedPath> big_files;  // the largest files, largest first, ties in walk order
    std::uint64_t total_bytes = 0;
    std::uint64_t file_count = 0;
    CategoryBytes cat_bytes;  // keys in order of first occurrence in the walk
};

// The messages of a scan. At most every 0.15 s while it walks:
struct ScanProgress {
    static constexpr std::string_view kind = "progress";
    std::string current;
    std::uint64_t total_bytes = 0;
    std::uint64_t file_count = 0;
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
