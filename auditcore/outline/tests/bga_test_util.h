#pragma once

#include <cmath>

#include "geometry/testsupport/TestMath.h"

namespace bga_test {

// How far a found grid angle (radians) lies from the drawn one (degrees):
// the grid angle is only known up to a quarter turn.
inline double QuarterTurnResidue(double angle, double deg) {
    using pellora_test::kPi;
    return std::fabs(std::remainder(-angle - deg * kPi / 180.0, kPi / 2));
}

}  // namespace bga_test
