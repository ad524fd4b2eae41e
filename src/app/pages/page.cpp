/*
 * Connects a list's double-click, keys and selection changes to the window's hooks, which are
 * copied into the connections so they need not outlive the call.
 */
#include "app/pages/page.h"

#include <QTreeWidget>

#include "app/kit/view_kit.h"

namespace dustora::app {

void wire_view(QTreeWidget* view, const PageHooks& hooks,
               std::function<std::optional<std::string>()> details_path, bool opens_rows) {
    if (opens_rows)
        QObject::connect(view, &QTreeWidget::itemDoubleClicked, view,
                         [open = hooks.open] { open(); });
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, view,
                     [details_path = std::move(details_path), show = hooks.show_details] {
                         if (const auto path = details_path())
                             show(*path);
                     });
    // Without opens_rows an empty function is passed for opening, while removal stays bound.
    bind_list_keys(view, opens_rows ? hooks.open : nullptr, hooks.remove);
}

}  // namespace dustora::app
