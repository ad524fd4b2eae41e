#pragma once

#include <QStringList>

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "cleaner/gate.h"
#include "duplicates/duplicate_engine.h"

class QComboBox;
class QTreeWidget;
class QWidget;

namespace dustora::app {

class Btn;
class ElidedLabel;

// The duplicate search: its toolbar, its worker and the groups it found.
class DuplicatesPage : public Page {
  public:
    // The search's state, owned by the window.
    struct State {
        std::shared_ptr<duplicates::StopFlag>& stop;
        std::shared_ptr<duplicates::DupQueue>& queue;
        std::vector<duplicates::DuplicateGroup>& groups;
    };

    // `search_root` gives the folder a search reads: the scanned one, else
    // the one chosen; empty when there is none.
    DuplicatesPage(QWidget* frame, Shell shell, PageHooks hooks, State state,
                   std::function<std::string()> search_root);

    // Drop-down text -> minimum size in bytes; any other text counts as 1 MB.
    static std::uint64_t min_bytes(const QString& text);

    void start_search();
    void poll_search();
    void show_groups(duplicates::DuplicateResult found);

    std::vector<RowItem> selected_items() const override;
    std::optional<std::string> details_path() const override;
    // Member rows go; group rows stay, with their text, even when empty.
    void prune(const scan::RemovedPaths& removed) override;

    // The groups deleting `batch` would leave without a copy, each named by
    // its number and its file's name; members already deleted count as gone.
    QStringList last_copies(const std::vector<std::string>& batch) const;
    // The copies in `batch` that are no longer the files the search saw.
    std::vector<std::string> changed_copies(const std::vector<std::string>& batch) const;
    // What the search saw of each copy in `batch`, by its path.
    std::map<std::string, cleaner::ExpectedEntry> seen_copies(
        const std::vector<std::string>& batch) const;

    // The keep rules' choices, in the order of their drop-down.
    enum class Selection { newest, oldest, shortest_path, in_folder, none };
    // Selects, in every group, every copy left but the one the rule keeps
    // (`folder` for in_folder; a chooser asks when it is not given), or
    // nothing for Selection::none.
    void select_by(Selection selection, std::optional<std::string> folder = std::nullopt);
    QComboBox* rule_combo() const { return rule_combo_; }
    Btn* rule_button() const { return rule_btn_; }

    QTreeWidget* view() const { return dup_tree_; }
    QComboBox* min_combo() const { return dup_min_combo_; }
    Btn* search_button() const { return dup_search_btn_; }
    Btn* stop_button() const { return dup_stop_btn_; }
    ElidedLabel* summary() const { return dup_summary_; }

  private:
    // The search ended without groups to show.
    void end_search(const QString& summary, const char* colour, const QString& status, Tone tone);

    Shell shell_;
    State state_;
    std::function<std::string()> search_root_;
    QTreeWidget* dup_tree_;
    QComboBox* dup_min_combo_;
    Btn* dup_search_btn_;
    Btn* dup_stop_btn_;
    ElidedLabel* dup_summary_;
    QComboBox* rule_combo_;
    Btn* rule_btn_;
};

}  // namespace dustora::app
