// The space map tab: in step with the tree, the details and the deletion;
// zoom and up; the keyboard and what a screen reader hears.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWheelEvent>
#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "app/kit/btn.h"
#include "app/kit/legend_bar.h"
#include "app/kit/tab_view.h"
#include "app/kit/trail_bar.h"
#include "app/pages/space_map_access.h"
#include "app/pages/space_map_view.h"
#include "fake_ui.h"
#include "fixture_tree.h"
#include "interchange/ncdu_import.h"

using namespace dustora::app;
using dustora::scan::MapTile;
using dustora::scan::ScanResult;
using dustora::testing::FixtureTree;
using dustora::testing::MiB;
using dustora::testing::plain;
using dustora::testing::TestWindow;

namespace {

// The place of the map's page in the window's tabs. The tests select the page by it and the
// helpers below search only that page's frame, so if the tabs change order this number must change
// too, or map_of finds nothing.
constexpr int map_tab = 4;

// The map, told apart by its class, which has no meta object of its own.
SpaceMapView* map_of(App& app) {
    // Walks the page's widgets and keeps the first that is a SpaceMapView. The view belongs to the
    // window, so the pointer lasts only as long as the App does; nullptr means that the page holds
    // no map.
    for (QWidget* widget : app.nb->frames[map_tab]->findChildren<QWidget*>()) {
        if (auto* map = dynamic_cast<SpaceMapView*>(widget))
            return map;
    }
    return nullptr;
}

// The index of the tile of `path` (not the rest of a folder's files).
std::optional<std::size_t> tile_of(SpaceMapView* map, const std::string& path) {
    // The rest of a folder's files can carry the folder's own path, so the path alone would not
    // tell the two tiles apart. The index holds only until the tiles are laid again: look it up
    // anew after a zoom or a deletion.
    for (std::size_t i = 0; i < map->tiles().size(); ++i) {
        if (map->tiles()[i].path == path && map->tiles()[i].kind != MapTile::Kind::other_files)
            return i;
    }
    return std::nullopt;
}

// The middle of tile i in the view's own coordinates, cut to whole pixels: x 10 and w 25 give 22.
// The index must be within the tiles now laid.
QPoint centre(SpaceMapView* map, std::size_t i) {
    const auto& r = map->tiles()[i].rect;
    return QPoint(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
}

// A root holding a (600 MiB: big.iso 400 and 200 of other files) and b (300
// MiB), and 100 MiB of its own files.
struct Shown {
    // Members are destroyed in reverse order, so the window goes before the fixture tree whose
    // paths it shows. Keep the tree declared first.
    FixtureTree t;
    TestWindow w{false};
    // Borrowed from the window and set at the end of the constructor; it is null if the page holds
    // no map.
    SpaceMapView* map;
    Shown() {
        t.folder("a");
        t.folder("b");
        // The file on disk has 6 MiB while the result below gives it 400. The tiles are laid by
        // the result, and the deletion test takes off the size on disk.
        t.file("a/big.iso", 6 * MiB);
        ScanResult r;
        // The sizes include what lies below: the root's 1000 is a's 600, b's 300 and 100 of its
        // own files. No file of b is listed, so its 300 are all other files.
        r.dir_sizes = {{t.root(), 1000 * MiB}, {t.path("a"), 600 * MiB}, {t.path("b"), 300 * MiB}};
        r.big_files = {{t.path("a/big.iso"), 400 * MiB}};
        w.app.resize(1400, 900);
        // EXPECT and not ASSERT, as a fatal assertion returns from its function with a value
        // expression, which a constructor does not allow.
        EXPECT_TRUE(w.show());
        w.app.nb->select(map_tab);
        w.app.current_root = t.root();
        w.app._on_scan_done(r);
        map = map_of(w.app);
    }
};

}  // namespace

// Goes both ways round: a click in the map must reach the tree and the details, then a selection
// in the tree must reach the map. The file has no row of its own to select, so the tree is checked
// for the folder a.
TEST(SpaceMap, AClickShowsTheItemInTheTreeAndTheDetailsAndATreeSelectionChoosesItsTile) {
    Shown s;
    ASSERT_NE(s.map, nullptr);
    EXPECT_EQ(s.map->chosen(), nullptr);
    const auto a = tile_of(s.map, s.t.path("a"));
    ASSERT_TRUE(a) << "the map shows the result";
    // The largest folder touches the top right of the map's room.
    EXPECT_GT(s.map->tiles()[*a].rect.x + s.map->tiles()[*a].rect.w, s.map->width() - 5);

    const auto big = tile_of(s.map, s.t.path("a/big.iso"));
    ASSERT_TRUE(big);
    QTest::mouseClick(s.map, Qt::LeftButton, {}, centre(s.map, *big));
    EXPECT_EQ(s.map->chosen()->path, s.t.path("a/big.iso"));
    EXPECT_EQ(s.w.app._tree_sel_path(), s.t.path("a")) << "the folder holding the file";
    EXPECT_TRUE(plain(s.w.app.details->toPlainText()).startsWith("big.iso\n"));

    // A selection in the tree chooses its tile.
    QTreeWidgetItem* root = s.w.app.tree->topLevelItem(0);
    // Rows are found by their text and not by position, so the order in which the tree sorts a and
    // b does not matter.
    for (int i = 0; i < root->childCount(); ++i) {
        if (plain(root->child(i)->text(0)) == "b")
            s.w.app.tree->setCurrentItem(root->child(i));
    }
    EXPECT_EQ(s.map->chosen()->path, s.t.path("b"));
}

TEST(SpaceMap, OpenAFolderGoUpAndMoveByKeys) {
    Shown s;
    const auto a = tile_of(s.map, s.t.path("a"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(tile_of(s.map, s.t.path("a/big.iso")));
    Btn* up = nullptr;
    // The last Btn of the page is kept; the check of its text below tells that it is the one
    // meant.
    for (QWidget* widget : s.w.app.nb->frames[map_tab]->findChildren<QWidget*>()) {
        if (auto* button = dynamic_cast<Btn*>(widget))
            up = button;
    }
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->text(), "اعلى");
    EXPECT_FALSE(up->isEnabled());
    // A double-click on a file opens the folder holding it.
    QTest::mouseDClick(s.map, Qt::LeftButton, {},
                       centre(s.map, *tile_of(s.map, s.t.path("a/big.iso"))));
    // The first tile is the folder shown, with the tiles inside it after it. The tests read the
    // front tile to learn where the map stands.
    ASSERT_EQ(s.map->tiles().front().path, s.t.path("a")) << "a fills the map";
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(tile_of(s.map, s.t.path("b")));

    s.map->setFocus();
    QTest::keyClick(s.map, Qt::Key_Backspace);
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());
    ASSERT_NE(s.map->chosen(), nullptr);
    EXPECT_EQ(s.map->chosen()->path, s.t.path("a")) << "where the user came from";
    EXPECT_FALSE(up->isEnabled());

    // The arrows move among the tiles of one folder; Enter opens a folder.
    // a stands at the right, b and the root's other files at its left.
    QTest::keyClick(s.map, Qt::Key_Left);
    ASSERT_NE(s.map->chosen(), nullptr);
    // Depth 1 lies directly in the folder shown. Either b or the root's other files may be the
    // nearest on the left, so only the depth and "not a" are checked; a step into a's own files
    // would be deeper.
    EXPECT_EQ(s.map->chosen()->depth, 1);
    EXPECT_NE(s.map->chosen()->path, s.t.path("a"));
    QTest::keyClick(s.map, Qt::Key_Right);
    ASSERT_NE(s.map->chosen(), nullptr);
    EXPECT_EQ(s.map->chosen()->path, s.t.path("a"));
    QTest::keyClick(s.map, Qt::Key_Return);
    EXPECT_EQ(s.map->tiles().front().path, s.t.path("a"));
}

// Follows a deletion from the click to the disk and back to the map: the choice made in the map is
// what delete_selected takes, the fake interface answers yes to the question, and the tiles are
// then laid from the lessened sizes.
TEST(SpaceMap, DeletingTheChosenFileRedrawsTheMapWithoutIt) {
    Shown s;
    const auto big = tile_of(s.map, s.t.path("a/big.iso"));
    ASSERT_TRUE(big);
    QTest::mouseClick(s.map, Qt::LeftButton, {}, centre(s.map, *big));
    s.w.ui->answer_yes = true;
    s.w.app.nb->select(map_tab);
    s.w.delete_selected();
    EXPECT_FALSE(std::filesystem::exists(s.t.path("a/big.iso")));
    EXPECT_FALSE(tile_of(s.map, s.t.path("a/big.iso")));
    // 1000 less the 6 MiB really on disk, not less the 400 the result gave the file, which would
    // leave 600.
    EXPECT_EQ(s.map->tiles().front().bytes, 994 * MiB) << "the root's total less the file's 6 MiB";
    EXPECT_EQ(s.map->chosen(), nullptr);
}

// While the window's size is dragged the tiles are not laid again on the
// window's thread at every step; once the size settles, they are.
TEST(SpaceMap, TilesAreLaidAgainOnceTheSizeSettles) {
    Shown s;
    // Kept as a number, since the front tile's rect changes when the tiles are laid again.
    const double laid_width = s.map->tiles().front().rect.w;
    ASSERT_EQ(laid_width, s.map->width());
    // The size stands still for as long as the test looks: a slow machine
    // cannot make it settle early.
    auto* settle = s.map->findChild<QTimer*>();
    ASSERT_NE(settle, nullptr);
    const int interval = settle->interval();
    // Ten minutes, set before the resize so that the wait the resize begins is already the long
    // one.
    settle->setInterval(600000);
    s.w.app.resize(s.w.app.width() - 200, s.w.app.height());
    QCoreApplication::processEvents();
    // Proves that the view itself has its new width; without this the next check would also pass
    // when the resize had not arrived at all.
    ASSERT_NE(s.map->width(), laid_width);
    EXPECT_EQ(s.map->tiles().front().rect.w, laid_width) << "not yet";
    settle->setInterval(interval);
    // Begins the wait again with the usual interval, so the tiles follow shortly after, and
    // qWaitFor runs the event loop until they do.
    settle->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.map->tiles().front().rect.w == s.map->width(); }));
}

