#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "app/shell/shell.h"
#include "fileinfo/item_analysis.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

class QFrame;
class QTextEdit;
class QWidget;

namespace dustora::app {

// The panel beside the tabs: a guide to the program, or the explanation of
// one item with its safety verdict.
class DetailsPanel {
  public:
    // What the panel keeps, owned by the window.
    struct State {
        std::unordered_map<std::string, fileinfo::ItemInfo>& info_cache;
        std::optional<std::string>& details_path;  // the item shown
        const std::optional<scan::ScanResult>& result;
        const scan::SizeKind& size_kind;  // on disk, the space an item takes is told too
    };

    DetailsPanel(QWidget* parent, const Shell& shell, State state);

    QFrame* frame() const { return frame_; }
    QTextEdit* details() const { return details_; }
    QWidget* guide() const { return guide_; }

    // Shows the guide again.
    void clear();
    // Explains `path`, analysed once and then taken from the cache; an empty
    // path changes nothing.
    void show_for(const std::string& path);
    // Explains an item of a saved scan by its name and its sizes in the
    // result only: it may not be on this computer, so nothing is read of it.
    void show_saved(const std::string& path, char separator);
    // Explains a part of the used space the folders do not show: its size,
    // why it takes space and what can be done about it. `key` is the
    // details path of its row.
    void show_part(const scan::UnexplainedPart& part, const std::string& key);

  private:
    QWidget* build_guide(QWidget* parent, const Shell& shell);

    State state_;
    QFrame* frame_;
    QWidget* guide_;
    QTextEdit* details_;
};

}  // namespace dustora::app
