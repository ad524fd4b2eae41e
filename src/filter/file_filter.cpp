/*
 * Turns a filter's text into conditions, checks them and picks the scanned files that meet them.
 * parse_filter cuts the text into parts and leaves sizes and times to parse_size and parse_time;
 * CompiledFilter::compile then looks for conditions that exclude each other and prepares the name
 * pattern. apply tests the records of a folder with matches and sums the hits by folder, and
 * largest orders them by size. A failed step returns an empty optional, mostly with a
 * FilterProblem that problem_text puts into words. The folder sums rely on each folder being
 * numbered after its parent.
 */
#include "filter/file_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "core/utc_time.h"
#include "fileinfo/file_types.h"

namespace dustora::filter {

namespace {

// Typed as 64 bits so that the products with day counts below are computed in 64 bits.
constexpr std::int64_t day_seconds = 86400;

// "other" is accepted without a look at the table; any other key needs at least one row that
// carries it.
bool known_category(std::string_view key) {
    if (key == "other")
        return true;
    const auto& map = fileinfo::EXT_MAP();
    return std::any_of(map.begin(), map.end(),
                       [&](const auto& row) { return row.second.category == key; });
}

// Takes digits alone: a sign, a space or an empty text gives nothing, not zero. With at most 18
// digits the value stays below 10^18, so neither the sum here nor a later cast to a signed 64-bit
// number can overflow.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

}  // namespace

// The initial value of FileFilter::fold_case, so it holds for a filter whose text has no case
// part.
bool FileFilter::default_fold_case() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::string problem_text(FilterProblem problem) {
    switch (problem) {
        case FilterProblem::bad_pattern:
            return "نمط الاسم غير صالح: قوس [ بلا إغلاق أو \\ في آخره";
        case FilterProblem::bad_size:
            return "الحجم غير صالح: اكتب رقما ووحدة مثل 10 MB";
        case FilterProblem::bad_time:
            return "الوقت غير صالح: اكتب تاريخا مثل 2024-01-31 أو مدة مثل 30d او 2y";
        case FilterProblem::future_time:
            return "التاريخ في المستقبل";
        case FilterProblem::reversed_sizes:
            return "الحجم الادنى أكبر من الحجم الاقصى";
        case FilterProblem::empty_ages:
            return "لا يوجد وقت يقع بين الحدين";
        case FilterProblem::unknown_category:
            return "فئة غير معروفة";
        case FilterProblem::unknown_key:
            return "جزء غير معروف في التصفية";
        case FilterProblem::none:
            break;
    }
    // Reached for none: no sentence. The switch has no default, so a compiler that warns about
    // enum values without a case can point out a new problem that still lacks its text.
    return {};
}

std::optional<std::uint64_t> parse_size(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < text.size() &&
           ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.')) {
        ++digits;
    }
    std::string_view number = text.substr(0, digits);
    std::string unit(text.substr(digits));
    while (!unit.empty() && unit.front() == ' ')
        unit.erase(0, 1);
    for (char& c : unit)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    constexpr std::array<std::string_view, 5> units{"", "K", "M", "G", "T"};
    // -1 stands for a unit not found, since 0 is the valid power of plain bytes.
    int power = -1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::string_view u = units[i];
        if (unit == u ||
            (i > 0 && (unit == std::string(u) + "B" || unit == std::string(u) + "IB")) ||
            (i == 0 && unit == "B")) {
            power = static_cast<int>(i);
        }
    }
    // The run of digits may hold several dots, as in "1.2.3"; a second one is refused below.
    const std::size_t dot = number.find('.');
    if (power < 0 || number.empty() || number == "." ||
        (dot != std::string_view::npos && number.find('.', dot + 1) != std::string_view::npos)) {
        return std::nullopt;
    }
    const auto whole = whole_number(dot == std::string_view::npos ? number : number.substr(0, dot));
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
    // A missing whole part passes only as in ".5", with the dot first and digits after it; "5."
    // passes too, with an empty fraction. A whole part of more than 18 digits is also empty here,
    // but its dot is not at 0, so it is refused.
    if ((!whole && !(dot == 0 && !fraction.empty())) || fraction.size() > 9 ||
        (!fraction.empty() && !whole_number(fraction))) {
        return std::nullopt;
    }
    const double scale = std::pow(1024.0, power);
    // The fraction is read as a whole number and divided by ten to the power of its length, so
    // "05" counts as 5 / 100.
    const double value =
        (static_cast<double>(whole.value_or(0)) +
         (fraction.empty() ? 0.0
                           : static_cast<double>(*whole_number(fraction)) /
                                 std::pow(10.0, static_cast<double>(fraction.size())))) *
        scale;
    if (value >= 18446744073709551615.0)
        return std::nullopt;
    return static_cast<std::uint64_t>(std::llround(std::floor(value)));
}

