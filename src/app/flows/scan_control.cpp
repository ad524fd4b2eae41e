/*
 * Starts, stops and follows a scan for the App window. A detached engine writes to a queue, which
 * is polled on the window's thread until the scan is done, cancelled or failed; each of these ends
 * passes through _finish_scan(), which gives the buttons back. The stop flag is also the scan's
 * identity: timers and polling compare the pointer they captured with stop_event and fall silent
 * once a newer scan has replaced it.
 */
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <thread>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "fileinfo/file_types.h"
#include "fileinfo/size_text.h"
#include "platform/files.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds scan_poll{100};

QString count_text(std::uint64_t count) {
    return QString::fromStdString(fileinfo::with_commas(count));
}

}  // namespace

void App::_start_scan() {
    const QString target = drive_var().trimmed();
    const std::string path = path_bytes(target);
    // Checked before anything is reset, so a wrong target leaves the last result and the pages as
    // they were.
    if (target.isEmpty() || !platform::exists(path)) {
        ui_->warning("تنبيه", "اختر قرصا او مجلدا صحيحا اولا.");
        return;
    }
    current_root = path;
    // A fresh flag and queue per scan: nothing of an earlier scan is ever read.
    stop_event = std::make_shared<scan::StopFlag>(false);
    progress_q = std::make_shared<scan::ScanQueue>();
    result.reset();
    tell_pages([](Page& page) { page.clear(); });
    _info_cache.clear();

    scan_btn->configure(Btn::State::disabled);
    stop_btn->configure(Btn::State::normal);
    del_btn->configure(Btn::State::disabled);
    _busy(true);
    _set_status("جاري الفحص، انتظر قليلا", Tone::busy);

    // Never joined: the thread owns its engine and shares only the queue and
    // the flag, so closing the window may end the program under it.
    std::thread([engine = std::make_unique<scan::ScanEngine>(path, progress_q, stop_event,
                                                             scan::DEFAULT_READERS)] {
        engine->run();
    }).detach();
    // The window is the timer's context, so the call is dropped if the window goes first.
    QTimer::singleShot(scan_poll, this, [this, scan = stop_event] {
        if (scan == stop_event)
            _poll_queue();
    });
}

void App::_stop_scan() {
    // This only asks: the buttons come back when the engine's closing message is polled. The flag
    // must exist, which holds once _start_scan() has enabled the stop button.
    stop_event->store(true);
    _set_status("جاري الايقاف", Tone::warn);
}

void App::_poll_queue() {
    const auto q = progress_q;
    poll_now(this, q, scan_poll,
             Overloaded{
                 [this](const scan::ScanProgress& p) {
                     _set_status("جاري الفحص: " + count_text(p.file_count) + " ملف، " +
                                     ar_size_text(p.total_bytes),
                                 Tone::busy);
                     return Polling::go_on;
                 },
                 [this](scan::ScanDone& done) {
                     // Taken by non-const reference so that the whole result can be moved out of
                     // the message, not copied.
                     _on_scan_done(std::move(done.result));
                     return Polling::done;
                 },
                 [this](const scan::ScanCancelled&) {
                     _finish_scan("تم الايقاف", Tone::warn);
                     return Polling::done;
                 },
                 [this](const scan::ScanError& error) {
                     // The window is put back in order before the error box opens, so it does not
                     // look busy behind it.
                     _finish_scan("خطأ اثناء الفحص", Tone::error);
                     ui_->error("خطأ", QString::fromStdString(error.text));
                     return Polling::done;
                 },
             },
             [this, scan = stop_event] { return scan == stop_event; });
}

void App::_finish_scan(const QString& text, Tone tone) {
    _busy(false);
    scan_btn->configure(Btn::State::normal);
    stop_btn->configure(Btn::State::disabled);
    del_btn->configure(Btn::State::normal);
    _set_status(text, tone);
}

void App::_on_scan_done(scan::ScanResult scan_result) {
    // Stored first, since the summary below reads it from the member.
    result = std::move(scan_result);
    QString summary = "اكتمل الفحص: " + count_text(result->file_count) + " ملف بحجم " +
                      ar_size_text(result->total_bytes) + "، اكثرها ";
    // The largest category; on a tie the one met first, as the keys keep walk order.
    const scan::CategoryBytes& cats = result->cat_bytes;
    const auto top = std::max_element(
        cats.begin(), cats.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // A scan that met no category gives end(), which must not be dereferenced.
    if (top != cats.end()) {
        summary += QString::fromUtf8(fileinfo::_category_label(top->first)) + " " +
                   ar_size_text(top->second);
    }
    _finish_scan(summary, Tone::ok);
    _populate_tree();
    _populate_files();
}

}  // namespace dustora::app
