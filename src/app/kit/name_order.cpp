#include "app/kit/name_order.h"

#include "app/kit/ui_font.h"

namespace dustora::app {

namespace {

bool right_to_left(QChar c) {
    const QChar::Direction d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL;
}

}  // namespace

QString name_run(const QString& name, Qt::LayoutDirection direction) {
    if (direction == Qt::RightToLeft)
        return QChar(0x2067) + name + QChar(0x2069);
    QString out;
    qsizetype from = 0;  // what is not yet written
    for (qsizetype i = 0; i < name.size();) {
        if (!right_to_left(name[i])) {
            ++i;
            continue;
        }
        // The stretch runs to the last right-to-left letter (with the marks
        // on it) before the next left-to-right one.
        qsizetype end = i + 1;
        for (qsizetype j = i + 1; j < name.size() && name[j].direction() != QChar::DirL; ++j) {
            if (right_to_left(name[j]) || (name[j].direction() == QChar::DirNSM && end == j))
                end = j + 1;
        }
        out += name.mid(from, i - from) + QChar(0x2067) + name.mid(i, end - i) + QChar(0x2069);
        from = end;
        i = end;
    }
    return ltr_run(out + name.mid(from));
}

}  // namespace dustora::app
