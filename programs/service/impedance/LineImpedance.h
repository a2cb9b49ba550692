#pragma once

#include "programs/service/impedance/CrossSection.h"
#include "programs/service/impedance/FieldSolver.h"

// Line figures from the capacitances per unit length with the dielectrics
// (C) and with air everywhere (C_air): Z0 = 1 / (c0 sqrt(C C_air)) and
// eps_eff = C / C_air. A pair gives its odd- and even-mode figures, and its
// differential impedance 2 Z_odd.
namespace impedance {

// Free-space wave impedance, 1 / (c0 eps0), in ohms.
constexpr double kEta0 = 376.730313668;

struct LineResult {
    bool differential = false;
    double z0 = 0;       // single line; for a pair its odd-mode impedance
    double epsEff = 0;   // single line; for a pair its odd-mode figure
    double zOdd = 0, zEven = 0, epsEffOdd = 0, epsEffEven = 0;
    double zDiff = 0;    // 2 Z_odd
    double c = 0, cAir = 0;  // per eps0, the single or odd mode
    // The figure a row asks for: Z0 of a single line, Zdiff of a pair.
    double Impedance() const { return differential ? zDiff : z0; }
};

// withEven: also solve the even mode of a pair (two more solves).
LineResult SolveLine(const Geometry& g, const FieldOptions& options = {}, bool withEven = false);
LineResult SolveSection(const CrossSection& section, const FieldOptions& options, bool withEven);

}  // namespace impedance
