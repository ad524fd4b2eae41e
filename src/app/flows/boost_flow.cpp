/*
 * Runs the two cleaning operations of the window: the speed-up, which clears temporary files and
 * the Recycle Bin, and emptying the bin alone. The work happens on detached threads that report
 * through a queue, and the window polls that queue on a timer. The speed-up has two stages,
 * measuring and then clearing, with the user's consent between them. Both stages share boost_q,
 * and a poll whose queue is no longer boost_q stops. The buttons are disabled for the run and
 * restored at its end.
 */
#include <QTimer>
#include <thread>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "cleaner/cleaner.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

namespace {

constexpr std::chrono::milliseconds boost_poll{100};
constexpr std::chrono::milliseconds bin_poll{150};
constexpr const char* boost_title = "تسريع الحاسوب";

QString count_text(std::uint64_t count) {
    return QString::fromStdString(fileinfo::with_commas(count));
}

constexpr const char* bin_not_emptied =
    "تعذر تفريغ السلة بالكامل، قد تكون بعض الملفات مستخدمة حاليا.";

// The items emptying left in the bin: their count and the first five, each
// with its reason.
QString stayed_in_bin(const cleaner::EmptyResult& bin) {
    // The count comes from remaining, not from the length of the list below, so the two can
    // differ: 12 remaining with 8 listed gives the heading with 12 and then five lines.
    QStringList lines{QString("بقي %1 عنصر في السلة.").arg(count_text(bin.remaining))};
    for (std::size_t i = 0; i < bin.stayed.size() && i < 5; ++i) {
        QString line = box_path(bin.stayed[i].path);
        // An item without a reason gets its path alone, with no dangling colon.
        if (!bin.stayed[i].reason.empty())
            line += ": " + QString::fromStdString(bin.stayed[i].reason);
        lines << line;
    }
    return lines.join('\n');
}

}  // namespace

void App::_speed_up() {
    const Environment env = environment_source();
    const auto root = cleaner::temp_dir(env);
    // This check comes before any button, queue or status is touched, so leaving here needs
    // nothing undone.
    if (!root) {
        ui_->error(boost_title, "تعذر تحديد مجلد الملفات المؤقتة بشكل امن.");
        return;
    }
    boost_btn->configure(Btn::State::disabled);
    bin_btn->configure(Btn::State::disabled);
    // A new queue for each run; a late message from an earlier worker lands in the old queue and
    // can't be taken for this run's.
    boost_q = std::make_shared<BoostQueue>();
    _busy(true);
    _set_status("جاري حساب حجم الملفات المؤقتة وسلة المهملات", Tone::busy);
    // Never joined: the worker shares only its queue with the window.
    std::thread([q = boost_q, root = *root, env] {
        // The root and the environment are copied into the thread, because this method returns
        // while the worker is still running.
        cleaner::measure_speed_up(root, env, *q);
    }).detach();
    schedule_boost_poll();
}

void App::schedule_boost_poll() {
    // The timer remembers the queue it was set for and does nothing if another run has replaced
    // it. With the window as context, Qt drops the call when the window is destroyed.
    QTimer::singleShot(boost_poll, this, [this, q = boost_q] {
        if (q == boost_q)
            _poll_boost();
    });
}

void App::_poll_boost() {
    // The local copy keeps this queue alive through the poll and is what the last lambda compares
    // with boost_q.
    const auto q = boost_q;
    poll_now(this, q, boost_poll,
             Overloaded{
                 [this](const BoostMeasured& m) {
                     // The busy state ends before the question, as no work goes on while the user
                     // decides; _run_clear sets it again after a yes.
                     _busy(false);
                     // Both counts must be zero to stop here. With no temporary files but 3 items
                     // in the bin, the question is still asked.
                     if (m.count == 0 && m.rb_items == 0) {
                         _end_boost();
                         _set_status("الملفات المؤقتة وسلة المهملات نظيفة اصلا", Tone::ok);
                         ui_->info(boost_title,
                                   "لا توجد ملفات مؤقتة ولا عناصر بالسلة، جهازك نظيف.");
                         return Polling::done;
                     }
                     const QString question =
                         QString(
                             "سيتم التنظيف نهائيا:\n\nالملفات المؤقتة: %1 ملف بحجم %2\n"
                             "سلة المهملات: %3 عنصر بحجم %4\n\n"
                             "ما في السلة لا يمكن استرجاعه بعد التفريغ.\n"
                             "الملفات التي تستخدمها برامج مفتوحة الان ستبقى ولن تتاثر.\n\n"
                             "متابعة؟")
                             .arg(count_text(m.count), ar_size_text(m.size), count_text(m.rb_items),
                                  ar_size_text(m.rb_size));
                     // Clearing starts only after a yes. A refusal has just the buttons and the
                     // status to restore.
                     if (!ui_->ask_yes_no(boost_title, question)) {
                         _end_boost();
                         _set_status("تم الغاء التسريع", Tone::muted);
                         return Polling::done;
                     }
                     // _run_clear schedules its own poll of the same queue, so this one can end.
                     _run_clear(m.root, m.count, m.rb_size, m.rb_items);
                     return Polling::done;
                 },
                 [this](const BoostProgress& p) {
                     // The numbers are shown as they arrive and are not added up here. More
                     // messages are expected, hence go_on.
                     _set_status(QString("تم حذف %1 ملف، حرر %2")
                                     .arg(count_text(p.deleted), ar_size_text(p.freed)),
                                 Tone::busy);
                     return Polling::go_on;
                 },
                 [this](const BoostCleared& c) {
                     _on_boost_done(c.freed, c.deleted, c.skipped, c.bin_freed, c.bin_ok, c.bin);
                     return Polling::done;
                 },
             },
             [this, q] { return q == boost_q; });
}

