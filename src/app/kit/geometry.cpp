/*
 * Works out window, logo and fold choices from the numbers passed in, keeping no state.
 * plan_window turns its design sizes into screen pixels through scaled_px, then limits them to the
 * screen; least_fold tries the folds in their declared order.
 */
#include "app/kit/geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace dustora::app {

double scale_for_dpi(double dpi) {
    return std::max(1.0, dpi / 96.0);
}

int scaled_px(double n, double scale) {
    return static_cast<int>(std::nearbyint(n * scale));
}

int logo_size_for_scale(double scale) {
    if (scale >= 1.75)
        return 88;
    if (scale >= 1.25)
        return 66;
    return 44;
}

WindowPlan plan_window(double scale, int screen_width, int screen_height) {
    const int wanted_w = scaled_px(1320, scale);
    const int wanted_h = scaled_px(800, scale);
    WindowPlan plan{};
    plan.width = std::min(wanted_w, screen_width - 40);
    plan.height = std::min(wanted_h, screen_height - 80);
    plan.min_width = std::min(scaled_px(1080, scale), plan.width);
    plan.min_height = std::min(scaled_px(660, scale), plan.height);
    // At scale 1.5 on a 1920 by 1080 screen, 1980 by 1200 is wanted and 1880 by 1000 fits, so this
    // is true.
    plan.maximised = plan.width < wanted_w || plan.height < wanted_h;
    return plan;
}

Fold least_fold(const std::function<bool(Fold)>& fits) {
    for (const Fold fold : folds) {
        if (fits(fold))
            return fold;
    }
    return folds[std::size(folds) - 1];
}

}  // namespace dustora::app
