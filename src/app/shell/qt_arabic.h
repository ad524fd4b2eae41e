#pragma once

#include <QCoreApplication>

namespace dustora::app {

// Loads Qt's own texts in Arabic (the buttons of message boxes, the folder
// chooser, context menus) from a "translations" folder beside the program,
// as the Windows zip carries it, else from where Qt keeps its translations.
// False when neither holds them: Qt's texts then stay English.
bool install_qt_arabic(QCoreApplication& application);

}  // namespace dustora::app
