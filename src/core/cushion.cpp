/*
 * Lights rectangles as curved cushions. add_ridges adds one parabola per axis to the surface it is
 * given, so a nested rectangle carries the ridges of those around it. The surface is held only as
 * linear and quadratic coefficients, which are enough to get its slope at a point. shade and
 * intensity turn that slope into a normal and light it with the same lamp formula.
 */
#include "core/cushion.h"

#include <algorithm>
#include <cmath>

namespace dustora::cushion {

namespace {

// A ridge over [a, b]: the parabola 4h(x - a)(b - x) / (b - a), 0 at both
// ends, whose slope there is ±4h whatever the width, added as its
// coefficients (the constant term changes no slope, so it is left out).
void ridge(double a, double b, double h, double& one, double& two) {
    // An empty rectangle adds no ridge, which also avoids dividing by zero.
    const double w = b - a;
    if (w <= 0)
        return;
    // Multiplied out, the x term is 4h(a + b) / w and the square term -4h / w. For a = 0, b = 10,
    // h = 0.5 they are 2 and -0.2, so the slope 2 - 0.4x runs from 2 through 0 at the middle to
    // -2.
    one += 4 * h * (a + b) / w;
    two -= 4 * h / w;
}

}  // namespace

// Takes the surface by value, so siblings can all start from the same parent surface. The height
// shrinks with depth: 0.5 with a factor of 0.5 gives 0.125 at depth 2.
Surface add_ridges(Surface around, const squarify::Rect& r, int depth, const Light& light) {
    const double h = light.height * std::pow(light.factor, depth);
    ridge(r.x, r.x + r.w, h, around.x1, around.x2);
    ridge(r.y, r.y + r.h, h, around.y1, around.y2);
    return around;
}

namespace {

struct Lamp {
    double x, y, z, ambient, diffuse;
};

Lamp lamp_of(const Light& light) {
    // Scaled to length 1 so that the product in `lit` is a cosine; the light's direction must
    // therefore not be all zeros.
    const double length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    return {light.x / length, light.y / length, light.z / length, light.ambient, light.brightness};
}

double lit(const Lamp& lamp, double nx, double ny) {
    // The normal's third part is 1, hence the bare lamp.z and the + 1 under the root. A slope
    // facing away is cut to 0 and keeps the ambient light alone.
    const double facing = (nx * lamp.x + ny * lamp.y + lamp.z) / std::sqrt(nx * nx + ny * ny + 1);
    return lamp.ambient + lamp.diffuse * std::max(0.0, facing);
}

}  // namespace

double intensity(const Surface& s, double x, double y, const Light& light) {
    // The normal of z(x, y) is (-dz/dx, -dz/dy, 1).
    return lit(lamp_of(light), -(2 * s.x2 * x + s.x1), -(2 * s.y2 * y + s.y1));
}

void shade(const Surface& s, const squarify::Rect& r, std::uint32_t rgb, const Pixels& image,
           const Light& light) {
    // Edges are rounded, not widths, so neighbours that share an edge share the pixel border. At
    // scale 1.5 a rectangle from 10 to 15 covers pixels 15 up to 23, and the next one starts at
    // 23. The max and min clip it to the image.
    const int left = std::max(0, static_cast<int>(std::lround(r.x * image.scale)));
    const int top = std::max(0, static_cast<int>(std::lround(r.y * image.scale)));
    const int right =
        std::min(image.width, static_cast<int>(std::lround((r.x + r.w) * image.scale)));
    const int bottom =
        std::min(image.height, static_cast<int>(std::lround((r.y + r.h) * image.scale)));
    const Lamp lamp = lamp_of(light);
    const float red = static_cast<float>((rgb >> 16) & 0xFF);
    const float green = static_cast<float>((rgb >> 8) & 0xFF);
    const float blue = static_cast<float>(rgb & 0xFF);
    const auto channel = [](float value, float light_here) {
        // Clamped before the conversion, so strong light stops at 255 and does not spill into the
        // next channel's bits.
        return static_cast<std::uint32_t>(std::clamp(value * light_here, 0.0f, 255.0f));
    };
    for (int row = top; row < bottom; ++row) {
        // Takes the pixel's centre back to layout units: row 3 at scale 2 is 1.75. The slope along
        // y is the same for the whole row, so it is worked out once, outside the inner loop.
        const double y = (row + 0.5) / image.scale;
        const double ny = -(2 * s.y2 * y + s.y1);
        // The stride counts 32-bit pixels, not bytes, because it is added to a pixel pointer.
        std::uint32_t* out = image.data + row * image.stride;
        for (int column = left; column < right; ++column) {
            const double x = (column + 0.5) / image.scale;
            const float light_here = static_cast<float>(lit(lamp, -(2 * s.x2 * x + s.x1), ny));
            out[column] = 0xFF000000u | channel(red, light_here) << 16 |
                          channel(green, light_here) << 8 | channel(blue, light_here);
        }
    }
}

}  // namespace dustora::cushion
