/*
 * Builds, combines and inverts plane transforms held as nine entries, row by row. The static
 * factories start from an identity matrix, while the setTo members for translation, rotation,
 * mirroring and scaling change an existing matrix and leave its bottom row as it was. Line
 * reflections share MirrorEntries, and the product members share Multiply. Inversion relies on the
 * upper left 2x2 block being orthogonal, so a scaled matrix does not qualify.
 */
#include "geometry/AcGeMatrix2d.h"

#include <cmath>

#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrMath.h"

const AcGeMatrix2d AcGeMatrix2d::kIdentity;

namespace {

// The six upper entries of the reflection across the line through s and e.
// Returns false for a degenerate line (ends closer than the global
// EqualPoint), in which case only the point reflection through s is written
// to m00, m11, m02, m12.
bool MirrorEntries(const AcGePoint2d& s, const AcGePoint2d& e, double* m) {
    const double g = ZrGeoLib::g_tol.EqualPoint();
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    if (std::fabs(dx) < g && std::fabs(dy) < g) {
        m[0] = -1.0;
        m[4] = -1.0;
        m[2] = 2.0 * s.x;
        m[5] = 2.0 * s.y;
        return false;
    }
    // This is the squared length, so no square root is needed. For the line from (1, 0) to (1, 1),
    // dx = 0, dy = 1 and k = 1 give m00 = -1 and m02 = 2, so x maps to 2 - x.
    const double len = dx * dx + dy * dy;
    const double k = s.x * e.y - e.x * s.y;
    m[0] = (dx * dx - dy * dy) / len;
    m[4] = (dy * dy - dx * dx) / len;
    m[1] = m[3] = 2.0 * dx * dy / len;
    m[2] = 2.0 * dy * k / len;
    m[5] = -2.0 * dx * k / len;
    return true;
}

// out must not overlap a or b, because both are still read after the first entries are written.
void Multiply(const double* a, const double* b, double* out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

}  // namespace

AcGeMatrix2d::AcGeMatrix2d() { setToIdentity(); }

AcGeMatrix2d& AcGeMatrix2d::setToIdentity() {
    // Indices 0, 4 and 8, the multiples of four, are the diagonal.
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::operator*(const AcGeMatrix2d& b) const {
    AcGeMatrix2d r;
    Multiply(m, b.m, r.m);
    return r;
}

AcGeMatrix2d& AcGeMatrix2d::postMultBy(const AcGeMatrix2d& b) {
    double out[9];
    Multiply(m, b.m, out);
    for (int i = 0; i < 9; ++i) m[i] = out[i];
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::preMultBy(const AcGeMatrix2d& b) {
    double out[9];
    Multiply(b.m, m, out);
    for (int i = 0; i < 9; ++i) m[i] = out[i];
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::operator*=(double s) {
    // Scales m22 too, but point mapping never divides by it, so mapped points come out multiplied
    // by s.
    for (double& v : m) v *= s;
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::transpose() const {
    AcGeMatrix2d r(*this);
    return r.transposeIt();
}

AcGeMatrix2d& AcGeMatrix2d::transposeIt() {
    std::swap(m[1], m[3]);
    // Moves the translation into the bottom row, which point mapping does not read.
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::translation(const AcGeVector2d& v) {
    AcGeMatrix2d r;
    r.m[2] = v.x;
    r.m[5] = v.y;
    return r;
}

AcGeMatrix2d AcGeMatrix2d::rotation(double angle, const AcGePoint2d& centre) {
    AcGeMatrix2d r;
    r.setToRotation(angle, centre);
    r.m[6] = 0.0;
    r.m[7] = 0.0;
    r.m[8] = 1.0;
    return r;
}

AcGeMatrix2d AcGeMatrix2d::mirroring(const AcGeLineSeg2d& line) {
    AcGeMatrix2d r;
    if (!MirrorEntries(line.startPoint(), line.endPoint(), r.m)) {
        r.m[1] = 0.0;
        r.m[3] = 0.0;
    }
    return r;
}

AcGeMatrix2d AcGeMatrix2d::mirroring(const AcGePoint2d& p) {
    AcGeMatrix2d r;
    r.m[0] = -1.0;
    r.m[4] = -1.0;
    r.m[2] = 2.0 * p.x;
    r.m[5] = 2.0 * p.y;
    return r;
}

AcGeMatrix2d& AcGeMatrix2d::setToTranslation(const AcGeVector2d& v) {
    m[2] += v.x;
    m[5] += v.y;
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToRotation(double angle, const AcGePoint2d& centre) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    m[0] = c;
    m[1] = -s;
    // The offset is centre minus the rotated centre, which keeps the centre fixed. A quarter turn
    // about (1, 0) gives the offset (1, -1), so (2, 0) maps to (1, 1).
    m[2] = centre.x * (1 - c) + centre.y * s;
    m[3] = s;
    m[4] = c;
    m[5] = centre.y * (1 - c) - centre.x * s;
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGeLineSeg2d& line) {
    MirrorEntries(line.startPoint(), line.endPoint(), m);
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGePoint2d& p) {
    m[0] = -1.0;
    m[4] = -1.0;
    m[2] = 2.0 * p.x;
    m[5] = 2.0 * p.y;
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToScaling(double s, const AcGePoint2d& centre) {
    m[0] = s;
    m[1] = 0.0;
    m[2] = centre.x * (1 - s);
    m[3] = 0.0;
    m[4] = s;
    m[5] = centre.y * (1 - s);
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::inverse() const {
    AcGeMatrix2d r;
    // For an orthogonal block the transpose is the inverse, and the new offset is minus the
    // transposed block times the old one. Undoing a quarter turn with offset (1, -1) gives the
    // offset (1, 1) and takes (1, 1) back to (2, 0).
    r.m[0] = m[0];
    r.m[1] = m[3];
    r.m[2] = -(m[0] * m[2] + m[3] * m[5]);
    r.m[3] = m[1];
    r.m[4] = m[4];
    r.m[5] = -(m[1] * m[2] + m[4] * m[5]);
    return r;
}

AcGeMatrix2d& AcGeMatrix2d::invert() {
    *this = inverse();
    return *this;
}

double AcGeMatrix2d::Rotate() const { return ZrMath::CorrectAngle(std::atan2(m[1], m[0])); }

bool AcGeMatrix2d::isEqualTo(AcGeMatrix2d b) const {
    // Uses a fixed bound on each entry, not the global tolerance. The negated test makes a NaN
    // entry compare unequal.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m[i] - b.m[i]) < 1e-7)) return false;
    return true;
}
