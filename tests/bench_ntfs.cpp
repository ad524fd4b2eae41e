// Times the NTFS reader, a sequential read of the table's extents, and the
// walk, each with the peak memory of its process; scripts/bench-ntfs.sh runs
// them on one image.
//   dustora-bench-ntfs --ntfs IMAGE | --table-bytes IMAGE | --walk FOLDER

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/volume_source.h"
#include "scan/ntfs/file_record.h"
#include "scan/ntfs/volume_table.h"
#include "scan/ntfs/volume_tree.h"
#include "scan/scan_engine.h"

namespace {

using namespace dustora;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's peak resident memory, as Linux tells it.
std::string peak_memory() {
    // VmHWM is the highest resident size since the process started and doesn't fall when memory is
    // freed, so two measurements in one process would blur; hence one mode a run.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Cutting the six characters of the label keeps the blanks and the unit after it. Callers
        // print the text directly after "peak memory", which is why the fallback starts with a
        // space.
        if (line.rfind("VmHWM:", 0) == 0)
            return line.substr(6);
    }
    return " unknown";
}

// Times two stages apart: reading and parsing the records, then building the tree from them.
// Opening the source is outside both. Any failure gives 1 and prints no figures.
int bench_reader(const std::string& image) {
    const auto source = platform::open_volume_source(image);
    if (!source)
        return 1;
    StopFlag stop{false};
    const auto start = Clock::now();
    auto read = scan::ntfs::read_volume_table(*source, stop);
    const double table_time = seconds_since(start);
    if (!std::holds_alternative<scan::ntfs::VolumeTable>(read))
        return 1;
    // A reference into `read`, not a copy, so the table is held once. It is still alive while the
    // tree is built, and the peak covers both.
    const auto& table = std::get<scan::ntfs::VolumeTable>(read);
    const auto tree_start = Clock::now();
    const auto built = scan::ntfs::build_volume_tree(table, image, stop, nullptr);
    const double tree_time = seconds_since(tree_start);
    if (!built)
        return 1;
    std::cout << "reader: " << table.files.size() << " records read and parsed in " << table_time
              << " s (" << static_cast<std::uint64_t>(table.files.size() / table_time)
              << " records/s), tree of " << built->result.file_count << " files and "
              << built->result.dir_sizes.size() << " folders in " << tree_time << " s, whole "
              << table_time + tree_time << " s, peak memory" << peak_memory() << "\n";
    return 0;
}

// Reads the clusters of the table's own record's pieces in 4 MiB reads, one
// after another, as the reader reads them.
int bench_table_bytes(const std::string& image) {
    const auto source = platform::open_volume_source(image);
    std::vector<std::uint8_t> first(4096);
    // The source is tested first, so a failed open ends here before read_at is called on it.
    if (!source || !source->read_at(0, first.data(), first.size()))
        return 1;
    const auto boot = scan::ntfs::parse_boot_sector(first, source->size());
    if (!boot)
        return 1;
    std::vector<std::uint8_t> zero(boot->record_size);
    // The table's own record is at the table's first cluster: cluster 786,432 of 4,096 bytes each
    // is byte 3,221,225,472.
    if (!source->read_at(boot->table_cluster * boot->cluster_size, zero.data(), zero.size()))
        return 1;
    const auto record = scan::ntfs::parse_file_record(
        zero, {boot->record_size, boot->clusters, boot->cluster_size}, true);
    if (record.has_attribute_list)
        std::cout << "(the table has pieces in other records; only record 0's are read)\n";
    // Allocated once, before the clock starts, and reused for each read.
    std::vector<std::uint8_t> chunk(std::size_t{4} << 20);
    std::uint64_t bytes = 0;
    const auto start = Clock::now();
    for (const auto& segment : record.data_segments) {
        for (const auto& run : segment.runs) {
            // A sparse run has no clusters on the volume, so there is nothing to read and its lcn
            // must not be used.
            if (run.sparse)
                continue;
            // `end` is the first byte after the run. With 4,096-byte clusters, a run of 2,560 is
            // 10,485,760 bytes: two full reads of 4 MiB and a last one of 2 MiB, cut by the min so
            // that it doesn't run into clusters beyond the run.
            const std::uint64_t end = (run.lcn + run.length) * boot->cluster_size;
            for (std::uint64_t at = run.lcn * boot->cluster_size; at < end; at += chunk.size()) {
                const auto part =
                    static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
                if (!source->read_at(at, chunk.data(), part))
                    return 1;
                bytes += part;
            }
        }
    }
    std::cout << "table bytes: " << bytes << " read in " << seconds_since(start) << " s\n";
    return 0;
}

// The engine runs on its own thread while this one empties the queue, so progress messages are
// taken as they come.
int bench_walk(const std::string& folder) {
    auto queue = std::make_shared<scan::ScanQueue>();
    scan::ScanEngine engine(folder, queue, std::make_shared<scan::StopFlag>(false),
                            scan::DEFAULT_READERS);
    const auto start = Clock::now();
    std::thread worker([&] { engine.run(); });
    for (;;) {
        auto message = queue->take_for(std::chrono::milliseconds(100));
        // An empty message means 100 ms passed without one, and progress is dropped; both go round
        // again. The first message of another kind ends the wait.
        if (message && !std::holds_alternative<scan::ScanProgress>(*message)) {
            // The worker uses `engine` by reference, and destroying an unjoined thread ends the
            // program, so the join comes before every return. The printed time includes it.
            worker.join();
            const auto* done = std::get_if<scan::ScanDone>(&*message);
            if (!done)
                return 1;
            std::cout << "walk: " << done->result.file_count << " files and "
                      << done->result.dir_sizes.size() << " folders in " << seconds_since(start)
                      << " s, peak memory" << peak_memory() << "\n";
            return 0;
        }
    }
}

}  // namespace

// Each mode needs exactly one argument after it. Wrong usage returns 2, which keeps it apart from
// the 1 of a failed measurement.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--ntfs")
        return bench_reader(args[1]);
    if (args.size() == 2 && args[0] == "--table-bytes")
        return bench_table_bytes(args[1]);
    if (args.size() == 2 && args[0] == "--walk")
        return bench_walk(args[1]);
    std::cerr << "usage: dustora-bench-ntfs --ntfs IMAGE | --table-bytes IMAGE | --walk FOLDER\n";
    return 2;
}
