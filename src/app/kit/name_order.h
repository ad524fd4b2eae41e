#pragma once

#include <QString>

namespace dustora::app {

// A file name, or a shortening of it, ready to be drawn in its own order:
// as one run of the direction of the whole name (that of its first
// letter), and left to right with each stretch of right-to-left words
// isolated, so that the digits and signs after it stay after it
// ("setup-برنامج-1.2.3.exe", which the bidirectional rules would show as
// "setup-1.2.3-برنامج.exe").
QString name_run(const QString& text, Qt::LayoutDirection direction);

}  // namespace dustora::app
