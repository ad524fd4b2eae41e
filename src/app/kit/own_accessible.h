#pragma once

#include <QAccessible>
#include <QString>

namespace dustora::app {

// Gives `widget` the accessible interface `Interface` (built from a `Widget*`)
// in place of Qt's own: a factory for every `Widget` is installed once, and
// an interface Qt made while the widget's base class was being built, which
// would otherwise stay cached, is dropped. Call it from Widget's constructor.
template <typename Widget, typename Interface>
void own_accessible(Widget* widget) {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (auto* typed = dynamic_cast<Widget*>(object))
                return new Interface(typed);
            return nullptr;
        });
        return true;
    }();
    static_cast<void>(installed);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made != nullptr && dynamic_cast<Interface*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace dustora::app