// The shape of the text picks the reading: ten characters with dashes in the fifth and eighth
// place are a date and are not tried as a span when they fail. Anything else has to be digits and
// one lower-case unit letter.
std::optional<std::int64_t> parse_time(std::string_view text, std::int64_t now,
                                       FilterProblem& problem) {
    // Set first, so that the early returns below report it; only a future date or success replaces
    // it.
    problem = FilterProblem::bad_time;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const auto y = whole_number(text.substr(0, 4));
        const auto m = whole_number(text.substr(5, 2));
        const auto d = whole_number(text.substr(8, 2));
        if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1)
            return std::nullopt;
        // Counted from the first of the month, so a day too many runs into the next month and
        // shows below: 2023-02-30 becomes February 1st plus 29 days, March 2nd, and is refused,
        // while 2024-02-29 passes.
        const std::int64_t day =
            days_from_civil(static_cast<std::int64_t>(*y), static_cast<int>(*m), 1) +
            static_cast<std::int64_t>(*d) - 1;
        // Past the month's last day is no date.
        const int next_month = *m == 12 ? 1 : static_cast<int>(*m) + 1;
        // Without the step to the next year, December would be held against the January before it
        // and each of its days refused.
        const std::int64_t next_year = static_cast<std::int64_t>(*y) + (*m == 12 ? 1 : 0);
        if (day >= days_from_civil(next_year, next_month, 1))
            return std::nullopt;
        const std::int64_t seconds = day * day_seconds;
        // The start of the day is compared, so today's date passes at any hour.
        if (seconds > now) {
            problem = FilterProblem::future_time;
            return std::nullopt;
        }
        problem = FilterProblem::none;
        return seconds;
    }
    // Also keeps text.back() and text.size() - 1 below from meeting an empty text.
    if (text.size() < 2)
        return std::nullopt;
    const auto count = whole_number(text.substr(0, text.size() - 1));
    std::int64_t unit = 0;
    switch (text.back()) {
        case 'd':
            unit = day_seconds;
            break;
        case 'w':
            unit = 7 * day_seconds;
            break;
        case 'm':
            unit = 30 * day_seconds;
            break;
        case 'y':
            unit = 365 * day_seconds;
            break;
        default:
            return std::nullopt;
    }
    // Ten thousand years back is before every file's time.
    if (!count || *count > 10000 * 366)
        return std::nullopt;
    problem = FilterProblem::none;
    // "30d" gives now - 30 * 86400 = now - 2592000, and "0d" gives now itself. The limit on the
    // count holds for each unit, so the largest product, 3660000 years of 365 days, is about 1.2 *
    // 10^14 seconds and fits.
    return now - static_cast<std::int64_t>(*count) * unit;
}

