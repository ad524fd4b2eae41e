// The window's flows: building them with what they use, and the operations
// the window answers for them.
#include <QCheckBox>
#include <QDateTime>

#include "app/app.h"
#include "app/flows/cleaning_flow.h"
#include "app/flows/export_flow.h"
#include "app/flows/filter_flow.h"
#include "app/flows/follow_flow.h"
#include "app/flows/history_flow.h"
#include "app/flows/import_flow.h"
#include "app/flows/rescan_flow.h"
#include "app/flows/scan_flow.h"
#include "app/kit/btn.h"
#include "app/kit/path_field.h"
#include "app/kit/ui_font.h"
#include "app/kit/view_kit.h"
#include "app/pages/changes_page.h"
#include "app/pages/stats_page.h"
#include "app/pages/folder_tree_page.h"
#include "app/panels/drive_panel.h"
#include "app/panels/filter_bar.h"
#include "app/shell/size_texts.h"
#include "core/paths.h"
#include "fileinfo/size_text.h"

namespace dustora::app {

// Builds the flows that scan, filter, export, import, clean and keep the history, and forwards the
// window's actions to them. A flow acts on the window through hooks: callbacks that switch
// buttons, clear or fill the pages and pass results on. Scans and saved scans take the same path,
// as the old result's views, filter and following are cleared before the new result is shown and
// put into the history. A saved scan also sets saved_from, which keeps its items from being acted
// on until leave_saved_scan, called when a scan clears the window, resets it.
void App::build_flows() {
    filter_flow_ = std::make_unique<FilterFlow>(
        this, shell(), result,
        FilterFlow::Hooks{[this](std::optional<std::uint64_t> matched) { filter_shown(matched); }});
    build_rescan_flow();
    const auto state_of = [](bool busy) {
        return busy ? Btn::State::disabled : Btn::State::normal;
    };
    ScanFlow::Hooks scan_hooks{[this] { return drive_var(); },
                               [this, state_of](bool scanning) {
                                   // state_of takes "busy", so the stop button gets the opposite
                                   // value: while scanning is true, the scan button is disabled
                                   // and the stop button is normal.
                                   scan_btn->configure(state_of(scanning));
                                   stop_btn->configure(state_of(!scanning));
                                   fast_btn->configure(state_of(scanning));
                                   del_btn->configure(state_of(scanning));
                                   // A saved scan opened now would be replaced by the scan's.
                                   open_saved_btn->configure(state_of(scanning));
                                   // Saving needs a result, so after a scan that left none both
                                   // save buttons stay disabled.
                                   const bool can_save = !scanning && result.has_value();
                                   save_scan_btn->configure(state_of(!can_save));
                                   save_sheet_btn->configure(state_of(!can_save));
                               },
                               [this] {
                                   // This comes before the pages are cleared, so the window no
                                   // longer calls itself a saved scan when they start afresh.
                                   leave_saved_scan();
                                   // The filter ends with the result it filtered.
                                   filter_flow_->forget();
                                   filter_bar->clear();
                                   stats_page_->clear();
                                   follow_flow_->stop();
                                   rescan_flow_->drop();
                                   tell_pages([](Page& page) { page.clear(); });
                                   _info_cache.clear();
                                   history_flow_->scan_started();
                               },
                               [this] {
                                   tell_pages([](Page& page) { page.show_result(); });
                                   stats_page_->refresh();
                                   if (result && current_root)
                                       history_flow_->keep(*current_root, *result);
                                   // Following was stopped when the old result was cleared, so it
                                   // is started again here if the user's box is still ticked.
                                   follow_changes(tree_page_->follow_box()->isChecked());
                                   // A rest of known size: a drive's root was reconciled.
                                   if (result && current_root && !result->unexplained.empty() &&
                                       result->unexplained.back().bytes)
                                       drive_panel_->show_unexplained(
                                           *current_root,
                                           scan::known_unexplained_bytes(result->unexplained));
                               },
                               [this](bool offered) { fast_btn->setVisible(offered); }};
    scan_flow_ = std::make_unique<ScanFlow>(
        this, shell(), ScanFlow::State{result, current_root, stop_event, progress_q},
        std::move(scan_hooks));

    // The root is given only along with a result; current_root alone, with nothing scanned to
    // write, counts as nothing to export.
    ExportFlow::Hooks export_hooks{[this] { return result ? current_root : std::nullopt; },
                                   [this, state_of](bool saving) {
                                       save_scan_btn->configure(state_of(saving));
                                       save_sheet_btn->configure(state_of(saving));
                                   }};
    export_flow_ = std::make_unique<ExportFlow>(this, shell(), std::move(export_hooks));

    ImportFlow::Hooks import_hooks{[this, state_of](bool opening) {
                                       // A scan and a reading never fill the views at once.
                                       scan_btn->configure(state_of(opening));
                                       open_saved_btn->configure(state_of(opening));
                                   },
                                   [this](interchange::ImportedScan scan, const std::string& file) {
                                       show_saved_scan(std::move(scan), file);
                                   }};
    import_flow_ = std::make_unique<ImportFlow>(this, shell(), std::move(import_hooks));

    CleaningFlow::Hooks cleaning_hooks{
        [this] { return environment_source(); },
        [this, state_of](bool on) {
            // A speed-up disables both buttons. Emptying the bin, in the next hook, disables the
            // bin button alone and tells the pages, so that they can follow.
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
            // The current scan's id is asked for when the list arrives, not when the hook is made,
            // as history_flow_ is not yet set at that point.
            changes_page_->show_scans(scans, readable, history_flow_->current_id());
        },
        [this](const history::ScansCompared& compared) { changes_page_->show_changes(compared); },
        [this](bool done) { changes_page_->history_cleared(done); }};
    history_flow_ = std::make_unique<HistoryFlow>(this, shell(), std::move(history_hooks));
}

// One text serves the box shown by refuses_change and the tooltips and descriptions of the
// disabled buttons, so its wording has to fit both.
const QString App::SAVED_SCAN_ACTIONS_OFF =
    "هذا فحص محفوظ، وعناصره قد لا تكون على هذا الجهاز، فلا يحذف منه شيء ولا ينقل ولا يفرغ ولا "
    "يفتح. افحص قرصا او مجلدا من هذا الجهاز لتعود هذه الاوامر.";

// A file that was read comes back through the import hook, which calls show_saved_scan.
void App::_open_saved_scan() {
    import_flow_->open();
}

// Replaces whatever is shown with a saved scan. Following, rescans and the pages let go of the old
// result before it is overwritten, and the pages are told to show the new one only after the root,
// the separator, the saved_from text and the result are all in place.
void App::show_saved_scan(interchange::ImportedScan scan, const std::string& file) {
    // The file names no host, so the file stands for where the scan was made.
    QString date = "غير معروف";
    if (scan.timestamp) {
        // Shown in this computer's local time: 86400 seconds reads 1970-01-02 00:00 where the
        // local time is UTC.
        date = QDateTime::fromSecsSinceEpoch(*scan.timestamp).toString("yyyy-MM-dd HH:mm");
    }
    const std::string name = paths::display_name(paths::native_style, file);
    follow_flow_->stop();
    rescan_flow_->drop();
    tell_pages([](Page& page) { page.clear(); });
    _info_cache.clear();
    _clear_details();
    // Read before scan.result is moved from further down. The separator follows the style of the
    // saved paths, which may differ from this system's.
    saved_separator = paths::separator(scan.result.style);
    // The name and the date keep their own order inside the sentence.
    saved_from = "فحص محفوظ من " + natural_run(display_path(name)) + " بتاريخ " + ltr_run(date);
    current_root = std::move(scan.root);
    filter_flow_->forget();
    filter_bar->clear();
    result = std::move(scan.result);
    // Every saved scan opened is kept, at the time its file gives, so that
    // the changes tab compares it with the scans of its root.
    history_flow_->keep_imported(*current_root, *result, file,
                                 scan.timestamp.value_or(QDateTime::currentSecsSinceEpoch()));
    // Disabling the buttons does not cover every way to an action, so refuses_change tests
    // saved_from as well.
    for (Btn* action : {del_btn, open_btn, save_scan_btn, save_sheet_btn}) {
        action->configure(Btn::State::disabled);
        action->setToolTip(SAVED_SCAN_ACTIONS_OFF);
        action->setAccessibleDescription(SAVED_SCAN_ACTIONS_OFF);
    }
    setWindowTitle(QString(APP_NAME) + " - " + *saved_from);
    // The window is heard by its title, without the marks that lay it out.
    setAccessibleName(without_marks(windowTitle()));
    tell_pages([](Page& page) { page.show_result(); });
    _set_status(*saved_from + ": " +
                    QString::fromStdString(fileinfo::with_commas(result->file_count)) +
                    " ملف بحجم " + ar_size_text(result->total_bytes),
                Tone::ok);
}

// Undoes what show_saved_scan did to the title, the accessible name and the buttons. The result
// itself stays and is left to the caller. Without a saved scan it does nothing, so each scan may
// call it.
void App::leave_saved_scan() {
    if (!saved_from)
        return;
    saved_from.reset();
    saved_separator.reset();
    setWindowTitle(APP_NAME);
    setAccessibleName({});
    for (Btn* action : {del_btn, open_btn, save_scan_btn, save_sheet_btn}) {
        action->setToolTip({});
        action->setAccessibleDescription({});
    }
    // Only the open button is enabled here. The delete and save buttons are set by the scan flow's
    // scanning hook, which does not touch this one.
    open_btn->configure(Btn::State::normal);
}

void App::_start_scan() {
    scan_flow_->start();
}

void App::_start_fast_scan() {
    // Worked out here, before the job starts, because elevated_folder reads the environment
    // through the window.
    const std::string folder = elevated_folder();
    // The worker holds copies, never the window.
    scan_flow_->start([volume_of = volume_of_root, folder, &ui = *ui_](scan::ScanEngine& engine) {
        // The volume is looked up inside the job, from the root the engine was given.
        return scan::ntfs::read_drive_elevated(
            engine, volume_of(engine.root_path), folder,
            [&ui](const std::vector<std::string>& arguments, const StopFlag& stop) {
                // The stop flag is passed on, so that a stop can also reach the reader while it
                // runs.
                return ui.run_elevated_reader(arguments, stop);
            });
    });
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

// The result is moved on, not copied, as it can hold a record for each file of a drive.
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

// Gathers the separate values into the one summary the flow takes. This signature carries nothing
// for kept, so it is passed empty.
void App::_on_boost_done(std::uint64_t freed, std::uint64_t deleted, std::uint64_t skipped,
                         std::uint64_t bin_freed, bool bin_ok, const cleaner::EmptyResult& bin) {
    cleaning_flow_->speed_up_done({.freed = freed,
                                   .deleted = deleted,
                                   .skipped = skipped,
                                   .bin_freed = bin_freed,
                                   .bin_ok = bin_ok,
                                   .bin = bin,
                                   .kept = {}});
}

void App::_clean_recycle_bin() {
    cleaning_flow_->empty_bin();
}

}  // namespace dustora::app
