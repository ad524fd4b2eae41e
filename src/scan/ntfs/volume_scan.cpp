/*
 * Turns one NTFS volume into a scan result and posts it on the same queue a folder walk uses. The
 * table is read first, a tree is built from it, and for a mounted drive the tree is reconciled
 * with the drive's usage before it is posted. A reason returned by read() means that no closing
 * message went out, so the caller must post an error or walk instead.
 */
#include "scan/ntfs/volume_scan.h"

#include <exception>
#include <utility>

#include "platform/volume_facts.h"
#include "scan/unexplained.h"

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
        failure = source ? read(*source) : VolumeFailure::cannot_open;
        // read() has already posted done or cancelled when it returns nothing, so posting here too
        // would end the scan twice.
        if (failure)
            q->post(ScanError{failure_sentence(*failure)});
    } catch (const std::exception& e) {
        q->post(ScanError{e.what()});
    } catch (...) {
        q->post(ScanError{UNKNOWN_FAILURE});
    }
}

std::optional<VolumeFailure> VolumeScan::read(platform::VolumeSource& source) {
    auto table = read_volume_table(source, *stop);
    if (const auto* failed = std::get_if<VolumeFailure>(&table)) {
        if (*failed != VolumeFailure::stopped)
            return *failed;
        q->post(ScanCancelled{});
        return std::nullopt;
    }
    // Starting from the present holds the first progress message back until the build has run for
    // more than 150 ms.
    Clock::time_point last_report = now();
    auto built = build_volume_tree(
        std::get<VolumeTable>(table), root, *stop,
        [&](const std::string& folder, std::uint64_t total_bytes, std::uint64_t file_count) {
            if (now() - last_report > progress_interval) {
                q->post(ScanProgress{folder, total_bytes, file_count, {}});
                last_report = now();
            }
        });
    // Asked before `built`, so that a build cut short by a stop ends as cancelled and not as a
    // layout failure.
    if (stopped()) {
        q->post(ScanCancelled{});
        return std::nullopt;
    }
    if (!built)
        return VolumeFailure::unexpected_layout;
    orphans = built->orphans;
    damaged_records = built->damaged_records;
    if (reconcile_with_volume)
        built->result.unexplained =
            reconcile(built->result, root, platform::volume_facts(root), read_system_reports(root));
    q->post(ScanDone{std::move(built->result)});
    return std::nullopt;
}

namespace {

std::string walk_reason(platform::VolumeRefusal refusal) {
    switch (refusal) {
        case platform::VolumeRefusal::cannot_open:
            return "قراءة جدول ملفات القرص تحتاج صلاحية المسؤول";
        case platform::VolumeRefusal::no_volume_data:
            return "لم يعط النظام بيانات القرص";
        case platform::VolumeRefusal::none:
        case platform::VolumeRefusal::not_volume_root:
        case platform::VolumeRefusal::not_ntfs:
            break;
    }
    return {};
}

}  // namespace

ScanProgress walk_note(const std::string& root, const std::string& reason) {
    return ScanProgress{root, 0, 0, "فحص بالمرور على المجلدات: " + reason};
}

bool read_drive_instead_of_walking(ScanEngine& engine) {
    platform::LocalVolume local = platform::open_local_ntfs_root(engine.root_path);
    if (!local.source) {
        const std::string reason = walk_reason(local.refusal);
        if (!reason.empty()) {
            ScanProgress note = walk_note(engine.root_path, reason);
            note.elevation_helps = local.refusal == platform::VolumeRefusal::cannot_open;
            engine.q->post(std::move(note));
        }
        return false;
    }
    // The volume name stays empty: only run() opens a volume by name, and read() is handed the
    // open source.
    VolumeScan scan("", engine.root_path, engine.q, engine.stop);
    scan.now = engine.now;
    scan.reconcile_with_volume = true;
    const auto failure = scan.read(*local.source);
    // A cancelled scan returns nothing as well, so it counts as handled and the engine does not
    // start a walk after a stop.
    if (!failure)
        return true;
    engine.q->post(walk_note(engine.root_path, failure_sentence(*failure)));
    return false;
}

}  // namespace dustora::scan::ntfs
