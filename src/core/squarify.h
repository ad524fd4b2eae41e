#pragma once

#include <cstdint>
#include <vector>

namespace dustora::squarify {

// A rectangle in pixels, from its top left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double area() const { return w * h; }
};

// Lays items of `sizes` (largest first, none 0) into `area` as tiles whose
// areas are in proportion to their sizes and whose sides are as near equal
// as the squarified method gets them: each row along the shorter side takes
// items while that makes its worst aspect ratio no worse. Rows are laid from
// the right edge and items from the top, so the largest tile touches the top
// right corner, where a right-to-left reader starts. The tiles come in the
// order of `sizes`.
std::vector<Rect> lay_out(const std::vector<std::uint64_t>& sizes, Rect area);

}  // namespace dustora::squarify
