// File names drawn in their own order, as Qt lays them out.
#include <gtest/gtest.h>

#include <QTextLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/kit/name_order.h"
#include "app/kit/view_kit.h"

using dustora::app::name_run;

namespace {

// The span, from the left, of the cursor places between the characters of
// `part` (at `from` in `name`), once `shown` (name with its marks) is laid
// out on a right-to-left line: places inside a run, which have one x each.
std::pair<double, double> span_of(const QString& name, const QString& shown, qsizetype from,
                                  qsizetype size) {
    QTextLayout layout(shown);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    // The place in `shown` of each character of `name`.
    std::vector<qsizetype> at;
    for (qsizetype i = 0, j = 0; i < name.size(); ++i, ++j) {
        j = shown.indexOf(name[i], j);
        at.push_back(j);
    }
    double low = 1e9;
    double high = -1e9;
    for (qsizetype k = from + 1; k < from + size; ++k) {
        const double x = line.cursorToX(static_cast<int>(at[static_cast<std::size_t>(k)]));
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return {low, high};
}

}  // namespace

TEST(NameRun, AMixedNameKeepsItsPartsInTheirOrder) {
    struct Case {
        QString name;
        std::vector<QString> left_to_right;  // its parts as a reader sees them
    };
    const Case cases[] = {
        {"setup-برنامج-1.2.3.exe", {"setup-", "برنامج", "-1.2.3.exe"}},
        {"report برنامج 2 الجديد v2.pdf", {"report ", "برنامج 2 الجديد", " v2.pdf"}},
        // A name that starts right to left reads from the right, its
        // extension at the left end, as names do across the window.
        {"أغنية 07.mp3", {".mp3", "أغنية 07"}},
    };
    for (const Case& c : cases) {
        const QString shown = name_run(c.name, dustora::app::natural_direction(c.name));
        double right_of_last = -1;
        for (const QString& part : c.left_to_right) {
            const qsizetype from = c.name.indexOf(part);
            ASSERT_GE(from, 0);
            const auto [low, high] = span_of(c.name, shown, from, part.size());
            EXPECT_GT(low, right_of_last) << c.name.toStdString() << ": " << part.toStdString();
            right_of_last = high;
        }
    }
}
