/*
 * Runs two cleanings as jobs and turns their queued messages into questions, status texts and
 * reports. The speed-up goes through two jobs on one queue: speed_up() starts the measuring,
 * poll_speed_up() asks the user about the figures, clear() starts the deleting after a yes, and
 * speed_up_done() reports. queue_ marks the current run, so a timer holding an older queue does
 * nothing. Once speeding_up(true) is called, every ending has to pass through end_speed_up().
 * Emptying the bin alone uses a separate local queue and checks the bin's size before and after.
 */
#include "app/flows/cleaning_flow.h"

#include <QTimer>
#include <QWidget>

#include "app/kit/view_kit.h"
#include "app/shell/kept_text.h"
#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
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
    // The number comes from `remaining`, not from the length of the list, so it is still the full
    // count when fewer paths are shown: 12 left gives "12" above at most five lines.
    QStringList lines{QString("بقي %1 عنصر في السلة.").arg(count_text(bin.remaining))};
    for (std::size_t i = 0; i < bin.stayed.size() && i < 5; ++i) {
        QString line = box_path(bin.stayed[i].path);
        if (!bin.stayed[i].reason.empty())
            line += ": " + QString::fromStdString(bin.stayed[i].reason);
        lines << line;
    }
    return lines.join('\n');
}

}  // namespace

// queue_ is a reference to the window's pointer: a new queue assigned here is the window's new
// queue too, and that pointer must outlive this flow.
CleaningFlow::CleaningFlow(QWidget* context, Shell shell,
                           std::shared_ptr<cleaner::BoostQueue>& queue, Hooks hooks)
    : context_(context), shell_(std::move(shell)), queue_(queue), hooks_(std::move(hooks)) {}

void CleaningFlow::speed_up() {
    const Environment env = hooks_.environment();
    const auto root = cleaner::temp_dir(env);
    // Nothing has been locked or started yet, so this exit needs no end_speed_up().
    if (!root) {
        shell_.ui.error(boost_title, "تعذر تحديد مجلد الملفات المؤقتة بشكل امن.");
        return;
    }
    hooks_.speeding_up(true);
    // A fresh queue for each run: polls still holding the former one see that it is no longer
    // queue_ and leave its messages alone.
    queue_ = std::make_shared<cleaner::BoostQueue>();
    shell_.busy(true);
    shell_.set_status("جاري حساب حجم الملفات المؤقتة وسلة المهملات", Tone::busy);
    // The worker shares only its queue with the window. Without a thread to
    // be had, each of these jobs runs here instead: slower, and the window
    // waits for it, but never different.
    shell_.jobs.run(JobEffect::reads, nullptr,
                    [q = queue_, root = *root, env] { cleaner::measure_speed_up(root, env, *q); });
    schedule_poll();
}

void CleaningFlow::schedule_poll() {
    // context_ is the timer's context object, so Qt drops the call if the window is destroyed
    // first. The captured queue is compared when the timer fires, so a tick left from an earlier
    // run does not poll the new one.
    QTimer::singleShot(boost_poll, context_, [this, q = queue_] {
        if (q == queue_)
            poll_speed_up();
    });
}

