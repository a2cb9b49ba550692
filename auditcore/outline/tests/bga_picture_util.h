#pragma once

// Decoding and coverage counting of the BGA and trace pictures: a PNG read back with
// libpng, board regions mapped to pixels the way the layer pictures fit
// their view box, and pixels counted by colour class inside a region shrunk
// by a margin, so that anti-aliased edges never decide a count.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "boardkit/model/ZrViewFit.h"
#include "boardkit/shapes/BoundBox.h"
#include "platform/testsupport/TestPng.h"

namespace picture_test {

using Png = platform::testsupport::RgbPicture;
using platform::testsupport::ReadPng;

struct Counts {
    long red = 0, yellow = 0, black = 0, other = 0;
    long total() const { return red + yellow + black + other; }
};

// Board millimetres to picture pixels: the view box widened in one direction
// to the picture's aspect and centred, as the drawing context fits a view.
struct Mapping {
    BoundBox view;
    int width = 0, height = 0;
    Mapping(const BoundBox& box, int w, int h) : view(ZrFitViewToWindow(box, w, h)), width(w), height(h) {}
    double Px(double x) const { return (x - view.minx) / view.Width() * width; }
    // Counted from the top row.
    double Py(double y) const { return (view.maxy - y) / view.Height() * height; }
};

// Pixels of the board region, shrunk by margin pixels on every side.
inline Counts Count(const Png& png, const Mapping& m, const BoundBox& region, int margin = 2) {
    Counts c;
    const int x0 = static_cast<int>(m.Px(region.minx)) + margin;
    const int x1 = static_cast<int>(m.Px(region.maxx)) - margin;
    const int y0 = static_cast<int>(m.Py(region.maxy)) + margin;
    const int y1 = static_cast<int>(m.Py(region.miny)) - margin;
    for (int y = std::max(0, y0); y <= std::min(png.height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(png.width - 1, x1); ++x) {
            const std::uint8_t* p = &png.rgb[3 * (static_cast<std::size_t>(y) * png.width + x)];
            const bool r = p[0] > 200, g = p[1] > 200;
            const bool rl = p[0] < 60, gl = p[1] < 60, bl = p[2] < 60;
            if (r && gl && bl)
                ++c.red;
            else if (r && g && bl)
                ++c.yellow;
            else if (rl && gl && bl)
                ++c.black;
            else
                ++c.other;
        }
    return c;
}

}  // namespace picture_test