// Goes from key to key; a key given twice keeps its last value, and an empty text gives a filter
// that asks nothing. Only single values are judged here: the pattern, the category and limits that
// exclude each other are left to compile.
std::optional<FileFilter> parse_filter(std::string_view text, std::int64_t now,
                                       FilterProblem& problem) {
    problem = FilterProblem::none;
    constexpr std::array<std::string_view, 7> keys{"name",  "min",      "max", "older",
                                                   "newer", "category", "case"};
    // The "=" is compared too, so a value that merely begins like a key is not taken for one. `at`
    // may equal the text's length, after a comma at the end, but not exceed it, or substr throws.
    const auto key_at = [&](std::size_t at) -> std::optional<std::string_view> {
        for (const std::string_view key : keys) {
            if (text.substr(at, key.size() + 1) == std::string(key) + "=")
                return key;
        }
        return std::nullopt;
    };
    FileFilter filter;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto key = key_at(at);
        // Can fail only at the start of the text, since the loop below stops at a comma only when
        // a key follows. A later unknown key stays in the value before it: "min=1K,foo=2" gives
        // min the value "1K,foo=2" and ends as bad_size.
        if (!key) {
            problem = FilterProblem::unknown_key;
            return std::nullopt;
        }
        // In "name=a,b,min=1K" no key follows the first comma, so name is "a,b" and min is 1024. A
        // pattern can therefore not contain ",min=" itself.
        std::size_t end = at + key->size() + 1;
        while (end < text.size() && !(text[end] == ',' && key_at(end + 1)))
            ++end;
        const std::string_view value =
            text.substr(at + key->size() + 1, end - at - key->size() - 1);
        at = end + 1;
        if (*key == "name") {
            filter.name = value;
        } else if (*key == "min" || *key == "max") {
            const auto size = parse_size(value);
            if (!size) {
                problem = FilterProblem::bad_size;
                return std::nullopt;
            }
            (*key == "min" ? filter.min_bytes : filter.max_bytes) = size;
        } else if (*key == "older" || *key == "newer") {
            // parse_time sets the problem itself, so a failure is passed on as it is.
            const auto time = parse_time(value, now, problem);
            if (!time)
                return std::nullopt;
            (*key == "older" ? filter.older_than : filter.newer_than) = time;
        } else if (*key == "category") {
            filter.category = value;
        } else if (value == "yes" || value == "no") {
            // case=yes compares letters with their case, case=no without.
            filter.fold_case = value == "no";
        } else {
            problem = FilterProblem::unknown_key;
            return std::nullopt;
        }
    }
    return filter;
}

// Reports the first problem in the order of the checks, so a filter with several shows one at a
// time. The limits are checked here, not in parse_filter, so a FileFilter filled in by hand is
// held to the same rules.
std::optional<CompiledFilter> CompiledFilter::compile(const FileFilter& filter, std::int64_t now,
                                                      FilterProblem& problem) {
    problem = FilterProblem::none;
    CompiledFilter compiled;
    PatternProblem pattern_problem = PatternProblem::none;
    compiled.name_ = NamePattern::compile(filter.name, filter.fold_case, pattern_problem);
    // Equal sizes pass, as both limits are included; equal times do not, as no file is both before
    // a time and not before it. "older=1y,newer=30d" puts newer_than after older_than and is
    // refused, while "older=30d,newer=1y" leaves a range of 335 days.
    if (pattern_problem != PatternProblem::none)
        problem = FilterProblem::bad_pattern;
    else if (filter.min_bytes && filter.max_bytes && *filter.min_bytes > *filter.max_bytes)
        problem = FilterProblem::reversed_sizes;
    else if ((filter.older_than && *filter.older_than > now) ||
             (filter.newer_than && *filter.newer_than > now))
        problem = FilterProblem::future_time;
    else if (filter.older_than && filter.newer_than && *filter.newer_than >= *filter.older_than)
        problem = FilterProblem::empty_ages;
    else if (!filter.category.empty() && !known_category(filter.category))
        problem = FilterProblem::unknown_category;
    if (problem != FilterProblem::none)
        return std::nullopt;
    compiled.filter_ = filter;
    compiled.category_key_ = filter.category;
    return compiled;
}

