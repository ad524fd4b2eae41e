#include "app/pages/page.h"

#include <QTreeWidget>

#include "app/kit/view_kit.h"
#include "app/kit/view_speech.h"

namespace dustora::app {

void wire_view(QTreeWidget* view, const PageHooks& hooks,
               std::function<std::optional<std::string>()> details_path, EnterKey enter) {
    if (enter != EnterKey::nothing)
        QObject::connect(view, &QTreeWidget::itemDoubleClicked, view,
                         [open = hooks.open] { open(); });
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, view,
                     [details_path = std::move(details_path), show = hooks.show_details] {
                         if (const auto path = details_path())
                             show(*path);
                     });
    std::function<void()> on_enter;
    if (enter == EnterKey::opens)
        on_enter = hooks.open;
    else if (enter == EnterKey::toggles)
        on_enter = [view] { toggle_current_row(view); };
    bind_list_keys(view, std::move(on_enter), hooks.remove);
}

}  // namespace dustora::app
