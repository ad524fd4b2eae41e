#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/page.h"
#include "app/panels/filter_bar.h"
#include "app/shell/shell.h"
#include "filter/file_filter.h"
#include "filter/file_stats.h"
#include "scan/scan_result.h"

class QLabel;
class QTreeWidget;

namespace dustora::app {

// The statistics of the scan's files, or of one folder's chosen in the tree:
// by year of last change, by size in powers of two with the median and the
// 90th and 99th percentiles, and by extension; of the files the filter
// matches while one is set. Activating a row sets the filter it stands for.
class StatsPage : public Page {
  public:
    struct Hooks {
        PageHooks page;
        // The result with every file; null before a scan.
        std::function<const scan::ScanResult*()> whole;
        // The filter set, if any.
        std::function<const std::optional<filter::CompiledFilter>&()> filter;
        // The folder chosen in the tree, if any.
        std::function<std::optional<std::string>()> chosen_folder;
        std::function<void(const FilterBar::Fields&)> set_filter;
    };

    StatsPage(QWidget* frame, Shell shell, Hooks hooks);

    std::vector<RowItem> selected_items() const override { return {}; }
    std::optional<std::string> details_path() const override { return std::nullopt; }
    void prune(const scan::RemovedPaths&) override {}
    void clear() override;
    void show_result() override { refresh(); }
    void sizes_changed() override { refresh(); }
    // Counts again, when the page is in view; else when it comes into view.
    void refresh();

    QTreeWidget* years_view() const { return years_; }
    QTreeWidget* sizes_view() const { return sizes_; }
    QTreeWidget* extensions_view() const { return extensions_; }

  private:
    void fill(const filter::FileStatistics& stats);
    void activate(QTreeWidget* view, int row);

    QWidget* frame_;
    Shell shell_;
    Hooks hooks_;
    QLabel* scope_ = nullptr;
    QLabel* percentiles_ = nullptr;
    QTreeWidget* years_ = nullptr;
    QTreeWidget* sizes_ = nullptr;
    QTreeWidget* extensions_ = nullptr;
    filter::FileStatistics shown_;
};

}  // namespace dustora::app
