#include "app/kit/elided_name.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace dustora::app {

namespace {

const QChar ellipsis(0x2026);

// An extension is short and has no space; a name that starts with its dot
// has none.
constexpr qsizetype longest_extension = 8;

// Where each character a reader sees starts in `text`, and its end.
std::vector<qsizetype> grapheme_starts(const QString& text) {
    std::vector<qsizetype> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at <= text.size(); at = finder.toNextBoundary())
        starts.push_back(at);
    return starts;
}

// The largest count in [1, most] that `good` takes, given that it takes
// every count below one it takes; 0 when it takes none.
qsizetype largest(qsizetype most, const std::function<bool(qsizetype)>& good) {
    qsizetype low = 0;
    qsizetype high = most;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (good(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

}  // namespace

QString elided_name(const QString& name, const std::function<bool(const QString&)>& fits) {
    if (fits(name))
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const bool has_extension = dot > 0 && name.size() - dot <= longest_extension &&
                               !name.mid(dot).contains(' ') && dot < name.size() - 1;
    const QString stem = has_extension ? name.left(dot) : name;
    const QString extension = has_extension ? name.mid(dot) : QString();
    const std::vector<qsizetype> cuts = grapheme_starts(stem);
    const qsizetype count = static_cast<qsizetype>(cuts.size()) - 1;
    // The stem's first and last characters about the ellipsis, the end
    // given the odd one: names alike most often differ at the end of their
    // stem ("… 07", "… 08").
    const auto middle_out = [&](qsizetype kept, const QString& after) {
        const qsizetype head = kept / 2;
        const qsizetype tail = kept - head;
        return stem.left(cuts[static_cast<std::size_t>(head)]) + ellipsis +
               stem.mid(cuts[static_cast<std::size_t>(count - tail)]) + after;
    };
    // With its extension while a character of the stem fits beside it, else
    // the stem alone.
    for (const QString& after : {extension, QString()}) {
        const qsizetype kept =
            largest(count - 1, [&](qsizetype k) { return fits(middle_out(k, after)); });
        if (kept > 0)
            return middle_out(kept, after);
    }
    return {};
}

}  // namespace dustora::app