TEST(SpaceMap, NoResultOrAnEmptyRootDrawsNoTile) {
    TestWindow w;
    w.app.resize(1400, 900);
    ASSERT_TRUE(w.show());
    w.app.nb->select(map_tab);
    // Before any scan there is no result to lay out. The second half covers the other way to an
    // empty map: a result whose root has 0 bytes, so no area can be shared out.
    EXPECT_TRUE(map_of(w.app)->tiles().empty());
    FixtureTree t;
    ScanResult r;
    r.dir_sizes = {{t.root(), 0}};
    w.app.current_root = t.root();
    w.app._on_scan_done(r);
    EXPECT_TRUE(map_of(w.app)->tiles().empty());
}

namespace {

// A widget of the tab, told apart by its class (the kit's have no meta object).
template <typename Widget>
Widget* find_in_map_tab(App& app) {
    // Gives the first match, subclasses included, or nullptr. Use it for classes of which the page
    // has one, or where the first will do.
    for (QWidget* widget : app.nb->frames[map_tab]->findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<Widget*>(widget))
            return found;
    }
    return nullptr;
}

// Sends one turn of the wheel at a point of the view. The delta is in eighths of a degree, so 120
// is one notch of a usual wheel, and a positive one turns away from the user. sendEvent returns
// after the view has handled it, so the result can be checked at once.
void wheel(SpaceMapView* map, QPoint at, int delta) {
    QWheelEvent event(at, map->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(map, &event);
}

// The view as it is drawn now, in its own pixels.
QImage picture(SpaceMapView* map) {
    return map->grab().toImage();
}

QColor colour_at(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

TEST(SpaceMap, TheWheelAndCtrlPlusOrMinusZoomInAndOutAndTheTrailGoesBack) {
    Shown s;
    const auto big = tile_of(s.map, s.t.path("a/big.iso"));
    ASSERT_TRUE(big);
    // In: the folder just inside the one shown under the pointer, a.
    wheel(s.map, centre(s.map, *big), 120);
    EXPECT_EQ(s.map->tiles().front().path, s.t.path("a"));
    auto* trail = find_in_map_tab<TrailBar>(s.w.app);
    ASSERT_NE(trail, nullptr);
    // One step for the root and one for a. Going back to the root leaves a single step.
    ASSERT_EQ(trail->steps().size(), 2u);
    EXPECT_EQ(trail->steps()[1], "a");
    wheel(s.map, QPoint(5, 5), -120);
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());
    EXPECT_EQ(trail->steps().size(), 1u);
    // Half a notch does nothing yet.
    wheel(s.map, centre(s.map, *tile_of(s.map, s.t.path("a/big.iso"))), 60);
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());
    // The two halves add up, 60 + 60 = 120, and the map zooms in on the second. The tile is looked
    // up anew for each turn.
    wheel(s.map, centre(s.map, *tile_of(s.map, s.t.path("a/big.iso"))), 60);
    EXPECT_EQ(s.map->tiles().front().path, s.t.path("a"));
    // The trail's first step goes back to the root.
    QPushButton* first = nullptr;
    // Keeps the last step that is enabled. With two steps shown this counts on the step of the
    // folder now open being disabled, which leaves the root's.
    for (QPushButton* step : trail->findChildren<QPushButton*>()) {
        if (step->isEnabled())
            first = step;
    }
    ASSERT_NE(first, nullptr);
    first->click();
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());

    // By keys: Ctrl+plus opens the folder holding the chosen tile, Ctrl+minus goes up.
    s.map->setFocus();
    // Chooses the file's tile without opening its folder: the map still shows the root, so that
    // Ctrl+plus has a folder to go into.
    s.map->show_path(s.t.path("a/big.iso"));
    QTest::keyClick(s.map, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(s.map->tiles().front().path, s.t.path("a"));
    QTest::keyClick(s.map, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());
}

