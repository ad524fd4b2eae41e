// Times the filters and statistics on a result of 1,000,000 files in about
// 60,000 folders, as a scan of a whole disk keeps them: applying a filter
// and building the filtered result the views show, changing it, the
// statistics of the root and of one folder, and the records' memory per
// file beyond the names. Not a test: prints the figures.
//   dustora-bench-filter [FILES]   (1,000,000 by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench_timing.h"
#include "filter/file_filter.h"
#include "filter/file_stats.h"
#include "filter/filtered_result.h"
#include "scan/scan_result.h"

using namespace dustora;

namespace {

using dustora::testing::time_ms;

// Parallel tables: entry k of both serves the files whose index leaves k when divided by 8, so
// ".pdf" at 5 goes with "doc". Both need eight entries to match the i % 8 in main.
const char* const extensions[] = {".mp4", ".jpg", ".txt", ".dll", ".log", ".pdf", ".zip", ""};
const char* const categories[] = {"media", "media", "doc",     "system",
                                  "other", "doc",   "archive", "other"};

}  // namespace

int main(int argc, char** argv) {
    const std::size_t files = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    scan::ScanResult result;
    scan::FileRecords& records = result.records;
    // Every category is asked for before categories() is read, so that cat_bytes gets its rows
    // here. They stay at 0, since the file loop adds to total_bytes alone.
    for (const char* key : categories)
        records.category_place(key);
    for (const auto& key : records.categories())
        result.cat_bytes.emplace_back(key, 0);
    // 60 top folders of 1,000 subfolders, the files spread over them.
    const std::uint32_t root = records.add_folder("/disk", scan::FileRecords::NO_PARENT);
    std::vector<std::uint32_t> leaves;
    for (int t = 0; t < 60; ++t) {
        const std::uint32_t top = records.add_folder("top" + std::to_string(t), root);
        for (int s = 0; s < 1000; ++s)
            leaves.push_back(records.add_folder("sub" + std::to_string(s), top));
    }
    // The fixed seed lets repeated runs work on the same files, so their times can be compared.
    // The shift drops the low 33 bits, which repeat after short periods in this kind of generator,
    // and leaves numbers below 2^31.
    std::uint64_t state = 12345;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    std::size_t name_bytes = 0;
    for (std::size_t i = 0; i < files; ++i) {
        const std::size_t kind = i % 8;
        const std::string name = "file-" + std::to_string(i) + extensions[kind];
        name_bytes += name.size();
        // The limit is a power of two from 1 to 2^33, which spreads the sizes over many
        // magnitudes. A limit of 1 gives an empty file, and next() keeps sizes below 2 GiB.
        const std::uint64_t bytes = next() % (1ull << (next() % 34));
        // The disk size rounds up to a multiple of 4,096: 1 gives 4,096 and 4,097 gives 8,192.
        // Times stay below 1,766,880,000, so before `now`. The step 7,919 shares no factor with
        // 60,000, so 60,000 files in a row visit each leaf once; as 60,000 is a multiple of 8, a
        // leaf's files are all of one kind, and a filter on one extension can empty whole folders.
        records.add_file(name, bytes, (bytes + 4095) / 4096 * 4096,
                         1262304000 + static_cast<std::int64_t>(next() % (16ull * 365 * 86400)),
                         leaves[i * 7919 % leaves.size()],
                         records.category_place(categories[kind]));
        result.total_bytes += bytes;
    }
    records.shrink();
    result.file_count = files;

    const std::int64_t now = 1767225600;
    // Both results are dereferenced unchecked, so the text must be a valid filter. The fixed `now`
    // goes to both steps, so ages such as older=2y don't depend on the day of the run.
    const auto compile = [&](const std::string& text) {
        filter::FilterProblem problem = filter::FilterProblem::none;
        return *filter::CompiledFilter::compile(*filter::parse_filter(text, now, problem), now,
                                                problem);
    };
    // The time covers parsing, compiling, applying and building the shown result; printing comes
    // after it.
    const auto views = [&](const std::string& text) {
        scan::ScanResult shown;
        std::uint64_t matched = 0;
        const double ms = time_ms([&] {
            const filter::FilterOutcome outcome = filter::apply(records, compile(text));
            matched = outcome.count;
            shown = filter::filtered_result(result, outcome);
        });
        std::printf("filter %-34s %8.1f ms (%llu files, %zu folders shown)\n", text.c_str(), ms,
                    static_cast<unsigned long long>(matched), shown.dir_sizes.size());
    };
    std::printf("%zu files in %zu folders\n", records.size(), records.folder_count());
    for (const char* text : {"min=1M", "name=*.mp4", "name=file-12", "name=*.MP4,case=no",
                             "category=media,older=2y", "newer=2024-01-01,max=4K", "name=[0-9]*"}) {
        views(text);
    }
    filter::FileStatistics stats;
    const double root_ms = time_ms([&] { stats = filter::statistics(records); });
    std::printf("statistics of the root:       %8.1f ms (%zu years, %zu buckets, %zu extensions)\n",
                root_ms, stats.years.size(), stats.sizes.size(), stats.extensions.size());
    // Folder 1 is top0: the root was added first and top0 second.
    const double folder_ms = time_ms([&] { stats = filter::statistics(records, 1); });
    std::printf("statistics of one top folder: %8.1f ms (%llu files)\n", folder_ms,
                static_cast<unsigned long long>(stats.count));
    // name_bytes counts the files' names only, so the folders' names stay in the second figure,
    // shared out over the files.
    std::printf(
        "records: %zu bytes a file; with the folders' names and parents, %.1f bytes a "
        "file beyond its name (%zu bytes of names)\n",
        sizeof(scan::FileRecords::File),
        static_cast<double>(records.memory() - name_bytes) / static_cast<double>(files),
        name_bytes);
    return 0;
}
