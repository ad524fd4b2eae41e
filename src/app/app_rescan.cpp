// A folder of the shown scan scanned again: when the window allows it, and
// what follows in the views.
#include <QCheckBox>

#include "app/app.h"
#include "app/flows/follow_flow.h"
#include "app/flows/history_flow.h"
#include "app/flows/rescan_flow.h"
#include "app/kit/btn.h"
#include "app/pages/folder_tree_page.h"
#include "app/shell/status_line.h"
#include "core/paths.h"

namespace dustora::app {

void App::build_rescan_flow() {
    RescanFlow::Hooks hooks{[this] { tell_pages([](Page& page) { page.result_changing(); }); },
                            [this] {
                                // What was said of an item may no longer hold.
                                _info_cache.clear();
                                // The cache is emptied before this, so nothing the pages or the
                                // details ask for from here on is answered with text kept from
                                // before the splice.
                                tell_pages([](Page& page) { page.result_spliced(); });
                                history_flow_->result_changed();
                                if (_details_path)
                                    _show_details_for(*_details_path);
                            }};
    rescan_flow_ = std::make_unique<RescanFlow>(this, shell(), result, std::move(hooks));
    FollowFlow::Hooks follow_hooks{
        [this](const std::vector<std::string>& folders) { rescan_flow_->follow_up(folders); },
        [this](const QString& note) {
            // The note is added to the status text instead of replacing it, so the last outcome
            // stays readable; the tooltip keeps the note after the status line moves on.
            _set_status(status->text() + "، " + note, Tone::warn);
            tree_page_->follow_box()->setToolTip(note);
        }};
    follow_flow_ = std::make_unique<FollowFlow>(this, shell(), std::move(follow_hooks));
}

void App::follow_changes(bool on) {
    // Stopping comes first in both cases, so turning it on again starts afresh on the present
    // result. A saved scan is not followed.
    follow_flow_->stop();
    if (on && result && current_root && !saved_from && scan_btn->isEnabled())
        follow_flow_->start(*result);
}

void App::rescan_folder(const std::string& folder) {
    if (!result || !current_root || refuses_change())
        return;
    // Only the shown root or a folder inside it can be spliced into the result; any other path is
    // ignored without a message.
    if (folder != *current_root && !paths::native::inside(folder, *current_root))
        return;
    // A refused start is not queued: the user has to ask again.
    if (!rescan_flow_->start(folder))
        _set_status("جاري فحص مجلد اخر، انتظر حتى ينتهي", Tone::warn);
}

}  // namespace dustora::app
