#pragma once

#include <QLabel>
#include <QString>

namespace dustora::app {

// How a status reads: its colour, and whether work is under way.
enum class Tone { muted, ok, warn, error, busy };

// The tone a name gives ("muted", "ok", "warn", "error", "busy"); any other
// name is muted.
Tone tone_named(const QString& name);

// The window's status line, which screen readers speak when it changes.
// AT-SPI readers speak a notification when it shows, whatever has the focus,
// and a changed name only on the focused object; so the line is exposed as a
// notification that shows again with each new status.
class StatusLine : public QLabel {
  public:
    explicit StatusLine(QWidget* parent);

    // Shows `text` in the colour of `tone`. A status is announced unless it
    // only updates the progress of the work the previous one announced (both
    // busy).
    void show_status(const QString& text, Tone tone);
    // The last status screen readers were told, as they heard it.
    const QString& announced() const { return announced_; }

  private:
    bool busy_ = false;
    QString announced_;
};

}  // namespace dustora::app
