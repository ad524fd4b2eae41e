/*
 * Runs the history's work as jobs that hand their results to a queue as messages. Listing,
 * comparing and clearing each open the store themselves, fill one message and post it after the
 * try block, or earlier when two kept scans were compared. Jobs share no store, only the queue and
 * the file.
 */
#include "history/history_jobs.h"

#include <exception>

#include "history/sqlite_db.h"

namespace dustora::history {

// Each job reports any failure (a damaged file, memory its sizes asked for)
// in its message: on a worker thread an exception would end the program.

void keep_scan(HistoryQueue& queue, const std::string& path, const std::string& root,
               std::shared_ptr<const scan::ScanResult> result, std::int64_t started,
               std::int64_t finished, std::int64_t now, const std::string& source) {
    queue.post(ScanKept{save_scan(path, root, *result, started, finished, now, source)});
    // Gives up this job's hold on the scan before the listing, so its memory can go once no one
    // else holds it.
    result.reset();
    list_scans(queue, path, root);
}

void list_scans(HistoryQueue& queue, const std::string& path, const std::string& root) {
    ScansListed listed;
    try {
        // With no file the list stays empty and readable stays true: a missing history is not a
        // failure.
        if (auto store = existing_history(path))
            listed.scans = store->scans(root);
    } catch (const std::exception&) {
        listed.readable = false;
    }
    queue.post(std::move(listed));
}

void compare_scans(HistoryQueue& queue, const std::string& path, std::int64_t id,
                   std::optional<std::int64_t> current_id,
                   std::shared_ptr<const SavedScan> current) {
    ScansCompared compared;
    try {
        auto store = existing_history(path);
        if (store && current_id) {
            // Nothing comes back when either scan is no longer kept; the job then falls through to
            // the result in memory.
            if (auto both = store->compare(id, *current_id)) {
                compared.from = both->from;
                compared.to = both->to;
                compared.changes = std::move(both->changes);
                queue.post(std::move(compared));
                // The message has been moved from, so going on would post a second, emptied one.
                return;
            }
        }
        // The earlier scan is loaded only when there is a current result to set against it.
        const auto earlier = store && current ? store->load(id) : std::nullopt;
        if (earlier) {
            compared.from = earlier->summary;
            compared.to = current->summary;
            compared.changes = compare(*earlier, *current);
        } else {
            compared.readable = false;
        }
    } catch (const std::exception&) {
        compared.readable = false;
    }
    queue.post(std::move(compared));
}

void clear_history(HistoryQueue& queue, const std::string& path) {
    HistoryCleared cleared;
    try {
        // No file means nothing to forget, and done stays true.
        if (auto store = existing_history(path))
            store->clear();
    } catch (const std::exception&) {
        cleared.done = false;
    }
    queue.post(cleared);
}

}  // namespace dustora::history
