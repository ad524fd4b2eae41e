#pragma once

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

}  // namespace dustora::app
