#include "programs/service/impedance/CrossSection.h"

#include <algorithm>
#include <cmath>

namespace impedance {

namespace {

// How far the computed region reaches beyond the copper, in heights of the
// dielectric under the trace (outer) or of the whole plane spacing (inner).
// An open microstrip's field falls off as a dipole's, so its energy beyond
// 40 heights is below 0.1 % of the whole; between two planes the field
// falls off as exp(-pi x / b) and 8 spacings leave nothing measurable.
constexpr double kOuterReach = 40.0;
constexpr double kInnerReach = 8.0;

}  // namespace

bool IsOuter(Structure s) {
    return s == Structure::OuterSingle || s == Structure::OuterDiff || s == Structure::OuterCoplanarSingle ||
           s == Structure::OuterCoplanarDiff;
}

bool IsDifferential(Structure s) {
    return s == Structure::OuterDiff || s == Structure::InnerDiff || s == Structure::OuterCoplanarDiff ||
           s == Structure::InnerCoplanarDiff;
}

bool IsCoplanar(Structure s) { return static_cast<int>(s) >= 5; }

bool Trapezoid::Contains(double x, double yy, double tolerance) const {
    if (yy < y - tolerance || yy > y + t + tolerance) return false;
    const double h = std::min(std::max(yy, y), y + t);
    return x >= LeftAt(h) - tolerance && x <= RightAt(h) + tolerance;
}

double Trapezoid::LeftAt(double yy) const {
    if (t <= 0) return std::min(x0, x2);
    const double f = std::min(std::max((yy - y) / t, 0.0), 1.0);
    return x0 + (x2 - x0) * f;
}

double Trapezoid::RightAt(double yy) const {
    if (t <= 0) return std::max(x1, x3);
    const double f = std::min(std::max((yy - y) / t, 0.0), 1.0);
    return x1 + (x3 - x1) * f;
}

CrossSection::CrossSection(const Geometry& g, double halfWidth, double top) : m_g(g) {
    m_base = g.H3 + g.H1;
    const bool outer = IsOuter(g.structure);
    const double centre = IsDifferential(g.structure) ? g.S1 / 2 + g.W1 / 2 : 0.0;
    m_signal = {centre - g.W1 / 2, centre + g.W1 / 2, centre - g.W2 / 2, centre + g.W2 / 2, m_base, g.T1};
    const double extent = std::max(m_signal.x1, m_signal.x3) + (IsCoplanar(g.structure) ? g.D1 : 0.0);
    if (outer) {
        m_top = m_base + g.T1 + kOuterReach * m_base;
        m_halfWidth = extent + kOuterReach * m_base;
    } else {
        m_top = m_base + g.H2 + g.H4;
        m_halfWidth = extent + kInnerReach * m_top;
    }
    if (halfWidth > 0) m_halfWidth = halfWidth;
    if (top > 0 && outer) m_top = top;
    if (HasGround()) {
        const double slope = (g.W1 - g.W2) / 2;
        const double x0 = m_signal.x1 + g.D1;
        m_ground = {x0, m_halfWidth, x0 + slope, m_halfWidth, m_base, g.T1};
    }
}

double CrossSection::NearestCopperGap(double x, double y) const {
    // Horizontal distance from (x, y) to the copper at the same height (the
    // height clamped to the copper's), 0 inside; large when no copper.
    double gap = 1e300;
    auto measure = [&](const Trapezoid& c) {
        const double h = std::min(std::max(y, c.y), c.y + c.t);
        const double left = c.LeftAt(h), right = c.RightAt(h);
        const double d = x < left ? left - x : (x > right ? x - right : 0.0);
        gap = std::min(gap, d);
    };
    measure(m_signal);
    if (IsDifferential(m_g.structure)) {
        Trapezoid mirror = m_signal;
        mirror.x0 = -m_signal.x1;
        mirror.x1 = -m_signal.x0;
        mirror.x2 = -m_signal.x3;
        mirror.x3 = -m_signal.x2;
        measure(mirror);
    }
    if (HasGround()) measure(m_ground);
    return gap;
}

double CrossSection::MaskPermittivity(double x, double y) const {
    const double above = y - m_base;
    // Coating over and beside the copper.
    if (above <= m_g.T1 + m_g.C2 && NearestCopperGap(x, y) <= m_g.C2) return m_g.CEr;
    // Between the two traces of a pair the coating is C3 thick, elsewhere C1.
    const bool between = IsDifferential(m_g.structure) && x < m_signal.x0;
    const double coating = between ? m_g.C3 : m_g.C1;
    return above < coating ? m_g.CEr : 1.0;
}

double CrossSection::Permittivity(double x, double y, bool withDielectric) const {
    if (!withDielectric) return 1.0;
    x = std::fabs(x);
    if (y < m_g.H3) return m_g.Er3;
    if (y < m_base) return m_g.Er1;
    if (IsOuter(m_g.structure)) return MaskPermittivity(x, y);
    return y < m_base + m_g.H2 ? m_g.Er2 : m_g.Er4;
}

std::vector<double> CrossSection::KeyX() const {
    std::vector<double> xs = {0.0, m_halfWidth};
    for (double x : {m_signal.x0, m_signal.x1, m_signal.x2, m_signal.x3}) {
        if (x > 0) xs.push_back(x);
    }
    if (HasGround()) {
        xs.push_back(m_ground.x0);
        xs.push_back(m_ground.x2);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

std::vector<double> CrossSection::KeyY() const {
    std::vector<double> ys = {0.0, m_base, m_base + m_g.T1, m_top};
    if (m_g.H3 > 0) ys.push_back(m_g.H3);
    if (IsOuter(m_g.structure)) {
        for (double c : {m_g.C1, m_g.T1 + m_g.C2, IsDifferential(m_g.structure) ? m_g.C3 : 0.0}) {
            if (c > 0) ys.push_back(m_base + c);
        }
    } else if (m_g.H4 > 0) {
        ys.push_back(m_base + m_g.H2);
    }
    std::sort(ys.begin(), ys.end());
    return ys;
}

double CrossSection::SmallestFeature() const {
    double f = std::min({m_g.W1, m_g.W2 > 0 ? m_g.W2 : m_g.W1, m_base});
    if (m_g.T1 > 0) f = std::min(f, m_g.T1);
    if (IsDifferential(m_g.structure)) f = std::min(f, m_g.S1);
    if (IsCoplanar(m_g.structure)) f = std::min(f, m_g.D1);
    if (!IsOuter(m_g.structure)) f = std::min(f, m_g.H2 - m_g.T1);
    return f;
}

}  // namespace impedance
