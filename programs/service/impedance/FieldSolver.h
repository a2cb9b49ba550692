#pragma once

#include <vector>

#include "programs/service/impedance/CrossSection.h"

// The quasi-static field of a cross-section: Laplace's equation
// div(eps grad phi) = 0 by finite volumes on a graded rectangular grid,
// solved by conjugate gradients with an incomplete Cholesky
// preconditioner. The grid puts a line through every conductor corner and
// dielectric interface and grows geometrically away from them, so corners
// are resolved finely while the far field costs a few dozen lines.
namespace impedance {

// How the signal traces are driven: one trace at 1 V; a pair at +1/-1 V
// (odd mode) or +1/+1 V (even mode). Ground copper and planes stay at 0 V.
enum class Excitation { Single, Odd, Even };

struct FieldOptions {
    // Finest spacing = smallest feature / refine.
    double refine = 12.0;
    // Growth of the spacing from line to line away from a key line.
    double growth = 1.2;
    // Solve the right half only, with the symmetry plane's condition
    // (the figures are the same; the full solve is there to check it).
    bool halfDomain = true;
    // The region's side walls and top at 0 V (a closed box) instead of
    // field lines running along them (the open structure's far field).
    bool groundedBox = false;
};

// Rectilinear grid lines.
struct GridLines {
    std::vector<double> x, y;
};

// Lines through every key coordinate, spaced h0 next to each and growing by
// `growth` away from it, at most hMax apart.
std::vector<double> GradedLines(const std::vector<double>& keys, double h0, double growth, double hMax);

class FieldSolver {
public:
    FieldSolver(const CrossSection& section, const FieldOptions& options);

    // Capacitance per unit length of one line, divided by eps0 (2D
    // capacitance is independent of the length unit). For a pair it is the
    // capacitance of one line in the given mode.
    double Capacitance(Excitation e, bool withDielectric);

    // After a full-domain solve: the charge (per eps0) on the right and the
    // left trace of the last solve.
    double ChargeRight() const { return m_chargeRight; }
    double ChargeLeft() const { return m_chargeLeft; }

    int Nodes() const { return static_cast<int>(m_lines.x.size() * m_lines.y.size()); }
    int LastIterations() const { return m_iterations; }

private:
    void BuildGrid();
    void BuildCouplings(bool withDielectric);
    void MarkFixed(Excitation e);
    double SolveAndEnergy();
    void Charges();

    const CrossSection& m_section;
    FieldOptions m_options;
    GridLines m_lines;
    int m_nx = 0, m_ny = 0;
    std::vector<double> m_ax;  // coupling (i,j)-(i+1,j)
    std::vector<double> m_ay;  // coupling (i,j)-(i,j+1)
    std::vector<char> m_fixed;
    std::vector<signed char> m_owner;  // +1 right trace, -1 left trace, 0 other
    std::vector<double> m_phi;
    double m_chargeRight = 0, m_chargeLeft = 0;
    int m_iterations = 0;
};

}  // namespace impedance
