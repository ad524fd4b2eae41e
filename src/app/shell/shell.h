#pragma once

#include <QString>
#include <functional>

#include "app/shell/job_runner.h"
#include "app/shell/status_line.h"
#include "app/shell/ui_seam.h"

namespace dustora::app {

// What every page and flow may use of the window: the status line, the busy
// bar, the boxes, the window's scale, and the runner its jobs start on.
struct Shell {
    std::function<void(const QString&, Tone)> set_status;
    std::function<void(bool)> busy;
    UiSeam& ui;
    // A size given in screen pixels at scale 1, in the widgets' own units.
    std::function<int(double)> lpx;
    JobRunner& jobs;
};

}  // namespace dustora::app
