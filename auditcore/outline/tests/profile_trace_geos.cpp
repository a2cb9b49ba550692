// Traced outline loops against an independent geometry library: random
// convex boards drawn as loose strokes (cut at random places, with gaps up to
// 0.2 mm, shuffled and partly reversed, with an outward stub and a small
// closed slot inside) must give the outer face GEOS finds when it
// polygonises the same strokes drawn without gaps.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "auditcore/outline/ProfileLoop.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace profile_trace_geos {

namespace {

struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~Geos() { GEOS_finish_r(h); }
};

double ShoelaceArea(const std::vector<AcGePoint2d>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const AcGePoint2d& u = p[i];
        const AcGePoint2d& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

struct Board {
    std::vector<AcGeLineSeg2d> exact;   // the strokes as designed, end to end
    std::vector<AcGeLineSeg2d> loose;   // the same strokes with gaps, shuffled
};

Board RandomBoard(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(4, 12), pieces(1, 4);
    std::uniform_real_distribution<double> radius(20, 60), unit(0, 1), gap(0, 0.2);
    const int n = count(rng);
    const double r = radius(rng);
    // Points on a circle at sorted random angles make a convex polygon; keep
    // the sides longer than a few millimetres.
    std::vector<double> angles;
    while (static_cast<int>(angles.size()) < n) {
        const double a = 2 * M_PI * unit(rng);
        bool farEnough = true;
        for (double b : angles) {
            const double d = std::fabs(std::remainder(a - b, 2 * M_PI));
            if (d * r < 5) farEnough = false;
        }
        if (farEnough) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());
    // No angular gap over 120 degrees: every side then stays at least r/2
    // from the centre, so the slot below lies well inside the board.
    double widest = angles.front() + 2 * M_PI - angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i) widest = std::max(widest, angles[i] - angles[i - 1]);
    if (widest > 2 * M_PI / 3) return RandomBoard(rng);
    std::vector<AcGePoint2d> corners;
    for (double a : angles) corners.emplace_back(100 + r * std::cos(a), 100 + r * std::sin(a));

    Board b;
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d p = corners[i], q = corners[(i + 1) % n];
        // Cut the side into k pieces at jittered, well separated fractions.
        const int k = pieces(rng);
        std::vector<double> cuts = {0.0};
        for (int c = 1; c < k; ++c) cuts.push_back((c + 0.4 * (unit(rng) - 0.5)) / k);
        cuts.push_back(1.0);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            // The side's own corners at its ends, so that the exact strokes
            // meet without a rounding gap.
            const AcGePoint2d a = c == 0 ? p : p + (q - p) * cuts[c];
            const AcGePoint2d e = c + 2 == cuts.size() ? q : p + (q - p) * cuts[c + 1];
            b.exact.emplace_back(a, e);
            const AcGeVector2d d = e - a;
            b.loose.emplace_back(a, a + d * ((d.length() - gap(rng)) / d.length()));
        }
    }
    // An outward stub from the middle of the first stroke (a T-junction).
    {
        const AcGeLineSeg2d& s = b.exact.front();
        const AcGePoint2d mid = s.startPoint() + (s.endPoint() - s.startPoint()) * 0.5;
        AcGeVector2d out = mid - AcGePoint2d(100, 100);
        out = out * (3.0 / out.length());
        b.exact.emplace_back(mid, mid + out);
        b.loose.emplace_back(mid, mid + out);
    }
    // A small closed slot near the centre.
    const AcGePoint2d slot[4] = {{98, 99.7}, {102, 99.7}, {102, 100.3}, {98, 100.3}};
    for (int i = 0; i < 4; ++i) {
        b.exact.emplace_back(slot[i], slot[(i + 1) % 4]);
        b.loose.emplace_back(slot[i], slot[(i + 1) % 4]);
    }
    std::shuffle(b.loose.begin(), b.loose.end(), rng);
    for (AcGeLineSeg2d& s : b.loose)
        if (unit(rng) < 0.5) s.set(s.endPoint(), s.startPoint());
    return b;
}

// Area and box of the largest face GEOS builds from the noded strokes, taken
// by its exterior ring.
struct Face {
    double area = 0;
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
};

Face GeosOuterFace(GEOSContextHandle_t h, const std::vector<AcGeLineSeg2d>& strokes) {
    std::vector<GEOSGeometry*> lines;
    for (const AcGeLineSeg2d& s : strokes) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
        GEOSCoordSeq_setXY_r(h, seq, 0, s.startPoint().x, s.startPoint().y);
        GEOSCoordSeq_setXY_r(h, seq, 1, s.endPoint().x, s.endPoint().y);
        lines.push_back(GEOSGeom_createLineString_r(h, seq));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(),
                                                    static_cast<unsigned>(lines.size()));
    GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
    const GEOSGeometry* in[1] = {noded};
    GEOSGeometry* faces = GEOSPolygonize_r(h, in, 1);
    Face best;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, faces); ++i) {
        const GEOSGeometry* poly = GEOSGetGeometryN_r(h, faces, i);
        GEOSGeometry* shell = GEOSGeom_createPolygon_r(h, GEOSGeom_clone_r(h, GEOSGetExteriorRing_r(h, poly)),
                                                       nullptr, 0);
        double area = 0;
        GEOSArea_r(h, shell, &area);
        if (area > best.area) {
            best.area = area;
            GEOSGeom_getXMin_r(h, shell, &best.minx);
            GEOSGeom_getYMin_r(h, shell, &best.miny);
            GEOSGeom_getXMax_r(h, shell, &best.maxx);
            GEOSGeom_getYMax_r(h, shell, &best.maxy);
        }
        GEOSGeom_destroy_r(h, shell);
    }
    GEOSGeom_destroy_r(h, faces);
    GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, all);
    return best;
}

TEST(ProfileTraceGeos, TracedLoopCoversTheOuterFaceOfTheStrokes) {
    Geos g;
    std::mt19937 rng(2235);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        Board b = RandomBoard(rng);
        const Face face = GeosOuterFace(g.h, b.exact);
        ASSERT_GT(face.area, 0);
        std::vector<AcGeLineSeg2d> loose = b.loose;
        std::vector<AcGePoint2d> loop;
        ASSERT_TRUE(CallProfileInterface(loose, loop));
        EXPECT_NEAR(ShoelaceArea(loop), face.area, face.area * 0.005);
        double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
        for (const AcGePoint2d& p : loop) {
            minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
        }
        // The stub sticks out of the face, so the loop's box may reach past
        // the face's box on that side only by the stub; every other side
        // agrees within the largest gap.
        EXPECT_LE(minx, face.minx + 0.2);
        EXPECT_LE(miny, face.miny + 0.2);
        EXPECT_GE(maxx, face.maxx - 0.2);
        EXPECT_GE(maxy, face.maxy - 0.2);
        EXPECT_GE(minx, face.minx - 3.01);
        EXPECT_GE(miny, face.miny - 3.01);
        EXPECT_LE(maxx, face.maxx + 3.01);
        EXPECT_LE(maxy, face.maxy + 3.01);
    }
}

}  // namespace

}  // namespace profile_trace_geos