TEST(SpaceMap, TheLegendNamesWhatIsShownAndPickingAnEntryFadesTheRest) {
    Shown s;
    auto* legend = find_in_map_tab<LegendBar>(s.w.app);
    ASSERT_NE(legend, nullptr);
    // The root shows a disc image (40 % of it) and the rest of the files.
    ASSERT_EQ(legend->buttons().size(), 2u);
    EXPECT_EQ(legend->buttons()[0]->accessibleName(), "مضغوط، 40.0%");
    EXPECT_EQ(legend->buttons()[1]->accessibleName(), "ملفات اخرى، 60.0%");

    const auto big = *tile_of(s.map, s.t.path("a/big.iso"));
    const auto& b_tile = s.map->tiles()[*tile_of(s.map, s.t.path("b"))];
    // The middle of b is copied out as numbers, and the same points are read in each picture, so
    // the colours compared belong to the same places.
    const double bx = b_tile.rect.x + b_tile.rect.w / 2;
    const double by = b_tile.rect.y + b_tile.rect.h / 2;
    const QPoint at = centre(s.map, big);
    const QImage before = picture(s.map);
    legend->buttons()[0]->click();
    const QImage picked = picture(s.map);
    EXPECT_EQ(colour_at(picked, at.x(), at.y()), colour_at(before, at.x(), at.y()))
        << "the picked category stays as it was";
    // Fading is measured as a rise in lightness, so the check does not depend on the exact colours
    // of the theme.
    EXPECT_GT(colour_at(picked, bx, by).lightness(), colour_at(before, bx, by).lightness())
        << "b's files fade";
    legend->buttons()[0]->click();
    EXPECT_EQ(picture(s.map).pixelColor(static_cast<int>(bx), static_cast<int>(by)),
              colour_at(before, bx, by))
        << "picked again: none stands out";
}

