#pragma once

#include <QString>

#include "app/kit/announced_label.h"

namespace dustora::app {

// How a status reads: its colour, and whether work is under way.
enum class Tone { muted, ok, warn, error, busy };

// The tone a name gives ("muted", "ok", "warn", "error", "busy"); any other
// name is muted.
Tone tone_named(const QString& name);

// The window's status line, which screen readers speak when it changes.
class StatusLine : public AnnouncedLabel {
  public:
    explicit StatusLine(QWidget* parent);

    // Shows `text` in the colour of `tone`. A status is announced unless it
    // only updates the progress of the work the previous one announced (both
    // busy).
    void show_status(const QString& text, Tone tone);

  private:
    bool busy_ = false;
};

}  // namespace dustora::app
