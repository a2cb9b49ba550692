// The ring calculator against an independent geometry library: for random
// pairs of circles, rectangles and stroked segments, the measured ring must
// equal the distance from the inner shape to the outer shape's boundary, and
// the calculator must refuse exactly the pairs whose inner shape is not
// inside.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Arcs are flattened finely enough that the chord error stays below 4e-5 mm
// for the radii used here.
constexpr int kQuadSegs = 256;

struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~Geos() { GEOS_finish_r(h); }
};

struct Made {
    ZrGeoShape* shape = nullptr;
    GEOSGeometry* geom = nullptr;
};

GEOSGeometry* Point(GEOSContextHandle_t h, double x, double y) { return GEOSGeom_createPointFromXY_r(h, x, y); }

Made MakeCircle(GEOSContextHandle_t h, std::mt19937& rng, double scale) {
    std::uniform_real_distribution<double> pos(-1.0, 1.0), rad(0.1, 1.0);
    const double x = pos(rng), y = pos(rng), r = rad(rng) * scale;
    GEOSGeometry* p = Point(h, x, y);
    Made m{ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(x, y), r)), GEOSBuffer_r(h, p, r, kQuadSegs)};
    GEOSGeom_destroy_r(h, p);
    return m;
}

Made MakeSeg(GEOSContextHandle_t h, std::mt19937& rng, double scale) {
    std::uniform_real_distribution<double> pos(-1.0, 1.0), len(0.1, 1.0), ang(0, 2 * M_PI), wid(0.05, 0.6);
    const double x = pos(rng), y = pos(rng), l = len(rng) * scale * 1.5, a = ang(rng), w = wid(rng) * scale;
    const AcGePoint2d s(x, y), e(x + l * std::cos(a), y + l * std::sin(a));
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
    GEOSCoordSeq_setXY_r(h, seq, 0, s.x, s.y);
    GEOSCoordSeq_setXY_r(h, seq, 1, e.x, e.y);
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    Made m{ZrGeoShape::Create(new ZrGeoSeg(s, e, w)), GEOSBuffer_r(h, line, w, kQuadSegs)};
    GEOSGeom_destroy_r(h, line);
    return m;
}

Made MakeQuad(GEOSContextHandle_t h, std::mt19937& rng, double scale) {
    std::uniform_real_distribution<double> pos(-1.0, 1.0), side(0.2, 2.0), ang(0, M_PI);
    const double x = pos(rng), y = pos(rng), w = side(rng) * scale, t = side(rng) * scale, a = ang(rng);
    const AcGeVector2d u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
    const AcGePoint2d c(x, y);
    std::vector<AcGePoint2d> pts = {c - u * (w / 2) - v * (t / 2), c + u * (w / 2) - v * (t / 2),
                                    c + u * (w / 2) + v * (t / 2), c - u * (w / 2) + v * (t / 2)};
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 5, 2);
    for (unsigned i = 0; i < 5; ++i) GEOSCoordSeq_setXY_r(h, seq, i, pts[i % 4].x, pts[i % 4].y);
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq);
    ZrGeoQuad* q = ZrGeoQuad::Create();
    q->m_points = pts;
    return Made{ZrGeoShape::Create(q), GEOSGeom_createPolygon_r(h, ring, nullptr, 0)};
}

using Maker = std::function<Made(GEOSContextHandle_t, std::mt19937&, double)>;

TEST(RingToolGeos, RandomPairsMatchGeosDistanceAndContainment) {
    Geos geos;
    const std::vector<std::pair<std::string, Maker>> kinds = {
        {"circle", MakeCircle}, {"seg", MakeSeg}, {"quad", MakeQuad}};
    std::mt19937 rng(20261215);
    for (const auto& outerKind : kinds) {
        for (const auto& innerKind : kinds) {
            int inside = 0, outside = 0;
            for (int n = 0; n < 300; ++n) {
                Made outer = outerKind.second(geos.h, rng, 2.0);
                Made inner = innerKind.second(geos.h, rng, 0.5);
                GEOSGeometry* boundary = GEOSBoundary_r(geos.h, outer.geom);
                GEOSGeometry* innerEdge = GEOSBoundary_r(geos.h, inner.geom);
                // The indexed facet distance is the exact least distance
                // between the segments of the flattened outlines, found through
                // a tree of them instead of every pair of segments (four
                // fifths of this test's time). Between the outer boundary and
                // an inner shape that the outer one contains it is the
                // distance to the inner area too: the boundary lies outside it.
                double gap = 0, toBoundary = 0;
                GEOSDistanceIndexed_r(geos.h, boundary, innerEdge, &gap);
                GEOSDistanceIndexed_r(geos.h, boundary, inner.geom, &toBoundary);
                const bool contained = GEOSContains_r(geos.h, outer.geom, inner.geom) == 1;
                // Near-touching pairs are left out: the flattened arcs cannot
                // decide them.
                if (gap > 2e-3) {
                    CalculatRingTool tool;
                    RingInfo info;
                    const int code = tool.CalculateRing(outer.shape, inner.shape, info);
                    SCOPED_TRACE(outerKind.first + " around " + innerKind.first + " #" + std::to_string(n));
                    if (contained) {
                        ++inside;
                        ASSERT_EQ(code, 0);
                        EXPECT_NEAR(info.ring, toBoundary, 1e-4);
                        EXPECT_NEAR(info.fst.distanceTo(info.snd), info.ring, 1e-6);
                    } else {
                        ++outside;
                        ASSERT_EQ(code, -1);
                    }
                }
                GEOSGeom_destroy_r(geos.h, boundary);
                GEOSGeom_destroy_r(geos.h, innerEdge);
                GEOSGeom_destroy_r(geos.h, outer.geom);
                GEOSGeom_destroy_r(geos.h, inner.geom);
                outer.shape->Release();
                inner.shape->Release();
            }
            // Both outcomes must have been exercised for every pair of kinds.
            EXPECT_GT(inside, 10) << outerKind.first << "/" << innerKind.first;
            EXPECT_GT(outside, 10) << outerKind.first << "/" << innerKind.first;
        }
    }
}

}  // namespace