TEST(SpaceMap, CushionsOrFlatTilesAreAChoiceKeptForTheNextRun) {
    Shown s;
    const auto& tile = s.map->tiles()[*tile_of(s.map, s.t.path("a/big.iso"))];
    const double cx = tile.rect.x + tile.rect.w / 2;
    const double cy = tile.rect.y + tile.rect.h / 2;
    // Two pixels in from the tile's left side, at half its height: the darker part of a cushion.
    const double rim = tile.rect.x + 2;
    QImage shaded = picture(s.map);
    EXPECT_GT(colour_at(shaded, cx, cy).lightness(), colour_at(shaded, rim, cy).lightness() + 20)
        << "a cushion is lit in its middle and darker at its rim";
    auto* box = find_in_map_tab<QCheckBox>(s.w.app);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "تظليل مجسم");
    box->click();
    EXPECT_EQ(s.w.ui->settings["map/cushions"], "off");
    const QImage flat = picture(s.map);
    // Read four pixels in from the left side, where a flat tile must have the very colour of its
    // middle.
    EXPECT_EQ(colour_at(flat, cx, cy), colour_at(flat, rim + 2, cy)) << "one colour";

    // A second window given the settings the first one left stands for the next run of the
    // program; its switch must come up unchecked.
    TestWindow next{false, s.w.ui->settings};
    next.app.resize(1400, 900);
    ASSERT_TRUE(next.show());
    EXPECT_FALSE(find_in_map_tab<QCheckBox>(next.app)->isChecked());
}

