#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "core/environment.h"
#include "scan/scan_result.h"

namespace dustora::app {

// The deletion of a batch of paths: protected items refused, system and
// program items confirmed on their own, the whole batch confirmed; then each
// item to the Recycle Bin or deleted for good, judged again on what is opened
// for the action, and a report.
class DeleteFlow {
  public:
    struct Hooks {
        std::function<Environment()> environment;
        // Told once, after the last item was tried and before the report,
        // of every removed item with the size it freed; also when none was.
        std::function<void(const std::vector<scan::SizedPath>&)> removed;
    };

    // `result` gives folders their scanned totals.
    DeleteFlow(Shell shell, bool to_recycle_bin, const std::optional<scan::ScanResult>& result,
               Hooks hooks);

    void run(std::vector<std::string> batch);

  private:
    // A folder's scanned total, else a file's size, else 0.
    std::uint64_t size_of(const std::string& path) const;

    Shell shell_;
    bool to_recycle_bin_;
    const std::optional<scan::ScanResult>& result_;
    Hooks hooks_;
};

}  // namespace dustora::app
