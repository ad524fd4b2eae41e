#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "history/history_jobs.h"

class QWidget;

namespace dustora::app {

// The scan history on workers: each finished scan kept, its root's earlier
// scans listed, one compared with the current result, and the history
// forgotten. The window's thread never opens the history.
class HistoryFlow {
  public:
    struct Hooks {
        // Where the history is kept.
        std::function<std::string()> history_file;
        // The root's kept scans, newest first; `readable` is false when the
        // history could not be read.
        std::function<void(const std::vector<history::ScanSummary>&, bool readable)> listed;
        std::function<void(const history::ScansCompared&)> compared;
        std::function<void(bool done)> cleared;
    };

    // `context` is the window, which polling never outlives.
    HistoryFlow(QWidget* context, Shell shell, Hooks hooks);

    // A scan begins: its start is noted.
    void scan_started();
    // A scan of `root` finished: it is kept, then the root's scans listed.
    void keep(const std::string& root, const scan::ScanResult& result);
    // A saved scan of `root` was opened from `file`: it is kept as imported
    // from there, at `when` (the time the file gives), then listed.
    void keep_imported(const std::string& root, const scan::ScanResult& result,
                       const std::string& file, std::int64_t when);
    // What changed from the kept scan `id` to `result`.
    void compare(std::int64_t id, const std::string& root, const scan::ScanResult& result);
    void clear();
    // The id the last finished scan was kept under, if it was.
    std::optional<std::int64_t> kept_id() const { return kept_id_; }
    // The kept scan that is the result as it stands: the last finished
    // scan's, until a folder of it was scanned again.
    std::optional<std::int64_t> current_id() const { return live_ ? std::nullopt : kept_id_; }
    // A folder of the result was scanned again: a comparison takes the
    // result as it is now, which the scan's own kept scan may be compared
    // with; the root's scans are offered again with it.
    void result_changed();

    // The status line's words when a scan could not be kept.
    static QString not_kept_text(history::SaveFailure failure);

  private:
    // Runs `job` on a worker with a queue of its own, read until its last
    // message; a newer job of the same `slot` makes an older one's messages
    // unread.
    void run(std::shared_ptr<history::HistoryQueue>& slot,
             std::function<void(history::HistoryQueue&, const std::string&)> job);
    void keep_current(const std::string& root, const scan::ScanResult& result);

    QWidget* context_;
    Shell shell_;
    Hooks hooks_;
    std::int64_t started_ = 0;
    std::int64_t finished_ = 0;
    std::string source_;  // the file the current result was imported from
    std::optional<std::int64_t> kept_id_;
    bool live_ = false;  // the result changed since it was kept
    // The root's scans as last listed, to offer again.
    std::vector<history::ScanSummary> listed_;
    bool readable_ = true;
    std::shared_ptr<history::HistoryQueue> listing_;
    std::shared_ptr<history::HistoryQueue> comparing_;
};

}  // namespace dustora::app
