#pragma once

#include <vector>

// The cross-section of one controlled-impedance structure, in micrometres,
// and the permittivity at every point of it. The lower reference plane lies
// at y = 0; the structure is symmetric about x = 0.
namespace impedance {

// The eight structures, numbered as the calculator's structure codes.
enum class Structure {
    OuterSingle = 1,
    InnerSingle = 2,
    OuterDiff = 3,
    InnerDiff = 4,
    OuterCoplanarSingle = 5,
    OuterCoplanarDiff = 6,
    InnerCoplanarSingle = 7,
    InnerCoplanarDiff = 8,
};

bool IsOuter(Structure s);
bool IsDifferential(Structure s);
bool IsCoplanar(Structure s);

// The geometry and materials of one row. Lengths in micrometres.
//   W1, W2: trace width at the base and at the top (a trapezoid), T1: its
//   thickness; S1: gap between the two traces of a pair (at the base);
//   D1: gap from a trace to the coplanar ground copper (at the base).
//   H1/Er1: dielectric from the trace base down; H3/Er3 a further layer
//   below it, down to the lower plane (0: none).
//   Inner: H2/Er2 from the trace base up (it fills around the trace, so
//   H2 includes T1); H4/Er4 a further layer above it, up to the upper
//   plane (0: none).
//   Outer: solder mask of permittivity CEr, C1 thick over bare dielectric,
//   C2 over (and beside) copper, C3 between the traces of a pair; air above.
struct Geometry {
    Structure structure = Structure::OuterSingle;
    double W1 = 0, W2 = 0, T1 = 0, S1 = 0, D1 = 0;
    double H1 = 0, Er1 = 1, H2 = 0, Er2 = 1, H3 = 0, Er3 = 1, H4 = 0, Er4 = 1;
    double C1 = 0, C2 = 0, C3 = 0, CEr = 1;
};

// A trapezoid conductor: base from x0 to x1 at y, top from x2 to x3 at y + t.
struct Trapezoid {
    double x0, x1, x2, x3, y, t;
    bool Contains(double x, double yy, double tolerance) const;
    // Left and right edges at height yy (between y and y + t).
    double LeftAt(double yy) const;
    double RightAt(double yy) const;
};

// The structure laid out: conductors on the right half (x >= 0; the left
// half mirrors it), the vertical interfaces, the planes and the extent of
// the computed region.
class CrossSection {
public:
    // halfWidth, top > 0: the computed region ends there (a closed box of
    // those walls, as a comparison with another solver's box needs);
    // otherwise it reaches far enough to stand for the open structure.
    explicit CrossSection(const Geometry& g, double halfWidth = 0, double top = 0);

    const Geometry& Geom() const { return m_g; }
    double TraceBase() const { return m_base; }
    // The upper plane's height (inner structures), or the top of the region.
    double Top() const { return m_top; }
    bool HasUpperPlane() const { return !IsOuter(m_g.structure); }
    // Half the width of the computed region.
    double HalfWidth() const { return m_halfWidth; }

    // The signal trace of the right half, and the coplanar ground copper
    // (reaching the region's side) when the structure has it.
    const Trapezoid& Signal() const { return m_signal; }
    bool HasGround() const { return IsCoplanar(m_g.structure); }
    const Trapezoid& Ground() const { return m_ground; }

    // Relative permittivity at (x, y); copper reads as the surrounding
    // dielectric, so that cells cut by a conductor edge average sensibly.
    // withDielectric false: 1 everywhere (the air-filled line).
    double Permittivity(double x, double y, bool withDielectric) const;

    // The heights and lateral positions the grid puts a line through.
    std::vector<double> KeyX() const;
    std::vector<double> KeyY() const;
    // The smallest feature, which sets the finest grid spacing.
    double SmallestFeature() const;

private:
    double MaskPermittivity(double x, double y) const;
    double NearestCopperGap(double x, double y) const;

    Geometry m_g;
    double m_base = 0;
    double m_top = 0;
    double m_halfWidth = 0;
    Trapezoid m_signal{};
    Trapezoid m_ground{};
};

}  // namespace impedance
