#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/shell/shell.h"
#include "filter/file_filter.h"
#include "scan/result_upkeep.h"

class QWidget;

namespace dustora::app {

// The filter of the window's views. While one is set the window's result is
// what it matched (filter::filtered_result), and the whole result waits
// here; each change is worked out on a worker, and only the newest one's
// answer is shown. Clearing it gives the whole result back.
class FilterFlow {
  public:
    struct Hooks {
        // The window's result changed to `matched` of the whole (or back to
        // the whole, when nothing): the views fill again.
        std::function<void(std::optional<std::uint64_t> matched)> shown;
    };

    FilterFlow(QWidget* context, Shell shell, std::optional<scan::ScanResult>& result, Hooks hooks);

    // Sets the filter; an empty one clears it.
    void set(const filter::FileFilter& filter, std::int64_t now);
    void clear();
    // A new result came in (a scan, a saved scan): the filter ended with the old one.
    void forget();
    bool active() const { return whole_ != nullptr; }
    // The result with every file, filtered or not; nothing before a scan.
    const scan::ScanResult* whole() const;
    // The filter set, when one is.
    const std::optional<filter::CompiledFilter>& current() const { return compiled_; }
    // A deletion took `removed` out of the views: out of the whole result
    // too, and the filter is worked out again.
    void removed(const scan::RemovedPaths& removed,
                 const std::vector<std::pair<std::string, std::uint64_t>>& sizes,
                 const std::vector<scan::SizedPath>& disk_sizes);

  private:
    struct Answer {
        std::uint64_t request = 0;
        scan::ScanResult shown;
    };
    void run();
    // The whole result, for a change: copied first while a worker reads it.
    scan::ScanResult& whole_to_change();

    QWidget* context_;
    Shell shell_;
    std::optional<scan::ScanResult>& result_;
    Hooks hooks_;
    std::shared_ptr<scan::ScanResult> whole_;
    std::optional<filter::CompiledFilter> compiled_;
    std::uint64_t request_ = 0;
};

}  // namespace dustora::app
