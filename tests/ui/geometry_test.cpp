/*
 * Checks the numbers behind the window's layout without opening a window: the scale and logo for a
 * screen's dpi, pixel rounding, the window's size against the screen, the text percent bar and the
 * choice of fold. Each test feeds fixed values to the functions and shares no state with the
 * others.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/kit/geometry.h"

using namespace dustora::app;

TEST(Geometry, ScaleAndLogoFromTheScreensDpi) {
    // The scale is dpi / 96 but not below 1, so 72 dpi gives 1.0 and not 0.75. The logo grows in
    // steps: 1.25 and 1.5 both take 66.
    const struct {
        double dpi;
        double scale;
        int logo;
    } cases[] = {{96, 1.0, 44}, {120, 1.25, 66}, {144, 1.5, 66}, {168, 1.75, 88}, {72, 1.0, 44}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(scale_for_dpi(c.dpi), c.scale) << c.dpi;
        EXPECT_EQ(logo_size_for_scale(scale_for_dpi(c.dpi)), c.logo) << c.dpi;
    }
}

TEST(Geometry, PxRoundsTiesToEven) {
    // 10 * 1.25 = 12.5 goes down to the even 12, while 30 * 1.25 = 37.5 below goes up to the even
    // 38.
    EXPECT_EQ(scaled_px(10, 1.25), 12);
    EXPECT_EQ(scaled_px(24, 1.25), 30);
    EXPECT_EQ(scaled_px(28, 1.25), 35);
    EXPECT_EQ(scaled_px(30, 1.25), 38);
    EXPECT_EQ(scaled_px(330, 1.0), 330);
}

TEST(Geometry, WindowSizeAgainstTheScreen) {
    // The smallest screen that is roomy: 1320 + 40 wide and 800 + 80 high. One pixel less either
    // way maximises the window.
    const WindowPlan roomy = plan_window(1.0, 1360, 880);
    EXPECT_EQ(roomy.width, 1320);
    EXPECT_EQ(roomy.height, 800);
    EXPECT_EQ(roomy.min_width, 1080);
    EXPECT_EQ(roomy.min_height, 660);
    EXPECT_FALSE(roomy.maximised);

    for (const auto& [w, h] : {std::pair{1359, 880}, std::pair{1360, 879}}) {
        const WindowPlan tight = plan_window(1.0, w, h);
        EXPECT_TRUE(tight.maximised) << w << "x" << h;
        EXPECT_LE(tight.min_width, tight.width);
        EXPECT_LE(tight.min_height, tight.height);
    }
    // The minimum size gives way on a small screen: 1000 - 40 = 960 and 600 - 80 = 520.
    const WindowPlan small = plan_window(1.0, 1000, 600);
    EXPECT_EQ(small.min_width, 960);
    EXPECT_EQ(small.min_height, 520);
}

TEST(PercentBar, CellsAndNumberRoundSeparately) {
    // Cells are tenths with ties to even: 25 gives 2.5 and so 2 cells, 35 gives 3.5 and so 4. At
    // 94.9 the number rounds to 95 but the cells stay at 9.
    const std::pair<double, const char*> cases[] = {
        {0, "---------- 0%"},     {0.5, "---------- 0%"}, {5, "---------- 5%"},
        {15, "##-------- 15%"},   {25, "##-------- 25%"}, {35, "####------ 35%"},
        {94.9, "#########- 95%"}, {95, "########## 95%"}, {99.5, "########## 100%"},
        {100, "########## 100%"},
    };
    for (const auto& [pct, want] : cases) {
        EXPECT_EQ(App::_bar(pct), QString(want)) << pct;
    }
}

TEST(Geometry, TheLeastFoldThatFitsAndTheLastWhenNoneDoes) {
    const struct {
        Fold first_fitting;
        Fold chosen;
    } cases[] = {{Fold::none, Fold::none},
                 {Fold::slim_header, Fold::slim_header},
                 {Fold::no_drives, Fold::no_drives},
                 {Fold::bare, Fold::bare}};
    for (const auto& c : cases) {
        // The folds compare in the order of their values, so each one from first_fitting on fits
        // and the first of them must be chosen.
        EXPECT_EQ(least_fold([&](Fold f) { return f >= c.first_fitting; }), c.chosen);
    }
    EXPECT_EQ(least_fold([](Fold) { return false; }), Fold::bare);
}