TEST(SpaceMap, HoveringOutlinesATileAndItsTooltipTellsItsShareKindAndVerdict) {
    Shown s;
    const auto big = *tile_of(s.map, s.t.path("a/big.iso"));
    QTest::mouseMove(s.map, centre(s.map, big));
    ASSERT_NE(s.map->hovered(), nullptr);
    EXPECT_EQ(s.map->hovered()->path, s.t.path("a/big.iso"));
    // The tooltip carries invisible marks of text direction, which plain takes out before the
    // lines are compared with ordinary text.
    const QStringList tip = plain(s.map->tooltip_of(s.map->tiles()[big])).split('\n');
    ASSERT_GE(tip.size(), 5);
    EXPECT_EQ(tip[0], QString::fromStdString(s.t.path("a/big.iso")));
    EXPECT_EQ(tip[1], "400.0 ميغابايت");
    // The share here is of the folder shown: 400 of 1000. What a screen reader hears gives the
    // share of the file's own folder instead, 400 of 600.
    EXPECT_EQ(tip[2], "40.0% من المجلد المعروض");
    EXPECT_EQ(tip[3], "ملف مضغوط") << "the category's label";
    EXPECT_TRUE(tip[4].startsWith("الحكم: ")) << tip[4].toStdString();
    QTest::mouseMove(s.map, QPoint(-10, -10));
    // Sent by hand, so that the check does not hang on the window system noticing that the pointer
    // has left.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.map, &leave);
    EXPECT_EQ(s.map->hovered(), nullptr);
}

TEST(TrailBar, ALongWayKeepsItsFirstAndLastStepsAndFitsItsWidth) {
    QWidget holder;
    holder.setLayoutDirection(Qt::RightToLeft);
    TrailBar trail(&holder, {});
    const std::vector<QString> way{"/home/user", "مستندات",     "تقارير",
                                   "سنة ٢٠٢٥",   "الربع الاول", "مسودات"};
    for (const int width : {900, 300, 160}) {
        trail.resize(width, 30);
        trail.set_steps(way);
        // Places the steps at once; otherwise the layout would wait for the event loop, which does
        // not run here.
        trail.layout()->activate();
        std::vector<QString> names;
        int used = 0;
        // One bar serves all three widths, so set_steps must leave no button of the round before
        // among its children, or it would be counted here. The accessible name is read since it
        // holds the whole step even where the text shown is shortened.
        for (QPushButton* step : trail.findChildren<QPushButton*>()) {
            names.push_back(step->accessibleName());
            used += step->sizeHint().width();
        }
        ASSERT_GE(names.size(), 2u) << width;
        EXPECT_EQ(names.front(), "/home/user") << width;
        EXPECT_EQ(names.back(), "مسودات") << width;
        EXPECT_LE(used, width) << width;
        if (width == 900) {
            EXPECT_EQ(names.size(), way.size()) << "room for every step";
        }
    }
}

// Qt by itself presses a check box with Space, so Enter has to be handled for each of these. Both
// the main Return key and the keypad's Enter are tried.
TEST(SpaceMap, EnterPressesTheSwitchesTrailStepsAndLegendEntries) {
    Shown s;
    auto* box = find_in_map_tab<QCheckBox>(s.w.app);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    auto* legend = find_in_map_tab<LegendBar>(s.w.app);
    ASSERT_FALSE(legend->buttons().empty());
    QTest::keyClick(legend->buttons()[0], Qt::Key_Enter);
    // The entry at index 0 is picked, which is not the same as an empty optional, where none is.
    EXPECT_EQ(legend->picked(), std::optional<std::size_t>(0));
    s.w.app.nb->select(map_tab);
    s.map->show_path(s.t.path("a/big.iso"));
    QTest::keyClick(s.map, Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(s.map->tiles().front().path, s.t.path("a"));
    QPushButton* first = nullptr;
    for (QPushButton* step : find_in_map_tab<TrailBar>(s.w.app)->findChildren<QPushButton*>()) {
        if (step->isEnabled())
            first = step;
    }
    ASSERT_NE(first, nullptr);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());
}

