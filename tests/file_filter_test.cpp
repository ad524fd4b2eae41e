/*
 * Plants a small tree with known sizes and times, scans it, and holds the scan's file records, the
 * filters and the statistics against a plain std::filesystem walk. SetUp fills run_ with the scan
 * and seen_ with the walk, and the fixture tests derive their expected values from seen_ with
 * simple loops. A filter goes from text through parse_filter, CompiledFilter::compile and apply to
 * filtered_result, its matches being indexes into the records. The tests at the end check name
 * patterns and filter text without a tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/case_fold.h"
#include "core/paths.h"
#include "fileinfo/file_types.h"
#include "filter/file_filter.h"
#include "filter/file_stats.h"
#include "filter/filtered_result.h"
#include "fixture_tree.h"
#include "scan/result_upkeep.h"
#include "scan_run.h"

using namespace dustora;
using namespace dustora::filter;
namespace fs = std::filesystem;

namespace {

// Given as the present wherever a filter is parsed or compiled, so ages like 3y and the
// future-date checks do not depend on the day the tests run.
constexpr std::int64_t now = 1767225600;  // 2026-01-01

// A file of the fixture as a plain walk of the disk sees it.
struct Seen {
    std::string path;
    std::string name;
    std::uint64_t bytes = 0;
    std::int64_t modified = 0;
};

struct Planted {
    const char* rel;
    std::uint64_t bytes;
    std::int64_t modified;
};

// Several values sit on a border: 1577836800 is exactly the date used with older= and newer=, 1000
// and 4096 are the limits of one size case, photo.jpg has the last second of 2022, and one file is
// empty. report.txt and Report.TXT share a folder, so where names ignore case they are one file.
const std::vector<Planted> planted = {
    {"a/report.txt", 1000, 1559347200},                        // 2019-06-01
    {"a/Report.TXT", 2500, 1614902400},                        // 2021-03-05
    {"a/b/video.mp4", 6 * dustora::testing::MiB, 1514764800},  // 2018-01-01
    {"a/b/clip.MKV", 300, 1688688000},                         // 2023-07-07
    {"a/b/c/empty.dat", 0, 1706832000},                        // 2024-02-02
    {"photo.jpg", 4096, 1672531199},                           // 2022-12-31 23:59:59
    {"noext", 17, 1577836800},                                 // 2020-01-01
    {".hidden", 5, 1577836800},
    {"d/archive.tar.gz", 123456, 1462406400},  // 2016-05-05
    {"d/[x].txt", 64, 1577836800},
};

class FilteredFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.folder("e");
#ifndef _WIN32
        tree_.file("d/caf\xe9.txt", 3);  // a name that is not valid UTF-8
#endif
        for (const Planted& p : planted) {
            tree_.file(p.rel, p.bytes);
            // last_write_time works in file_clock, whose epoch the standard leaves open, so Unix
            // seconds are converted through the system clock. It has to happen before the scan,
            // which reads the times.
            fs::last_write_time(fs::path(tree_.path(p.rel)),
                                std::chrono::file_clock::from_sys(
                                    std::chrono::sys_seconds{std::chrono::seconds{p.modified}}));
        }
        run_ = dustora::testing::scan(tree_.root());
        // A fatal failure in SetUp keeps gtest from running the test body, so no test looks at a
        // scan without a result.
        ASSERT_EQ(run_.final_kind(), "done");
        // The plain walk: what the records must say.
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(tree_.root()))) {
            if (!entry.is_regular_file())
                continue;
            // Converted back to the system clock and down to whole seconds, the unit the records
            // are compared in.
            const auto time = std::chrono::file_clock::to_sys(entry.last_write_time());
            seen_.push_back(
                {entry.path().string(), entry.path().filename().string(), entry.file_size(),
                 std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count()});
        }
    }
    const scan::ScanResult& result() const {
        return run_.result();
    }

    // Each folder's total of the seen files `keep` takes, as a plain sum up the paths.
    std::map<std::string, std::uint64_t> totals(
        const std::function<bool(const Seen&)>& keep) const {
        std::map<std::string, std::uint64_t> sums;
        // The root is listed even when nothing matches, with 0. Other folders get an entry only
        // from a kept file below them, so the empty folder e never appears, while a/b/c does for
        // max=0, with a sum of 0.
        sums[tree_.root()] = 0;
        for (const Seen& file : seen_) {
            if (!keep(file))
                continue;
            std::string folder = paths::native::parent(file.path);
            // Climbs up to and including the root: a/b/c/empty.dat adds to a/b/c, a/b, a and the
            // root. The loop ends only when the text equals tree_.root(), so each path must begin
            // with the root spelled the same way.
            for (;;) {
                sums[folder] += file.bytes;
                if (folder == tree_.root())
                    break;
                folder = paths::native::parent(folder);
            }
        }
        return sums;
    }

    dustora::testing::FixtureTree tree_;
    dustora::testing::ScanRun run_;
    std::vector<Seen> seen_;
};

std::string category(const Seen& file) {
    return std::string(fileinfo::category_of(file.name));
}

}  // namespace

TEST_F(FilteredFixture, RecordsHoldEveryFileAsAPlainWalkSeesIt) {
    const scan::FileRecords& records = result().records;
    // Asserted first because the sets below would hide a record stored twice.
    ASSERT_EQ(records.size(), seen_.size());
    EXPECT_EQ(records.size(), result().file_count);
    std::set<std::tuple<std::string, std::uint64_t, std::int64_t>> from_records, from_walk;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(records.file(i).has_time);
        from_records.insert({records.path(i), records.file(i).bytes, records.file(i).modified});
        EXPECT_EQ(records.categories()[records.file(i).category],
                  fileinfo::category_of(records.name(i)));
    }
    for (const Seen& file : seen_)
        from_walk.insert({file.path, file.bytes, file.modified});
    EXPECT_EQ(from_records, from_walk);
    // Every folder of the result is one of the records', with the same files' total.
    EXPECT_EQ(records.folder_count(), result().dir_sizes.size());
    // Adds each file to its folder and to the folders above by following parent() up to NO_PARENT,
    // which rebuilds dir_sizes from the records alone. A folder without files gets 0 from sums[f],
    // so it is compared too.
    std::map<std::uint32_t, std::uint64_t> sums;
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::uint32_t f = records.file(i).folder; f != scan::FileRecords::NO_PARENT;
             f = records.parent(f))
            sums[f] += records.file(i).bytes;
    for (std::uint32_t f = 0; f < records.folder_count(); ++f)
        EXPECT_EQ(result().dir_sizes.at(records.folder_path(f)), sums[f]) << records.folder_path(f);
}

TEST_F(FilteredFixture, ReadersKeepTheSameRecordsInTheSameOrder) {
    const scan::FileRecords& one = result().records;
    // Compared index by index and not as sets, because a filter's matches are record indexes and
    // the order must not depend on the number of readers.
    for (const unsigned readers : {2u, 5u, 16u}) {
        const dustora::testing::ScanRun many = dustora::testing::scan(tree_.root(), readers);
        const scan::FileRecords& other = many.result().records;
        ASSERT_EQ(other.size(), one.size());
        ASSERT_EQ(other.folder_count(), one.folder_count());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(other.path(i), one.path(i));
            EXPECT_EQ(other.file(i).disk, one.file(i).disk);
            EXPECT_EQ(other.file(i).category, one.file(i).category);
        }
    }
}

TEST_F(FilteredFixture, FilterMatchesWhatAPlainTestOfEachFileTakes) {
    struct Case {
        const char* text;
        std::function<bool(const Seen&)> keep;
    };
    // A name without wildcards is found anywhere in a file's name, so report takes report.txt. A
    // backslash makes the bracket a plain character, and [!a-z] takes a first character outside
    // the range, such as a capital R, a dot or a bracket. Size limits are inclusive; older is
    // strictly before its time while newer includes it, so noext at 1577836800 belongs to
    // newer=2020-01-01.
    const std::vector<Case> cases = {
        {"", [](const Seen&) { return true; }},
        {"name=report", [](const Seen& f) { return f.name == "report.txt"; }},
        {"name=*.txt,case=no", [](const Seen& f) { return fold_case(f.name).ends_with(".txt"); }},
        {"name=*.txt,case=yes", [](const Seen& f) { return f.name.ends_with(".txt"); }},
        {"name=?????.*", [](const Seen& f) { return f.name.size() > 5 && f.name[5] == '.'; }},
        {"name=[r-s]*", [](const Seen& f) { return f.name == "report.txt"; }},
        {"name=[!a-z]*",
         [](const Seen& f) {
             return f.name == "Report.TXT" || f.name == ".hidden" || f.name == "[x].txt";
         }},
        {"name=\\[x\\]*", [](const Seen& f) { return f.name == "[x].txt"; }},
        {"name=*.tar.gz,min=1K", [](const Seen& f) { return f.name == "archive.tar.gz"; }},
        {"min=1000,max=4096", [](const Seen& f) { return f.bytes >= 1000 && f.bytes <= 4096; }},
        {"max=0", [](const Seen& f) { return f.bytes == 0; }},
        {"min=5M", [](const Seen& f) { return f.bytes >= 5 * dustora::testing::MiB; }},
        {"older=2020-01-01", [](const Seen& f) { return f.modified < 1577836800; }},
        {"newer=2020-01-01", [](const Seen& f) { return f.modified >= 1577836800; }},
        {"older=3y,newer=2019-01-01",
         [](const Seen& f) {
             // A year counts as 365 days: 1767225600 - 94608000 = 1672617600. photo.jpg at
             // 1672531199 is before that and is kept, clip.MKV at 1688688000 is not.
             return f.modified < now - 3 * 365 * 86400 && f.modified >= 1546300800;
         }},
        {"category=media", [](const Seen& f) { return category(f) == "media"; }},
        {"category=media,older=2y",
         [](const Seen& f) {
             return category(f) == "media" && f.modified < now - 2 * 365 * 86400;
         }},
        {"name=nothing-like-this", [](const Seen&) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilterProblem problem = FilterProblem::none;
        const auto parsed = parse_filter(c.text, now, problem);
        ASSERT_TRUE(parsed) << static_cast<int>(problem);
        const auto compiled = CompiledFilter::compile(*parsed, now, problem);
        ASSERT_TRUE(compiled);
        const FilterOutcome outcome = apply(result().records, *compiled);
        std::set<std::string> matched, expected;
        for (const std::uint32_t i : outcome.matches)
            matched.insert(result().records.path(i));
        std::uint64_t bytes = 0;
        for (const Seen& f : seen_) {
            if (c.keep(f)) {
                expected.insert(f.path);
                bytes += f.bytes;
            }
        }
        EXPECT_EQ(matched, expected);
        EXPECT_EQ(outcome.count, expected.size());
        EXPECT_EQ(outcome.bytes, bytes);
        // The filtered result: the folders holding a match, with their totals.
        const scan::ScanResult filtered = filtered_result(result(), outcome);
        std::map<std::string, std::uint64_t> folders(filtered.dir_sizes.begin(),
                                                     filtered.dir_sizes.end());
        EXPECT_EQ(folders, totals(c.keep));
        EXPECT_EQ(filtered.total_bytes, bytes);
        EXPECT_EQ(filtered.file_count, expected.size());
        // The largest of every size, largest first.
        ASSERT_EQ(filtered.big_files.size(), expected.size());
        EXPECT_TRUE(
            std::is_sorted(filtered.big_files.begin(), filtered.big_files.end(),
                           [](const auto& a, const auto& b) { return a.second > b.second; }));
        // The category sums must add up to the matched bytes, or a match was left out or counted
        // twice.
        std::uint64_t categories = 0;
        for (const auto& [key, sum] : filtered.cat_bytes)
            categories += sum;
        EXPECT_EQ(categories, bytes);
    }
}

TEST_F(FilteredFixture, InsideAFolderOnlyItsFilesCount) {
    const scan::FileRecords& records = result().records;
    // 0 stands for not found, so the assertion below keeps the test from running on some other
    // folder.
    std::uint32_t a = 0;
    for (std::uint32_t f = 0; f < records.folder_count(); ++f)
        if (records.folder_path(f) == tree_.path("a"))
            a = f;
    ASSERT_NE(a, 0u);
    FilterProblem problem = FilterProblem::none;
    const auto any = CompiledFilter::compile({}, now, problem);
    const FilterOutcome outcome = apply(records, *any, a);
    // Five names, four files where names ignore case.
    const std::string inside = tree_.path("a") + paths::separator(paths::native_style);
    const auto in_a = static_cast<std::uint64_t>(std::count_if(
        seen_.begin(), seen_.end(), [&](const Seen& f) { return f.path.starts_with(inside); }));
    EXPECT_GE(in_a, 4u);
    EXPECT_EQ(outcome.count, in_a);
    EXPECT_EQ(outcome.bytes, result().dir_sizes.at(tree_.path("a")));
    const FileStatistics stats = statistics(records, a);
    EXPECT_EQ(stats.count, in_a);
    EXPECT_EQ(stats.bytes, outcome.bytes);
}

TEST_F(FilteredFixture, StatisticsAgreeWithAPlainCount) {
    const FileStatistics stats = statistics(result().records);
    EXPECT_EQ(stats.count, seen_.size());
    std::map<int, std::pair<std::uint64_t, std::uint64_t>> years;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> extensions;
    std::map<std::uint64_t, std::uint64_t> buckets;  // low bound -> count
    std::vector<std::uint64_t> sizes;
    std::uint64_t all = 0;
    for (const Seen& f : seen_) {
        // The year is taken in UTC: in a zone east of it, photo.jpg at 23:59:59 on 2022-12-31
        // would move to 2023.
        const std::time_t t = static_cast<std::time_t>(f.modified);
        std::tm parts{};
#ifdef _WIN32
        gmtime_s(&parts, &t);
#else
        gmtime_r(&t, &parts);
#endif
        auto& y = years[parts.tm_year + 1900];
        ++y.first;
        y.second += f.bytes;
        auto& e = extensions[paths::native::extension(f.name)];
        ++e.first;
        e.second += f.bytes;
        // Finds the largest power of two not above the size, with empty files in a bucket of their
        // own: 17 goes through 1, 2, 4 and 8 to 16 and lands in 16 to 31, and 1000 lands in 512 to
        // 1023.
        std::uint64_t low = 0;
        if (f.bytes > 0) {
            low = 1;
            while (low * 2 <= f.bytes)
                low *= 2;
        }
        ++buckets[low];
        sizes.push_back(f.bytes);
        all += f.bytes;
    }
    ASSERT_EQ(stats.years.size(), years.size());
    std::size_t row = 0;
    // std::map yields the years in rising order, so comparing row by row also demands that order
    // of stats.years, with no rows for years without files.
    for (const auto& [year, sums] : years) {
        EXPECT_EQ(stats.years[row].year, year);
        EXPECT_EQ(stats.years[row].count, sums.first);
        EXPECT_EQ(stats.years[row].bytes, sums.second);
        EXPECT_DOUBLE_EQ(stats.years[row].share, static_cast<double>(sums.second) / all);
        ++row;
    }
    ASSERT_EQ(stats.extensions.size(), extensions.size());
    for (const FileStatistics::Extension& e : stats.extensions) {
        EXPECT_EQ(e.count, extensions.at(e.extension).first) << e.extension;
        EXPECT_EQ(e.bytes, extensions.at(e.extension).second) << e.extension;
    }
    // video.mp4 outweighs all other files together, while txt has more files, so a ranking by
    // count would fail here.
    EXPECT_EQ(stats.extensions.front().extension, "mp4");
    std::uint64_t counted = 0;
    for (const FileStatistics::SizeBucket& b : stats.sizes) {
        // stats.sizes may list buckets without files, which must then count 0. The sum afterwards
        // catches a bucket that the walk has and stats.sizes lacks.
        EXPECT_EQ(b.count, buckets.count(b.low) ? buckets.at(b.low) : 0) << b.low;
        EXPECT_TRUE(b.low == 0 ? b.high == 0 : b.high == 2 * b.low - 1);
        counted += b.count;
    }
    EXPECT_EQ(counted, seen_.size());
    std::sort(sizes.begin(), sizes.end());
    // Nearest rank: p times the count, rounded up, and minus 1 makes it an index. With eleven
    // files, 0.5 gives rank 6, 0.9 rank 10 and 0.99 rank 11, here 300, 123456 and 6291456 bytes. p
    // must be above 0 and sizes not empty.
    const auto rank = [&](double p) {
        return sizes[static_cast<std::size_t>(std::ceil(p * static_cast<double>(sizes.size()))) -
                     1];
    };
    EXPECT_EQ(stats.median, rank(0.5));
    EXPECT_EQ(stats.p90, rank(0.9));
    EXPECT_EQ(stats.p99, rank(0.99));
}

TEST_F(FilteredFixture, ADeletionWhileFilteredTakesTheGoneFilesOut) {
    // A copy is changed, so the fixture's own result stays whole. Removing the folder a/b takes
    // video.mp4, clip.MKV and c/empty.dat with it, while photo.jpg goes as a single file; the
    // records must lose them too, or a filter would still list them.
    scan::ScanResult changed = result();
    scan::drop_removed_files(changed,
                             scan::RemovedPaths({tree_.path("a/b"), tree_.path("photo.jpg")}));
    FilterProblem problem = FilterProblem::none;
    const auto any = CompiledFilter::compile({}, now, problem);
    const FilterOutcome outcome = apply(changed.records, *any);
    std::set<std::string> left;
    for (const std::uint32_t i : outcome.matches)
        left.insert(changed.records.path(i));
    std::set<std::string> expected;
    for (const Seen& f : seen_)
        if (f.path.find(tree_.path("a/b")) != 0 && f.name != "photo.jpg")
            expected.insert(f.path);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(statistics(changed.records).count, expected.size());
}

TEST(NamePattern, MatchesAsATableSays) {
    struct Case {
        std::string pattern;
        bool fold;
        std::string name;
        bool matches;
    };
    // a*b*c on abcbc needs a second try: the first b and c end with bc left over, so the second
    // star must stretch to the final c. The two bytes c3 a9 are UTF-8 for é, yet they do not match
    // the lone byte e9. The patterns of thousands of characters would show deep recursion or
    // runaway backtracking.
    const std::vector<Case> cases = {
        {"", false, "anything", true},
        {"*", false, "", true},
        {"a*b", false, "axxb", true},
        {"a*b", false, "axxbc", false},
        {"a*b*c", false, "abcbc", true},
        {"A*", true, "alpha", true},
        {"A*", false, "alpha", false},
        {"ملف*", false, "ملف.txt", true},
        {"?", false, "م", true},  // one character, two bytes
        {"??", false, "م", false},
        {"ÄRGER*", true, "ärger.doc", true},
        {"[a-c]x", false, "bx", true},
        {"[!a-c]x", false, "bx", false},
        {"caf\xe9*", false, "caf\xe9.txt", true},  // a byte that is not UTF-8 stands for itself
        {"caf?.txt", false, "caf\xe9.txt", true},
        {"caf\xc3\xa9*", false, "caf\xe9.txt", false},
        {std::string(10000, '*'), false, "x", true},
        {std::string(10000, 'a'), false, std::string(100, 'a'), false},
        {"*" + std::string(5000, 'a') + "*", false, std::string(255, 'a'), false},
        {std::string(200, 'a') + "*", false, std::string(255, 'a'), true},
        {"plain", false, "a plain name", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.substr(0, 40) + " / " + c.name.substr(0, 40));
        PatternProblem problem = PatternProblem::none;
        const NamePattern pattern = NamePattern::compile(c.pattern, c.fold, problem);
        ASSERT_EQ(problem, PatternProblem::none);
        EXPECT_EQ(pattern.matches(c.name), c.matches);
    }
    for (const auto& [text, expected] : std::vector<std::pair<std::string, PatternProblem>>{
             {"[abc", PatternProblem::unclosed_class},
             {"[]", PatternProblem::empty_class},
             {"ab\\", PatternProblem::trailing_escape},
             {std::string(10000, '['), PatternProblem::unclosed_class}}) {
        PatternProblem problem = PatternProblem::none;
        NamePattern::compile(text, false, problem);
        EXPECT_EQ(problem, expected) << text.substr(0, 20);
    }
}

TEST(FilterText, BadInputIsAProblemNeverAFilter) {
    // older keeps times before its date and newer those from its date on, so 2020 with 2021, or
    // the same day for both, can match nothing and is refused. 2026-02-30 is not in the calendar,
    // 2030 lies after now, and twenty nines exceed the 64-bit maximum of 18446744073709551615. The
    // known key case with a bad value is reported as unknown_key.
    const std::vector<std::pair<std::string, FilterProblem>> cases = {
        {"name=[abc", FilterProblem::bad_pattern},
        {"min=ten", FilterProblem::bad_size},
        {"min=1.2.3M", FilterProblem::bad_size},
        {"max=99999999999999999999", FilterProblem::bad_size},
        {"min=20M,max=10M", FilterProblem::reversed_sizes},
        {"older=2026-02-30", FilterProblem::bad_time},
        {"older=yesterday", FilterProblem::bad_time},
        {"older=-5d", FilterProblem::bad_time},
        {"older=2030-01-01", FilterProblem::future_time},
        {"newer=2030-01-01", FilterProblem::future_time},
        {"older=2020-01-01,newer=2021-01-01", FilterProblem::empty_ages},
        {"older=2020-01-01,newer=2020-01-01", FilterProblem::empty_ages},
        {"category=nonsense", FilterProblem::unknown_category},
        {"colour=red", FilterProblem::unknown_key},
        {"case=maybe", FilterProblem::unknown_key},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        FilterProblem problem = FilterProblem::none;
        auto parsed = parse_filter(text, now, problem);
        // A problem may come from reading the text or from compiling, and both write to the same
        // variable; compile runs only if parsing gave a filter.
        if (parsed)
            CompiledFilter::compile(*parsed, now, problem);
        EXPECT_EQ(problem, expected);
        EXPECT_FALSE(problem_text(problem).empty());
    }
}

TEST(FilterText, PartsReadAsTheySay) {
    FilterProblem problem = FilterProblem::none;
    const auto parsed =
        parse_filter("name=a,b*,min=1.5K,max=2 MiB,newer=30d,category=doc", now, problem);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "a,b*");  // a comma not before a key stays in the value
    // Units are powers of 1024, GB as much as MiB: 1.5 * 1024 = 1536. The 30 days are counted back
    // from now: 1767225600 - 2592000 = 1764633600.
    EXPECT_EQ(parsed->min_bytes, 1536u);
    EXPECT_EQ(parsed->max_bytes, 2u * 1024 * 1024);
    EXPECT_EQ(parsed->newer_than, now - 30 * 86400);
    EXPECT_EQ(parsed->category, "doc");
    EXPECT_EQ(parse_size("0"), 0u);
    EXPECT_EQ(parse_size("3 GB"), 3ull << 30);
    EXPECT_EQ(year_of(0), 1970);
    EXPECT_EQ(year_of(1672531199), 2022);
    EXPECT_EQ(year_of(1672531200), 2023);
    // One second before 1970 belongs to 1969, so the calculation must round down and not towards
    // zero.
    EXPECT_EQ(year_of(-1), 1969);
    EXPECT_EQ(year_of(951782400), 2000);  // 2000-02-29
}
