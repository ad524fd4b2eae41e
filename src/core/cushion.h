#pragma once

#include <cstddef>
#include <cstdint>

#include "core/squarify.h"

namespace dustora::cushion {

// The shaded surface of a tile: a height z(x, y) = x2·x² + x1·x + y2·y² + y1·y
// made of one parabolic ridge along each side for the tile and for every
// folder around it, so nesting shows as light and shade without lines.
struct Surface {
    double x1 = 0;
    double x2 = 0;
    double y1 = 0;
    double y2 = 0;
};

// How the surfaces are built and lit. The light comes from the upper right
// (a right-to-left map is read from there) and a little in front.
struct Light {
    double height = 0.40;      // of the ridge of the outermost tile
    double factor = 0.90;      // each level's ridge is this much lower than its parent's
    double ambient = 0.15;     // light that reaches a face turned away
    double brightness = 0.84;  // of the light that falls on a face turned to it
    double x = 1;
    double y = -1;
    double z = 10;
};

// `around` with the ridges of the rectangle `r` at nesting `depth` added.
Surface add_ridges(Surface around, const squarify::Rect& r, int depth, const Light& light = {});

// The light a surface receives at a point: the ambient light, plus the
// brightness in proportion to how squarely the point faces the light; about
// 1 on a flat top, so a tile keeps its colour there and darkens to its rim.
double intensity(const Surface& s, double x, double y, const Light& light = {});

// An image of 32-bit 0xAARRGGBB pixels, `stride` pixels a row, whose pixels
// are `scale` times smaller than the units of the surfaces.
struct Pixels {
    std::uint32_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    double scale = 1;
};

// Paints the rectangle `r` (in the surfaces' units, cut at the image) in the
// colour 0xRRGGBB shaded by its surface.
void shade(const Surface& s, const squarify::Rect& r, std::uint32_t rgb, const Pixels& image,
           const Light& light = {});

}  // namespace dustora::cushion
