#pragma once

#include <memory>
#include <string>
#include <string_view>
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

inline ScanRun scan(const std::string& root) {
    auto q = std::make_shared<scan::ScanQueue>();
    scan::ScanEngine engine(root, q, std::make_shared<scan::StopFlag>(false));
    engine.run();
    return drain(*q);
}

}  // namespace dustora::testing
