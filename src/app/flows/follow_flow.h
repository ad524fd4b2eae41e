#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/shell.h"
#include "scan/follow_job.h"
#include "scan/scan_result.h"

class QWidget;

namespace dustora::app {

// The folders of the shown scan followed on a worker of the job runner: the
// folders whose entries changed are handed on to be scanned again, at most
// twice a second, and the window is told when some or all cannot be
// followed, so that F5 is the way.
class FollowFlow {
  public:
    struct Hooks {
        std::function<void(const std::vector<std::string>&)> changed;
        // Why some or all changes cannot be followed, to add to what the
        // status line says.
        std::function<void(const QString&)> note;
    };

    FollowFlow(QWidget* context, Shell shell, Hooks hooks);

    // Follows the folders of `result` in place of any followed before.
    void start(const scan::ScanResult& result);
    void stop();

  private:
    QWidget* context_;
    Shell shell_;
    Hooks hooks_;
    std::shared_ptr<StopFlag> stop_;
};

}  // namespace dustora::app
