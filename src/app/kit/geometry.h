#pragma once

#include <functional>

namespace dustora::app {

// Screen scale: the screen's pixels per inch over 96, at least 1.0.
double scale_for_dpi(double dpi);
// n × scale rounded to the nearest integer, ties to even.
int scaled_px(double n, double scale);
// The header logo's size for a scale: 44, 66 or 88.
int logo_size_for_scale(double scale);

// The main window's size and minimum size in screen pixels.
struct WindowPlan {
    int width;
    int height;
    int min_width;
    int min_height;
    bool maximised;
};
WindowPlan plan_window(double scale, int screen_width, int screen_height);

// How far the parts around the lists give way so that the lists keep their
// rows, least first: the drive cards on one line, then the header on one
// line with the steps bar tighter, then the drive cards folded away, then
// the tab strip, the pages' bars and the lists' rows dense, then the steps'
// words (their numbers and buttons stay) and the credits folded away.
enum class Fold { none, slim_drives, slim_header, no_drives, dense, bare };
inline constexpr Fold folds[] = {Fold::none,      Fold::slim_drives, Fold::slim_header,
                                 Fold::no_drives, Fold::dense,       Fold::bare};

// The least fold at which `fits`; the last when none does.
Fold least_fold(const std::function<bool(Fold)>& fits);

}  // namespace dustora::app
