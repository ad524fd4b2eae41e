/*
 * Puts a batch of paths through its checks and questions, deletes what remains in a job, and
 * reports the result. run() narrows or abandons the batch before any state is written, so a
 * refusal leaves the flow as it was. After the last yes, batch_ and sizes_ are filled side by
 * side, and the worker answers with indexes into them. poll() sorts the answers into removed_ and
 * errors_, and report() unlocks the window, passes on what went and shows the outcome.
 */
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "app/flows/delete_flow.h"
#include "app/kit/view_kit.h"
#include "app/shell/poll.h"
#include "app/shell/size_texts.h"
#include "cleaner/item_action.h"
#include "cleaner/seen_item.h"
#include "platform/files.h"

namespace dustora::app {

namespace {

constexpr int listed_in_boxes = 5;
constexpr std::chrono::milliseconds delete_poll{50};
constexpr int previewed = 8;

// The first `limit` paths, one per line, each after `indent`.
QString path_lines(const std::vector<std::string>& paths, int limit, const QString& indent = {}) {
    QStringList lines;
    for (int i = 0; i < static_cast<int>(paths.size()) && i < limit; ++i)
        lines << indent + box_path(paths[i]);
    return lines.join('\n');
}

}  // namespace

DeleteFlow::DeleteFlow(QWidget* context, Shell shell, bool to_recycle_bin,
                       const std::optional<scan::ScanResult>& result, scan::SizeKind kind,
                       Hooks hooks)
    : context_(context),
      shell_(std::move(shell)),
      to_recycle_bin_(to_recycle_bin),
      result_(result),
      kind_(kind),
      hooks_(std::move(hooks)) {}

// Asks the shown scan first, which can answer for a folder without walking it, and the disk only
// for a path the scan does not know.
DeleteFlow::ItemSizes DeleteFlow::sizes_of(const std::string& path) const {
    if (result_) {
        const auto length = scan::folder_total(*result_, scan::SizeKind::length, path);
        if (length)
            return {*length,
                    scan::folder_total(*result_, scan::SizeKind::on_disk, path).value_or(0)};
    }
    const auto status = platform::file_status(path);
    // A folder unknown to the scan, or a path that cannot be read, counts as zero, so the estimate
    // may be too low but no folder is walked here.
    if (!status || status->is_dir)
        return {};
    // Removing one name of a file with several hard links frees no disk space while the others
    // remain: a 4 MB file with two links gives a length of 4 MB and 0 on disk.
    return {status->size, status->links > 1 ? 0 : status->disk_size};
}

void DeleteFlow::run(std::vector<std::string> batch) {
    UiSeam& ui = shell_.ui;
    const Environment env = hooks_.environment();
    const cleaner::ItemRules rules = cleaner::item_rules(env);
    std::vector<std::string> refused;
    // The test also collects what it removes, which works because erase_if applies it exactly once
    // to each path. Of three paths with one protected, the box names that one and the other two go
    // on.
    std::erase_if(batch, [&](const std::string& path) {
        if (!cleaner::protected_item(path, rules))
            return false;
        refused.push_back(path);
        return true;
    });
    if (!refused.empty()) {
        ui.error("ممنوع", "لا يمكن حذف مجلدات النظام او مجلداتك الاساسية:\n\n" +
                              path_lines(refused, listed_in_boxes));
        if (batch.empty())
            return;
    }

    std::vector<std::string> system_items;
    // These are copied, not taken out: after a yes they stay in the batch, and the worker is told
    // through `system` that system items were agreed to.
    std::copy_if(batch.begin(), batch.end(), std::back_inserter(system_items),
                 [&](const std::string& path) { return cleaner::system_item(path, rules); });
    if (!system_items.empty() &&
        !ui.ask_yes_no("تحذير", "العناصر التالية تبدو تابعة للنظام او لبرنامج مثبت:\n\n" +
                                    path_lines(system_items, listed_in_boxes) +
                                    "\n\nحذفها قد يعطل برنامجا او النظام. الافضل ازالتها من "
                                    "ازالة البرامج.\n\nمتأكد تريد الاستمرار؟")) {
        return;
    }

    // The hook is optional, and without it the batch goes on unchecked for changed copies.
    if (hooks_.changed_copies) {
        const std::vector<std::string> changed = hooks_.changed_copies(batch);
        if (!changed.empty()) {
            ui.error("تغيرت ملفات", "تغيرت هذه الملفات بعد البحث عن المكررات، فلن تحذف كنسخ:\n\n" +
                                        path_lines(changed, listed_in_boxes));
            // No question is offered for these: they leave the batch and the rest continues.
            std::erase_if(batch, [&](const std::string& path) {
                return std::find(changed.begin(), changed.end(), path) != changed.end();
            });
            if (batch.empty())
                return;
        }
    }

    // Never every copy of a file by mistake: asked on its own, before the
    // batch is.
    if (hooks_.last_copies) {
        // Asked after the changed files have left, so it judges the batch that would really be
        // deleted.
        const QStringList whole = hooks_.last_copies(batch);
        if (!whole.isEmpty()) {
            QString names = whole.mid(0, listed_in_boxes).join("، ");
            // With seven groups, the first five are named and the text adds that two more follow.
            if (whole.size() > listed_in_boxes)
                names += QString("، و%1 مجموعة اخرى").arg(whole.size() - listed_in_boxes);
            if (!ui.ask_yes_no("تحذير", "ستحذف كل نسخ هذا الملف: " + names +
                                            "\n\nلن تبقى منه نسخة. هل تريد المتابعة؟"))
                return;
        }
    }

    std::uint64_t estimate = 0;
    // Summed in the size kind this flow was built with; report() adds up the freed space in the
    // same kind, so the two figures can be compared.
    for (const std::string& path : batch)
        estimate += sizes_of(path).by(kind_);
    const QString mode = to_recycle_bin_ ? "سيتم نقلها الى سلة المهملات وتبقى قابلة للاستعادة"
                                         : "سيتم حذفها نهائيا وغير قابلة للاستعادة";
    QString preview = path_lines(batch, previewed, "  ");
    // A batch of 11 shows eight paths and a line saying that three more follow.
    if (batch.size() > previewed)
        preview += QString("\n  و %1 عنصر اخر").arg(batch.size() - previewed);
    const QString note = hooks_.note ? hooks_.note() : QString();
    // The paths go in through a single arg() call with several texts, which does not search
    // inserted text for placeholders. Chained calls would treat a path containing "%4" as a place
    // to fill.
    const QString question =
        QString("عدد العناصر: %1\nالحجم التقريبي: %2\n\n%3\n\n%4\n\n%5هل انت متأكد؟")
            .arg(batch.size())
            .arg(ar_size_text(estimate), preview, mode, note.isEmpty() ? "" : note + "\n\n");
    if (!ui.ask_yes_no("تأكيد الحذف", question))
        return;

    // `batch` is empty of use from here on; batch_ must then stay unchanged until the run ends,
    // because the messages refer to it by index.
    batch_ = std::move(batch);
    sizes_.clear();
    // Taken before any item goes.
    for (const std::string& path : batch_)
        sizes_.push_back(sizes_of(path));
    removed_ = {};
    errors_.clear();
    running_ = true;
    hooks_.deleting(true);
    shell_.busy(true);
    shell_.set_status("جاري الحذف", Tone::busy);
    // A new queue makes this the current run: a poll still holding an earlier queue no longer
    // matches queue_ and cannot add to the lists just cleared.
    queue_ = std::make_shared<MessageQueue<Message>>();
    // What the duplicate search saw of the copies, asked here: the page is
    // the window's.
    auto seen = hooks_.seen_copies ? hooks_.seen_copies(batch_)
                                   : std::map<std::string, cleaner::ExpectedEntry>{};
    const cleaner::ItemAction action = to_recycle_bin_ ? cleaner::ItemAction::to_recycle_bin
                                                       : cleaner::ItemAction::delete_permanently;
    // Stopped only by the window closing, between two items. Judged again on
    // what is opened for the action: a folder above swapped for a link since
    // the questions is never followed, and a copy of duplicates goes only
    // while it is the file the search saw.
    auto stop = std::make_shared<StopFlag>(false);
    // The job gets copies of the batch, the environment and the queue pointer, and touches no
    // member of this flow, so it does not depend on the flow while it works.
    shell_.jobs.run(
        JobEffect::changes, stop,
        [queue = queue_, batch = batch_, seen = std::move(seen), action,
         system = !system_items.empty(), env, stop] {
            const cleaner::ItemRules rules = cleaner::item_rules(env);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                // Looked at before each item, so an item already begun is finished. The items
                // after it get no Acted message, and report() works out their number.
                if (stop->load()) {
                    queue->post(Ended{true});
                    return;
                }
                const auto copy = seen.find(batch[i]);
                // A failure is posted like a success and the loop goes on, so one file in use does
                // not hold back the rest.
                queue->post(
                    Acted{i, copy != seen.end()
                                 ? cleaner::act_on_seen_item(batch[i], copy->second, action, system,
                                                             env, rules)
                                 : cleaner::act_on_item(batch[i], action, system, env, rules)});
            }
            // Must be the last message: the handler of Ended is what ends the polling and calls
            // report().
            queue->post(Ended{false});
        });
    poll();
}

