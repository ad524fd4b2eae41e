#include "app/flows/rescan_flow.h"

#include <QWidget>

#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"
#include "scan/result_splice.h"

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
    if (running() || held_)
        return false;
    folder_ = folder;
    stop_ = std::make_shared<StopFlag>(false);
    auto queue = std::make_shared<scan::RescanQueue>();
    shell_.busy(true);
    shell_.set_status("جاري فحص " + folder_name(folder) + " مجددا", Tone::busy);
    if (!shell_.jobs.start(
            JobEffect::reads, stop_,
            [job = std::make_shared<scan::FolderRescan>(folder, queue, stop_)] { job->run(); }))
        queue->post(scan::ScanError{NO_WORKER_TEXT});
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

void RescanFlow::drop() {
    held_.reset();
    if (!stop_)
        return;
    stop_->store(true);
    stop_.reset();
    shell_.busy(false);
}

void RescanFlow::hold(bool on) {
    if (on && running()) {
        drop();
        held_ = folder_;
    } else if (!on && held_) {
        start(*std::exchange(held_, std::nullopt));
    }
}

void RescanFlow::end(const QString& text, Tone tone) {
    stop_.reset();
    shell_.busy(false);
    shell_.set_status(text, tone);
}

void RescanFlow::done(scan::RescanDone& finished) {
    if (!result_) {
        end({}, Tone::muted);
        return;
    }
    hooks_.changing();
    const scan::ScanResult* fresh = finished.fresh ? &*finished.fresh : nullptr;
    scan::splice_folder(*result_, finished.folder, fresh);
    hooks_.spliced();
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
