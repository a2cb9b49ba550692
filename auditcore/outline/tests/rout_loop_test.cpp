/*
 * Checks the helpers that derive a net's half width and boxes from its strokes and loops, turn a
 * RoutLoop into a ZrGeoLoop, and chain nets through their embedded links. Several results are
 * stored in the net, so the order of calls matters: a later call may return the stored value or a
 * box that another helper replaced. Where strokes are used, Strokes is declared before the net, so
 * it is destroyed after the net that points to its shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Owns the shapes a net borrows.
struct Strokes {
    std::vector<ZrGeoShape*> shapes;
    ~Strokes() {
        for (ZrGeoShape* s : shapes) s->Release();
    }
    ZrGeoShape* Seg(double x0, double y0, double x1, double y1, double h) {
        shapes.push_back(ZrGeoShape::Create(new ZrGeoSeg(AcGePoint2d(x0, y0), AcGePoint2d(x1, y1), h)));
        return shapes.back();
    }
};

// The cast is unchecked, so pass only shapes whose geometry is a ZrGeoSeg, such as those made by
// Strokes::Seg.
double SegHalfWidth(ZrGeoShape* s) { return static_cast<ZrGeoSeg*>(s->GetGeoRef())->GetHalfWidth(); }

// Half widths in mm and the expected dominant width; the result comes back
// on the micro-inch grid, so it matches within half a micro-inch. Strokes
// thinner than 0.0127 are raised to it.
struct HalfWidthCase {
    const char* name;
    std::vector<double> widths;
    double expected;
};

TEST(RoutNetHalfWidth, DominantBucketTiesAndThinStrokes) {
    const std::vector<HalfWidthCase> cases = {
        {"single width", {0.8, 0.8}, 0.8},
        {"majority wins", {0.5, 0.8, 0.8}, 0.8},
        {"tie keeps the smaller", {0.8, 0.5, 0.8, 0.5}, 0.5},
        {"only thin strokes fall back", {0.005}, 0.0762},
        {"several thin widths fall back", {0.005, 0.001}, 0.0762},
        {"thin strokes are ignored and raised", {0.005, 0.005, 0.005, 1.0}, 1.0},
        {"no strokes at all", {}, 0.0762},
    };
    for (const auto& c : cases) {
        Strokes st;
        RoutNet net;
        for (size_t i = 0; i < c.widths.size(); ++i) net.shapes.push_back(st.Seg(i, 0, i + 1, 0, c.widths[i]));
        // A micro-inch is 2.54e-5 mm, so half a grid step is 1.27e-5, just under this tolerance.
        EXPECT_NEAR(RoutNetHalfWidth(&net), c.expected, 1.3e-5) << c.name;
        EXPECT_NEAR(net.halfWidth, RoutNetHalfWidth(&net), 0) << c.name;
        const bool thinPresent = std::any_of(c.widths.begin(), c.widths.end(), [](double w) { return w < 0.0127; });
        for (size_t i = 0; i < c.widths.size(); ++i) {
            // Thin strokes take the net's dominant width, not the 0.0127 limit: with three strokes
            // of 0.005 and one of 1.0, all end at about 1.0. The others must keep their width
            // exactly.
            const double want = (c.widths[i] < 0.0127 && thinPresent) ? net.halfWidth : c.widths[i];
            EXPECT_EQ(SegHalfWidth(net.shapes[i]), want) << c.name << " stroke " << i;
        }
    }
}

TEST(RoutNetHalfWidth, CachedOncePositive) {
    Strokes st;
    RoutNet net;
    net.shapes.push_back(st.Seg(0, 0, 1, 0, 0.5));
    const double first = RoutNetHalfWidth(&net);
    EXPECT_NEAR(first, 0.5, 1.3e-5);
    // Changing a stroke after the first call has no effect on the result, which stays at about
    // 0.5.
    static_cast<ZrGeoSeg*>(net.shapes[0]->GetGeoRef())->SetHalfWidth(0.9);
    EXPECT_EQ(RoutNetHalfWidth(&net), first);
}

TEST(RoutNetBoxes, ShapeBoxStaysWhileLoopBoxReplacesTheNetBox) {
    Strokes st;
    RoutNet net;
    net.shapes.push_back(st.Seg(0, 0, 10, 0, 1.0));
    // The stroke runs from x = 0 to 10 and its half width of 1 widens the box on every side,
    // giving -1..11 by -1..1.
    const BoundBox shapes = RoutNetBox(&net);
    EXPECT_DOUBLE_EQ(shapes.minx, -1.0);
    EXPECT_DOUBLE_EQ(shapes.maxy, 1.0);
    RoutLoop* loop = CreateRoutLoop();
    loop->points = {{2, -0.5}, {8, -0.5}, {8, 0.5}, {2, 0.5}};
    net.loops.push_back(loop);
    // This call also changes what RoutNetBox returns: its maxx drops from 11 to 8, while
    // RoutNetShapeBox still reports 11.
    const BoundBox loops = RoutNetLoopBox(&net);
    EXPECT_DOUBLE_EQ(loops.minx, 2.0);
    EXPECT_DOUBLE_EQ(RoutNetBox(&net).maxx, 8.0);
    EXPECT_DOUBLE_EQ(RoutNetShapeBox(&net).maxx, 11.0);
}

TEST(RoutLoop, GeoLoopFollowsThePointsAndEmptyStaysEmpty) {
    RoutLoop loop;
    // The caller must release the returned loop, hence the deleter. A loop without points still
    // yields an object, which is empty.
    std::unique_ptr<ZrGeoLoop, void (*)(ZrGeoLoop*)> empty(RoutLoopToGeoLoop(&loop), [](ZrGeoLoop* l) { l->Release(); });
    EXPECT_TRUE(empty->IsEmpty());
    // The first point is not repeated at the end; three points give three vertices and an area of
    // 4 * 3 / 2 = 6.
    loop.points = {{0, 0}, {4, 0}, {4, 3}};
    std::unique_ptr<ZrGeoLoop, void (*)(ZrGeoLoop*)> g(RoutLoopToGeoLoop(&loop), [](ZrGeoLoop* l) { l->Release(); });
    EXPECT_EQ(g->GetVertexCount(), 3);
    EXPECT_NEAR(g->GetArea(), 6.0, 1e-9);
    const BoundBox b = RoutLoopBox(&loop);
    EXPECT_DOUBLE_EQ(b.maxx, 4.0);
    EXPECT_DOUBLE_EQ(b.maxy, 3.0);
}

// The hand-over list runs through the nets' links.
TEST(RoutNet, LinksIntoAHandOverList) {
    list_head head;
    list_init(&head);
    RoutNet a, b;
    // An unlinked net's link points to itself.
    EXPECT_EQ(a.links.next, &a.links);
    list_add_tail(&a.links, &head);
    list_add_tail(&b.links, &head);
    // FromLink is valid only for links embedded in a net, so a walk must stop at head, which
    // belongs to none.
    EXPECT_EQ(RoutNet::FromLink(head.next), &a);
    EXPECT_EQ(RoutNet::FromLink(head.next->next), &b);
}

}  // namespace
