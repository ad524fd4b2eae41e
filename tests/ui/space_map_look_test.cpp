// How the space map looks: a small fixed result drawn offscreen and compared
// with pictures kept beside the tests, within a tolerance for the small
// differences of font rendering. DUSTORA_WRITE_PICTURES=1 writes the
// pictures anew (look at them before keeping them).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "app/kit/legend_bar.h"
#include "app/pages/space_map_view.h"
#include "core/paths.h"
#include "fixture_tree.h"
#include "scan/space_map.h"

using dustora::app::LegendBar;
using dustora::app::SpaceMapView;
using dustora::scan::ScanResult;

namespace {

constexpr std::uint64_t MB = 1'000'000;

// The folder the pictures show, in the system's own form.
const std::string top =
    dustora::paths::native_style == dustora::paths::Style::windows ? "C:\\m" : "/m";

std::string at(const std::string& rel) {
    return dustora::testing::native_join(top, rel);
}

ScanResult sample() {
    ScanResult r;
    r.dir_sizes = {{top, 1000 * MB},          {at("films"), 520 * MB}, {at("docs"), 260 * MB},
                   {at("docs/old"), 60 * MB}, {at("zip"), 150 * MB},   {at("empty"), 0}};
    r.big_files = {{at("films/trip.mkv"), 300 * MB},
                   {at("films/clip.mp4"), 150 * MB},
                   {at("docs/report.pdf"), 120 * MB},
                   {at("zip/backup.zip"), 150 * MB},
                   {at("setup.exe"), 40 * MB}};
    return r;
}

struct Map {
    ScanResult result = sample();
    SpaceMapView view{nullptr,
                      {[this](dustora::squarify::Rect area) {
                           return dustora::scan::map_space(
                               result, dustora::scan::SizeKind::length, top, area,
                               {.edge = 2, .header = SpaceMapView::header_height()});
                       },
                       {},
                       {},
                       {},
                       {},
                       {},
                       {},
                       {}},
                      [](double n) { return static_cast<int>(n); }};
    Map() {
        view.setLayoutDirection(Qt::RightToLeft);
        view.set_animated(false);
        view.resize(360, 240);
        // Shown, so that its size is settled, but never on a screen.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        view.relayout();
    }
};

// Windows draws with fonts of its own (offscreen under Wine it finds none
// and draws each letter as a box): its pictures are kept apart.
#ifdef _WIN32
constexpr const char* system_suffix = "-windows";
#else
constexpr const char* system_suffix = "";
#endif

// The share of pixels that differ clearly from the kept picture `name`;
// 1 when there is no such picture or it has another size.
double difference(const QImage& drawn, const char* name) {
    const QString file = QString(PICTURES_DIR) + "/" + name + system_suffix + ".png";
    const QImage got = drawn.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("DUSTORA_WRITE_PICTURES"))
        got.save(file);
    const QImage kept = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (kept.size() != got.size())
        return 1;
    long long differing = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QColor a = got.pixelColor(x, y);
            const QColor b = kept.pixelColor(x, y);
            const int most = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                       std::abs(a.blue() - b.blue())});
            if (most > 48)
                ++differing;
        }
    }
    return static_cast<double>(differing) / (got.width() * got.height());
}

constexpr double tolerance = 0.01;

}  // namespace

TEST(SpaceMapLook, CushionsAndFramedFolders) {
    Map map;
    EXPECT_LT(difference(map.view.grab().toImage(), "cushions"), tolerance);
}

TEST(SpaceMapLook, FlatTiles) {
    Map map;
    map.view.set_cushions(false);
    EXPECT_LT(difference(map.view.grab().toImage(), "flat"), tolerance);
}

TEST(SpaceMapLook, AHighlightedCategoryAndAHoveredTile) {
    Map map;
    map.view.set_highlight("media");
    for (const auto& tile : map.view.tiles()) {
        if (tile.path == at("docs/report.pdf")) {
            const QPointF at(tile.rect.x + tile.rect.w / 2, tile.rect.y + tile.rect.h / 2);
            QMouseEvent move(QEvent::MouseMove, at, map.view.mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&map.view, &move);
        }
    }
    ASSERT_NE(map.view.hovered(), nullptr);
    EXPECT_LT(difference(map.view.grab().toImage(), "highlight-hover"), tolerance);
}

TEST(SpaceMapLook, TheLegend) {
    LegendBar legend(nullptr, {});
    legend.setLayoutDirection(Qt::RightToLeft);
    legend.set_entries({{SpaceMapView::category_colour("media"), "وسائط", "45.0%"},
                        {SpaceMapView::category_colour("doc"), "مستندات", "26.0%"},
                        {SpaceMapView::other_files_colour(), "ملفات اخرى", "9.0%"}});
    legend.resize(420, legend.sizeHint().height());
    legend.buttons()[1]->click();
    EXPECT_LT(difference(legend.grab().toImage(), "legend"), tolerance);
}
