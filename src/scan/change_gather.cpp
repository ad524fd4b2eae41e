/*
 * Collects the changed folders a watch reports into one pending batch, which add() keeps free of
 * nested folders, and hands it out through take() at a paced rate.
 */
#include "scan/change_gather.h"

#include <algorithm>
#include <utility>

#include "scan/folder_order.h"

namespace dustora::scan {

ChangeGather::ChangeGather(std::chrono::milliseconds period, paths::Style style)
    : period_(period), style_(style) {}

void ChangeGather::add(const platform::FolderChange& change) {
    if (change.kind == platform::FolderChange::Kind::lost) {
        // The change's folder is not read here; the flag alone makes take() return a batch.
        pending_.lost = true;
        return;
    }
    std::vector<std::string>& folders = pending_.folders;
    // A folder inside one already asked for goes with it; one holding some
    // already asked for takes their place.
    if (std::any_of(folders.begin(), folders.end(),
                    [&](const std::string& f) { return path_within(style_, change.folder, f); }))
        return;
    std::erase_if(folders,
                  [&](const std::string& f) { return path_within(style_, f, change.folder); });
    folders.push_back(change.folder);
}

std::optional<ChangeGather::Batch> ChangeGather::take(Clock::time_point now) {
    if (pending_.folders.empty() && !pending_.lost)
        return std::nullopt;
    // The wait counts from the last batch handed out, so the first goes out at once.
    if (last_ && now - *last_ < period_)
        return std::nullopt;
    last_ = now;
    return std::exchange(pending_, Batch{});
}

}  // namespace dustora::scan
