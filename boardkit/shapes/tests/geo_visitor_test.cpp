#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/tests/test_entity.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "boardkit/shapes/tests/geo_test_util.h"

namespace {

using entity_test::IndexHolder;

// Owns the shapes of a test and indexes them as a layer's shape index does.
struct ShapeSet {
    std::vector<ZrGeoShape*> shapes;
    IndexHolder index;
    ~ShapeSet() {
        for (ZrGeoShape* s : shapes) s->Release();
    }
    ZrGeoShape* Add(ZrGeo* geo, ZrEntity* source = nullptr) {
        shapes.push_back(ZrGeoShape::Create(geo));
        shapes.back()->SetSourceEntity(source);
        return shapes.back();
    }
    void Build() { entity_test::BuildIndex<ZrGeoInserter>(index.index, shapes); }
    bool AnySearched() const {
        for (ZrGeoShape* s : shapes) {
            if (s->IsSearched()) return true;
        }
        return false;
    }
};

TEST(ZrGeoShapeVisitorTest, EachShapeOncePerVisitorAndNoMarkAfterwards) {
    ShapeSet set;
    ZrGeoShape* pour = set.Add(geo_test::SquareRing(AcGePoint2d(50, 50), 60));  // in every cell
    ZrGeoShape* pad = set.Add(new ZrGeoCircle(AcGePoint2d(10, 10), 1));
    set.Build();
    std::vector<ZrGeoShape*> result;
    {
        ZrGeoShapeVisitor v;
        v.SetResult(&result);
        set.index->SearchData(BoundBox(-20, 120, -20, 120), &v);
        EXPECT_EQ(result, (std::vector<ZrGeoShape*>{pour, pad}));
        EXPECT_EQ(v.GetCollected(), result);
        set.index->SearchData(BoundBox(-20, 120, -20, 120), &v);
        EXPECT_EQ(result.size(), 2u);
    }
    // The destructor clears the marks and leaves the caller's list alone.
    EXPECT_FALSE(set.AnySearched());
    EXPECT_EQ(result.size(), 2u);
    ZrGeoShapeVisitor fresh;
    fresh.SetResult(&result);
    set.index->SearchData(BoundBox(5, 15, 5, 15), &fresh);
    EXPECT_EQ(result, (std::vector<ZrGeoShape*>{pour, pad, pour, pad}));
    // A second visitor living at the same time skips what the first marked.
    ZrGeoShapeVisitor second;
    set.index->SearchData(BoundBox(5, 15, 5, 15), &second);
    EXPECT_TRUE(second.GetCollected().empty());
}

TEST(ZrGeoShapeVisitorTest, PointSearchTakesShapesAtMostTheToleranceAway) {
    ShapeSet set;
    ZrGeoShape* disc = set.Add(new ZrGeoCircle(AcGePoint2d(0, 0), 1));                     // 2 from (3, 0)
    ZrGeoShape* line = set.Add(new ZrGeoSeg(AcGePoint2d(6, -5), AcGePoint2d(6, 5), 0.5));  // 2.5
    set.Build();
    struct Case {
        double tolerance;
        std::vector<ZrGeoShape*> expected;
    };
    for (const Case& c : {Case{2.0, {disc}}, Case{std::nextafter(2.0, 0.0), {}}, Case{2.5, {disc, line}}}) {
        std::vector<ZrGeoShape*> result;
        {
            PointSearchGeoVisitor v;
            v.SetPoint(AcGePoint2d(3, 0));
            v.SetTolerance(c.tolerance);
            v.SetResult(&result);
            const double t = c.tolerance;
            set.index->SearchData(BoundBox(3 - t, 3 + t, -t, t), &v);
        }
        EXPECT_EQ(result, c.expected) << c.tolerance;
        EXPECT_FALSE(set.AnySearched());
    }
}

TEST(ZrGeoShapeVisitorTest, BoxSearchTakesTouchingBoxes) {
    ShapeSet set;
    ZrGeoShape* a = set.Add(new ZrGeoCircle(AcGePoint2d(10, 10), 1));      // 9..11
    ZrGeoShape* b = set.Add(new ZrGeoCircle(AcGePoint2d(12.5, 10), 0.4));  // near, apart
    set.Add(new ZrGeoCircle(AcGePoint2d(90, 90), 1));
    set.Build();
    std::vector<ZrGeoShape*> result;
    BoxSearchGeoVisitor v;
    EXPECT_FALSE(v.GetBox().IsValid());
    const BoundBox q(11, 12, 7, 9);  // touches a's box at a corner only
    v.SetBox(q);
    v.SetResult(&result);
    set.index->SearchData(q, &v);
    EXPECT_EQ(result, (std::vector<ZrGeoShape*>{a}));
    // b's box misses the query, so the index does not hand it over.
    EXPECT_FALSE(b->IsSearched());
}

// A layer-sized index: 100,000 short strokes on a 200 mm board, searched by
// point and by box; every answer equals the brute-force one, each shape once.
TEST(ZrGeoShapeVisitorTest, LayerSizedIndexAnswersPointAndBoxSearches) {
    ShapeSet set;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 200), off(-0.7, 0.7), half(0.05, 0.15);
    for (int i = 0; i < 100000; ++i) {
        const AcGePoint2d a(pos(rng), pos(rng));
        set.Add(new ZrGeoSeg(a, AcGePoint2d(a.x + off(rng), a.y + off(rng)), half(rng)));
    }
    set.Build();
    std::uniform_real_distribution<double> size(0.1, 3);
    for (int k = 0; k < 40; ++k) {
        const AcGePoint2d p(pos(rng), pos(rng));
        const double t = size(rng);
        std::vector<ZrGeoShape*> byPoint, byBox;
        {
            PointSearchGeoVisitor v;
            v.SetPoint(p);
            v.SetTolerance(t);
            v.SetResult(&byPoint);
            set.index->SearchData(BoundBox(p.x - t, p.x + t, p.y - t, p.y + t), &v);
        }
        {
            BoxSearchGeoVisitor b;
            b.SetBox(BoundBox(p.x - t, p.x + t, p.y - t, p.y + t));
            b.SetResult(&byBox);
            set.index->SearchData(b.GetBox(), &b);
        }
        std::set<ZrGeoShape*> nearPoint, inBox;
        for (ZrGeoShape* s : set.shapes) {
            AcGePoint2d q;
            if (s->GetGeoRef()->DistanceToPoint(p, q) <= t) nearPoint.insert(s);
            if (s->GetBoundBox().IsOverLap(BoundBox(p.x - t, p.x + t, p.y - t, p.y + t))) inBox.insert(s);
        }
        EXPECT_EQ(byPoint.size(), nearPoint.size());
        EXPECT_EQ(std::set<ZrGeoShape*>(byPoint.begin(), byPoint.end()), nearPoint);
        EXPECT_EQ(byBox.size(), inBox.size());
        EXPECT_EQ(std::set<ZrGeoShape*>(byBox.begin(), byBox.end()), inBox);
    }
    EXPECT_FALSE(set.AnySearched());
}