void CleaningFlow::poll_speed_up() {
    // A copy of the pointer, so the queue stays alive through this poll even if queue_ is replaced
    // meanwhile.
    const auto q = queue_;
    poll_now(context_, q, boost_poll,
             Overloaded{
                 [this](const cleaner::BoostMeasured& m) {
                     // Only the busy sign goes off while the question is open. speeding_up stays
                     // true, so the blocked actions remain blocked until the user refuses or the
                     // clearing ends.
                     shell_.busy(false);
                     // Both counts must be zero: no temporary files but three items in the bin
                     // still leads to the question.
                     if (m.count == 0 && m.rb_items == 0) {
                         end_speed_up();
                         shell_.set_status("الملفات المؤقتة وسلة المهملات نظيفة اصلا", Tone::ok);
                         shell_.ui.info(boost_title,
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
                     if (!shell_.ui.ask_yes_no(boost_title, question)) {
                         end_speed_up();
                         shell_.set_status("تم الغاء التسريع", Tone::muted);
                         return Polling::done;
                     }
                     // clear() schedules its own polling of this same queue, so this poll has to
                     // end with `done`; going on would leave two pollers on one queue.
                     clear(m.root, m.count, m.rb_size, m.rb_items);
                     return Polling::done;
                 },
                 [this](const cleaner::BoostProgress& p) {
                     shell_.set_status(QString("تم حذف %1 ملف، حرر %2")
                                           .arg(count_text(p.deleted), ar_size_text(p.freed)),
                                       Tone::busy);
                     return Polling::go_on;
                 },
                 [this](const cleaner::BoostCleared& cleared) {
                     speed_up_done(cleared);
                     return Polling::done;
                 },
             },
             [this, q] { return q == queue_; });
}

// Starts the second job with the root that was measured, so the folder cleared is the one the user
// agreed to. The lambda copies the arguments because the message they come from may be gone before
// the worker runs.
void CleaningFlow::clear(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
                         std::uint64_t rb_items) {
    shell_.busy(true);
    shell_.set_status("جاري التنظيف", Tone::busy);
    shell_.jobs.run(JobEffect::changes, nullptr,
                    [q = queue_, root, count, rb_size, rb_items, env = hooks_.environment()] {
                        cleaner::clear_speed_up(root, count, rb_size, rb_items, env, *q);
                    });
    schedule_poll();
}

void CleaningFlow::end_speed_up() {
    shell_.busy(false);
    hooks_.speeding_up(false);
}

void CleaningFlow::speed_up_done(const cleaner::BoostCleared& cleared) {
    // Bound by position: moving a field in the struct would quietly swap these counts, since
    // several share one type.
    const auto& [freed, deleted, skipped, bin_freed, bin_ok, bin, kept] = cleared;
    end_speed_up();
    hooks_.refresh_drives();
    hooks_.bin_changed();
    const std::uint64_t total = freed + bin_freed;
    // "Done" only when the bin let everything go and nothing was kept whole.
    const bool whole = bin_ok && kept.empty();
    // Skipped files do not make the outcome partial: with 12 files in use, an emptied bin and
    // nothing kept whole, it is still reported as done.
    const QString outcome = whole ? "تم التسريع" : "اكتمل التسريع جزئيا";
    shell_.set_status(outcome + "، حرر " + ar_size_text(total), whole ? Tone::ok : Tone::warn);
    QString report = QString(
                         "%1، حرر %2 بالمجموع.\n\nالملفات المؤقتة: حذف %3 ملف، %4\n"
                         "سلة المهملات: %5")
                         .arg(outcome, ar_size_text(total), count_text(deleted),
                              ar_size_text(freed), ar_size_text(bin_freed));
    if (skipped > 0) {
        report += QString("\n\nبقي %1 ملف مؤقت لان برامج مفتوحة تستخدمه حاليا، وهذا طبيعي.")
                      .arg(count_text(skipped));
    }
    if (!kept.empty())
        report += "\n\n" + kept_whole(kept);
    if (!bin_ok)
        report += QString("\n\n") + bin_not_emptied + "\n" + stayed_in_bin(bin);
    // The opposite of `whole`, so the kind of box agrees with the tone of the status line.
    if (!bin_ok || !kept.empty()) {
        shell_.ui.warning(boost_title, report);
        return;
    }
    shell_.ui.info(boost_title, report);
}

void CleaningFlow::empty_bin() {
    const Environment env = hooks_.environment();
    const auto [size, items] = cleaner::recycle_bin_info(env);
    // Judged by the number of items, not by size: a bin holding two empty files has size 0 but can
    // still be emptied.
    if (items == 0) {
        shell_.set_status("سلة المهملات فارغة اصلا", Tone::ok);
        shell_.ui.info("سلة المهملات", "سلة المهملات فارغة، لا يوجد شيء لحذفه.");
        return;
    }
    if (!shell_.ui.ask_yes_no(
            "تفريغ سلة المهملات",
            QString("في السلة %1 عنصر بحجم %2.\n\n"
                    "سيتم حذفها نهائيا ولا يمكن استرجاعها بعد التفريغ.\n\nمتابعة؟")
                .arg(count_text(items), ar_size_text(size)))) {
        return;
    }
    // Called only after the yes, so the earlier returns have nothing to undo. The handler below
    // lowers it when the answer arrives.
    hooks_.emptying_bin(true);
    shell_.busy(true);
    shell_.set_status("جاري تفريغ سلة المهملات", Tone::busy);
    auto q = std::make_shared<cleaner::BinQueue>();
    shell_.jobs.run(JobEffect::changes, nullptr, [q, env] { cleaner::empty_bin(env, *q); });
    // `size` is the figure from before the emptying, kept here to work out what was freed.
    poll(context_, q, bin_poll, Overloaded{[this, size](const cleaner::BinEmptied& emptied) {
             shell_.busy(false);
             hooks_.emptying_bin(false);
             hooks_.refresh_drives();
             const std::uint64_t left = cleaner::recycle_bin_info(hooks_.environment()).first;
             hooks_.bin_changed();
             // With 900 before and 250 left, 650 was freed. If items arrived meanwhile and more is
             // left than before, the unsigned subtraction would wrap to a huge number, so 0 is
             // used.
             const std::uint64_t freed = size > left ? size - left : 0;
             // The worker's result decides success, not the freed figure, which can be 0 even when
             // everything went.
             if (emptied.result.all_gone()) {
                 const QString done = "تم تفريغ سلة المهملات وتحرير " + ar_size_text(freed) + ".";
                 shell_.set_status(done, Tone::ok);
                 shell_.ui.info("سلة المهملات", done);
             } else {
                 shell_.set_status("تعذر تفريغ سلة المهملات بالكامل", Tone::error);
                 shell_.ui.warning("سلة المهملات", QString(bin_not_emptied) + "\n\n" +
                                                       stayed_in_bin(emptied.result));
             }
             return Polling::done;
         }});
}

}  // namespace dustora::app
