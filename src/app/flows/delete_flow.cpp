#include <QStringList>
#include <algorithm>
#include <numeric>

#include "app/flows/delete_flow.h"
#include "app/kit/view_kit.h"
#include "app/shell/size_texts.h"
#include "cleaner/item_action.h"
#include "cleaner/seen_item.h"
#include "platform/files.h"

namespace dustora::app {

namespace {

constexpr int listed_in_boxes = 5;
constexpr int previewed = 8;

// The first `limit` paths, one per line, each after `indent`.
QString path_lines(const std::vector<std::string>& paths, int limit, const QString& indent = {}) {
    QStringList lines;
    for (int i = 0; i < static_cast<int>(paths.size()) && i < limit; ++i)
        lines << indent + box_path(paths[i]);
    return lines.join('\n');
}

}  // namespace

DeleteFlow::DeleteFlow(Shell shell, bool to_recycle_bin,
                       const std::optional<scan::ScanResult>& result, scan::SizeKind kind,
                       Hooks hooks)
    : shell_(std::move(shell)),
      to_recycle_bin_(to_recycle_bin),
      result_(result),
      kind_(kind),
      hooks_(std::move(hooks)) {}

DeleteFlow::ItemSizes DeleteFlow::sizes_of(const std::string& path) const {
    if (result_) {
        const auto length = scan::folder_total(*result_, scan::SizeKind::length, path);
        if (length)
            return {*length,
                    scan::folder_total(*result_, scan::SizeKind::on_disk, path).value_or(0)};
    }
    const auto status = platform::file_status(path);
    if (!status || status->is_dir)
        return {};
    return {status->size, status->links > 1 ? 0 : status->disk_size};
}

void DeleteFlow::run(std::vector<std::string> batch) {
    UiSeam& ui = shell_.ui;
    const Environment env = hooks_.environment();
    const cleaner::ItemRules rules = cleaner::item_rules(env);
    std::vector<std::string> refused;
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
    std::copy_if(batch.begin(), batch.end(), std::back_inserter(system_items),
                 [&](const std::string& path) { return cleaner::system_item(path, rules); });
    if (!system_items.empty() &&
        !ui.ask_yes_no("تحذير", "العناصر التالية تبدو تابعة للنظام او لبرنامج مثبت:\n\n" +
                                    path_lines(system_items, listed_in_boxes) +
                                    "\n\nحذفها قد يعطل برنامجا او النظام. الافضل ازالتها من "
                                    "ازالة البرامج.\n\nمتأكد تريد الاستمرار؟")) {
        return;
    }

    if (hooks_.changed_copies) {
        const std::vector<std::string> changed = hooks_.changed_copies(batch);
        if (!changed.empty()) {
            ui.error("تغيرت ملفات", "تغيرت هذه الملفات بعد البحث عن المكررات، فلن تحذف كنسخ:\n\n" +
                                        path_lines(changed, listed_in_boxes));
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
        const QStringList whole = hooks_.last_copies(batch);
        if (!whole.isEmpty()) {
            QString names = whole.mid(0, listed_in_boxes).join("، ");
            if (whole.size() > listed_in_boxes)
                names += QString("، و%1 مجموعة اخرى").arg(whole.size() - listed_in_boxes);
            if (!ui.ask_yes_no("تحذير", "ستحذف كل نسخ هذا الملف: " + names +
                                            "\n\nلن تبقى منه نسخة. هل تريد المتابعة؟"))
                return;
        }
    }

    std::uint64_t estimate = 0;
    for (const std::string& path : batch)
        estimate += sizes_of(path).by(kind_);
    const QString mode = to_recycle_bin_ ? "سيتم نقلها الى سلة المهملات وتبقى قابلة للاستعادة"
                                         : "سيتم حذفها نهائيا وغير قابلة للاستعادة";
    QString preview = path_lines(batch, previewed, "  ");
    if (batch.size() > previewed)
        preview += QString("\n  و %1 عنصر اخر").arg(batch.size() - previewed);
    const QString question =
        QString("عدد العناصر: %1\nالحجم التقريبي: %2\n\n%3\n\n%4\n\nهل انت متأكد؟")
            .arg(batch.size())
            .arg(ar_size_text(estimate), preview, mode);
    if (!ui.ask_yes_no("تأكيد الحذف", question))
        return;

    Removed removed;
    QStringList errors;
    const auto seen = hooks_.seen_copies ? hooks_.seen_copies(batch)
                                         : std::map<std::string, cleaner::ExpectedEntry>{};
    const cleaner::ItemAction action = to_recycle_bin_ ? cleaner::ItemAction::to_recycle_bin
                                                       : cleaner::ItemAction::delete_permanently;
    for (const std::string& path : batch) {
        // Taken before the item goes.
        const ItemSizes sizes = sizes_of(path);
        // Judged again on what is opened for the action: a folder above
        // swapped for a link since the questions is never followed, and a
        // copy of duplicates goes only while it is the file the search saw.
        const auto copy = seen.find(path);
        const cleaner::ActionOutcome outcome =
            copy != seen.end()
                ? cleaner::act_on_seen_item(path, copy->second, action, !system_items.empty(), env,
                                            rules)
                : cleaner::act_on_item(path, action, !system_items.empty(), env, rules);
        if (outcome.status == cleaner::ActionStatus::done) {
            removed.length.emplace_back(path, sizes.length);
            removed.on_disk.emplace_back(path, sizes.on_disk);
        } else {
            errors << box_path(path) + ": " + QString::fromStdString(outcome.reason);
        }
    }

    hooks_.removed(removed);

    const std::vector<scan::SizedPath>& counted =
        kind_ == scan::SizeKind::on_disk ? removed.on_disk : removed.length;
    const std::uint64_t freed =
        std::accumulate(counted.begin(), counted.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const auto& item) { return sum + item.second; });
    const QString done =
        QString("تم حذف %1 عنصر، حرر نحو %2.").arg(counted.size()).arg(ar_size_text(freed));
    if (errors.isEmpty()) {
        ui.info("تم", done);
    } else {
        ui.warning("اكتمل مع اخطاء",
                   done + QString("\nفشل %1 عنصر، قد تحتاج صلاحيات مدير.\n\n").arg(errors.size()) +
                       errors.mid(0, listed_in_boxes).join('\n'));
    }
    shell_.set_status(done, errors.isEmpty() ? Tone::ok : Tone::warn);
}

}  // namespace dustora::app
