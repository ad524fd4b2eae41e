#include "app/shell/qt_arabic.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace dustora::app {

bool install_qt_arabic(QCoreApplication& application) {
    auto* arabic = new QTranslator(&application);
    for (const QString& folder : {QCoreApplication::applicationDirPath() + "/translations",
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (arabic->load("qtbase_ar", folder))
            return QCoreApplication::installTranslator(arabic);
    }
    delete arabic;
    return false;
}

}  // namespace dustora::app
