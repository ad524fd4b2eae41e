#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "core/environment.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

class QComboBox;
class QTreeWidget;
class QWidget;

namespace dustora::app {

class SizeKindChoice;

// The largest files of the result, filtered by category, largest first by
// the chosen size.
class LargestFilesPage : public Page {
  public:
    LargestFilesPage(QWidget* frame, const Shell& shell, PageHooks hooks,
                     const std::optional<scan::ScanResult>& result, const scan::SizeKind& kind);

    QTreeWidget* view() const { return files_tree_; }
    QComboBox* filter() const { return filter_combo_; }
    // Fills the list anew from the result's largest files under the filter.
    void populate();
    // The owner a file's path suggests, without opening it; "-" for none.
    static std::string light_owner(const std::string& path, const Environment& env);

    std::vector<RowItem> selected_items() const override;
    std::optional<std::string> details_path() const override;
    void prune(const scan::RemovedPaths& removed) override;
    void clear() override;
    void show_result() override { populate(); }
    // Lists the files anew by the other size; the selection stays.
    void size_kind_changed() override;

  private:
    const std::optional<scan::ScanResult>& result_;
    const scan::SizeKind& kind_;
    QComboBox* filter_combo_;
    SizeKindChoice* kind_choice_;
    QTreeWidget* files_tree_;
    // The least the owner column shrinks to in a narrow view.
    int owner_least_;
};

}  // namespace dustora::app