TEST(ZrGeoShapeVisitorTest, InterruptedVisitorReceivesNothingAndReleaseDeletes) {
    ShapeSet set;
    set.Add(new ZrGeoCircle(AcGePoint2d(0, 0), 1));
    set.Build();
    std::vector<ZrGeoShape*> result;
    BoxSearchGeoVisitor* v = new BoxSearchGeoVisitor();
    v->SetBox(BoundBox(-5, 5, -5, 5));
    v->SetResult(&result);
    v->setIsInterrupt(true);
    set.index->SearchData(BoundBox(-5, 5, -5, 5), v);
    EXPECT_TRUE(result.empty());
    EXPECT_FALSE(set.AnySearched());
    v->setIsInterrupt(false);
    set.index->SearchData(BoundBox(-5, 5, -5, 5), v);
    EXPECT_EQ(result.size(), 1u);
    v->Release();
    EXPECT_FALSE(set.AnySearched());
    ZrGeoShapeVisitor::Release(nullptr);
}

}  // namespace

namespace include_test {

using entity_test::Entities;
using geo_test::SquareRing;

// A surface that counts the area computations asked of it.
class CountingSurface : public ZrGeoSurface {
public:
    explicit CountingSurface(int& n) : conversions(n) {}
    ZrGeoSurface* TransToSurface() override {
        ++conversions;
        return ZrGeoSurface::TransToSurface();
    }
    int& conversions;
};

// An axis-aligned rectangle surface x0..x1 by y0..y1 with an optional
// rectangular hole.
template <class S = ZrGeoSurface, class... A>
ZrGeoSurface* Rect(BoundBox r, BoundBox hole = BoundBox(), A&... args) {
    ZrGeoSurface* s = new S(args...);
    s->AppendLoop(RectangleToLoop(r.Center(), r.Width(), r.Height(), true));
    if (hole.IsValid()) s->AppendLoop(RectangleToLoop(hole.Center(), hole.Width(), hole.Height(), false));
    return s;
}

// The target square 0..10 by 0..10 (a pad), its surface and area, and an
// index over the target and the candidates.
struct Fixture {
    Fixture() {
        pad = sources.Add({}, ENTITY_FLASH);
        pour = sources.Add({}, ENTITY_SURFACE);
        line = sources.Add({}, ENTITY_SEG);
    }
    ~Fixture() { ZrGeo::Release(targetSurface); }
    void Target(ZrGeo* geo) {
        target = set.Add(geo, pad);
        targetSurface = geo->TransToSurface();
        area = targetSurface->GetArea();
    }
    // Runs a fresh visitor over the target's box and returns what it
    // included; no mark is left afterwards.
    std::vector<ZrGeoShape*> Included(bool stopAtFirst = false, double ratio = 0.99) {
        set.Build();
        std::vector<ZrGeoShape*> out;
        {
            IncludeSearchGeoVisitor v;
            EXPECT_EQ(v.GetRatio(), 0.99);
            v.SetTargetShape(target);
            v.SetTargetSurface(targetSurface);
            v.SetTargetArea(area);
            v.SetStopAtFirst(stopAtFirst);
            v.SetRatio(ratio);
            std::vector<ZrGeoShape*> result;
            v.SetResult(&result);
            set.index->SearchData(targetSurface->GetBoundBox(), &v);
            out = v.GetIncluded();
            EXPECT_TRUE(result.empty());
            collected = v.GetCollected();
            EXPECT_EQ(v.IsInterrupt(), stopAtFirst && !out.empty());
        }
        EXPECT_FALSE(set.AnySearched());
        return out;
    }
    Entities sources;
    entity_test::TestEntity *pad, *pour, *line;
    ShapeSet set;
    ZrGeoShape* target = nullptr;
    ZrGeoSurface* targetSurface = nullptr;
    double area = 0;
    std::vector<ZrGeoShape*> collected;
};

const BoundBox kCover(-1, 11, -1, 11);

TEST(IncludeSearchGeoVisitorTest, CoverageMustExceedTheRatio) {
    Fixture f;
    f.Target(Rect(BoundBox(0, 10, 0, 10)));
    ZrGeoShape* whole = f.set.Add(Rect(kCover), f.pour);
    ZrGeoShape* most = f.set.Add(Rect(kCover, BoundBox(2, 2.5, 2, 3)), f.pad);  // 99.5 %
    f.set.Add(Rect(kCover, BoundBox(2, 3.5, 2, 3)), f.pad);                     // 98.5 %
    f.set.Add(Rect(kCover, BoundBox(-0.5, 10.5, -0.5, 10.5)), f.pad);           // around it
    EXPECT_EQ(f.Included(), (std::vector<ZrGeoShape*>{whole, most}));
    EXPECT_NEAR(f.area, 100, 1e-9);
}

TEST(IncludeSearchGeoVisitorTest, CoverageExactlyAtTheRatioIsNotEnough) {
    Fixture f;
    f.Target(Rect(BoundBox(0, 10, 0, 10)));
    ZrGeoSurface* candidate = Rect(kCover, BoundBox(2, 3, 2, 3));  // 99 %
    ZrGeoShape* shape = f.set.Add(candidate, f.pad);
    // The share the visitor will compute, found the same way.
    std::vector<ZrGeoSurface*> common;
    ZrGeoSurface* copy = candidate->TransToSurface();
    SurfaceIntersection(f.targetSurface, copy, common);
    double a = 0;
    for (ZrGeoSurface* s : common) {
        a += s->GetArea();
        s->Release();
    }
    copy->Release();
    const double share = a / f.area;
    EXPECT_NEAR(share, 0.99, 1e-5);  // up to the integer grid of the intersection
    EXPECT_TRUE(f.Included(false, share).empty());
    EXPECT_EQ(f.Included(false, std::nextafter(share, 0.0)), (std::vector<ZrGeoShape*>{shape}));
}

TEST(IncludeSearchGeoVisitorTest, OnlyPadsAndSurfacesWhoseBoxHoldsTheTargetAreMeasured) {
    Fixture f;
    f.Target(Rect(BoundBox(0, 10, 0, 10)));
    int conversions = 0;
    // 99.5 % covered, but its box starts inside the target's box.
    f.set.Add(Rect<CountingSurface>(BoundBox(0.05, 11, -1, 11), BoundBox(), conversions), f.pad);
    // Full cover, but from a line, from no feature, or as a surface edge.
    f.set.Add(Rect<CountingSurface>(kCover, BoundBox(), conversions), f.line);
    f.set.Add(Rect<CountingSurface>(kCover, BoundBox(), conversions), nullptr);
    ZrGeoSurface* edged = Rect(BoundBox(-2, 12, -2, 12));
    std::vector<ZrGeoShape*> edges;
    edged->CallSubShapes(edges);
    for (ZrGeoShape* e : edges) {
        e->SetSourceEntity(f.pour);
        f.set.shapes.push_back(e);
    }
    EXPECT_TRUE(f.Included().empty());
    EXPECT_EQ(conversions, 0);
    // The sub-shapes belong to their surface.
    f.set.shapes.resize(f.set.shapes.size() - edges.size());
    edged->Release();
    // The target covers itself but is never taken, nor marked.
    EXPECT_EQ(std::count(f.collected.begin(), f.collected.end(), f.target), 0);
}

TEST(IncludeSearchGeoVisitorTest, TwoCirclesCompareCentresStrictly) {
    Fixture f;
    f.Target(new ZrGeoCircle(AcGePoint2d(50, 50), 1));
    ZrGeoShape* inside = f.set.Add(new ZrGeoCircle(AcGePoint2d(50.5, 50), 2), f.pad);
    f.set.Add(new ZrGeoCircle(AcGePoint2d(51, 50), 2), f.pad);  // touches inside: 1 is not below 1
    f.set.Add(new ZrGeoCircle(AcGePoint2d(50, 50), 1), f.pad);  // concentric, same radius
    EXPECT_EQ(f.Included(), (std::vector<ZrGeoShape*>{inside}));
}

TEST(IncludeSearchGeoVisitorTest, StopAtFirstEndsTheSearch) {
    Fixture f;
    f.Target(Rect(BoundBox(0, 10, 0, 10)));
    std::vector<ZrGeoShape*> pads;
    for (int i = 0; i < 3; ++i) pads.push_back(f.set.Add(SquareRing(AcGePoint2d(5, 5), 6 + i), f.pad));
    EXPECT_EQ(f.Included(), pads);
    const std::vector<ZrGeoShape*> first = f.Included(true);
    ASSERT_EQ(first.size(), 1u);
    // Nothing after the first cover is even marked.
    EXPECT_EQ(f.collected.back(), first[0]);
}

}  // namespace include_test
