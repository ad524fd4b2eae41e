/*
 * Scans a folder and reports on the files a text filter picks, either as an ordinary scan result
 * or as statistics by year, size and extension. Both commands read the filter before they scan, so
 * a mistyped filter costs no walk of the disk. The scan then yields a record per file, and the
 * filter is applied to those records afterwards. Exit status 2 stands for a bad filter and 1 for a
 * failed scan or output.
 */
#include "cli/filter_commands.h"

#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>

#include "cli/json_writer.h"
#include "cli/scan_command.h"
#include "filter/file_filter.h"
#include "filter/file_stats.h"
#include "filter/filtered_result.h"
#include "scan/scan_engine.h"

namespace dustora::cli {

namespace {

// Each sentence completes the "bad filter: " line that read_filter writes, so it has no capital
// and no full stop.
std::string problem_sentence(filter::FilterProblem problem) {
    switch (problem) {
        case filter::FilterProblem::bad_pattern:
            return "the name pattern is not valid (a [ left open, or a \\ at its end)";
        case filter::FilterProblem::bad_size:
            return "a size is not a number of bytes (K, M, G or T may follow)";
        case filter::FilterProblem::bad_time:
            return "a time is neither a date YYYY-MM-DD nor a span such as 30d, 6m or 2y";
        case filter::FilterProblem::future_time:
            return "a date lies in the future";
        case filter::FilterProblem::reversed_sizes:
            return "min is larger than max";
        case filter::FilterProblem::empty_ages:
            return "no time is both newer and older than the ones given";
        case filter::FilterProblem::unknown_category:
            return "no such category";
        case filter::FilterProblem::unknown_key:
            return "a part is not one of name=, min=, max=, older=, newer=, category=, case=yes|no";
        case filter::FilterProblem::none:
            // Leaves the switch for the empty text below; with no default label, a compiler can
            // warn when a new problem has no sentence here.
            break;
    }
    return {};
}

// The filter of `text`, or a sentence on `err`.
std::optional<filter::CompiledFilter> read_filter(const std::string& text, std::ostream& err) {
    // One reading of the clock serves both parsing and compiling, so a span such as 30d and the
    // check for future dates are measured from the same moment.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    filter::FilterProblem problem = filter::FilterProblem::none;
    std::optional<filter::CompiledFilter> compiled;
    // Either step can fail and reports why through the same variable; when parsing fails,
    // compiling is skipped and the result stays empty.
    if (const auto parsed = filter::parse_filter(text, now, problem))
        compiled = filter::CompiledFilter::compile(*parsed, now, problem);
    if (!compiled)
        err << "dustora-cli: bad filter: " << problem_sentence(problem) << "\n";
    return compiled;
}

// The scan of `target` with every file's record; nothing, with a sentence
// on `err`, when it could not be made.
std::optional<scan::ScanResult> scan_with_records(const std::string& target, unsigned readers,
                                                  std::ostream& err) {
    if (!is_folder_to_scan(target, err))
        return std::nullopt;
    auto queue = std::make_shared<scan::ScanQueue>();
    // The stop flag starts false and no one else holds it, so nothing in this command asks the
    // scan to stop early.
    scan::ScanEngine engine(target, queue, std::make_shared<scan::StopFlag>(false), readers);
    scan::ScanMessage message = run_scan(engine, *queue, err);
    // The message is a local that is not used again on this path, so its result is moved out
    // rather than copied with all its records.
    if (auto* done = std::get_if<scan::ScanDone>(&message))
        return std::move(done->result);
    write_scan_failure(message, err);
    return std::nullopt;
}

// Six fixed decimals, so 0.25 gives 0.250000 and a tiny share gives 0.000000 rather than an
// exponent such as 1e-07. A stream of its own keeps these format settings from leaking into the
// caller's output.
std::string share_text(double share) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(6) << share;
    return text.str();
}

}  // namespace

int filtered_scan_command(const std::string& target, const std::string& text, unsigned readers,
                          bool detail, std::ostream& out, std::ostream& err) {
    const auto compiled = read_filter(text, err);
    if (!compiled)
        return 2;
    const auto result = scan_with_records(target, readers, err);
    if (!result)
        return 1;
    // The filter yields an outcome beside the untouched scan; the two are joined into a result of
    // the usual shape, so the plain scan's writer can print it.
    const filter::FilterOutcome outcome = filter::apply(result->records, *compiled);
    write_result(target, filter::filtered_result(*result, outcome), detail, out);
    out.flush();
    return out.good() ? 0 : 1;
}

int stats_command(const std::string& target, const std::optional<std::string>& text,
                  unsigned readers, std::ostream& out, std::ostream& err) {
    std::optional<filter::CompiledFilter> compiled;
    // Without a filter text the assignment is never reached and the empty filter means every file;
    // with one, an empty result means it was bad.
    if (text && !(compiled = read_filter(*text, err)))
        return 2;
    const auto result = scan_with_records(target, readers, err);
    if (!result)
        return 1;
    std::optional<filter::FilterOutcome> outcome;
    if (compiled)
        outcome = filter::apply(result->records, *compiled);
    // The matches are passed by pointer, so the outcome has to live until this call returns; a
    // null pointer stands for no filter.
    const filter::FileStatistics stats =
        filter::statistics(result->records, 0, outcome ? &outcome->matches : nullptr);
    out << "{\"root\": " << json_string(target) << ", \"file_count\": " << stats.count
        << ", \"total_bytes\": " << stats.bytes << ", \"years\": [";
    for (std::size_t i = 0; i < stats.years.size(); ++i) {
        const auto& row = stats.years[i];
        out << (i ? ", " : "") << "{\"year\": ";
        // A row may have no year; it is printed as null so its files still show in the table.
        if (row.year)
            out << *row.year;
        else
            out << "null";
        out << ", \"count\": " << row.count << ", \"bytes\": " << row.bytes
            << ", \"share\": " << share_text(row.share) << "}";
    }
    out << "], \"sizes\": {\"median\": " << stats.median << ", \"p90\": " << stats.p90
        << ", \"p99\": " << stats.p99 << ", \"buckets\": [";
    for (std::size_t i = 0; i < stats.sizes.size(); ++i) {
        const auto& row = stats.sizes[i];
        out << (i ? ", " : "") << "{\"low\": " << row.low << ", \"high\": " << row.high
            << ", \"count\": " << row.count << ", \"bytes\": " << row.bytes << "}";
    }
    out << "]}, \"extensions\": [";
    for (std::size_t i = 0; i < stats.extensions.size(); ++i) {
        const auto& row = stats.extensions[i];
        out << (i ? ", " : "") << "{\"extension\": " << json_string(row.extension)
            << ", \"count\": " << row.count << ", \"bytes\": " << row.bytes
            << ", \"share\": " << share_text(row.share) << "}";
    }
    out << "]}\n";
    out.flush();
    return out.good() ? 0 : 1;
}

}  // namespace dustora::cli
