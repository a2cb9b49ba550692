#pragma once

#include <cstdint>

#include "auditcore/outline/SimulationPicGen.h"

namespace simulation_test {

// A simulation colour as one number: red in the low byte, then green, then
// blue.
inline std::uint32_t Colour(const SimulationColor& c) { return c.r | (c.g << 8) | (c.b << 16); }

}  // namespace simulation_test
