#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

class QWidget;

namespace dustora::app {

class Btn;
class ElidedLabel;
class SpaceMapView;

// The scan drawn as nested tiles, the root's folder or one the user opened.
class SpaceMapPage : public Page {
  public:
    // `reveal` shows a chosen item in the folder tree.
    SpaceMapPage(QWidget* frame, const Shell& shell, PageHooks hooks,
                 std::function<void(const std::string&)> reveal,
                 const std::optional<scan::ScanResult>& result,
                 const std::optional<std::string>& root, const scan::SizeKind& kind);

    SpaceMapView* view() const { return view_; }
    Btn* up_button() const { return up_btn_; }
    // The folder the map shows; nothing before a scan.
    const std::optional<std::string>& shown() const { return top_; }
    // Shows the folder `path`, or the one above what is shown.
    void open(const std::string& path);
    void up();
    // A selection elsewhere: its tile, or its folder's, is chosen.
    void show_selected(const std::string& path);

    std::vector<RowItem> selected_items() const override;
    std::optional<std::string> details_path() const override;
    void prune(const scan::RemovedPaths& removed) override;
    void clear() override;
    void show_result() override;
    void sizes_changed() override;
    void size_kind_changed() override { sizes_changed(); }

  private:
    void shown_changed();

    const std::optional<scan::ScanResult>& result_;
    const std::optional<std::string>& root_;
    const scan::SizeKind& kind_;
    std::optional<std::string> top_;
    Btn* up_btn_;
    ElidedLabel* where_;
    SpaceMapView* view_;
};

}  // namespace dustora::app
