#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"

// Moves a closed polygon outwards (d > 0) or inwards (d < 0) by d millimetres
// with square corner joins, whatever the orientation of the input, and hands
// back at most one polygon:
//   -1  nothing is left; out is untouched;
//    0  exactly one polygon resulted; out is replaced by it as it came;
//    1  the offset split; out is replaced by the piece with the largest box
//       area (the first on ties), thinned within 0.01.
int OffsetClosedLoop(const std::vector<AcGePoint2d>& in, std::vector<AcGePoint2d>& out, double d);
