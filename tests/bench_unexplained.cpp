// The time the reconciliation adds to a scan's end: the volume's facts
// (statvfs, /sys, every program's open files in /proc) and the parts.
// Usage: dustora-bench-unexplained [ROOT]
#include <chrono>
#include <iostream>

#include "platform/volume_facts.h"
#include "scan/unexplained.h"

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "/";
    dustora::scan::ScanResult result;
    const auto start = std::chrono::steady_clock::now();
    const auto facts = dustora::platform::volume_facts(root);
    const auto parts = dustora::scan::reconcile(result, root, facts, {});
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "reconcile " << root << ": " << parts.size() << " parts in " << ms << " ms\n";
    return 0;
}
