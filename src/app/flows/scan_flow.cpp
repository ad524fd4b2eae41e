/*
 * Runs the scan of the chosen target. start() checks the target, clears the previous result, and
 * gives a worker its own engine with a new queue and stop flag; poll() then turns the worker's
 * messages into status text until one of them ends the scan. A finished scan goes through done(),
 * which stores the result, words the summary and calls result_ready; a stopped or failed one goes
 * straight to finish(). The result, root, flag and queue belong to the window and are reached by
 * reference, and the flag's identity tells one scan from the next.
 */
#include "app/flows/scan_flow.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
#include "core/worker_control.h"
#include "fileinfo/file_types.h"
#include "fileinfo/size_text.h"
#include "platform/files.h"
#include "scan/size_kind.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds scan_poll{100};

QString count_text(std::uint64_t count) {
    return QString::fromStdString(fileinfo::with_commas(count));
}

// What the summary adds beyond the Parts' sentence: the space on disk when it
// differs from the files' length by more than a tenth, and the folders the
// scan could not count.
QString summary_notes(const scan::ScanResult& result) {
    // Each note begins with its own comma, so any mix of them, or none, can be appended to the
    // summary sentence.
    QString notes;
    // A result built without disk sizes (an older one) has no folder's.
    if (scan::has_disk_sizes(result) &&
        scan::worth_telling_both(result.total_bytes, result.total_disk_bytes))
        notes += "، على القرص " + ar_size_text(result.total_disk_bytes);
    if (!result.unreadable.empty())
        notes += "، تعذر قراءة " + count_text(result.unreadable.size()) + " مجلد";
    if (!result.cloud_folders.empty())
        notes += "، و" + count_text(result.cloud_folders.size()) + " مجلد في السحابة لم يحسب";
    return notes;
}

}  // namespace

// State holds references, so the copy kept here still writes to the window's own variables, which
// must outlive this object.
ScanFlow::ScanFlow(QWidget* context, Shell shell, State state, Hooks hooks)
    : context_(context), shell_(std::move(shell)), state_(state), hooks_(std::move(hooks)) {}

void ScanFlow::start(std::function<bool(scan::ScanEngine&)> read_instead) {
    const QString target = hooks_.target().trimmed();
    const std::string path = path_bytes(target);
    // A missing target is refused before any state changes, so the previous result stays shown.
    if (target.isEmpty() || !platform::exists(path)) {
        shell_.ui.warning("تنبيه", "اختر قرصا او مجلدا صحيحا اولا.");
        return;
    }
    state_.root = path;
    // A fresh flag and queue per scan: nothing of an earlier scan is ever read.
    state_.stop = std::make_shared<scan::StopFlag>(false);
    state_.queue = std::make_shared<scan::ScanQueue>();
    // The result is emptied and the new root set before cleared() runs, so code called from that
    // hook finds no old result to draw.
    state_.result.reset();
    walk_note_.clear();
    hooks_.cleared();
    hooks_.offer_elevation(false);

    hooks_.scanning(true);
    shell_.busy(true);
    shell_.set_status("جاري الفحص، انتظر قليلا", Tone::busy);

    // The worker owns its engine and shares only the queue and the flag.
    auto engine = std::make_shared<scan::ScanEngine>(path, state_.queue, state_.stop,
                                                     scan::default_readers(path));
    // Set before the job starts: from then on the engine is the worker's, and writing to it here
    // would race with it.
    engine->read_instead = std::move(read_instead);
    // With no worker, the error is posted to the scan's own queue, and the first poll ends the
    // scan as it would end any failed one.
    if (!shell_.jobs.start(JobEffect::reads, state_.stop, [engine] { engine->run(); })) {
        state_.queue->post(scan::ScanError{NO_WORKER_TEXT});
    }
    // The timer belongs to context_, so Qt drops it if the window goes first. It remembers this
    // scan's flag: if another scan starts within the delay, the older timer finds a different flag
    // and does nothing.
    QTimer::singleShot(scan_poll, context_, [this, scan = state_.stop] {
        if (scan == state_.stop)
            poll();
    });
}

void ScanFlow::stop() {
    // This only asks, and needs a scan to have been started, since the flag is dereferenced. The
    // window stays busy until the worker's last message is polled; if the scan completes before
    // the worker sees the flag, its result is still taken.
    state_.stop->store(true);
    shell_.set_status("جاري الايقاف", Tone::warn);
}

void ScanFlow::poll() {
    const auto q = state_.queue;
    poll_now(context_, q, scan_poll,
             Overloaded{
                 [this](const scan::ScanProgress& p) {
                     // A message with a note is treated as the note alone, and its counts are not
                     // shown. The text is kept in walk_note_ because the next progress message
                     // overwrites the status line; done() adds it to the summary.
                     if (!p.note.empty()) {
                         walk_note_ = QString::fromStdString(p.note);
                         shell_.set_status(walk_note_, Tone::warn);
                         hooks_.offer_elevation(p.elevation_helps);
                         return Polling::go_on;
                     }
                     shell_.set_status("جاري الفحص: " + count_text(p.file_count) + " ملف، " +
                                           ar_size_text(p.total_bytes),
                                       Tone::busy);
                     return Polling::go_on;
                 },
                 [this](scan::ScanDone& finished) {
                     done(std::move(finished.result));
                     return Polling::done;
                 },
                 [this](const scan::ScanCancelled&) {
                     finish("تم الايقاف", Tone::warn);
                     return Polling::done;
                 },
                 [this](const scan::ScanError& error) {
                     // The scan is ended before the error box is asked for, so the window is out
                     // of its scanning state by the time the box shows.
                     finish("خطأ اثناء الفحص", Tone::error);
                     shell_.ui.error("خطأ", QString::fromStdString(error.text));
                     return Polling::done;
                 },
             },
             [this, scan = state_.stop] { return scan == state_.stop; });
}

// Undoes the busy state and scanning hook that start() switched on, so each way a scan ends has to
// pass through here once.
void ScanFlow::finish(const QString& text, Tone tone) {
    shell_.busy(false);
    hooks_.scanning(false);
    shell_.set_status(text, tone);
}

void ScanFlow::done(scan::ScanResult scan_result) {
    // Stored first, because the summary below reads it in place and result_ready() expects to find
    // it there.
    state_.result = std::move(scan_result);
    const scan::ScanResult& result = *state_.result;
    QString summary = "اكتمل الفحص: " + count_text(result.file_count) + " ملف بحجم " +
                      ar_size_text(result.total_bytes) + "، اكثرها ";
    // The largest category; on a tie the one met first, as the keys keep walk order.
    const scan::CategoryBytes& cats = result.cat_bytes;
    // max_element returns the first of equal maxima: for sizes 5, 9, 9 it picks the second entry.
    const auto top = std::max_element(
        cats.begin(), cats.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // A scan that counted no category leaves the map empty, and end() must not be dereferenced.
    if (top != cats.end()) {
        summary += QString::fromUtf8(fileinfo::_category_label(top->first)) + " " +
                   ar_size_text(top->second);
    }
    summary += summary_notes(result);
    if (!walk_note_.isEmpty())
        summary += "، " + walk_note_;
    finish(summary, Tone::ok);
    // Called last, so whatever the hook writes to the status line replaces the summary and is not
    // overwritten by it.
    hooks_.result_ready();
}

}  // namespace dustora::app
