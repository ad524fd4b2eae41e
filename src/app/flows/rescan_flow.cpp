/*
 * Scans one folder of the shown result again and splices its new totals in. start() launches a
 * worker and polls its queue; done() compares, splices and words the outcome, and end() clears the
 * running state and starts the next waiting folder. stop_ serves three purposes: the worker's stop
 * flag, the sign that a rescan runs, and the mark that tells its messages from an earlier one's.
 * While hold() is on, an interrupted folder sits in held_, and those asked for by follow_up()
 * gather in waiting_.
 */
#include "app/flows/rescan_flow.h"

#include <QWidget>
#include <algorithm>

#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"
#include "scan/result_splice.h"
#include "scan/size_kind.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds rescan_poll{50};

QString count_text(std::uint64_t count) {
    return QString::fromStdString(fileinfo::with_commas(count));
}

QString folder_name(const std::string& folder) {
    return display_path(paths::display_name(paths::native_style, folder));
}

}  // namespace

RescanFlow::RescanFlow(QWidget* context, Shell shell, std::optional<scan::ScanResult>& result,
                       Hooks hooks)
    : context_(context), shell_(std::move(shell)), result_(result), hooks_(std::move(hooks)) {}

bool RescanFlow::start(const std::string& folder) {
    return start(folder, false);
}

bool RescanFlow::start(const std::string& folder, bool quiet) {
    // A held rescan also refuses a new one, though no worker runs: it is still owed a restart, and
    // a second interrupted folder would overwrite it in held_.
    if (running() || held_)
        return false;
    folder_ = folder;
    quiet_ = quiet;
    // Set anew for each rescan, since done() may have silenced the one before.
    tell_ = true;
    stop_ = std::make_shared<StopFlag>(false);
    auto queue = std::make_shared<scan::RescanQueue>();
    shell_.busy(true);
    if (!quiet)
        shell_.set_status("جاري فحص " + folder_name(folder) + " مجددا", Tone::busy);
    // If no worker starts, the error goes through the queue and ends in end() like a failed scan.
    // start() still returns true then, as the failure is told on the status line.
    if (!shell_.jobs.start(
            JobEffect::reads, stop_,
            [job = std::make_shared<scan::FolderRescan>(folder, queue, stop_)] { job->run(); }))
        queue->post(scan::ScanError{NO_WORKER_TEXT});
    // The last argument keeps this rescan's own flag: after stop_running() or a newer start, stop_
    // no longer equals it and the messages left in this queue go unread.
    poll(context_, queue, rescan_poll,
         Overloaded{
             [this](scan::RescanDone& finished) {
                 done(finished);
                 return Polling::done;
             },
             [this](const scan::ScanCancelled&) {
                 end("تم الايقاف", Tone::warn);
                 return Polling::done;
             },
             [this](const scan::ScanError& error) {
                 end("تعذر فحص المجلد مجددا: " + QString::fromStdString(error.text), Tone::error);
                 return Polling::done;
             },
         },
         [this, mark = stop_] { return mark == stop_; });
    return true;
}

void RescanFlow::follow_up(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // Only the waiting folders are compared, as exact strings, so A, B, A adds A and B once
        // each. The running folder is not compared: a change reported during its scan may lie
        // where the worker has already been, and gets another turn.
        if (std::find(waiting_.begin(), waiting_.end(), folder) == waiting_.end())
            waiting_.push_back(folder);
    }
    run_waiting();
}

void RescanFlow::run_waiting() {
    if (running() || holding_ || held_ || waiting_.empty())
        return;
    // Copied, not referenced, because the erase below would leave a reference to the front element
    // naming another folder or none.
    const std::string next = waiting_.front();
    waiting_.erase(waiting_.begin());
    start(next, true);
}

void RescanFlow::stop_running() {
    if (!stop_)
        return;
    // The flag must be raised before the pointer is let go, or the worker would never be told to
    // stop. Since this rescan's end() will not run, the busy state is undone here.
    stop_->store(true);
    stop_.reset();
    shell_.busy(false);
}

void RescanFlow::drop() {
    held_.reset();
    waiting_.clear();
    stop_running();
}

// Switching on stops a running rescan and remembers its folder; switching on again with none
// running keeps the remembered one. Switching off restarts the held folder first, and the waiting
// ones follow from end(); with nothing held, the waiting ones start at once.
void RescanFlow::hold(bool on) {
    holding_ = on;
    if (on && running()) {
        held_ = folder_;
        stop_running();
    } else if (!on && held_) {
        // The exchange empties held_ before start() is entered; otherwise start() would see a held
        // rescan and refuse.
        start(*std::exchange(held_, std::nullopt));
    } else if (!on) {
        run_waiting();
    }
}

void RescanFlow::end(const QString& text, Tone tone) {
    // Cleared before run_waiting(), which does nothing while running() is true. The next waiting
    // rescan is quiet and leaves the text set here in place when it starts.
    stop_.reset();
    shell_.busy(false);
    if (tell_ && !text.isEmpty())
        shell_.set_status(text, tone);
    run_waiting();
}

void RescanFlow::done(scan::RescanDone& finished) {
    if (!result_) {
        end({}, Tone::muted);
        return;
    }
    // A rescan the watch asked for that changed no total says nothing: the
    // program's own deletion, told again by the watch, leaves its message.
    const std::optional<std::uint64_t> was =
        scan::folder_total(*result_, scan::SizeKind::length, finished.folder);
    // The old total was read above, before the splice replaces it. A folder that is gone counts as
    // 0 bytes, so existence is compared too: from 500 to 500 stays silent, but an unknown folder
    // found again with 0 bytes is told although both totals are 0.
    const std::uint64_t now = finished.fresh ? finished.fresh->total_bytes : 0;
    if (quiet_ && was.value_or(0) == now && (finished.fresh.has_value() == was.has_value()))
        tell_ = false;
    // The order is fixed: holders of pointers into the result let go, the totals change, and only
    // then may the result be read again.
    hooks_.changing();
    const scan::ScanResult* fresh = finished.fresh ? &*finished.fresh : nullptr;
    scan::splice_folder(*result_, finished.folder, fresh);
    hooks_.spliced();
    // Built after the splice, so the whole folder's count and size already include the change.
    const QString whole = "، والمجلد المفحوص كله " + count_text(result_->file_count) +
                          " ملف بحجم " + ar_size_text(result_->total_bytes);
    if (!fresh) {
        end("لم يعد " + folder_name(finished.folder) + " موجودا" + whole, Tone::warn);
        return;
    }
    end("اعيد فحص " + folder_name(finished.folder) + ": " + count_text(fresh->file_count) +
            " ملف بحجم " + ar_size_text(fresh->total_bytes) + whole,
        Tone::ok);
}

}  // namespace dustora::app
