// The window's flows: building them with what they use, and the operations
// the window answers for them.
#include "app/app.h"
#include "app/flows/cleaning_flow.h"
#include "app/flows/export_flow.h"
#include "app/flows/history_flow.h"
#include "app/flows/scan_flow.h"
#include "app/kit/btn.h"
#include "app/kit/path_field.h"
#include "app/pages/changes_page.h"

namespace dustora::app {

void App::build_flows() {
    const auto state_of = [](bool busy) {
        return busy ? Btn::State::disabled : Btn::State::normal;
    };
    ScanFlow::Hooks scan_hooks{[this] { return drive_var(); },
                               [this, state_of](bool scanning) {
                                   scan_btn->configure(state_of(scanning));
                                   stop_btn->configure(state_of(!scanning));
                                   del_btn->configure(state_of(scanning));
                                   const bool can_save = !scanning && result.has_value();
                                   save_scan_btn->configure(state_of(!can_save));
                                   save_sheet_btn->configure(state_of(!can_save));
                               },
                               [this] {
                                   tell_pages([](Page& page) { page.clear(); });
                                   _info_cache.clear();
                                   history_flow_->scan_started();
                               },
                               [this] {
                                   tell_pages([](Page& page) { page.show_result(); });
                                   if (result && current_root)
                                       history_flow_->keep(*current_root, *result);
                               }};
    scan_flow_ = std::make_unique<ScanFlow>(
        this, shell(), ScanFlow::State{result, current_root, stop_event, progress_q},
        std::move(scan_hooks));

    ExportFlow::Hooks export_hooks{[this] { return result ? current_root : std::nullopt; },
                                   [this, state_of](bool saving) {
                                       save_scan_btn->configure(state_of(saving));
                                       save_sheet_btn->configure(state_of(saving));
                                   }};
    export_flow_ = std::make_unique<ExportFlow>(this, shell(), std::move(export_hooks));

    CleaningFlow::Hooks cleaning_hooks{
        [this] { return environment_source(); },
        [this, state_of](bool on) {
            boost_btn->configure(state_of(on));
            bin_btn->configure(state_of(on));
        },
        [this, state_of](bool on) {
            bin_btn->configure(state_of(on));
            tell_pages([on](Page& page) { page.bin_emptying(on); });
        },
        [this] { tell_pages([](Page& page) { page.bin_changed(); }); },
        [this] { _refresh_drives(); }};
    cleaning_flow_ =
        std::make_unique<CleaningFlow>(this, shell(), boost_q, std::move(cleaning_hooks));

    HistoryFlow::Hooks history_hooks{
        [this] { return history_file(); },
        [this](const std::vector<history::ScanSummary>& scans, bool readable) {
            changes_page_->show_scans(scans, readable, history_flow_->kept_id());
        },
        [this](const history::ScansCompared& compared) { changes_page_->show_changes(compared); },
        [this](bool done) { changes_page_->history_cleared(done); }};
    history_flow_ = std::make_unique<HistoryFlow>(this, shell(), std::move(history_hooks));
}

void App::_start_scan() {
    scan_flow_->start();
}

void App::_stop_scan() {
    scan_flow_->stop();
}

void App::_poll_queue() {
    scan_flow_->poll();
}

void App::_finish_scan(const QString& text, Tone tone) {
    scan_flow_->finish(text, tone);
}

void App::_on_scan_done(scan::ScanResult scan_result) {
    scan_flow_->done(std::move(scan_result));
}

void App::_speed_up() {
    cleaning_flow_->speed_up();
}

void App::_poll_boost() {
    cleaning_flow_->poll_speed_up();
}

void App::_run_clear(const std::string& root, std::uint64_t count, std::uint64_t rb_size,
                     std::uint64_t rb_items) {
    cleaning_flow_->clear(root, count, rb_size, rb_items);
}

void App::_end_boost() {
    cleaning_flow_->end_speed_up();
}

void App::_on_boost_done(std::uint64_t freed, std::uint64_t deleted, std::uint64_t skipped,
                         std::uint64_t bin_freed, bool bin_ok, const cleaner::EmptyResult& bin) {
    cleaning_flow_->speed_up_done({.freed = freed,
                                   .deleted = deleted,
                                   .skipped = skipped,
                                   .bin_freed = bin_freed,
                                   .bin_ok = bin_ok,
                                   .bin = bin});
}

void App::_clean_recycle_bin() {
    cleaning_flow_->empty_bin();
}

}  // namespace dustora::app
