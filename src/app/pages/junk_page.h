#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/junk_row.h"
#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "cleaner/junk_candidates.h"
#include "core/environment.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dustora::app {

class Btn;

// The junk folders found on this system and the Recycle Bin, and their cleaning.
class JunkPage : public Page {
  public:
    // The page's rows by identifier, and whether a scan or a cleaning runs;
    // owned by the window.
    struct State {
        std::map<int, JunkRow>& rows;
        bool& busy;
    };
    // What the page asks of the window besides the shell.
    struct Hooks {
        PageHooks page;
        std::function<Environment()> environment;
        std::function<void()> empty_bin;
        std::function<void(const std::string&)> open_location;
        std::function<void()> refresh_drives;
    };

    JunkPage(QWidget* frame, Shell shell, Hooks hooks, State state);

    // A row's cells for the Recycle Bin holding `size` bytes.
    static QStringList bin_row_values(std::uint64_t size);

    std::vector<cleaner::JunkCandidate> candidates() const;
    void scan();
    void add_row(const std::string& path, const std::string& label, cleaner::JunkKind kind,
                 std::uint64_t size);
    // Cleans the rows `ids` by their kinds: the bin is emptied, the
    // downloads folder opened for review, the rest cleaned after a question.
    void clean_rows(const std::vector<int>& ids);
    std::optional<RowItem> row_item(int id) const;
    // The identifiers of the selected rows, in view order.
    std::vector<int> selected_rows() const;

    std::vector<RowItem> selected_items() const override;
    std::optional<std::string> details_path() const override;
    // Junk rows are folders whose contents are cleaned, never removed: a
    // deletion elsewhere leaves them.
    void prune(const scan::RemovedPaths&) override {}
    bool delete_own_selection() override;
    void bin_emptying(bool on) override;
    // The bin's row shows what the bin holds now.
    void bin_changed() override;

    QTreeWidget* view() const { return junk_tree_; }
    Btn* scan_button() const { return junk_scan_btn_; }
    Btn* bin_button() const { return junk_bin_btn_; }
    QLabel* summary() const { return junk_summary_; }

  private:
    // The summary from the rows' sizes; the total it shows.
    std::uint64_t show_total();
    QTreeWidgetItem* item_of(int id) const;

    Shell shell_;
    Hooks hooks_;
    State state_;
    int last_row_ = 0;
    QTreeWidget* junk_tree_;
    Btn* junk_scan_btn_;
    Btn* junk_bin_btn_;
    QLabel* junk_summary_;
};

}  // namespace dustora::app
