#pragma once

#include <QLabel>
#include <QString>

namespace dustora::app {

// A label whose changes screen readers speak, whatever has the focus. AT-SPI
// readers speak a notification when it shows, and a changed name only of the
// focused object; so the label is exposed as a notification, named by the
// plain text of what it shows, that shows again with each announced text.
class AnnouncedLabel : public QLabel {
  public:
    explicit AnnouncedLabel(QWidget* parent);

    // Shows `text`; screen readers hear `spoken` (the text itself when
    // empty) unless `announce` is false, now if the label is visible, else
    // when it shows.
    void show_text(const QString& text, bool announce = true, const QString& spoken = {});
    // The last text screen readers were told, as they heard it.
    const QString& announced() const { return announced_; }

  private:
    QString announced_;
};

}  // namespace dustora::app
