#include "scan/folder_rescan.h"

#include <exception>

#include "platform/files.h"
#include "platform/system_errors.h"
#include "scan/scan_engine.h"

namespace dustora::scan {

namespace {

// The folder could not be listed because it is no longer there.
bool vanished(const ScanResult& fresh, const std::string& folder) {
    return !fresh.unreadable.empty() && fresh.unreadable.front().path == folder &&
           fresh.unreadable.front().reason == platform::ListingFailure::gone;
}

}  // namespace

FolderRescan::FolderRescan(std::string folder_, std::shared_ptr<RescanQueue> q_,
                           std::shared_ptr<StopFlag> stop_)
    : WorkerControl{std::move(stop_)}, folder(std::move(folder_)), q(std::move(q_)) {}

void FolderRescan::run() {
    try {
        // The item itself, a link not followed: a folder replaced by a link
        // is gone, as the first scan would not have entered it.
        if (platform::item_kind(folder) != platform::EntryKind::folder) {
            q->post(RescanDone{folder, std::nullopt});
            return;
        }
        auto inner = std::make_shared<ScanQueue>();
        ScanEngine engine(folder, inner, stop, default_readers(folder));
        engine.account_volume = false;
        engine.now = now;
        engine.run();
        while (auto message = inner->take()) {
            if (auto* done = std::get_if<ScanDone>(&*message)) {
                if (vanished(done->result, folder))
                    q->post(RescanDone{folder, std::nullopt});
                else
                    q->post(RescanDone{folder, std::move(done->result)});
            } else if (std::holds_alternative<ScanCancelled>(*message)) {
                q->post(ScanCancelled{});
            } else if (auto* error = std::get_if<ScanError>(&*message)) {
                q->post(std::move(*error));
            }
        }
    } catch (const std::exception& e) {
        q->post(ScanError{platform::exception_text(e)});
    } catch (...) {
        q->post(ScanError{UNKNOWN_FAILURE});
    }
}

}  // namespace dustora::scan
