/*
 * Sends an accessibility event through Qt and then repeats it to one process-wide listener,
 * skipped while none is set.
 */
#include "app/kit/reader_events.h"

#include <utility>

namespace dustora::app {

namespace {

ReaderListener& listener() {
    static ReaderListener one;
    return one;
}

}  // namespace

void tell_readers(QObject* object, QAccessible::Event type, int child) {
    QAccessibleEvent event(object, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
    if (listener())
        listener()(object, type, child);
}

// Passing an empty function turns listening off.
ReaderListener listen_to_readers(ReaderListener next) {
    return std::exchange(listener(), std::move(next));
}

}  // namespace dustora::app
