/*
 * Turns the folders a clearing left alone into report text, one line each after a heading.
 */
#include "app/shell/kept_text.h"

#include <QStringList>

#include "app/kit/view_kit.h"

namespace dustora::app {

QString kept_whole(const std::vector<cleaner::ItemFailure>& kept) {
    constexpr std::size_t listed = 5;
    QStringList lines{"لم ينظف ما يلي لانه من مجلدات النظام او مجلداتك الاساسية او يحويها:"};
    for (std::size_t i = 0; i < kept.size() && i < listed; ++i)
        lines << box_path(kept[i].path);
    // Seven kept folders give five paths and a line counting 2.
    if (kept.size() > listed)
        lines << QString("و %1 مجلد اخر").arg(kept.size() - listed);
    return lines.join('\n');
}

}  // namespace dustora::app
