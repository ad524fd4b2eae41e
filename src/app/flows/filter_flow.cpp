/*
 * Swaps the window's result between the whole one and what a filter matched. set() compiles the
 * filter and moves the whole result into whole_, run() applies it on a worker, and the answer
 * replaces result_ before the views are told. Workers share whole_ read-only, so it is copied
 * before a change while one still holds it. request_ numbers the runs, and raising it makes
 * earlier answers unwanted.
 */
#include "app/flows/filter_flow.h"

#include <QWidget>
#include <chrono>

#include "app/shell/poll.h"
#include "filter/filtered_result.h"

namespace dustora::app {

// `result` is kept by reference: it must outlive this object, and assigning to result_ changes the
// window's own result.
FilterFlow::FilterFlow(QWidget* context, Shell shell, std::optional<scan::ScanResult>& result,
                       Hooks hooks)
    : context_(context), shell_(std::move(shell)), result_(result), hooks_(std::move(hooks)) {}

// The pointer holds only until the next set(), clear(), forget() or removed(), which may move or
// replace the result behind it.
const scan::ScanResult* FilterFlow::whole() const {
    if (whole_)
        return whole_.get();
    return result_ ? &*result_ : nullptr;
}

void FilterFlow::set(const filter::FileFilter& wanted, std::int64_t now) {
    if (wanted.empty()) {
        clear();
        return;
    }
    if (!result_ && !whole_)
        return;
    filter::FilterProblem problem = filter::FilterProblem::none;
    compiled_ = filter::CompiledFilter::compile(wanted, now, problem);
    if (!compiled_)
        return;
    // Only the first filter moves the result here. A later one finds whole_ set and is applied to
    // all files again, not to what the former filter left.
    if (!whole_) {
        // The views keep the totals while the first answer is worked out.
        whole_ = std::make_shared<scan::ScanResult>(std::move(*result_));
        result_ = scan::without_records(*whole_);
    }
    run();
}

void FilterFlow::clear() {
    compiled_.reset();
    ++request_;  // an answer on its way is no longer wanted
    if (!whole_)
        return;
    // A worker still reading it keeps its own share.
    result_ = whole_.use_count() == 1 ? std::move(*whole_) : *whole_;
    whole_.reset();
    hooks_.shown(std::nullopt);
}

// Leaves result_ alone, as it already holds the new result; clear() would write the old whole one
// over it.
void FilterFlow::forget() {
    compiled_.reset();
    ++request_;
    whole_.reset();
}

// Needs whole_ to be set. A worker finishing just after the count is read costs no more than a
// needless copy.
scan::ScanResult& FilterFlow::whole_to_change() {
    if (whole_.use_count() > 1)
        whole_ = std::make_shared<scan::ScanResult>(*whole_);
    return *whole_;
}

void FilterFlow::removed(const scan::RemovedPaths& removed,
                         const std::vector<std::pair<std::string, std::uint64_t>>& sizes,
                         const std::vector<scan::SizedPath>& disk_sizes) {
    if (!whole_)
        return;
    scan::ScanResult& whole = whole_to_change();
    scan::drop_removed_files(whole, removed);
    scan::subtract_removed_sizes(whole, sizes, scan::SizeKind::length);
    scan::subtract_removed_sizes(whole, disk_sizes, scan::SizeKind::on_disk);
    // whole_ can be set without a compiled filter, after one that failed to compile, and run()
    // reads *compiled_.
    if (compiled_)
        run();
}

void FilterFlow::run() {
    // With request 5 still being worked out, a new filter makes request_ 6; the poll of 5 then no
    // longer matches and its answer is not shown. Each run also has its own queue, so answers
    // never mix.
    const std::uint64_t request = ++request_;
    auto queue = std::make_shared<MessageQueue<Answer>>();
    std::shared_ptr<const scan::ScanResult> whole = whole_;
    shell_.jobs.run(JobEffect::reads, nullptr, [queue, whole, filter = *compiled_, request] {
        const filter::FilterOutcome outcome = filter::apply(whole->records, filter);
        queue->post(Answer{request, filter::filtered_result(*whole, outcome)});
    });
    poll_now(
        context_, queue, std::chrono::milliseconds(10),
        [this](Answer& answer) {
            result_ = std::move(answer.shown);
            hooks_.shown(result_->file_count);
            return Polling::done;
        },
        [this, request] { return request == request_; });
}

}  // namespace dustora::app