bool CompiledFilter::matches(const scan::FileRecords& records, std::size_t i) const {
    const scan::FileRecords::File& file = records.file(i);
    if (file.gone)
        return false;
    if ((filter_.min_bytes && file.bytes < *filter_.min_bytes) ||
        (filter_.max_bytes && file.bytes > *filter_.max_bytes)) {
        return false;
    }
    // A file whose time is not known is neither older nor newer than any.
    if ((filter_.older_than || filter_.newer_than) && !file.has_time)
        return false;
    // The range includes newer_than but not older_than, so two filters that meet at one time never
    // share a file.
    if ((filter_.older_than && file.modified >= *filter_.older_than) ||
        (filter_.newer_than && file.modified < *filter_.newer_than)) {
        return false;
    }
    // The file holds a place in the list of categories; the filter holds the key, so the keys are
    // compared.
    if (!category_key_.empty() && records.categories()[file.category] != category_key_)
        return false;
    return name_.matches(records.name(i));
}

// One pass is enough, since a parent's flag is final before its children are reached. With the
// parents none, 0, 0, 1, 2 and folder 1, the flags become 0, 1, 0, 1, 0. A folder past the end
// gives no flags at all.
std::vector<char> folders_inside(const scan::FileRecords& records, std::uint32_t folder) {
    std::vector<char> inside(records.folder_count(), 0);
    if (folder >= inside.size())
        return inside;
    inside[folder] = 1;
    // Every folder comes after its parent.
    for (std::size_t i = folder + 1; i < inside.size(); ++i) {
        const std::uint32_t parent = records.parent(static_cast<std::uint32_t>(i));
        inside[i] = parent != scan::FileRecords::NO_PARENT && inside[parent];
    }
    return inside;
}

// Puts each match on its own folder first, then adds the folders up into their parents. Folders
// above `folder` get the sums as well.
FilterOutcome apply(const scan::FileRecords& records, const CompiledFilter& filter,
                    std::uint32_t folder) {
    FilterOutcome outcome;
    const std::vector<char> inside = folders_inside(records, folder);
    outcome.folder_bytes.assign(records.folder_count(), 0);
    outcome.folder_disk.assign(records.folder_count(), 0);
    outcome.folder_files.assign(records.folder_count(), 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const scan::FileRecords::File& file = records.file(i);
        if (!inside[file.folder] || !filter.matches(records, i))
            continue;
        outcome.matches.push_back(static_cast<std::uint32_t>(i));
        outcome.folder_bytes[file.folder] += file.bytes;
        outcome.folder_disk[file.folder] += file.disk;
        ++outcome.folder_files[file.folder];
        ++outcome.count;
        outcome.bytes += file.bytes;
        outcome.disk += file.disk;
    }
    // Runs from the last folder down to 1, so a folder has received all its subfolders before it
    // is added to its parent. With 0 above 1 above 2 and 100 bytes in 2, folder 1 gets 100 and
    // then passes 100 to 0. Run forwards, 1 would pass on nothing.
    for (std::size_t i = records.folder_count(); i-- > 1;) {
        const std::uint32_t parent = records.parent(static_cast<std::uint32_t>(i));
        if (parent == scan::FileRecords::NO_PARENT)
            continue;
        outcome.folder_bytes[parent] += outcome.folder_bytes[i];
        outcome.folder_disk[parent] += outcome.folder_disk[i];
        outcome.folder_files[parent] += outcome.folder_files[i];
    }
    return outcome;
}

std::vector<std::uint32_t> largest(const scan::FileRecords& records, const FilterOutcome& outcome,
                                   std::size_t limit, bool on_disk) {
    std::vector<std::uint32_t> order = outcome.matches;
    const auto size = [&](std::uint32_t i) {
        return on_disk ? records.file(i).disk : records.file(i).bytes;
    };
    // The place breaks ties, because partial_sort does not keep the order of equal elements.
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return size(a) != size(b) ? size(a) > size(b) : a < b;
    };
    // A limit above the number of matches returns them all, sorted.
    const std::size_t kept = std::min(limit, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(kept), order.end(), before);
    order.resize(kept);
    return order;
}

}  // namespace dustora::filter
