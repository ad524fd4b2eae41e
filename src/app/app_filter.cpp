// The window's filter: its bar, the flow that works it out, and the
// statistics page that counts what it matched.
#include <QVBoxLayout>
#include <ctime>

#include "app/app.h"
#include "app/flows/filter_flow.h"
#include "app/kit/palette.h"
#include "app/kit/tab_view.h"
#include "app/kit/widget_kit.h"
#include "app/pages/folder_tree_page.h"
#include "app/pages/largest_files_page.h"
#include "app/pages/space_map_page.h"
#include "app/pages/stats_page.h"
#include "app/panels/filter_bar.h"
#include "app/shell/size_texts.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

// Turns what the filter bar holds into a filter, has the views show its matches, and runs the
// statistics window that counts them. filter_changed checks the filter and hands it to the filter
// flow, which answers later through filter_shown; only then are the pages and the statistics drawn
// again. While a filter is on, the window's result holds the matches alone and the flow's whole()
// the full scan, so each method has to pick the right one.
void App::build_stats_panel() {
    // A window of its own, not a box: it stays open beside the main one.
    stats_window_ = new QWidget(this, Qt::Window);
    stats_window_->setWindowTitle("احصاءات");
    stats_window_->setLayoutDirection(Qt::RightToLeft);
    stats_window_->resize(lpx(900), lpx(420));
    auto* column = new QVBoxLayout(stats_window_);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* frame = panel(stats_window_, palette::card);
    column->addWidget(frame);
    StatsPage::Hooks hooks{page_hooks(), [this] { return filter_flow_->whole(); },
                           [this]() -> const std::optional<filter::CompiledFilter>& {
                               // The return type is spelled out because a lambda would otherwise
                               // drop the reference and return a copy of the filter.
                               return filter_flow_->current();
                           },
                           [this] { return _tree_sel_path(); },
                           [this](const FilterBar::Fields& fields) { filter_bar->set(fields); }};
    stats_page_ = std::make_unique<StatsPage>(frame, shell(), std::move(hooks));
}

void App::show_stats() {
    stats_window_->show();
    stats_window_->raise();
    stats_window_->activateWindow();
    // Refreshed at each opening, after the window is shown.
    stats_page_->refresh();
}

void App::filter_tab_changed() {
    if (nb->current < 0 || nb->current >= static_cast<int>(pages_.size()))
        return;
    const Page* shown = pages_[static_cast<std::size_t>(nb->current)];
    filter_bar->setVisible(shown == tree_page_.get() || shown == files_page_.get() ||
                           shown == map_page_.get());
}

void App::filter_changed() {
    // One reading of the clock serves the bar, the check and the flow, so all three measure from
    // the same second.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    filter::FilterProblem problem = filter::FilterProblem::none;
    const std::optional<filter::FileFilter> wanted = filter_bar->filter(now, problem);
    // Compiled only to learn whether it can be; the outcome is read from problem and the compiled
    // filter is dropped.
    if (wanted && !wanted->empty())
        filter::CompiledFilter::compile(*wanted, now, problem);
    if (problem != filter::FilterProblem::none) {
        // The views keep what they showed until the filter can be used.
        filter_bar->show_state(QString::fromStdString(filter::problem_text(problem)), true);
        return;
    }
    const scan::ScanResult* whole = filter_flow_->whole();
    // A scan with 5000 files but no records has nothing to test a filter against, so it is
    // refused. An empty folder, with 0 files and 0 records, passes.
    if (wanted && !wanted->empty() && whole && whole->records.empty() && whole->file_count > 0) {
        filter_bar->show_state("لا يمكن تصفية هذا الفحص: لم تحفظ معه سجلات الملفات", true);
        return;
    }
    filter_bar->show_state(wanted && !wanted->empty() && whole ? "جار التصفية…" : "", false);
    // An empty filter is handed on too, which is how clearing the bar's fields ends the filtering.
    filter_flow_->set(wanted.value_or(filter::FileFilter{}), now);
}

void App::filter_shown(std::optional<std::uint64_t> matched) {
    tell_pages([](Page& page) { page.show_result(); });
    stats_page_->refresh();
    // No count means that no filter applies any more, while a count of 0 is a filter that nothing
    // matched.
    if (!matched || !result) {
        filter_bar->show_state("", false);
        _set_status("ألغيت التصفية: تعرض كل الملفات", Tone::muted);
        return;
    }
    const QString text =
        *matched == 0
            ? QString("لا يطابق التصفية اي ملف")
            : "يطابق التصفية: " + QString::fromStdString(fileinfo::with_commas(*matched)) +
                  " ملف بحجم " + ar_size_text(result->total_bytes);
    filter_bar->show_state(text + "، في الشجرة واكبر الملفات والخريطة والاحصاءات", false);
    _set_status(text, Tone::muted);
}

QString App::filter_note() const {
    // With a filter on, result holds just the matches, so its file_count is the number that
    // matched.
    if (!filter_flow_->active() || !result)
        return {};
    return "التصفية مطبقة: يطابقها " +
           QString::fromStdString(fileinfo::with_commas(result->file_count)) +
           " ملف. يحذف كل عنصر مختار كاملا، ما يطابق التصفية منه وما لا يطابقها.";
}

}  // namespace dustora::app
