#pragma once

#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class AcGeLineSeg2d;

// A 3x3 affine transform stored row by row. Points are column vectors:
// (x, y) maps to (m00 x + m01 y + m02, m10 x + m11 y + m12).
class AcGeMatrix2d {
public:
    AcGeMatrix2d();

    AcGeMatrix2d& setToIdentity();

    AcGeMatrix2d operator*(const AcGeMatrix2d& b) const;
    // this = this x b: mapping through the result applies b first.
    AcGeMatrix2d& postMultBy(const AcGeMatrix2d& b);
    AcGeMatrix2d& operator*=(const AcGeMatrix2d& b) { return postMultBy(b); }
    // this = b x this: the old matrix first, then b.
    AcGeMatrix2d& preMultBy(const AcGeMatrix2d& b);
    AcGeMatrix2d& operator*=(double s);

    AcGeMatrix2d transpose() const;
    AcGeMatrix2d& transposeIt();

    double operator()(unsigned int row, unsigned int column) const { return m[row * 3 + column]; }
    double& operator()(unsigned int row, unsigned int column) { return m[row * 3 + column]; }

    static AcGeMatrix2d translation(const AcGeVector2d& v);
    static AcGeMatrix2d rotation(double angle, const AcGePoint2d& centre = AcGePoint2d());
    static AcGeMatrix2d mirroring(const AcGeLineSeg2d& line);
    static AcGeMatrix2d mirroring(const AcGePoint2d& p);

    // Adds v to the translation column.
    AcGeMatrix2d& setToTranslation(const AcGeVector2d& v);
    AcGeMatrix2d& setToRotation(double angle, const AcGePoint2d& centre = AcGePoint2d());
    AcGeMatrix2d& setToMirroring(const AcGeLineSeg2d& line);
    AcGeMatrix2d& setToMirroring(const AcGePoint2d& p);
    // Writes a uniform scaling by s about the centre into the upper two rows.
    AcGeMatrix2d& setToScaling(double s, const AcGePoint2d& centre = AcGePoint2d());

    // Inverse of a rigid motion (rotation, reflection, translation).
    AcGeMatrix2d inverse() const;
    AcGeMatrix2d& invert();

    AcGePoint2d Offset() const { return AcGePoint2d(m[2], m[5]); }
    double Rotate() const;

    bool isEqualTo(AcGeMatrix2d b) const;
    bool operator==(const AcGeMatrix2d& b) const { return isEqualTo(b); }
    bool operator!=(const AcGeMatrix2d& b) const { return !isEqualTo(b); }

    static const AcGeMatrix2d kIdentity;

    double m[9];
};
