/*
 * Maps a tone to a palette colour and shows status text in it, remembering whether the last status
 * was busy so that progress updates are not announced again.
 */
#include "app/shell/status_line.h"

#include <utility>

#include "app/kit/palette.h"

namespace dustora::app {

namespace {

const char* colour_of(Tone tone) {
    switch (tone) {
        case Tone::ok:
            return palette::green;
        case Tone::warn:
            return palette::amber;
        case Tone::error:
            return palette::red;
        case Tone::busy:
            return palette::blue;
        case Tone::muted:
            break;
    }
    return palette::muted;
}

}  // namespace

Tone tone_named(const QString& name) {
    static const std::pair<const char*, Tone> named[] = {
        {"ok", Tone::ok}, {"warn", Tone::warn}, {"error", Tone::error}, {"busy", Tone::busy}};
    // The comparison is case-sensitive, so "OK" falls through to muted.
    for (const auto& [text, tone] : named) {
        if (name == QLatin1String(text))
            return tone;
    }
    return Tone::muted;
}

StatusLine::StatusLine(QWidget* parent) : AnnouncedLabel(parent) {
    setAccessibleDescription("سطر الحالة");
}

void StatusLine::show_status(const QString& text, Tone tone) {
    const bool busy = tone == Tone::busy;
    // Read before busy_ is overwritten below. For busy, busy, ok the calls announce, stay silent,
    // then announce: only a busy status following another is held back.
    const bool progress_only = busy && busy_;
    busy_ = busy;
    setStyleSheet(
        QString("QLabel { color: %1; background: %2; }").arg(colour_of(tone), palette::card));
    show_text(text, !progress_only);
}

}  // namespace dustora::app
