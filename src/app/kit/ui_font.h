#pragma once

#include <QFont>
#include <Qt>

namespace dustora::app {

inline constexpr const char* FONT = "Segoe UI";

// FONT at the given point size; where FONT is not installed the fallbacks
// keep Latin and Arabic text in one clean sans-serif look.
QFont ui_font(int points, bool bold = false);

// Right-aligned as Arabic text is: the right edge whatever the layout direction.
inline constexpr Qt::Alignment align_right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

// Wraps a left-to-right run (a size, a path) in Unicode isolates, so it keeps
// its own order inside an Arabic sentence.
QString ltr_run(const QString& text);
// Wraps a run in an isolate of the direction of its first strong letter
// (left to right when it has none), so a name, a size or a date keeps its
// own order in any paragraph.
QString natural_run(const QString& text);

}  // namespace dustora::app
