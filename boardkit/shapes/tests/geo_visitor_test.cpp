#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/tests/test_entity.h"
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
    ZrGeoShape* b = set.Add(new ZrGeoCircle(AcGePoint2d(12.5, 10), 0.4));  // same cells, apart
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
    EXPECT_TRUE(b->IsSearched());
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
