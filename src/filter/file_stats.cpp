/*
 * Counts the files of a folder by year of last change, by size and by extension, and finds the
 * median and two high percentiles of their sizes. statistics makes one pass over the records, or
 * over the places it is given, and fills tables made for quick counting. Afterwards it turns them
 * into ordered lists, and works out the shares, which need the final total of bytes.
 */
#include "filter/file_stats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <unordered_map>

#include "core/case_fold.h"
#include "filter/file_filter.h"

namespace dustora::filter {

// Years are counted from March, so that a leap day is the last day of its year. For 0 seconds,
// days is 719468, era 4, day_of_era 135080, year_of_era 369 and day_of_year 306; month_index 10 is
// January, which belongs to the next civil year: 369 + 1600 + 1 = 1970. Times before 1970 are
// rounded down, so -1 falls on the day before.
int year_of(std::int64_t seconds) {
    // Days to a civil date, counted in eras of 400 years from 0000-03-01.
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400 + 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 is March
    return static_cast<int>(year_of_era + era * 400 + (month_index >= 10 ? 1 : 0));
}

namespace {

// The bucket of a size: 0 alone, then one a power of two.
unsigned bucket_of(std::uint64_t bytes) {
    // 5 has a bit width of 3 and goes to bucket 3, [4, 7]; the widest sizes reach 64, hence 65
    // buckets.
    return bytes == 0 ? 0 : static_cast<unsigned>(std::bit_width(bytes));
}

// The test for 0 matters when the files counted are all empty.
double share_of(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// Picks the element whose rank is the share of the count, rounded up: 5 sizes at 0.5 give rank 3,
// 10 sizes rank 5. Adding slightly less than 1 keeps a whole product from moving up a rank. The
// vector is reordered, which does not disturb a further call.
std::uint64_t percentile(std::vector<std::uint64_t>& sizes, double share) {
    if (sizes.empty())
        return 0;
    auto rank = static_cast<std::size_t>(share * static_cast<double>(sizes.size()) + 0.999999999);
    rank = std::clamp<std::size_t>(rank, 1, sizes.size());
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<long>(rank - 1), sizes.end());
    return sizes[rank - 1];
}

// A dot among the leading ones starts no extension: ".profile" has none, "a.tar.gz" has "gz". The
// view points into `name` and must not outlive it.
std::string_view extension_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find_first_not_of('.') > dot)
        return {};
    return name.substr(dot + 1);
}

}  // namespace

FileStatistics statistics(const scan::FileRecords& records, std::uint32_t folder,
                          const std::vector<std::uint32_t>* only) {
    FileStatistics stats;
    const std::vector<char> inside = folders_inside(records, folder);
    // Years by place from first_year, those outside in a map, the unknown apart.
    constexpr int first_year = 1900;
    std::vector<FileStatistics::Year> common(400);
    std::map<int, FileStatistics::Year> rare;
    FileStatistics::Year unknown;
    std::array<FileStatistics::SizeBucket, 65> buckets{};
    // Extensions as written, folded once each below: a folder holds few.
    std::unordered_map<std::string_view, std::pair<std::uint64_t, std::uint64_t>> written;
    std::vector<std::uint64_t> sizes;
    // Files gone or outside the folder are dropped here, so this holds for the places in `only`
    // too; a place listed twice counts twice.
    const auto count = [&](std::size_t i) {
        const scan::FileRecords::File& file = records.file(i);
        if (file.gone || !inside[file.folder])
            return;
        ++stats.count;
        stats.bytes += file.bytes;
        FileStatistics::Year* row = &unknown;
        if (file.has_time) {
            const int year = year_of(file.modified);
            row = year >= first_year && year < first_year + static_cast<int>(common.size())
                      ? &common[static_cast<std::size_t>(year - first_year)]
                      : &rare[year];
            row->year = year;
        }
        auto& year = *row;
        ++year.count;
        year.bytes += file.bytes;
        auto& bucket = buckets[bucket_of(file.bytes)];
        ++bucket.count;
        bucket.bytes += file.bytes;
        auto& extension = written[extension_of(records.name(i))];
        ++extension.first;
        extension.second += file.bytes;
        sizes.push_back(file.bytes);
    };
    // A null `only` means all records, an empty one means no files.
    if (only) {
        sizes.reserve(only->size());
        for (const std::uint32_t i : *only)
            count(i);
    } else {
        sizes.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            count(i);
    }
    // The map is walked twice, for the years before 1900 and for those from 2300 on, with the
    // table between them, so the list comes out oldest first.
    for (auto& [year, row] : rare) {
        if (year < first_year)
            stats.years.push_back(row);
    }
    for (const FileStatistics::Year& row : common) {
        if (row.count > 0)
            stats.years.push_back(row);
    }
    for (auto& [year, row] : rare) {
        if (year >= first_year)
            stats.years.push_back(row);
    }
    if (unknown.count > 0)
        stats.years.push_back(unknown);
    for (FileStatistics::Year& row : stats.years)
        row.share = share_of(row.bytes, stats.bytes);
    // Starts past the last bucket, so that with no files the loop below adds nothing.
    std::size_t first = buckets.size();
    std::size_t last = 0;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        buckets[b].low = b == 0 ? 0 : std::uint64_t{1} << (b - 1);
        // Bucket 64 has its own case, since a shift by 64 is undefined for a 64-bit number.
        buckets[b].high = b == 0 ? 0 : (b == 64 ? UINT64_MAX : (std::uint64_t{1} << b) - 1);
        if (buckets[b].count > 0) {
            first = std::min(first, b);
            last = b;
        }
    }
    // Empty buckets in between are kept: sizes of 1 and 5 bytes give [1, 1], [2, 3] and [4, 7].
    for (std::size_t b = first; b <= last && first < buckets.size(); ++b)
        stats.sizes.push_back(buckets[b]);
    std::map<std::string, FileStatistics::Extension> folded;
    for (const auto& [text, totals] : written) {
        auto& row = folded[fold_case(text)];
        row.count += totals.first;
        row.bytes += totals.second;
    }
    for (auto& [text, row] : folded) {
        row.extension = text;
        row.share = share_of(row.bytes, stats.bytes);
        stats.extensions.push_back(std::move(row));
    }
    // The map delivered the extensions in text order, and a stable sort keeps that order among
    // equal sizes.
    std::stable_sort(stats.extensions.begin(), stats.extensions.end(),
                     [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    stats.median = percentile(sizes, 0.5);
    stats.p90 = percentile(sizes, 0.9);
    stats.p99 = percentile(sizes, 0.99);
    return stats;
}

}  // namespace dustora::filter
