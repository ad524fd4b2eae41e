#include <sys/statvfs.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include "core/worker_control.h"
#include "platform/drives.h"
#include "platform/mount_table.h"
#include "platform/posix/mount_info.h"
#include "platform/posix/open_at.h"
#include "platform/volume_usage.h"

namespace dustora::platform {

namespace {

// A usage query of a network share that no longer answers never returns;
// such a drive is left out after this long, and its query thread is left
// to finish on its own.
constexpr auto usage_timeout = std::chrono::seconds(2);

std::optional<VolumeUsage> query_usage(const std::string& mount_point,
                                       std::chrono::steady_clock::time_point deadline) {
    auto promise = std::make_shared<std::promise<std::optional<VolumeUsage>>>();
    auto answer = promise->get_future();
    // Without a thread to ask on, the drive is left out as one that does not answer.
    const bool asked = start_detached([promise, mount_point] {
        struct statvfs st {};
        if (statvfs(mount_point.c_str(), &st) != 0) {
            promise->set_value(std::nullopt);
            return;
        }
        promise->set_value(usage_from_figures({st.f_blocks, st.f_bfree, st.f_bavail, st.f_frsize}));
    });
    if (!asked || answer.wait_until(deadline) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

}  // namespace

std::string posix::read_mountinfo() {
    std::ifstream in("/proc/self/mountinfo");
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> mount_points() {
    return all_mount_points(posix::read_mountinfo());
}

std::vector<Drive> list_drives() {
    const std::string mountinfo = posix::read_mountinfo();
    const auto deadline = std::chrono::steady_clock::now() + usage_timeout;
    std::vector<Drive> drives;
    for (const std::string& point : real_mount_points(mountinfo)) {
        if (const auto usage = query_usage(point, deadline)) {
            drives.push_back({point, mount_short_name(point), usage->total, usage->available});
        }
    }
    return drives;
}

std::optional<VolumeUsage> volume_usage(const std::string& path) {
    return query_usage(path, std::chrono::steady_clock::now() + usage_timeout);
}

std::optional<bool> is_rotational(const std::string& path) {
    struct statx st {};
    if (!posix::stat_path(path, 0, st))
        return std::nullopt;
    // A partition has no queue of its own: its disk's is one level up.
    const std::string device = "/sys/dev/block/" + std::to_string(st.stx_dev_major) + ":" +
                               std::to_string(st.stx_dev_minor);
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        std::ifstream in(device + queue);
        int flag = -1;
        if (in >> flag && (flag == 0 || flag == 1))
            return flag == 1;
    }
    return std::nullopt;
}

}  // namespace dustora::platform