TEST(SpaceMap, ASavedScanOfAnotherSystemOpensAndGoesUpFolderByFolder) {
    // A Windows drive's scan opened here, or a server's opened on Windows.
    const bool windows = dustora::paths::native_style == dustora::paths::Style::windows;
    const std::string root = windows ? "/srv" : "C:\\Data";
    const std::string a = root + (windows ? "/a" : "\\a");
    // An ncdu export: two version numbers, the metadata, then the root as an array of its own
    // entry followed by its contents. The backslash is doubled once for JSON and again for C++, so
    // the name read is C:\Data. f gives a 60 MB and g adds 40 beside it.
    std::istringstream in(R"([1,2,{},[{"name":")" + std::string(windows ? "/srv" : "C:\\\\Data") +
                          R"("},[{"name":"a"},{"name":"f","asize":60000000}],)"
                          R"({"name":"g","asize":40000000}]])");
    auto imported = dustora::interchange::import_ncdu(in);
    ASSERT_TRUE(imported.scan);
    TestWindow w{false};
    w.app.resize(1400, 900);
    ASSERT_TRUE(w.show());
    w.app.nb->select(map_tab);
    // The scan is moved into the window, so imported.scan must not be read after this.
    w.app.show_saved_scan(std::move(*imported.scan), "saved.json");
    SpaceMapView* map = map_of(w.app);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(tile_of(map, a)) << "the root's folder has its own tile";
    QTest::mouseDClick(map, Qt::LeftButton, {}, centre(map, *tile_of(map, a)));
    ASSERT_EQ(map->tiles().front().path, a);
    map->setFocus();
    QTest::keyClick(map, Qt::Key_Backspace);
    EXPECT_EQ(map->tiles().front().path, root) << "up is the folder above, in the scan's form";
    ASSERT_NE(map->chosen(), nullptr);
    EXPECT_EQ(map->chosen()->path, a);
}

namespace {

Btn* up_button(App& app) {
    return find_in_map_tab<Btn>(app);
}

}  // namespace

