// Closing the window: no job is cut off in the middle of deleting or moving
// a file, and none that only reads keeps the window open.
#include <QCloseEvent>
#include <QTimer>

#include "app/app.h"

namespace dustora::app {

namespace {

// How long closing waits for the jobs that only read; each tests its stop
// flag more often than this.
constexpr std::chrono::milliseconds read_grace{100};
// How often a close that waits looks again at the jobs that change files.
constexpr std::chrono::milliseconds changes_poll{100};

}  // namespace

void App::closeEvent(QCloseEvent* event) {
    if (jobs_.running(JobEffect::changes) > 0) {
        event->ignore();
        if (close_when_changes_end_)
            return;
        if (!ui_->ask_yes_no("جاري الحذف",
                             "جاري الحذف، هل تريد الانتظار حتى ينتهي؟\n\n"
                             "نعم: ينتهي العنصر الجاري ثم تغلق النافذة. لا: تبقى النافذة "
                             "مفتوحة ويستمر العمل.")) {
            return;
        }
        close_when_changes_end_ = true;
        jobs_.stop(JobEffect::changes);
        _set_status("جاري انهاء الحذف، ثم تغلق النافذة", Tone::warn);
        close_once_changes_ended();
        return;
    }
    jobs_.stop_all(read_grace);
    QMainWindow::closeEvent(event);
}

void App::close_once_changes_ended() {
    if (jobs_.running(JobEffect::changes) > 0) {
        QTimer::singleShot(changes_poll, this, [this] { close_once_changes_ended(); });
        return;
    }
    close();
}

}  // namespace dustora::app
