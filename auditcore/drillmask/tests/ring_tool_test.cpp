/*
 * Checks the ring calculator against values worked out by hand, first on loose shapes and then on
 * surfaces and flashes of a small test board. Each call hands CalculateRing an outer and an inner
 * item and reads back a code and, on 0, a RingInfo with the ring and the two points it lies
 * between. Code -1 refuses a pair and -2 says that no outline edge was found within the search
 * limit. Calls that pass board entities need both layers set on the tool beforehand, while calls
 * on loose shapes do without them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Shapes are given back through Release, not delete, so the unique_ptr needs this deleter. The
// tests lend the tool raw pointers with get() and keep ownership themselves.
struct ShapeDeleter {
    void operator()(ZrGeoShape* s) const { s->Release(); }
};
using Shape = std::unique_ptr<ZrGeoShape, ShapeDeleter>;

Shape Circle(double x, double y, double r) { return Shape(ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(x, y), r))); }
// The last argument is the half width: a stroke along y = 0 with w = 0.5 covers y from -0.5 to
// 0.5, which the expected rings below rely on.
Shape Seg(double x1, double y1, double x2, double y2, double w) {
    return Shape(ZrGeoShape::Create(new ZrGeoSeg(AcGePoint2d(x1, y1), AcGePoint2d(x2, y2), w)));
}
// Corners are given in order round the outline. An empty list is accepted too and gives a quad
// without corners, which one of the rows below needs.
Shape Quad(std::vector<AcGePoint2d> pts) {
    ZrGeoQuad* q = ZrGeoQuad::Create();
    q->m_points = std::move(pts);
    return Shape(ZrGeoShape::Create(q));
}
// The arguments are two opposite corners, x and y of each in turn, unlike BoundBox, which takes
// both x limits before the y limits.
Shape Rect(double x0, double y0, double x1, double y1) {
    return Quad({AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)});
}

// With a common centre every direction is equally near, so the points are fixed by convention:
// both lie to the right of the centre, fst on the pad at 3 + 0.5 and snd on the drill at 3 + 0.2.
TEST(RingTool, CentredDrillInRoundPad) {
    CalculatRingTool tool;
    Shape pad = Circle(3, 4, 0.5), drill = Circle(3, 4, 0.2);
    RingInfo info;
    ASSERT_EQ(tool.CalculateRing(pad.get(), drill.get(), info), 0);
    EXPECT_NEAR(info.ring, 0.3, 1e-12);
    EXPECT_NEAR(info.fst.x, 3.5, 1e-12);
    EXPECT_NEAR(info.fst.y, 4, 1e-12);
    EXPECT_NEAR(info.snd.x, 3.2, 1e-12);
    EXPECT_NEAR(info.snd.y, 4, 1e-12);
}

// Each row: an outer and an inner shape of the kinds the closed-form cases
// handle, with the expected code and ring.
struct Case {
    const char* name;
    // Factories instead of finished shapes: Shape can only be moved, and an initializer list has
    // to copy its rows into the vector.
    std::function<Shape()> outer, inner;
    int code;
    // Compared only when the code is 0; the refused rows hold a 0 that nothing reads.
    double ring;
};

// Contact is treated differently by kind. The circle at 0.6 with radius 0.4 just reaches the outer
// radius 1 and is refused, while the stroke at 0.3 with half width 0.2 just reaches the outer half
// width 0.5 and is accepted with ring 0. For the square in the circle the corner decides: it lies
// hypot(0.3, 0.3) = sqrt(0.18) from the centre.
TEST(RingTool, ClosedFormPairs) {
    const std::vector<Case> cases = {
        {"offset circle", [] { return Circle(0, 0, 1); }, [] { return Circle(0.3, 0, 0.2); }, 0, 0.5},
        {"circle touching from inside", [] { return Circle(0, 0, 1); }, [] { return Circle(0.6, 0, 0.4); }, -1, 0},
        {"slot in circle", [] { return Circle(0, 0, 1); }, [] { return Seg(-0.2, 0, 0.5, 0, 0.1); }, 0, 0.4},
        {"square in circle", [] { return Circle(0, 0, 1); }, [] { return Rect(-0.3, -0.3, 0.3, 0.3); }, 0,
         1 - std::sqrt(0.18)},
        {"circle in stroke", [] { return Seg(0, 0, 4, 0, 0.5); }, [] { return Circle(2, 0.1, 0.2); }, 0, 0.2},
        {"stroke in stroke, zero ring", [] { return Seg(0, 0, 4, 0, 0.5); }, [] { return Seg(1, 0.3, 3, 0.3, 0.2); },
         0, 0},
        {"stroke poking out of stroke", [] { return Seg(0, 0, 4, 0, 0.5); },
         [] { return Seg(1, 0.35, 3, 0.2, 0.2); }, -1, 0},
        {"square in stroke", [] { return Seg(0, 0, 4, 0, 0.5); }, [] { return Rect(1, -0.2, 1.4, 0.2); }, 0, 0.3},
        {"circle in rectangle", [] { return Rect(0, 0, 2, 1); }, [] { return Circle(1, 0.4, 0.2); }, 0, 0.2},
        // Nearer slot end to the nearest pad edge, less the slot's half width.
        {"slot in rectangular pad", [] { return Rect(0, 0, 3, 2); }, [] { return Seg(0.6, 1, 2, 1, 0.2); }, 0, 0.4},
        {"rectangle in rectangle", [] { return Rect(0, 0, 3, 2); }, [] { return Rect(0.5, 0.25, 2, 1); }, 0, 0.25},
        // The centre lies in the box of the diamond but outside the diamond.
        {"circle beside a diamond", [] { return Quad({{2, 0}, {4, 2}, {2, 4}, {0, 2}}); },
         [] { return Circle(0.5, 0.5, 0.1); }, -1, 0},
        // An inner corner outside the outer polygon but inside its box.
        {"quad corner outside a diamond", [] { return Quad({{2, 0}, {4, 2}, {2, 4}, {0, 2}}); },
         [] { return Rect(0.2, 0.2, 2, 2); }, -1, 0},
        {"quad without corners", [] { return Rect(0, 0, 3, 2); }, [] { return Quad({}); }, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatRingTool tool;
        Shape outer = c.outer(), inner = c.inner();
        RingInfo info;
        ASSERT_EQ(tool.CalculateRing(outer.get(), inner.get(), info), c.code);
        if (c.code == 0) {
            EXPECT_NEAR(info.ring, c.ring, 1e-9);
        }
    }
}

TEST(RingTool, InnerBoxOutsideOuterBoxFailsForEveryKindPair) {
    // Each kind reaches 0.5 to either side of dx; the stroke does so with 0.2 of length plus 0.3
    // of half width. Shifted by 0.4, the inner box ends at 0.9, beyond the outer 0.5, whichever
    // kinds are paired.
    const std::vector<std::function<Shape(double)>> kinds = {
        [](double dx) { return Circle(dx, 0, 0.5); },
        [](double dx) { return Seg(dx - 0.2, 0, dx + 0.2, 0, 0.3); },
        [](double dx) { return Rect(dx - 0.5, -0.5, dx + 0.5, 0.5); },
    };
    for (std::size_t a = 0; a < kinds.size(); ++a) {
        for (std::size_t b = 0; b < kinds.size(); ++b) {
            CalculatRingTool tool;
            Shape outer = kinds[a](0);
            Shape inner = kinds[b](0.4);  // shifted: its box pokes out on the right
            RingInfo info;
            EXPECT_EQ(tool.CalculateRing(outer.get(), inner.get(), info), -1) << a << "," << b;
        }
    }
}

TEST(RingTool, ArcAndVertexShapesAreNotHandled) {
    CalculatRingTool tool;
    Shape pad = Circle(0, 0, 5);
    // The arc has radius 1 and lies well within the pad of radius 5, so the first refusal comes
    // from its kind and not from its position.
    Shape arc(ZrGeoShape::Create(new ZrGeoArc(AcGePoint2d(1, 0), AcGePoint2d(0, 1), AcGePoint2d(0, 0), true, 0.1)));
    RingInfo info;
    EXPECT_EQ(tool.CalculateRing(pad.get(), arc.get(), info), -1);
    EXPECT_EQ(tool.CalculateRing(arc.get(), pad.get(), info), -1);
}

// Surface outers measure against the outline edges that the pad layer's
// index holds.
struct SurfaceBoard {
    TestBoard board;
    ZrLayerref* top;
    ZrLayerref* drl;
    ZrSurface* pad;
    SurfaceBoard() {
        top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        pad = board.AddRectRegion(top, BoundBox(0, 4, 0, 2));
    }
};

// Hole sizes are diameters: the near hole starts at 0.4 - 0.3 = 0.1 from the left edge. For a
// surface outer, fst lies on the drill and snd on the pad edge, the reverse of the round pad case
// above.
TEST(RingTool, SurfacePadWithinAndBeyondTheSearchLimit) {
    SurfaceBoard b;
    ZrFlash* near = b.board.AddHole(b.drl, AcGePoint2d(0.4, 1), 0.6);  // 0.1 from the left edge
    ZrFlash* far = b.board.AddHole(b.drl, AcGePoint2d(2, 1), 0.6);     // 0.7 from every edge
    CalculatRingTool tool;
    tool.firstLayer = b.top;
    tool.secondLayer = b.drl;
    RingInfo info;
    ASSERT_EQ(tool.CalculateRing(b.pad, near, info), 0);
    EXPECT_NEAR(info.ring, 0.1, 1e-9);
    EXPECT_NEAR(info.fst.x, 0.1, 1e-9);  // on the drill
    EXPECT_NEAR(info.snd.x, 0.0, 1e-9);  // on the pad edge
    // The hole is inside the pad, but no edge lies within the default limit, hence -2 and not -1.
    // Raising the limit to 1.0 on the same tool makes the 0.7 measurable.
    EXPECT_EQ(tool.CalculateRing(b.pad, far, info), -2);
    tool.searchLimit = 1.0;
    ASSERT_EQ(tool.CalculateRing(b.pad, far, info), 0);
    EXPECT_NEAR(info.ring, 0.7, 1e-9);
    // Limit 0: only edges whose boxes meet the drill's box.
    tool.searchLimit = 0;
    // The drill's box starts at x = 0.1 and the left edge is at x = 0, so even the near hole finds
    // no edge.
    EXPECT_EQ(tool.CalculateRing(b.pad, near, info), -2);
}

TEST(RingTool, SurfaceOuterFailures) {
    SurfaceBoard b;
    // Its left side lies at 0.3 - 0.3 = 0, exactly on the pad edge, and contact with a surface
    // edge is refused.
    ZrFlash* touching = b.board.AddHole(b.drl, AcGePoint2d(0.3, 1), 0.6);
    ZrFlash* hole = b.board.AddHole(b.drl, AcGePoint2d(3.7, 1), 0.4);
    CalculatRingTool tool;
    RingInfo info;
    // The same hole is refused until both layers are set and then succeeds on the last line, so
    // the missing layers alone cause these failures.
    EXPECT_EQ(tool.CalculateRing(b.pad, hole, info), -1);  // no layers
    tool.firstLayer = b.top;
    EXPECT_EQ(tool.CalculateRing(b.pad, hole, info), -1);  // one layer
    tool.secondLayer = b.drl;
    EXPECT_EQ(tool.CalculateRing(b.pad, touching, info), -1);
    EXPECT_EQ(tool.CalculateRing(b.pad, hole, info), 0);
}

TEST(RingTool, EntityFormNeedsOneDerivedShapeEach) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrFlash* pad = board.AddRoundPad(top, AcGePoint2d(1, 1), 1.0);
    ZrFlash* hole = board.AddHole(drl, AcGePoint2d(1, 1), 0.4);
    // The two points put two separate shapes into one symbol, so the flash made from it has no
    // single shape to measure.
    ZrSymbol* two = board.User(top, L"pair", {AcGePoint2d(-1, 0), AcGePoint2d(1, 0)}, 0.5);
    ZrFlash* twin = board.AddPad(top, AcGePoint2d(5, 5), two);
    CalculatRingTool tool;
    RingInfo info;
    EXPECT_EQ(tool.CalculateRing(static_cast<ZrEntity*>(pad), hole, info), -1);
    tool.firstLayer = top;
    tool.secondLayer = drl;
    ASSERT_EQ(tool.CalculateRing(static_cast<ZrEntity*>(pad), hole, info), 0);
    EXPECT_NEAR(info.ring, 0.3, 1e-9);
    EXPECT_EQ(tool.CalculateRing(static_cast<ZrEntity*>(twin), hole, info), -1);
}

TEST(RingTool, SegmentAndCircleAroundSurfaces) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrSurface* small = board.AddRectRegion(top, BoundBox(1, 2, -0.2, 0.2));
    // Extraction comes before the derived shapes are read; the count is asserted before element 0
    // is used.
    top->NetExtract(2.54e-4);
    ASSERT_EQ(small->GetDerivedShapes().size(), 1u);
    // Borrowed from the surface, so it is not wrapped in a Shape, which would release it.
    ZrGeoShape* inner = small->GetDerivedShapes()[0];
    CalculatRingTool tool;
    RingInfo info;
    Shape stroke = Seg(0, 0, 4, 0, 0.5);
    ASSERT_EQ(tool.CalculateRing(stroke.get(), inner, info), 0);
    // Half width 0.5 less the region's half height 0.2.
    EXPECT_NEAR(info.ring, 0.3, 1e-9);
    Shape disc = Circle(1.5, 0, 1);
    ASSERT_EQ(tool.CalculateRing(disc.get(), inner, info), 0);
    // The farthest region corners are 0.5 across and 0.2 up or down from the disc's centre.
    EXPECT_NEAR(info.ring, 1 - std::hypot(0.5, 0.2), 1e-9);
    Shape box = Rect(0, -1, 4, 1);
    ASSERT_EQ(tool.CalculateRing(box.get(), inner, info), 0);
    EXPECT_NEAR(info.ring, 0.8, 1e-9);
}

}  // namespace
