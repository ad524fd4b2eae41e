#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/page.h"
#include "app/shell/shell.h"
#include "history/history_jobs.h"

class QTreeWidget;
class QWidget;

namespace dustora::app {

class Btn;
class AnnouncedLabel;
class LabelledCombo;

// What changed since an earlier scan of the same folder: the kept scans to
// compare with, a header of both scans, and the changes largest first.
class ChangesPage : public Page {
  public:
    struct Hooks {
        PageHooks page;
        // The user chose the kept scan `id` to compare with.
        std::function<void(std::int64_t id)> compare;
        // "مسح السجل", once confirmed.
        std::function<void()> clear_history;
        // A row was chosen: its item in the folder tree.
        std::function<void(const std::string&)> reveal;
    };

    ChangesPage(QWidget* frame, const Shell& shell, Hooks hooks);

    QTreeWidget* view() const { return list_; }
    LabelledCombo* scans_combo() const { return scans_; }
    Btn* clear_button() const { return clear_btn_; }
    AnnouncedLabel* header() const { return header_; }

    // The kept scans of the shown root, newest first; the one of the current
    // result, `current_id`, is left out. The newest other one is compared.
    void show_scans(const std::vector<history::ScanSummary>& scans, bool readable,
                    std::optional<std::int64_t> current_id);
    void show_changes(const history::ScansCompared& compared);
    // The history was emptied (or could not be).
    void history_cleared(bool done);

    std::vector<RowItem> selected_items() const override;
    std::optional<std::string> details_path() const override;
    void prune(const scan::RemovedPaths& removed) override;
    void clear() override;

  private:
    void say(const QString& text);

    Shell shell_;
    Hooks hooks_;
    std::vector<history::ScanSummary> earlier_;
    LabelledCombo* scans_;
    Btn* clear_btn_;
    AnnouncedLabel* header_;
    QTreeWidget* list_;
};

}  // namespace dustora::app
