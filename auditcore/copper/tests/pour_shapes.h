#pragma once

// Outlines of pours with a neck or a slot, shared by the surface check tests.

#include <vector>

#include "geometry/AcGePoint2d.h"

namespace pour_shapes {

using Loop = std::vector<AcGePoint2d>;

// Two 2 mm squares joined by a neck of the width and length, the neck's
// lower side on y = 0; one counter-clockwise outline.
inline Loop Dumbbell(double width, double length) {
    const double L = length, w = width;
    return {{-2, -1},   {0, -1}, {0, 0}, {L, 0}, {L, -1}, {L + 2, -1},
            {L + 2, 1}, {L, 1},  {L, w}, {0, w}, {0, 1},  {-2, 1}};
}

// A 4 mm square pour with a slot cut down 1.5 mm from the middle of its top
// side, leaving the gap between the slot's sides.
inline Loop Slotted(double gap) {
    const double a = 2 - gap / 2, b = 2 + gap / 2;
    return {{0, 0}, {4, 0}, {4, 4}, {b, 4}, {b, 2.5}, {a, 2.5}, {a, 4}, {0, 4}};
}

}  // namespace pour_shapes
