#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/file_records.h"

namespace dustora::filter {

// The files of a folder (its subfolders' too) counted three ways.
struct FileStatistics {
    struct Year {
        std::optional<int> year;  // of the last change, UTC; none when not known
        std::uint64_t count = 0;
        std::uint64_t bytes = 0;
        double share = 0;  // of the bytes of all the files counted, 0 to 1
    };
    // Files of `low` bytes up to `high`, both included: 0 alone, then
    // powers of two, [1, 1], [2, 3], [4, 7], ...
    struct SizeBucket {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint64_t count = 0;
        std::uint64_t bytes = 0;
    };
    struct Extension {
        std::string extension;  // lower-cased, without its dot; empty for names without one
        std::uint64_t count = 0;
        std::uint64_t bytes = 0;
        double share = 0;
    };

    std::vector<Year> years;            // oldest first, the unknown last
    std::vector<SizeBucket> sizes;      // from the smallest bucket holding a file to the largest
    std::vector<Extension> extensions;  // largest first, ties by extension
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    // Sizes of files: the median and the 90th and 99th percentiles (the
    // smallest size at least that share of the files do not exceed).
    std::uint64_t median = 0;
    std::uint64_t p90 = 0;
    std::uint64_t p99 = 0;
};

// The statistics of the files inside `folder` (0: the root), of those in
// `only` alone when given (places of records, as a filter matched them).
FileStatistics statistics(const scan::FileRecords& records, std::uint32_t folder = 0,
                          const std::vector<std::uint32_t>* only = nullptr);

// The year of a time in seconds since 1970, UTC.
int year_of(std::int64_t seconds);

}  // namespace dustora::filter
