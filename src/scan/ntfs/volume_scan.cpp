#include "scan/ntfs/volume_scan.h"

#include <exception>
#include <utility>

namespace dustora::scan::ntfs {

namespace {

constexpr auto progress_interval = std::chrono::milliseconds(150);

}  // namespace

VolumeScan::VolumeScan(std::string volume_, std::string root_, std::shared_ptr<ScanQueue> q_,
                       std::shared_ptr<StopFlag> stop_)
    : WorkerControl{std::move(stop_)},
      volume(std::move(volume_)),
      root(std::move(root_)),
      q(std::move(q_)) {}

void VolumeScan::run() {
    try {
        const auto source = platform::open_volume_source(volume);
        if (!source) {
            failure = VolumeFailure::cannot_open;
            q->post(ScanError{failure_sentence(*failure)});
            return;
        }
        auto table = read_volume_table(*source, *stop);
        if (const auto* failed = std::get_if<VolumeFailure>(&table)) {
            failure = *failed;
            if (*failed == VolumeFailure::stopped)
                q->post(ScanCancelled{});
            else
                q->post(ScanError{failure_sentence(*failed)});
            return;
        }
        Clock::time_point last_report = now();
        auto built = build_volume_tree(
            std::get<VolumeTable>(table), root, *stop,
            [&](const std::string& folder, std::uint64_t total_bytes, std::uint64_t file_count) {
                if (now() - last_report > progress_interval) {
                    q->post(ScanProgress{folder, total_bytes, file_count});
                    last_report = now();
                }
            });
        if (stopped()) {
            q->post(ScanCancelled{});
            return;
        }
        if (!built) {
            failure = VolumeFailure::unexpected_layout;
            q->post(ScanError{failure_sentence(*failure)});
            return;
        }
        orphans = built->orphans;
        damaged_records = built->damaged_records;
        q->post(ScanDone{std::move(built->result)});
    } catch (const std::exception& e) {
        q->post(ScanError{e.what()});
    } catch (...) {
        q->post(ScanError{UNKNOWN_FAILURE});
    }
}

}  // namespace dustora::scan::ntfs
