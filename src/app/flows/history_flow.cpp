/*
 * Runs each read or write of the scan history as a job and brings its answers back to the window.
 * keep(), keep_imported(), compare() and clear() all go through run(), which gives the job a
 * queue, notes it in a slot and polls it. Keeping and clearing share the slot listing_, while
 * comparing has its own, so a comparison does not displace a listing. Times, source and kept id
 * describe the shown result and are set anew by scan_started() or keep_imported().
 */
#include "app/flows/history_flow.h"

#include <QWidget>
#include <ctime>

#include "app/shell/poll.h"
#include "scan/result_upkeep.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds history_poll{50};

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

HistoryFlow::HistoryFlow(QWidget* context, Shell shell, Hooks hooks)
    : context_(context), shell_(std::move(shell)), hooks_(std::move(hooks)) {}

// Each failure has its own case and there is no default, so a new SaveFailure needs a case here or
// the sentence ends without a reason.
QString HistoryFlow::not_kept_text(history::SaveFailure failure) {
    using history::SaveFailure;
    QString why;
    switch (failure) {
        case SaveFailure::no_place:
            why = "لا يوجد مجلد لبيانات البرنامج";
            break;
        case SaveFailure::cannot_open:
            why = "تعذر فتح ملف السجل";
            break;
        case SaveFailure::read_only:
            why = "ملف السجل او مجلده للقراءة فقط";
            break;
        case SaveFailure::busy:
            why = "السجل مشغول ببرنامج اخر";
            break;
        case SaveFailure::disk_full:
            why = "القرص ممتلئ";
            break;
        case SaveFailure::damaged:
            why = "ملف السجل تالف ولم يمكن نقله جانبا";
            break;
    }
    return "اكتمل الفحص، لكنه لم يحفظ في السجل: " + why;
}

// Has to come before keep() for a new scan: otherwise the scan would be stored with the former
// one's start time and, after an import, with that file as its source.
void HistoryFlow::scan_started() {
    started_ = now();
    source_.clear();
    kept_id_.reset();
    live_ = false;
    listed_.clear();
}

// `slot` must be a member of this object, as the poll goes on reading it by reference after run()
// has returned. Putting a new queue in it ends the earlier poll on that slot, whose remaining
// answers are then not handled.
void HistoryFlow::run(std::shared_ptr<history::HistoryQueue>& slot,
                      std::function<void(history::HistoryQueue&, const std::string&)> job) {
    auto queue = std::make_shared<history::HistoryQueue>();
    slot = queue;
    // Asked for here, before the job starts, so that the hook is not called from the worker.
    const std::string path = hooks_.history_file();
    // It shares only its queue. Without a thread to be had, the job (one
    // read or write of the history) runs here. Stopped by nothing: a write
    // cut short by the program's end is rolled back by the history file.
    shell_.jobs.run(JobEffect::reads, nullptr, [queue, path, job] { job(*queue, path); });
    poll(context_, queue, history_poll,
         Overloaded{
             [this](const history::ScanKept& kept) {
                 kept_id_ = kept.outcome.id;
                 if (!kept.outcome.moved_aside.empty()) {
                     shell_.set_status("كان ملف السجل تالفا، فحفظ باسم " +
                                           QString::fromStdString(kept.outcome.moved_aside) +
                                           " وبدئ سجل جديد",
                                       Tone::warn);
                 }
                 if (kept.outcome.failure)
                     shell_.set_status(not_kept_text(*kept.outcome.failure), Tone::warn);
                 // Not the last answer of a keep: the poll goes on for the list of scans that ends
                 // it.
                 return Polling::go_on;
             },
             [this](const history::ScansListed& listed) {
                 listed_ = listed.scans;
                 readable_ = listed.readable;
                 hooks_.listed(listed.scans, listed.readable);
                 return Polling::done;
             },
             [this](const history::ScansCompared& compared) {
                 hooks_.compared(compared);
                 return Polling::done;
             },
             [this](const history::HistoryCleared& cleared) {
                 hooks_.cleared(cleared.done);
                 return Polling::done;
             },
         },
         [&slot, queue] { return slot == queue; });
}

void HistoryFlow::keep(const std::string& root, const scan::ScanResult& result) {
    finished_ = now();
    // With no start noted, the scan counts as begun when it finished, giving a length of 0 rather
    // than one counted from time 0.
    if (!started_)
        started_ = finished_;
    keep_current(root, result);
}

// Sets the whole state itself, so no scan_started() is needed. Start and end are both `when`, so
// the kept scan has that time and no length.
void HistoryFlow::keep_imported(const std::string& root, const scan::ScanResult& result,
                                const std::string& file, std::int64_t when) {
    started_ = when;
    finished_ = when;
    source_ = file;
    kept_id_.reset();
    live_ = false;
    listed_.clear();
    keep_current(root, result);
}

void HistoryFlow::keep_current(const std::string& root, const scan::ScanResult& result) {
    // A copy for the worker: the window's result changes with each deletion.
    // The history keeps no file records.
    auto kept = std::make_shared<const scan::ScanResult>(scan::without_records(result));
    // The job moves `kept` out of its capture, hence mutable, and so may run only once. The now()
    // inside is read when the job runs, so the time of storing is separate from the end of the
    // scan: an import from last year has last year's start and end but today's storing time.
    run(listing_, [root, kept = std::move(kept), started = started_, finished = finished_,
                   source = source_](history::HistoryQueue& queue,
                                     const std::string& path) mutable {
        history::keep_scan(queue, path, root, std::move(kept), started, finished, now(), source);
    });
}

void HistoryFlow::compare(std::int64_t id, const std::string& root,
                          const scan::ScanResult& result) {
    // The result is copied for the worker only when no kept scan is it.
    const std::optional<std::int64_t> kept = current_id();
    auto current =
        kept ? nullptr : std::make_shared<const scan::ScanResult>(scan::without_records(result));
    // Either `kept` names a stored scan and `current` is null, or `current` holds a copy and is
    // turned into a saved scan in the job; compare_scans() gets a null `saved` in the first case.
    // Times and source are captured by value, as the members may change while the job runs.
    run(comparing_,
        [id, kept, root, current = std::move(current), started = started_, finished = finished_,
         source = source_](history::HistoryQueue& queue, const std::string& path) {
            std::shared_ptr<history::SavedScan> saved;
            if (current) {
                saved = std::make_shared<history::SavedScan>(
                    history::as_saved(root, *current, started, finished));
                saved->summary.source = source;
            }
            history::compare_scans(queue, path, id, kept, std::move(saved));
        });
}

// Only the first change after a scan does anything, since live_ stays true until the next scan or
// import. The known list is then told again without reading the history file; an empty one is not
// told.
void HistoryFlow::result_changed() {
    if (live_)
        return;
    live_ = true;
    if (!listed_.empty())
        hooks_.listed(listed_, readable_);
}

// Takes the slot of keep(), so a list still on its way from an earlier keep is no longer shown
// once clearing has been asked for.
void HistoryFlow::clear() {
    run(listing_, [](history::HistoryQueue& queue, const std::string& path) {
        history::clear_history(queue, path);
    });
}

}  // namespace dustora::app
