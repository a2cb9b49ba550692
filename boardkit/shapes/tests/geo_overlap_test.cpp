// The common area of small targets with a kept larger surface, against the
// full intersection that it stands for.

#include <gtest/gtest.h>

#include <vector>

#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoOverlap.h"
#include "geo_boolean_util.h"
#include "geo_test_util.h"

using namespace geo_test;

namespace {

double IntersectionArea(ZrGeoSurface* a, ZrGeoSurface* b) {
    OwnedList<ZrGeoSurface> out;
    SurfaceIntersection(a, b, out.v);
    double area = 0;
    for (ZrGeoSurface* s : out.v) area += s->GetArea();
    return area;
}

// One unit of the boolean operations, in millimetres.
constexpr double kUnit = 25.4e-6;

// A plane 0..20 by 0..20 with a square hole about (5, 5), a round hole
// (arc edges) about (15, 5), two overlapping square holes about (5, 15) and
// (5.5, 15), and an outline corner rounded by an arc at (20, 20).
ZrGeoSurface* Plane() {
    ZrGeoLoop* outline = Polygon({{0, 0}, {20, 0}, {20, 18}});
    outline->AppendArcVertex(AcGePoint2d(18, 20), AcGePoint2d(18, 18), true);
    outline->AppendVertex(AcGePoint2d(0, 20));
    return Surface({outline, RectangleToLoop(AcGePoint2d(5, 5), 2, 2, false),
                    CircleToLoop(AcGePoint2d(15, 5), 1, false), RectangleToLoop(AcGePoint2d(5, 15), 2, 2, false),
                    RectangleToLoop(AcGePoint2d(5.5, 15), 2, 2, true)});
}

// Two squares of opposite turning that touch at the origin, in one loop:
// the larger one sets the direction, so the smaller winds -1 and is not
// filled.
ZrGeoSurface* Figure8() {
    return Surface({Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0, -4}, {-4, -4}, {-4, 0}})});
}

ZrGeoSurface* Pad(double x, double y, double w, double h) {
    return Surface({RectangleToLoop(AcGePoint2d(x, y), w, h, true)});
}

ZrGeoSurface* RoundPad(double x, double y, double r) {
    return Surface({CircleToLoop(AcGePoint2d(x, y), r, true)});
}

TEST(ZrSurfaceOverlap, GivesTheAreaOfTheFullIntersection) {
    struct Case {
        const char* name;
        ZrGeoSurface* target;
        bool shared;  // some area in common
    };
    struct Board {
        ZrGeoSurface* surface;
        std::vector<Case> cases;
    } boards[] = {
        {Plane(),
         {
             {"inside, far from every edge", Pad(10, 10, 1, 0.5), true},
             {"round pad inside", RoundPad(10, 14, 0.4), true},
             {"in the square hole", Pad(5, 5, 1, 1), false},
             {"in the round hole", RoundPad(15, 5, 0.5), false},
             {"in the box of the round hole, outside it", Pad(15.9, 5.9, 0.1, 0.1), true},
             {"across the round hole's edge", Pad(15, 6, 0.5, 0.5), true},
             {"half over the outline", Pad(20, 10, 1, 1), true},
             {"off the plane", Pad(25, 10, 1, 1), false},
             {"on the rounded corner", Pad(19.5, 19.5, 0.6, 0.6), true},
             {"in the box of the corner, off the arc", Pad(19.8, 19.8, 0.2, 0.2), false},
             {"a unit from the square hole", Pad(6.5 + kUnit, 5, 1, 1), true},
             {"two units from the square hole", Pad(6.5 + 2 * kUnit, 5, 1, 1), true},
             {"in both overlapping holes", Pad(5.25, 15, 0.4, 0.4), false},
             {"in one overlapping hole", Pad(4.2, 15, 0.3, 0.3), false},
             {"over one hole's edge inside the other", Pad(6, 15, 0.3, 0.3), false},
             {"over the edge of both holes", Pad(6.5, 15, 0.4, 0.4), true},
         }},
        {Figure8(),
         {
             {"in the larger square", Pad(5, 5, 1, 1), true},
             {"in the smaller square", Pad(-2, -2, 1, 1), false},
             {"over the corner they share", Pad(0, 0, 1, 1), true},
         }},
    };
    for (Board& board : boards) {
        Owned<ZrGeoSurface> surface(board.surface);
        // One object for all the targets, as the pads of a layer use it.
        ZrSurfaceOverlap overlap;
        for (const Case& c : board.cases) {
            Owned<ZrGeoSurface> target(c.target);
            const double full = IntersectionArea(target.get(), surface.get());
            EXPECT_EQ(overlap.CommonArea(target.get(), surface.get()), full) << c.name;
            EXPECT_EQ(full > 0, c.shared) << c.name;
        }
    }
}

TEST(ZrSurfaceOverlap, OutOfRangeGivesNothing) {
    Owned<ZrGeoSurface> near(SquareRing(AcGePoint2d(0, 0), 1));
    Owned<ZrGeoSurface> far(SquareRing(AcGePoint2d(60000, 0), 60001));  // covers near, beyond the range
    ZrSurfaceOverlap overlap;
    EXPECT_EQ(overlap.CommonArea(near.get(), far.get()), 0.0);
    EXPECT_EQ(overlap.CommonArea(far.get(), near.get()), 0.0);
    Owned<ZrGeoSurface> plane(Plane());
    EXPECT_EQ(overlap.CommonArea(far.get(), plane.get()), 0.0);
}

}  // namespace
