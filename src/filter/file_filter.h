#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/name_pattern.h"
#include "scan/file_records.h"

namespace dustora::filter {

// What a filter asks of a file; each part left empty asks nothing.
struct FileFilter {
    std::string name;  // a pattern (NamePattern)
    // Letters of the name compared without case: as the platform's file
    // names compare unless the user asks otherwise.
    bool fold_case = default_fold_case();
    std::optional<std::uint64_t> min_bytes;  // at least
    std::optional<std::uint64_t> max_bytes;  // at most
    std::optional<std::int64_t> older_than;  // last changed before this time (seconds since 1970)
    std::optional<std::int64_t> newer_than;  // last changed at or after this time
    std::string category;                    // a category key of the file types' table

    bool empty() const {
        return name.empty() && !min_bytes && !max_bytes && !older_than && !newer_than &&
               category.empty();
    }
    static bool default_fold_case();
};

// Why a filter cannot be used.
enum class FilterProblem {
    none,
    bad_pattern,     // NamePattern refused the name
    bad_size,        // not a size
    bad_time,        // neither a date nor a span
    future_time,     // a date past now
    reversed_sizes,  // more than it allows at most
    empty_ages,      // newer than a time at or after the one it is older than
    unknown_category,
    unknown_key,  // a part of the filter's text that is not one
};

// The problem as a sentence for the window.
std::string problem_text(FilterProblem problem);

// A size: bytes, or with a unit K, M, G, T (powers of 1024, "KB", "MiB"
// and the like too).
std::optional<std::uint64_t> parse_size(std::string_view text);
// A time: a date YYYY-MM-DD (its start, UTC) or a span back from `now`:
// a number of days (d), weeks (w), months of 30 days (m) or years of 365
// days (y); a date past `now` is a future_time problem.
std::optional<std::int64_t> parse_time(std::string_view text, std::int64_t now,
                                       FilterProblem& problem);
// The filter's text as the command line takes it,
// `name=GLOB,min=SIZE,max=SIZE,older=DATE|SPAN,newer=DATE|SPAN,category=KEY,case=yes|no`;
// a comma not followed by a key belongs to the value before it.
std::optional<FileFilter> parse_filter(std::string_view text, std::int64_t now,
                                       FilterProblem& problem);

// A filter checked and ready to test files.
class CompiledFilter {
  public:
    // The filter, or its problem; `now` judges a future time.
    static std::optional<CompiledFilter> compile(const FileFilter& filter, std::int64_t now,
                                                 FilterProblem& problem);
    bool matches(const scan::FileRecords& records, std::size_t file) const;

  private:
    FileFilter filter_;
    NamePattern name_;
    std::string category_key_;
};

// What a filter matched among a result's files, inside one folder (the
// root, 0, for all).
struct FilterOutcome {
    std::vector<std::uint32_t> matches;       // places of the records, in their order
    std::vector<std::uint64_t> folder_bytes;  // each folder's matching files, its subfolders' too
    std::vector<std::uint64_t> folder_disk;   // the same by size on disk
    std::vector<std::uint64_t> folder_files;  // the same in files
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    std::uint64_t disk = 0;
};

// The folders inside `folder` (it included) of `records`, as flags by place.
std::vector<char> folders_inside(const scan::FileRecords& records, std::uint32_t folder);

FilterOutcome apply(const scan::FileRecords& records, const CompiledFilter& filter,
                    std::uint32_t folder = 0);

// The `limit` largest of the matching files by size (or by size on disk
// with `on_disk`), largest first, ties in record order.
std::vector<std::uint32_t> largest(const scan::FileRecords& records, const FilterOutcome& outcome,
                                   std::size_t limit, bool on_disk = false);

}  // namespace dustora::filter
