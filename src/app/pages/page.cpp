/*
 * Connects a page's list to the window's hooks: mouse, keys, selection and the rescan action. The
 * callbacks are copied into the connections, so the PageHooks passed in need not outlive the call,
 * but whatever those callbacks refer to must.
 */
#include "app/pages/page.h"

#include <QAction>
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
                         // Without a path nothing is called, so the details shown before remain.
                         if (const auto path = details_path())
                             show(*path);
                     });
    std::function<void()> on_enter;
    // For EnterKey::nothing neither branch applies and `on_enter` stays empty.
    if (enter == EnterKey::opens)
        on_enter = hooks.open;
    else if (enter == EnterKey::toggles)
        on_enter = [view] { toggle_current_row(view); };
    bind_list_keys(view, std::move(on_enter), hooks.remove);
}

void add_rescan_action(QWidget* page, QWidget* view, const PageHooks& hooks,
                       std::function<std::optional<std::string>()> chosen) {
    auto* again = new QAction("افحص هذا المجلد مجددا", page);
    again->setShortcut(Qt::Key_F5);
    again->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The page needs the action for F5 to work from any widget inside it; the view needs it too,
    // because its context menu lists its own actions.
    page->addAction(again);
    view->addAction(again);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(again, &QAction::triggered, page,
                     [rescan = hooks.rescan, chosen = std::move(chosen)] {
                         // `rescan` is empty by default, and calling an empty std::function would
                         // throw.
                         if (const auto folder = chosen(); folder && rescan)
                             rescan(*folder);
                     });
}

}  // namespace dustora::app
