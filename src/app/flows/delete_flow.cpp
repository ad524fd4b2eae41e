#include <QStringList>
#include <algorithm>
#include <numeric>

#include "app/app.h"
#include "app/flows/removed_paths.h"
#include "app/kit/tab_view.h"
#include "app/kit/view_kit.h"
#include "cleaner/item_action.h"
#include "core/paths.h"

namespace dustora::app {

namespace {

constexpr int junk_tab = 3;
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

std::uint64_t App::_path_size(const std::string& path) const {
    if (result) {
        if (const auto found = result->dir_sizes.find(path); found != result->dir_sizes.end())
            return found->second;
    }
    const auto status = platform::file_status(path);
    return status && !status->is_dir ? status->size : 0;
}

void App::_delete_selected() {
    std::vector<std::string> batch = _selected_paths();
    if (batch.empty()) {
        ui_->info("معلومة", "اختر عنصرا او اكثر للحذف.");
        return;
    }
    // The junk tab cleans its rows by their kinds instead.
    if (nb->current == junk_tab) {
        _clean_junk_rows(_selected_junk_rows());
        return;
    }

    const Environment env = environment_source();
    const cleaner::ItemRules rules = cleaner::item_rules(env);
    std::vector<std::string> refused;
    std::erase_if(batch, [&](const std::string& path) {
        if (!cleaner::protected_item(path, rules))
            return false;
        refused.push_back(path);
        return true;
    });
    if (!refused.empty()) {
        ui_->error("ممنوع", "لا يمكن حذف مجلدات النظام او مجلداتك الاساسية:\n\n" +
                                path_lines(refused, listed_in_boxes));
        if (batch.empty())
            return;
    }

    std::vector<std::string> system_items;
    std::copy_if(batch.begin(), batch.end(), std::back_inserter(system_items),
                 [&](const std::string& path) { return cleaner::system_item(path, rules); });
    if (!system_items.empty() &&
        !ui_->ask_yes_no("تحذير", "العناصر التالية تبدو تابعة للنظام او لبرنامج مثبت:\n\n" +
                                      path_lines(system_items, listed_in_boxes) +
                                      "\n\nحذفها قد يعطل برنامجا او النظام. الافضل ازالتها من "
                                      "ازالة البرامج.\n\nمتأكد تريد الاستمرار؟")) {
        return;
    }

    std::uint64_t estimate = 0;
    for (const std::string& path : batch)
        estimate += _path_size(path);
    const QString mode = HAS_RECYCLE ? "سيتم نقلها الى سلة المهملات وتبقى قابلة للاستعادة"
                                     : "سيتم حذفها نهائيا وغير قابلة للاستعادة";
    QString preview = path_lines(batch, previewed, "  ");
    if (batch.size() > previewed)
        preview += QString("\n  و %1 عنصر اخر").arg(batch.size() - previewed);
    const QString question =
        QString("عدد العناصر: %1\nالحجم التقريبي: %2\n\n%3\n\n%4\n\nهل انت متأكد؟")
            .arg(batch.size())
            .arg(ar_size_text(estimate), preview, mode);
    if (!ui_->ask_yes_no("تأكيد الحذف", question))
        return;

    std::vector<std::pair<std::string, std::uint64_t>> removed;
    QStringList errors;
    for (const std::string& path : batch) {
        const std::uint64_t size = _path_size(path);
        // Judged again on what is opened for the action: a folder above
        // swapped for a link since the questions is never followed.
        const cleaner::ActionOutcome outcome =
            cleaner::act_on_item(path,
                                 HAS_RECYCLE ? cleaner::ItemAction::to_recycle_bin
                                             : cleaner::ItemAction::delete_permanently,
                                 !system_items.empty(), env, rules);
        if (outcome.status == cleaner::ActionStatus::done) {
            removed.emplace_back(path, size);
        } else {
            errors << box_path(path) + ": " + QString::fromStdString(outcome.reason);
        }
    }

    std::vector<std::string> removed_paths;
    for (const auto& [path, size] : removed)
        removed_paths.push_back(path);
    _remove_deleted_from_views(removed_paths);
    _apply_removed_sizes(removed);
    _refresh_drives();

    const std::uint64_t freed =
        std::accumulate(removed.begin(), removed.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const auto& item) { return sum + item.second; });
    const QString done =
        QString("تم حذف %1 عنصر، حرر نحو %2.").arg(removed.size()).arg(ar_size_text(freed));
    if (errors.isEmpty()) {
        ui_->info("تم", done);
    } else {
        ui_->warning("اكتمل مع اخطاء",
                     done +
                         QString("\nفشل %1 عنصر، قد تحتاج صلاحيات مدير.\n\n").arg(errors.size()) +
                         errors.mid(0, listed_in_boxes).join('\n'));
    }
    _set_status(done, errors.isEmpty() ? Tone::ok : Tone::warn);
}

void App::_remove_deleted_from_views(const std::vector<std::string>& removed_paths) {
    const RemovedPaths removed(removed_paths);
    const auto gone = [&](const std::string& path) { return removed.gone(path); };
    _prune_files(gone);
    _prune_dups(gone);
    _prune_tree(gone);
    if (result) {
        std::erase_if(result->big_files, [&](const auto& entry) { return gone(entry.first); });
    }
    // What was said of a deleted item no longer holds.
    std::erase_if(_info_cache, [&](const auto& entry) { return gone(entry.first); });
    if (_details_path && gone(*_details_path))
        _clear_details();
}

void App::_apply_removed_sizes(const std::vector<std::pair<std::string, std::uint64_t>>& removed) {
    if (!result)
        return;
    auto& sizes = result->dir_sizes;
    for (const auto& [path, size] : removed) {
        sizes.erase(path);
        std::string parent = paths::native::parent(path);
        while (size != 0) {
            const auto found = sizes.find(parent);
            if (found == sizes.end())
                break;
            found->second = found->second > size ? found->second - size : 0;
            std::string up = paths::native::parent(parent);
            if (up == parent)
                break;
            parent = std::move(up);
        }
    }
    _rewrite_tree_rows();
}

}  // namespace dustora::app
