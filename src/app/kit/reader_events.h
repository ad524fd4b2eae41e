#pragma once

#include <QAccessible>
#include <functional>

class QObject;

namespace dustora::app {

// Tells screen readers that `type` happened to `object`, or to its
// accessible child `child` (a name changed, a notification showed, the focus
// went to an item). Every such event of the window's own goes through here,
// so that a listener (the tests, where no bridge to a screen reader runs)
// hears what a screen reader would.
void tell_readers(QObject* object, QAccessible::Event type, int child = -1);

using ReaderListener =
    std::function<void(const QObject* object, QAccessible::Event type, int child)>;
// Makes `listener` the one that hears every event told; returns the one before.
ReaderListener listen_to_readers(ReaderListener listener);

}  // namespace dustora::app
