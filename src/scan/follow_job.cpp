/*
 * Follows a scan's folders and posts what changes in them. run() gives the list to the watch and
 * posts how far it reaches, then alternates short waits with asking the gather for a batch.
 * Folders found inside a changed one go to the watch before that batch is posted, and a change in
 * reach is posted ahead of it too.
 */
#include "scan/follow_job.h"

#include "core/paths.h"
#include "platform/files.h"
#include "platform/listing.h"
#include "scan/change_gather.h"

namespace dustora::scan {

namespace {

// The folders in `folder`, links not followed.
std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : platform::list_names(folder)) {
        std::string path = paths::native::join(folder, name);
        if (platform::item_kind(path) == platform::EntryKind::folder)
            found.push_back(std::move(path));
    }
    return found;
}

}  // namespace

FollowJob::FollowJob(std::vector<std::string> folders, std::shared_ptr<FollowQueue> q,
                     std::shared_ptr<StopFlag> stop, std::unique_ptr<platform::FolderWatch> watch)
    : WorkerControl{std::move(stop)},
      folders_(std::move(folders)),
      q_(std::move(q)),
      watch_(std::move(watch)) {}

void FollowJob::run() {
    platform::WatchReach reach = watch_->follow(folders_, MOST_FOLLOWED);
    // The job does not read the list again, so its memory is released before the long loop.
    folders_ = {};
    q_->post(FollowReach{reach});
    if (reach == platform::WatchReach::none)
        return;
    ChangeGather gather(FOLLOW_PERIOD);
    while (!stopped()) {
        for (const platform::FolderChange& change : watch_->wait(FOLLOW_WAIT))
            gather.add(change);
        // Asked after each wait, even one that brought nothing, so changes gathered earlier can
        // still go out.
        auto batch = gather.take(now());
        if (!batch)
            continue;
        // A folder made in a changed one is followed from now on; once a
        // batch, however many changes it gathered.
        for (const std::string& folder : batch->folders) {
            // Once the reach has dropped below all, this batch and later ones add no more folders.
            if (reach != platform::WatchReach::all)
                break;
            const platform::WatchReach more = watch_->follow(subfolders(folder), MOST_FOLLOWED);
            if (more != reach)
                q_->post(FollowReach{reach = more});
        }
        q_->post(FollowChanges{std::move(batch->folders), batch->lost});
    }
}

}  // namespace dustora::scan
