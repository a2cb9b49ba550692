// Loop offsets against an independent geometry library: random simple
// polygons grown and shrunk must cover the same area as a GEOS buffer whose
// mitres are cut at the buffer distance (the square join).
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "auditcore/outline/OffsetClosedLoop.h"

namespace {

struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~Geos() { GEOS_finish_r(h); }
};

// Sums the cross products of neighbouring points, with the modulo closing the ring. A 4 x 3
// rectangle gives 0 + 12 + 12 + 0 = 24, halved to 12. The absolute value makes the orientation
// irrelevant.
double ShoelaceArea(const std::vector<AcGePoint2d>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) / 2;
}

// A star-shaped polygon around the origin: simple by construction.
std::vector<AcGePoint2d> RandomStar(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(5, 14);
    std::uniform_real_distribution<double> rad(4.0, 10.0), jitter(-0.3, 0.3);
    const int n = count(rng);
    std::vector<AcGePoint2d> pts;
    for (int i = 0; i < n; ++i) {
        // Each vertex stays between 0.2 and 0.8 of its own angular slot, so the angles strictly
        // increase and the edges cannot cross.
        const double a = 2 * M_PI * (i + 0.5 + jitter(rng)) / n, r = rad(rng);
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// GEOS wants a closed ring, so the first point is written again at the end. The ring takes over
// the sequence and the polygon the ring, leaving only the polygon to destroy.
GEOSGeometry* ToGeos(GEOSContextHandle_t h, const std::vector<AcGePoint2d>& p) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(p.size() + 1), 2);
    for (size_t i = 0; i <= p.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, p[i % p.size()].x, p[i % p.size()].y);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

TEST(OffsetClosedLoopGeos, AreaMatchesSquareJoinBuffers) {
    Geos g;
    // The fixed seed repeats the same polygons on each run with the same standard library.
    std::mt19937 rng(40);
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        const auto in = RandomStar(rng);
        for (double d : {0.8, 0.2, -0.2, -0.8}) {
            std::vector<AcGePoint2d> out;
            const int r = OffsetClosedLoop(in, out, d);
            GEOSGeometry* poly = ToGeos(g.h, in);
            GEOSGeometry* buf = GEOSBufferWithStyle_r(g.h, poly, d, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 1.0);
            ASSERT_NE(buf, nullptr);
            const int parts = GEOSGetNumGeometries_r(g.h, buf);
            double area = 0;
            GEOSArea_r(g.h, buf, &area);
            if (parts == 1 && area > 0) {
                ASSERT_EQ(r, 0) << "round " << round << " d " << d;
                EXPECT_NEAR(ShoelaceArea(out), area, area * 0.005) << "round " << round << " d " << d;
                ++compared;
            } else if (area == 0) {
                EXPECT_EQ(r, -1);
            } else {
                // The buffer fell into several parts. Only the code is compared, since area sums
                // all parts while out holds just the larger piece.
                EXPECT_EQ(r, 1);
            }
            GEOSGeom_destroy_r(g.h, buf);
            GEOSGeom_destroy_r(g.h, poly);
        }
    }
    // Of the 800 combinations, more than 600 must reach the area comparison, so the test cannot
    // pass on return codes alone.
    EXPECT_GT(compared, 600);
}

}  // namespace