TEST(SpaceMap, TheTilesAreTheMapsAccessibleChildrenAndEachChoiceIsHeardOnceAsTheFocus) {
    Shown s;
    s.w.app.activateWindow();
    s.map->setFocus();
    // Activation comes through the event loop, and without the focus a choice might not be told as
    // one, so the counts below begin only once the map has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.map->hasFocus(); }));
    const SpaceMapAccess& access = s.map->access();
    const auto big = *tile_of(s.map, s.t.path("a/big.iso"));
    QTest::mouseClick(s.map, Qt::LeftButton, {}, centre(s.map, big));
    EXPECT_EQ(QApplication::focusWidget(), s.map) << "the map keeps the focus";
    EXPECT_EQ(access.told(), 1u) << "one choice, heard once";
    EXPECT_EQ(access.heard(), "big.iso، 400.0 ميغابايت، 67% من المجلد");
    // The choice is told through the tile that has the focus; a description on the map as well
    // could have it read twice.
    EXPECT_TRUE(s.map->accessibleDescription().isEmpty());

    // The map holds the folder shown, which holds its tiles.
    QAccessibleInterface* map = QAccessible::queryAccessibleInterface(s.map);
    ASSERT_EQ(map->childCount(), 1);
    QAccessibleInterface* shown = map->child(0);
    EXPECT_EQ(shown->parent(), map);
    // Accessible rectangles are in screen coordinates, so the view's corner is mapped before
    // comparing.
    EXPECT_EQ(shown->rect(), QRect(s.map->mapToGlobal(QPoint(0, 0)), s.map->size()));
    QAccessibleInterface* a = nullptr;
    for (int i = 0; i < shown->childCount(); ++i) {
        QAccessibleInterface* tile = shown->child(i);
        EXPECT_EQ(tile->role(), QAccessible::ListItem);
        EXPECT_EQ(shown->indexOfChild(tile), i);
        EXPECT_EQ(tile->parent(), shown);
        EXPECT_TRUE(shown->rect().contains(tile->rect())) << i;
        if (tile->text(QAccessible::Name).startsWith("a، "))
            a = tile;
    }
    EXPECT_EQ(shown->childCount(), 3) << "a, b and the root's other files";
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().expandable);
    // The focus lies three levels down, map, shown folder, a, file, and the map gives the
    // innermost one directly.
    QAccessibleInterface* chosen = map->focusChild();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->parent(), a);
    EXPECT_TRUE(chosen->state().focused);
    EXPECT_TRUE(chosen->state().selected);
    // A screen reader's pointer finds the same tiles.
    const QPoint at = s.map->mapToGlobal(centre(s.map, big));
    // Each childAt goes down one level, so a reader asks again at each answer until it reaches the
    // tile under the pointer.
    EXPECT_EQ(map->childAt(at.x(), at.y()), shown);
    EXPECT_EQ(shown->childAt(at.x(), at.y()), a);
    EXPECT_EQ(a->childAt(at.x(), at.y()), chosen);

    // Keys are heard once each too; the same tile laid anew is not heard again.
    QTest::keyClick(s.map, Qt::Key_Backspace);
    // With a file chosen, Backspace moves the choice out to its folder a; the Return that follows
    // then opens a.
    EXPECT_EQ(access.told(), 2u);
    EXPECT_EQ(access.heard(), "a، 600.0 ميغابايت، 60% من المجلد") << "out to the file's folder";
    QTest::keyClick(s.map, Qt::Key_Return);
    ASSERT_EQ(s.map->tiles().front().path, s.t.path("a"));
    EXPECT_EQ(access.told(), 3u);
    EXPECT_EQ(access.heard(), "a، 600.0 ميغابايت") << "the folder opened, shown whole";
    QTest::keyClick(s.map, Qt::Key_Backspace);
    ASSERT_EQ(s.map->tiles().front().path, s.t.root());
    s.map->relayout();
    // Four in all: the click, Backspace out to a, Return into it, Backspace up. The relayout just
    // before adds none, as the choice is the same.
    EXPECT_EQ(access.told(), 4u);
    EXPECT_EQ(access.heard(), "a، 600.0 ميغابايت، 60% من المجلد") << "back where the user was";
    EXPECT_EQ(QApplication::focusWidget(), s.map);
    // Leaving the map and coming back, the choice is heard again.
    find_in_map_tab<QCheckBox>(s.w.app)->setFocus();
    ASSERT_FALSE(s.map->hasFocus());
    s.map->setFocus();
    EXPECT_EQ(access.told(), 5u);
    EXPECT_EQ(access.heard(), "a، 600.0 ميغابايت، 60% من المجلد");
}

// Reaching the root disables the very button that was pressed, and Qt takes the focus away from a
// disabled widget. It has to land on the map, or the keys that follow would go elsewhere.
TEST(SpaceMap, UpPressedToTheTopLeavesTheFocusInTheMap) {
    Shown s;
    s.w.app.activateWindow();
    s.map->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.map->hasFocus(); }));
    s.map->show_path(s.t.path("a"));
    QTest::keyClick(s.map, Qt::Key_Return);
    Btn* up = up_button(s.w.app);
    ASSERT_TRUE(up->isEnabled());
    up->setFocus();
    QTest::keyClick(up, Qt::Key_Return);
    EXPECT_EQ(s.map->tiles().front().path, s.t.root());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), s.map);
    // At the top Backspace moves the choice out, to the folder shown.
    QTest::keyClick(s.map, Qt::Key_Backspace);
    ASSERT_NE(s.map->chosen(), nullptr);
    // Compared by address, since the tile of the root's other files may have the same path as the
    // root.
    EXPECT_EQ(s.map->chosen(), &s.map->tiles().front());
    QTest::keyClick(s.map, Qt::Key_Down);
    EXPECT_EQ(s.map->chosen(), &s.map->tiles()[1]) << "and an arrow goes in again";
}

