/*
 * Builds the interface font and wraps text in Unicode direction isolates; natural_run passes
 * left-to-right text, and text with no strong letter, on to ltr_run.
 */
#include "app/kit/ui_font.h"

#include <QString>
#include <QStringList>

namespace dustora::app {

QFont ui_font(int points, bool bold) {
    QFont font;
    font.setFamilies({FONT, "Noto Sans", "Noto Sans Arabic UI", "Noto Sans Arabic", "DejaVu Sans"});
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QString ltr_run(const QString& text) {
    return QChar(0x2066) + text + QChar(0x2069);
}

QString natural_run(const QString& text) {
    // Digits and punctuation decide nothing: "12 تقرير" is wrapped right to left because of its
    // first letter.
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return QChar(0x2067) + text + QChar(0x2069);
        if (d == QChar::DirL)
            break;
    }
    return ltr_run(text);
}

}  // namespace dustora::app
