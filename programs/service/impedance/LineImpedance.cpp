/*
 * Solves each mode twice on one FieldSolver, with the dielectrics and with air, and turns the two
 * capacitances into impedance and effective permittivity.
 */
#include "programs/service/impedance/LineImpedance.h"

#include <cmath>

namespace impedance {

LineResult SolveLine(const Geometry& g, const FieldOptions& options, bool withEven) {
    return SolveSection(CrossSection(g), options, withEven);
}

LineResult SolveSection(const CrossSection& section, const FieldOptions& options, bool withEven) {
    // The solver keeps a reference to section, so section must outlive it.
    FieldSolver solver(section, options);
    LineResult r;
    r.differential = IsDifferential(section.Geom().structure);
    const Excitation first = r.differential ? Excitation::Odd : Excitation::Single;
    r.c = solver.Capacitance(first, true);
    r.cAir = solver.Capacitance(first, false);
    // Both are per eps0, so c = 8 and cAir = 2 give 376.73 / 4 = 94.18 ohm and eps_eff 4.
    r.z0 = kEta0 / std::sqrt(r.c * r.cAir);
    r.epsEff = r.c / r.cAir;
    if (r.differential) {
        r.zOdd = r.z0;
        r.epsEffOdd = r.epsEff;
        r.zDiff = 2 * r.zOdd;
        if (withEven) {
            const double ce = solver.Capacitance(Excitation::Even, true);
            const double ceAir = solver.Capacitance(Excitation::Even, false);
            r.zEven = kEta0 / std::sqrt(ce * ceAir);
            r.epsEffEven = ce / ceAir;
        }
    }
    return r;
}

}  // namespace impedance
