#pragma once

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/shell.h"
#include "cleaner/gate.h"
#include "core/environment.h"
#include "core/message_queue.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

class QWidget;

namespace dustora::app {

// The deletion of a batch of paths: protected items refused, system and
// program items confirmed on their own, the whole batch confirmed; then each
// item to the Recycle Bin or deleted for good on a worker of the job runner,
// judged again on what is opened for the action, and a report.
class DeleteFlow {
  public:
    // Every removed item with its size, by each kind, in the same order.
    struct Removed {
        std::vector<scan::SizedPath> length;
        std::vector<scan::SizedPath> on_disk;
    };
    struct Hooks {
        std::function<Environment()> environment;
        // Told once, after the last item was tried and before the report,
        // of every removed item; also when none was.
        std::function<void(const Removed&)> removed;
        // The groups of duplicates the batch would leave without a copy, by name.
        std::function<QStringList(const std::vector<std::string>&)> last_copies;
        // The copies of duplicates in the batch no longer the files the
        // search saw: they are not deleted as copies.
        std::function<std::vector<std::string>(const std::vector<std::string>&)> changed_copies;
        // What the duplicate search saw of the copies in the batch, by path:
        // each is deleted only while it is still that file, compared on the
        // entry its opened folder holds.
        std::function<std::map<std::string, cleaner::ExpectedEntry>(
            const std::vector<std::string>&)>
            seen_copies;
        // The items are being deleted (true), or no longer (false).
        std::function<void(bool)> deleting;
        // A sentence the question adds before it asks (the views are
        // filtered), or nothing.
        std::function<QString()> note = {};
    };

    // `context` is the window, which polling never outlives; `result` gives
    // folders their scanned totals; the estimate and the report count by
    // `kind`.
    DeleteFlow(QWidget* context, Shell shell, bool to_recycle_bin,
               const std::optional<scan::ScanResult>& result, scan::SizeKind kind, Hooks hooks);

    // Asks, then starts the deletion and returns; the report follows its end.
    void run(std::vector<std::string> batch);
    // Whether a deletion it started has not ended.
    bool running() const { return running_; }

  private:
    // An item's size by each kind.
    struct ItemSizes {
        std::uint64_t length = 0;
        std::uint64_t on_disk = 0;
        std::uint64_t by(scan::SizeKind kind) const {
            return kind == scan::SizeKind::on_disk ? on_disk : length;
        }
    };
    // A folder's scanned totals, else a file's sizes from one status read,
    // else 0. On disk, one name of a file that has several frees nothing.
    ItemSizes sizes_of(const std::string& path) const;

    // What the worker tells: each item's outcome, in batch order, then its
    // end, early when the window closing stopped it.
    struct Acted {
        std::size_t index = 0;
        cleaner::ActionOutcome outcome;
    };
    struct Ended {
        bool stopped = false;
    };
    using Message = std::variant<Acted, Ended>;

    void poll();
    void report(bool stopped);

    QWidget* context_;
    Shell shell_;
    bool to_recycle_bin_;
    const std::optional<scan::ScanResult>& result_;
    scan::SizeKind kind_;
    Hooks hooks_;
    // The batch being deleted, and each item's sizes, taken before it went.
    std::vector<std::string> batch_;
    std::vector<ItemSizes> sizes_;
    Removed removed_;
    QStringList errors_;
    std::shared_ptr<MessageQueue<Message>> queue_;
    bool running_ = false;
};

}  // namespace dustora::app
