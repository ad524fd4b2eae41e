#include "app/kit/announced_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/kit/own_accessible.h"
#include "app/kit/reader_events.h"
#include "app/kit/view_kit.h"

namespace dustora::app {

namespace {

// Its name is the widget's accessible name: the plain text it shows.
class AnnouncedLabelAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncedLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}
};

}  // namespace

AnnouncedLabel::AnnouncedLabel(QWidget* parent) : QLabel(parent) {
    own_accessible<AnnouncedLabel, AnnouncedLabelAccessible>(this);
}

void AnnouncedLabel::show_text(const QString& text, bool announce, const QString& spoken) {
    setText(text);
    setAccessibleName(without_marks(spoken.isEmpty() ? text : spoken));
    // Hidden (on another tab), it is heard when it shows.
    if (!announce || !isVisible())
        return;
    announced_ = accessibleName();
    tell_readers(this, QAccessible::ObjectShow);
}

}  // namespace dustora::app