TEST(SpaceMap, AChoiceInAnotherTabOutsideTheFolderShownLeavesNothingChosen) {
    Shown s;
    s.map->show_path(s.t.path("a"));
    s.map->setFocus();
    QTest::keyClick(s.map, Qt::Key_Return);
    ASSERT_EQ(s.map->tiles().front().path, s.t.path("a"));
    // Stands for a choice made in another tab. b has no tile while a is shown, so the old choice
    // must be dropped and not left on a; a file inside a is chosen as usual.
    s.w.app._show_details_for(s.t.path("b"));
    EXPECT_EQ(s.map->chosen(), nullptr);
    s.w.app._show_details_for(s.t.path("a/big.iso"));
    ASSERT_NE(s.map->chosen(), nullptr);
    EXPECT_EQ(s.map->chosen()->path, s.t.path("a/big.iso"));
}

TEST(SpaceMap, ATooltipKeepsItsPathInOrderAndStaysWithinTheWindow) {
    FixtureTree t;
    TestWindow w{false};
    // A folder whose path is far wider than the window.
    std::string name;
    // Thirty short names joined into one folder name of some 380 characters. It lives only in the
    // result and is never made on disk, where so long a name could be refused.
    for (int i = 0; i < 30; ++i)
        name += "مجلد طويل " + std::to_string(i) + " ";
    const std::string outer = dustora::testing::native_join(t.root(), name);
    const std::string deep = dustora::testing::native_join(outer, "مجلد طويل 29");
    ScanResult r;
    r.dir_sizes = {{t.root(), 100 * MiB}, {outer, 100 * MiB}, {deep, 100 * MiB}};
    w.app.resize(1000, 700);
    ASSERT_TRUE(w.show());
    w.app.nb->select(map_tab);
    w.app.current_root = t.root();
    w.app._on_scan_done(r);
    SpaceMapView* map = map_of(w.app);
    const auto tile = tile_of(map, deep);
    ASSERT_TRUE(tile);
    const QString tip = map->tooltip_of(map->tiles()[*tile]);
    const QString path = tip.split('\n').front();
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the separators and the Arabic
    // names keep their order inside a right-to-left tooltip.
    EXPECT_TRUE(path.startsWith(QChar(0x2066)) && path.endsWith(QChar(0x2069)))
        << "the path is a left-to-right run";
    EXPECT_TRUE(plain(path).endsWith("…" + QString(QDir::separator()) + "مجلد طويل 29"))
        << "its own name stays whole, the folders above it shortened";
    // The first name of the root ("tmp", "C:") leads, before the shortening.
    const QString root = QString::fromStdString(t.root());
    // A path such as /tmp/x begins with a separator, so its section 0 is empty and section 1,
    // "tmp", is taken; C:\x gives "C:" at once.
    const QString first = root.section(QDir::separator(), 0, 0).isEmpty()
                              ? root.section(QDir::separator(), 1, 1)
                              : root.section(QDir::separator(), 0, 0);
    // Up to the end of that first name: for /tmp/x it begins at 1 and has 3 letters, so the first
    // 4 characters, /tmp, must lead.
    EXPECT_TRUE(plain(path).startsWith(root.left(root.indexOf(first) + first.size())))
        << plain(path).toStdString();
    // Laid out as the tip's right-to-left label lays it: the root at the left.
    QTextLayout layout(path, QToolTip::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    layout.endLayout();
    const auto x_inside = [&](const QString& part) {
        // One character past the start of the name, so the position is inside its run and not on
        // the border between two directions, where the cursor may stand at either side.
        return row.cursorToX(static_cast<int>(path.lastIndexOf(part) + 1));
    };
    EXPECT_LT(x_inside(first), x_inside("مجلد طويل 29"));
    const QFontMetrics metrics(QToolTip::font());
    for (const QString& line : tip.split('\n'))
        EXPECT_LT(metrics.horizontalAdvance(line), w.app.width()) << line.toStdString();
    // Near the window's right edge the tip is moved to end within it.
    const QPoint corner = w.app.mapToGlobal(QPoint(w.app.width() - 5, 100));
    const QPoint at = map->tip_anchor(corner, tip);
    // The box is far larger than the text, so no line is wrapped and the width is that of the
    // longest line.
    const int wide = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, tip).width();
    EXPECT_LE(at.x() + wide, w.app.mapToGlobal(QPoint(w.app.width(), 0)).x());
    // Moving the tip left to fit must not push it out past the window's left edge.
    EXPECT_GE(at.x(), w.app.mapToGlobal(QPoint(0, 0)).x());
}
