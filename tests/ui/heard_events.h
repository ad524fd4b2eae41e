// What the window tells screen readers, heard in place of the bridge that
// would pass it on, and the widgets of kit classes a screen reader meets.
#pragma once

#include <QAccessible>
#include <QObject>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/kit/reader_events.h"

namespace dustora::testing {

class HeardEvents {
  public:
    HeardEvents() {
        previous_ = app::listen_to_readers(
            [this](const QObject* object, QAccessible::Event type, int child) {
                events_.push_back({object, type, child});
            });
    }
    ~HeardEvents() { app::listen_to_readers(std::move(previous_)); }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    // How many events of `type` were told of `object` (of its accessible
    // child `child`, -1 for itself).
    int count(const QObject* object, QAccessible::Event type, int child = -1) const {
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Heard& e) {
            return e.object == object && e.type == type && e.child == child;
        }));
    }
    void clear() { events_.clear(); }

  private:
    struct Heard {
        const QObject* object;
        QAccessible::Event type;
        int child;
    };
    app::ReaderListener previous_;
    std::vector<Heard> events_;
};

// The descendants of `parent` that are `Widget`s: the kit's classes have no
// meta-object of their own, so findChildren cannot tell them from their base.
template <typename Widget>
std::vector<Widget*> kit_children(const QObject* parent) {
    std::vector<Widget*> found;
    for (QObject* child : parent->findChildren<QObject*>()) {
        if (auto* typed = dynamic_cast<Widget*>(child))
            found.push_back(typed);
    }
    return found;
}

}  // namespace dustora::testing
