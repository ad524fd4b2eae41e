#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "scan/scan_result.h"
#include "scan/size_kind.h"

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dustora::app {

class SizeKindChoice;

// The folder tree: the scan root and, opened on demand, the folders in it
// by their totals.
class FolderTreePage : public Page {
  public:
    using Nodes = std::unordered_map<QTreeWidgetItem*, std::string>;

    // Builds the page into `frame`; it shows `result` under `root`, its
    // sizes by `kind`, and maps its rows to paths in `nodes`. While
    // `saved_separator` is set the result is a saved scan, whose folders are
    // found in the result alone, its paths joined by that separator: they
    // may not be on this computer.
    FolderTreePage(QWidget* frame, const Shell& shell, PageHooks hooks,
                   const std::optional<scan::ScanResult>& result,
                   const std::optional<std::string>& root,
                   const std::optional<char>& saved_separator, const scan::SizeKind& kind,
                   Nodes& nodes);

    QTreeWidget* view() const { return tree_; }
    // Fills the tree anew from the result: the root row and its folders.
    void populate();
    // Lists the folders of a row opened for the first time.
    void expand(QTreeWidgetItem* node);
    // Opens the rows down to the folder `path`, or to the folder holding the
    // file `path`, and selects it; as far as the tree shows it.
    void reveal(const std::string& path);
    // The same while the tree is out of sight: its current row follows
    // without a word to a screen reader, whose focus stays where the user is,
    // and without telling the window of a new selection.
    void reveal_quietly(const std::string& path);

    std::vector<RowItem> selected_items() const override;
    std::optional<std::string> details_path() const override;
    void prune(const scan::RemovedPaths& removed) override;
    void clear() override;
    void show_result() override { populate(); }
    // Each folder row's size and bar against the scan root's total now.
    void sizes_changed() override;
    // Sorts the tree anew by the other size; the opened folders stay open
    // and the selection stays.
    void size_kind_changed() override;
    // Fills the tree anew from the changed result; the opened folders still
    // there stay open, the selection and the scroll position stay (a folder
    // gone passes the selection to the nearest folder above it).
    void result_spliced() override;
    // The folder a rescan is asked for: the selected row's, else the root.
    std::optional<std::string> chosen_folder() const;
    // The switch "follow the changes", on unless the user turned it off.
    QCheckBox* follow_box() const { return follow_box_; }

  private:
    // Fills the tree anew, then opens again the folders that were open and
    // selects again the selected one; the view scrolls back to where it
    // was (`keep_scroll`), else to the selection.
    void refill_keeping_place(bool keep_scroll);
    // A folder's total by the chosen size; nothing for one the scan did not count.
    std::optional<std::uint64_t> total_of(const std::string& path) const;
    QTreeWidgetItem* row_of(const std::string& path) const;
    // Marks a row whose folder, or a folder inside it, could not be read.
    void mark_if_incomplete(QTreeWidgetItem* item, const std::string& path) const;
    void add_children(QTreeWidgetItem* parent_node, const std::string& parent_path,
                      std::uint64_t grand_total);
    // The counted folders in `parent_path` with their totals: listed again
    // on this computer, or of a saved scan taken from the result.
    std::vector<std::pair<std::string, std::uint64_t>> counted_children(
        const std::string& parent_path) const;

    const std::optional<scan::ScanResult>& result_;
    const std::optional<std::string>& root_;
    const std::optional<char>& saved_separator_;
    const scan::SizeKind& kind_;
    Nodes& nodes_;
    std::unordered_set<std::string> incomplete_;
    QTreeWidget* tree_;
    SizeKindChoice* kind_choice_;
    QCheckBox* follow_box_;
};

}  // namespace dustora::app
