/*
 * Puts Qt's own texts into Arabic with two translators owned by the application: a small built-in
 * table and the qtbase_ar catalogue read from disk. Qt asks the translator installed last first,
 * so the catalogue answers before the table, which fills in what the catalogue leaves out. The
 * table stays installed even when no catalogue loads and the result is false.
 */
#include "app/shell/qt_arabic.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <cstring>

namespace dustora::app {

namespace {

// Texts Qt 6 asks for under names its Arabic catalogue does not have yet:
// the kinds of files in the folder chooser moved to a new context.
class MissingQtTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;

    // The base class counts as empty until it loads a file, and installTranslator returns false
    // for an empty translator.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char*, int) const override {
        struct Text {
            const char* context;
            const char* source;
            const char* arabic;
        };
        static constexpr std::array texts{
            Text{"QAbstractFileIconProvider", "Folder", "مجلد"},
            Text{"QAbstractFileIconProvider", "File Folder", "مجلد"},
            Text{"QAbstractFileIconProvider", "Drive", "قرص"},
            Text{"QAbstractFileIconProvider", "File", "ملف"},
            Text{"QAbstractFileIconProvider", "%1 File", "ملف %1"},
            Text{"QAbstractFileIconProvider", "Shortcut", "اختصار"},
            Text{"QAbstractFileIconProvider", "Alias", "اسم بديل"},
            Text{"QAbstractFileIconProvider", "Unknown", "غير معروف"},
        };
        for (const Text& text : texts) {
            if (std::strcmp(context, text.context) == 0 && std::strcmp(source, text.source) == 0)
                return QString::fromUtf8(text.arabic);
        }
        // A null string sends Qt on to the next translator, and in the end to the source text.
        return {};
    }
};

}  // namespace

bool install_qt_arabic(QCoreApplication& application) {
    QCoreApplication::installTranslator(new MissingQtTexts(&application));
    auto* arabic = new QTranslator(&application);
    // The folder beside the program comes first, so its catalogue wins when both places have one.
    for (const QString& folder : {QCoreApplication::applicationDirPath() + "/translations",
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (arabic->load("qtbase_ar", folder))
            return QCoreApplication::installTranslator(arabic);
    }
    delete arabic;
    return false;
}

}  // namespace dustora::app
