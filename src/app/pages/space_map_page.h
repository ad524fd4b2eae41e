#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "core/environment.h"
#include "core/paths.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"
#include "scan/space_map.h"

class QCheckBox;
class QWidget;

namespace dustora::app {

class Btn;
class LegendBar;
class SpaceMapView;
class TrailBar;

// The scan drawn as nested tiles, the root's folder or one the user opened,
// with the way down to it and what its colours mean.
class SpaceMapPage : public Page {
  public:
    // `reveal` shows a chosen item in the folder tree; `environment` tells
    // the verdict a tooltip gives.
    SpaceMapPage(QWidget* frame, const Shell& shell, PageHooks hooks,
                 std::function<void(const std::string&)> reveal,
                 std::function<Environment()> environment,
                 const std::optional<scan::ScanResult>& result,
                 const std::optional<std::string>& root, const scan::SizeKind& kind);

    SpaceMapView* view() const { return view_; }
    Btn* up_button() const { return up_btn_; }
    TrailBar* trail() const { return trail_; }
    LegendBar* legend() const { return legend_; }
    QCheckBox* cushions_box() const { return cushions_box_; }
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
    void result_changing() override;
    // The shown folder stays shown, or the nearest one above it when it is
    // gone; the chosen tile stays chosen while it is still there.
    void result_spliced() override;
    // The folder a rescan is asked for: the chosen folder tile's, a chosen
    // file's folder, else the folder shown.
    std::optional<std::string> chosen_folder() const;

  private:
    void shown_changed();
    // The folders from the root down to the one shown.
    std::vector<std::string> way_down() const;
    // How the result's paths are written: a saved scan keeps the form of
    // where it was made.
    paths::Style path_style() const;
    QString describe(const scan::MapTile& tile) const;
    void fill_legend();

    Shell shell_;
    std::function<Environment()> environment_;
    const std::optional<scan::ScanResult>& result_;
    const std::optional<std::string>& root_;
    const scan::SizeKind& kind_;
    std::optional<std::string> top_;
    Btn* up_btn_;
    TrailBar* trail_;
    QCheckBox* cushions_box_;
    QCheckBox* motion_box_;
    SpaceMapView* view_;
    LegendBar* legend_;
    // The category key of each legend entry ("" for the rest of the files).
    std::vector<std::string> legend_keys_;
};

}  // namespace dustora::app