// Second stage of the speed-up. It reuses the boost_q made by _speed_up, so that queue must exist;
// the measured counts are handed on to the worker.
void App::_run_clear(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
                     std::uint64_t rb_items) {
    _busy(true);
    _set_status("جاري التنظيف", Tone::busy);
    std::thread([q = boost_q, root, count, rb_size, rb_items, env = environment_source()] {
        cleaner::clear_speed_up(root, count, rb_size, rb_items, env, *q);
    }).detach();
    schedule_boost_poll();
}

// Undoes what _speed_up set. The paths that end a run, which are nothing to clean, refusal and
// completion, all come through here, or both buttons would stay disabled.
void App::_end_boost() {
    _busy(false);
    boost_btn->configure(Btn::State::normal);
    bin_btn->configure(Btn::State::normal);
}

void App::_on_boost_done(std::uint64_t freed, std::uint64_t deleted, std::uint64_t skipped,
                         std::uint64_t bin_freed, bool bin_ok, const cleaner::EmptyResult& bin) {
    // The buttons, drives and pages are brought up to date before the report is shown, so the
    // window behind the message already matches it.
    _end_boost();
    _refresh_drives();
    tell_pages([](Page& page) { page.bin_changed(); });
    // Temporary files and bin are added for the headline and listed apart in the report: 300 MB
    // and 200 MB give 500 MB in total.
    const std::uint64_t total = freed + bin_freed;
    // "Done" only when the bin let everything go.
    const QString outcome = bin_ok ? "تم التسريع" : "اكتمل التسريع جزئيا";
    _set_status(outcome + "، حرر " + ar_size_text(total), bin_ok ? Tone::ok : Tone::warn);
    QString report = QString(
                         "%1، حرر %2 بالمجموع.\n\nالملفات المؤقتة: حذف %3 ملف، %4\n"
                         "سلة المهملات: %5")
                         .arg(outcome, ar_size_text(total), count_text(deleted),
                              ar_size_text(freed), ar_size_text(bin_freed));
    // Skipped temporary files add a note but don't turn the outcome into a partial one; bin_ok
    // alone decides that.
    if (skipped > 0) {
        report += QString("\n\nبقي %1 ملف مؤقت لان برامج مفتوحة تستخدمه حاليا، وهذا طبيعي.")
                      .arg(count_text(skipped));
    }
    if (!bin_ok) {
        report += QString("\n\n") + bin_not_emptied + "\n" + stayed_in_bin(bin);
        // The warning replaces the information box, so one report is shown, not two.
        ui_->warning(boost_title, report);
        return;
    }
    ui_->info(boost_title, report);
}

void App::_clean_recycle_bin() {
    const Environment env = environment_source();
    // The size before emptying is kept for working out later how much was freed.
    const auto [size, items] = cleaner::recycle_bin_info(env);
    if (items == 0) {
        _set_status("سلة المهملات فارغة اصلا", Tone::ok);
        ui_->info("سلة المهملات", "سلة المهملات فارغة، لا يوجد شيء لحذفه.");
        return;
    }
    if (!ui_->ask_yes_no("تفريغ سلة المهملات",
                         QString("في السلة %1 عنصر بحجم %2.\n\n"
                                 "سيتم حذفها نهائيا ولا يمكن استرجاعها بعد التفريغ.\n\nمتابعة؟")
                             .arg(count_text(items), ar_size_text(size)))) {
        return;
    }
    // Nothing is locked until the user has agreed, so both earlier returns leave the window as it
    // was.
    bin_btn->configure(Btn::State::disabled);
    tell_pages([](Page& page) { page.bin_emptying(true); });
    _busy(true);
    _set_status("جاري تفريغ سلة المهملات", Tone::busy);
    // This queue is local to the call, unlike boost_q, so the poll needs no test for a newer run.
    auto q = std::make_shared<BinQueue>();
    std::thread([q, env] { cleaner::empty_bin(env, *q); }).detach();
    poll(this, q, bin_poll, Overloaded{[this, size](const BinEmptied& emptied) {
             _busy(false);
             bin_btn->configure(Btn::State::normal);
             tell_pages([](Page& page) { page.bin_emptying(false); });
             _refresh_drives();
             // The bin is measured again because the worker's answer is not used for the size
             // freed.
             const std::uint64_t left = cleaner::recycle_bin_info(environment_source()).first;
             tell_pages([](Page& page) { page.bin_changed(); });
             // The sizes are unsigned, so a bin that grew meanwhile must not be subtracted. From
             // 700 to 200 gives 500 freed; from 700 to 900 gives 0, not a huge number.
             const std::uint64_t freed = size > left ? size - left : 0;
             // Success depends on what stayed in the bin, not on the size freed, so emptying items
             // of no size still counts as done.
             if (emptied.result.all_gone()) {
                 const QString done = "تم تفريغ سلة المهملات وتحرير " + ar_size_text(freed) + ".";
                 _set_status(done, Tone::ok);
                 ui_->info("سلة المهملات", done);
             } else {
                 _set_status("تعذر تفريغ سلة المهملات بالكامل", Tone::error);
                 ui_->warning("سلة المهملات",
                              QString(bin_not_emptied) + "\n\n" + stayed_in_bin(emptied.result));
             }
             return Polling::done;
         }});
}

}  // namespace dustora::app
