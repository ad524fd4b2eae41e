#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "scan/scan_engine.h"

namespace dustora::testing {

// The messages of one scan, in order.
struct ScanRun {
    std::vector<scan::ScanMessage> messages;

    std::string_view final_kind() const { return dustora::kind_of(messages.back()); }
    const scan::ScanResult& result() const {
        return std::get<scan::ScanDone>(messages.back()).result;
    }
    int count(std::string_view kind) const {
        int n = 0;
        for (const auto& m : messages)
            n += dustora::kind_of(m) == kind;
        return n;
    }
};

inline ScanRun drain(scan::ScanQueue& q) {
    ScanRun run;
    while (auto m = q.take()) {
        run.messages.push_back(std::move(*m));
    }
    return run;
}

inline ScanRun scan(const std::string& root, unsigned readers = 1) {
    auto q = std::make_shared<scan::ScanQueue>();
    scan::ScanEngine engine(root, q, std::make_shared<scan::StopFlag>(false), readers);
    engine.run();
    return drain(*q);
}

// Every count of readers from 2 to the machine's cores (8 at least), and
// past them.
inline std::vector<unsigned> reader_counts() {
    const unsigned cores = std::max(8u, std::thread::hardware_concurrency());
    std::vector<unsigned> counts;
    for (unsigned readers = 2; readers <= cores; ++readers)
        counts.push_back(readers);
    counts.push_back(2 * cores);
    return counts;
}

// A scan of `root` with folders listed on several threads gives what the
// walk on one thread gives, at every count of readers: every field, orders
// included.
inline void expect_same_with_readers(const std::string& root) {
    const ScanRun one = scan(root, 1);
    ASSERT_EQ(one.final_kind(), "done");
    for (const unsigned readers : reader_counts()) {
        const ScanRun many = scan(root, readers);
        ASSERT_EQ(many.final_kind(), "done") << readers;
        const scan::ScanResult& a = one.result();
        const scan::ScanResult& b = many.result();
        EXPECT_EQ(b.dir_sizes, a.dir_sizes) << readers;
        EXPECT_EQ(b.big_files, a.big_files) << readers;
        EXPECT_EQ(b.cat_bytes, a.cat_bytes) << readers;
        EXPECT_EQ(b.total_bytes, a.total_bytes) << readers;
        EXPECT_EQ(b.file_count, a.file_count) << readers;
        EXPECT_EQ(b.dir_disk_sizes, a.dir_disk_sizes) << readers;
        EXPECT_EQ(b.dir_file_counts, a.dir_file_counts) << readers;
        EXPECT_EQ(b.dir_categories, a.dir_categories) << readers;
        EXPECT_EQ(b.big_disk_bytes, a.big_disk_bytes) << readers;
        EXPECT_EQ(b.cat_disk_bytes, a.cat_disk_bytes) << readers;
        EXPECT_EQ(b.total_disk_bytes, a.total_disk_bytes) << readers;
        EXPECT_EQ(b.unreadable, a.unreadable) << readers;
        EXPECT_EQ(b.cloud_folders, a.cloud_folders) << readers;
    }
}

// A scan of `root` stopped before its walk, and after its first and fifth
// complete folder (the clock is read after each, so the hook sets the flag
// there), ends with one "cancelled" and nothing else final.
inline void expect_stops_with_cancelled_only(const std::string& root, unsigned readers) {
    for (const int stop_after_reads : {0, 1, 5}) {
        auto q = std::make_shared<scan::ScanQueue>();
        auto stop = std::make_shared<scan::StopFlag>(stop_after_reads == 0);
        scan::ScanEngine engine(root, q, stop, readers);
        int reads = 0;
        engine.now = [&] {
            if (++reads > stop_after_reads && stop_after_reads > 0)
                stop->store(true);
            return scan::ScanEngine::Clock::time_point{};
        };
        engine.run();
        const ScanRun run = drain(*q);
        ASSERT_FALSE(run.messages.empty());
        EXPECT_EQ(run.final_kind(), "cancelled") << stop_after_reads;
        EXPECT_EQ(run.count("cancelled"), 1);
        EXPECT_EQ(run.count("done"), 0);
    }
}

}  // namespace dustora::testing
