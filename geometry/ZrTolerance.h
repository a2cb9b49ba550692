#pragma once

// Tolerances of the geometry engine and the one process-wide instance that
// every library reads.

class ZrTolerance {
public:
    constexpr ZrTolerance() = default;
    constexpr ZrTolerance(double equalPoint, double equalVector, double arcTol)
        : m_equalPoint(equalPoint), m_equalVector(equalVector), m_arcTol(arcTol) {}

    double EqualPoint() const { return m_equalPoint; }
    double EqualVector() const { return m_equalVector; }
    double ArcTol() const { return m_arcTol; }

    void SetEqualPoint(double v) { m_equalPoint = v; }
    void SetEqualVector(double v) { m_equalVector = v; }
    void SetArcTol(double v) { m_arcTol = v; }

    // A tolerance whose three fields are the squares of the given ones; used
    // where squared lengths are compared.
    static ZrTolerance GetSquareTol(ZrTolerance t);

private:
    double m_equalPoint = 1e-8;   // coordinate and distance tolerance
    double m_equalVector = 1e-7;  // direction tolerance
    double m_arcTol = 0.00254;    // chord tolerance for sampling arcs (0.1 mil)
};

class ZrGeoLib {
public:
    ZrGeoLib() {}
    ZrGeoLib& operator=(const ZrGeoLib&) { return *this; }

    // The global tolerance. Constant-initialised, so it holds the defaults
    // before any constructor of any library runs.
    static ZrTolerance g_tol;
};
