#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "scan/folder_rescan.h"
#include "scan/scan_result.h"

class QWidget;

namespace dustora::app {

// One folder of the shown scan scanned again on a worker, and its new
// totals put into the result in place of its old ones.
class RescanFlow {
  public:
    struct Hooks {
        // The result is about to change: nothing may point into it.
        std::function<void()> changing;
        // The folder's new totals are in the result.
        std::function<void()> spliced;
    };

    // `context` is the window, which polling never outlives; `result` is
    // the window's.
    RescanFlow(QWidget* context, Shell shell, std::optional<scan::ScanResult>& result, Hooks hooks);

    // Scans `folder` again; false, and nothing started, while another
    // rescan runs.
    bool start(const std::string& folder);
    // Scans each of `folders` again in turn, after the running or held
    // rescan and those already waiting; one waiting is not asked for twice.
    void follow_up(const std::vector<std::string>& folders);
    // The result is replaced or goes: what a running rescan finds is
    // dropped, and none waits any more.
    void drop();
    bool running() const { return stop_ != nullptr; }
    // While the program deletes, the result is lowered by what it removed
    // when it ends; a rescan spliced meanwhile could count a removed item
    // twice, or lose it. A running one is stopped while `on` and started
    // again afresh at its end.
    void hold(bool on);

  private:
    // `quiet`: asked for by the watch, not the user; its start is not told.
    bool start(const std::string& folder, bool quiet);
    void done(scan::RescanDone& finished);
    void end(const QString& text, Tone tone);
    // Starts the next waiting rescan when none runs or is held.
    void run_waiting();
    // Stops the running rescan; its messages are never read.
    void stop_running();

    QWidget* context_;
    Shell shell_;
    std::optional<scan::ScanResult>& result_;
    Hooks hooks_;
    // The running rescan's, and its mark: a message of an earlier one is never read.
    std::shared_ptr<StopFlag> stop_;
    std::string folder_;  // the running rescan's
    std::optional<std::string> held_;
    std::vector<std::string> waiting_;
    bool holding_ = false;  // while the program deletes
    bool quiet_ = false;    // the running rescan's
    bool tell_ = true;      // whether its end is told
};

}  // namespace dustora::app
