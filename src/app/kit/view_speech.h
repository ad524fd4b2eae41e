#pragma once

#include <functional>

class QAccessibleEvent;
class QTreeWidget;

namespace dustora::app {

// What the views do for a keyboard and a screen reader beyond Qt's own
// ways. When the view takes the focus by the keyboard with nothing selected,
// its current row (the first when none is) becomes selected too, so that
// the first Down goes to the second row. Whenever it takes the focus, the
// current row is told (Qt tells only the view). A row's opening or closing
// is told once, when it happens, as a change of the row's state and, as
// Qt's bridge to the screen readers passes no such change on, in words.
void speak_rows(QTreeWidget* view);

// Where the events of speak_rows go: to Qt's bridge to the screen readers,
// or, while `ear` is set, to it alone (a test listens there, as Qt's bridge
// is silent without a screen reader).
void hear_views(std::function<void(QAccessibleEvent*)> ear);

// Enter on a row that can open (a folder with rows under it) opens or
// closes it.
void toggle_current_row(QTreeWidget* view);

}  // namespace dustora::app