void DeleteFlow::poll() {
    const auto queue = queue_;
    poll_now(context_, queue, delete_poll,
             Overloaded{
                 [this](const Acted& acted) {
                     const std::string& path = batch_[acted.index];
                     if (acted.outcome.status == cleaner::ActionStatus::done) {
                         // Both sizes are recorded whatever kind is shown, so the receiver of
                         // removed_ can correct the totals of either kind.
                         removed_.length.emplace_back(path, sizes_[acted.index].length);
                         removed_.on_disk.emplace_back(path, sizes_[acted.index].on_disk);
                     } else {
                         errors_ << box_path(path) + ": " +
                                        QString::fromStdString(acted.outcome.reason);
                     }
                     return Polling::go_on;
                 },
                 [this](const Ended& ended) {
                     report(ended.stopped);
                     return Polling::done;
                 },
             },
             [this, queue] { return queue == queue_; });
}

void DeleteFlow::report(bool stopped) {
    running_ = false;
    shell_.busy(false);
    hooks_.deleting(false);
    // Called before the boxes open, and also when nothing was deleted, so the receiver must accept
    // empty lists.
    hooks_.removed(removed_);

    UiSeam& ui = shell_.ui;
    // Both lists have one entry per deleted item, so the length of either is the number deleted;
    // only the sum differs.
    const std::vector<scan::SizedPath>& counted =
        kind_ == scan::SizeKind::on_disk ? removed_.on_disk : removed_.length;
    // The start value is a 64-bit zero because accumulate sums in its type: a plain 0 would add up
    // in int and overflow on large files.
    const std::uint64_t freed =
        std::accumulate(counted.begin(), counted.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const auto& item) { return sum + item.second; });
    QString done =
        QString("تم حذف %1 عنصر، حرر نحو %2.").arg(counted.size()).arg(ar_size_text(freed));
    // Of ten items with six deleted and one failed, seven were tried, so a stopped run reports
    // three left untouched.
    const std::size_t tried = counted.size() + static_cast<std::size_t>(errors_.size());
    if (stopped)
        done += QString("\nتوقف الحذف قبل %1 عنصر لم يحذف.").arg(batch_.size() - tried);
    // Errors take precedence over a stop in choosing the box; when both happen, `done` already
    // carries the line about the stop.
    if (errors_.isEmpty() && !stopped) {
        ui.info("تم", done);
    } else if (errors_.isEmpty()) {
        ui.warning("توقف الحذف", done);
    } else {
        ui.warning("اكتمل مع اخطاء",
                   done + QString("\nفشل %1 عنصر، قد تحتاج صلاحيات مدير.\n\n").arg(errors_.size()) +
                       errors_.mid(0, listed_in_boxes).join('\n'));
    }
    shell_.set_status(done, errors_.isEmpty() && !stopped ? Tone::ok : Tone::warn);
}

}  // namespace dustora::app
