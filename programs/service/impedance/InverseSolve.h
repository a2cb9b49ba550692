#pragma once

#include "programs/service/impedance/CrossSection.h"
#include "programs/service/impedance/FieldSolver.h"

// The inverse calculation: the trace width W1 (W2 following it by the
// row's etch allowance W1 - W2), the pair spacing S1 or the ground gap D1
// that gives a target impedance. The impedance is monotonic in each of
// them, so a bracket is grown geometrically from the row's own value until
// the target lies inside, then Brent's method (inverse quadratic
// interpolation with bisection as safeguard) closes it on the logarithm of
// the length to the requested tolerance in ohms.
namespace impedance {

enum class Unknown { W1, S1, D1 };

struct InverseResult {
    bool reached = false;
    double value = 0;       // the length found (um); the best one tried when not reached
    double impedance = 0;   // its impedance
    double w2 = 0;          // W2 belonging to the W1 found
    double low = 0, high = 0;      // the range searched (um)
    double zLow = 0, zHigh = 0;    // the impedances at its ends (when searched that far)
    int evaluations = 0;
};

// The range of lengths searched for each unknown, in micrometres.
double InverseLowest(Unknown u, const Geometry& g);
double InverseHighest(Unknown u);

// The geometry with the unknown set to v (W2 = v - etch allowance for W1).
Geometry WithUnknown(const Geometry& g, Unknown u, double v);

InverseResult SolveInverse(const Geometry& g, Unknown u, double target, const FieldOptions& options = {},
                           double tolerance = 0.01);

}  // namespace impedance
