// Following a tree of folders, nothing changing: the memory the watches take
// (this process's own, and the kernel's marks where /proc/slabinfo may be
// read) and the processor time of ten idle seconds. Makes COUNT folders
// (60,000 by default, 100 to a folder) under FOLDER (the temporary folder by
// default) and removes them at the end.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder_watch.h"
#include "scan/follow_job.h"

namespace fs = std::filesystem;
using namespace dustora;

namespace {

// The bytes of the kernel's inotify marks, where the slab figures may be read.
long long kernel_mark_bytes() {
    std::ifstream slabs("/proc/slabinfo");
    std::string line;
    long long total = 0;
    while (std::getline(slabs, line)) {
        std::istringstream fields(line);
        std::string name;
        long long active = 0, objects = 0, size = 0;
        if (!(fields >> name >> active >> objects >> size))
            continue;  // the version and the heading
        if (name == "inotify_inode_mark" || name == "fsnotify_inode_mark_connector")
            total += active * size;
    }
    return total;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path().string()) /
                          ("dustora-bench-follow-" + std::to_string(::getpid()));
    const int count = argc > 2 ? std::stoi(argv[2]) : 60000;
    std::vector<std::string> folders{root.string()};
    for (int i = 0; folders.size() < static_cast<std::size_t>(count); ++i) {
        const fs::path top = root / ("t" + std::to_string(i));
        folders.push_back(top.string());
        for (int j = 0; j < 99 && folders.size() < static_cast<std::size_t>(count); ++j) {
            folders.push_back((top / ("f" + std::to_string(j))).string());
        }
    }
    for (const std::string& folder : folders)
        fs::create_directories(folder);
    const long resident_before = resident_kib();
    const long long marks_before = kernel_mark_bytes();
    auto q = std::make_shared<scan::FollowQueue>();
    auto stop = std::make_shared<StopFlag>(false);
    scan::FollowJob job(folders, q, stop, platform::open_folder_watch());
    folders = {};
    std::thread worker([&] { job.run(); });
    std::this_thread::sleep_for(std::chrono::seconds(3));  // every watch in place
    const long resident = resident_kib() - resident_before;
    const long long marks = kernel_mark_bytes() - marks_before;
    const double cpu_start = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double idle = cpu_seconds() - cpu_start;
    stop->store(true);
    worker.join();
    fs::remove_all(root);
    auto reach = q->take();
    const bool all = reach && std::holds_alternative<scan::FollowReach>(*reach) &&
                     std::get<scan::FollowReach>(*reach).reach == platform::WatchReach::all;
    std::printf(
        "following %d folders (%s, nproc %u): %.1f MiB in this process, %.1f MiB of the "
        "kernel's marks%s; %.3f%% of a core over 10 idle seconds\n",
        count, all ? "all followed" : "not all followed", std::thread::hardware_concurrency(),
        static_cast<double>(resident) / 1024, static_cast<double>(marks) / (1024 * 1024),
        marks_before == 0 ? " (the slab figures could not be read)" : "", idle / 10 * 100);
    return 0;
}
