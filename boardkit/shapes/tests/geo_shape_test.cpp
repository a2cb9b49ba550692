/*
 * Checks how a shape wraps a geometry and how the geometry answers box, point and distance
 * queries. A shape holds flag bits, net ids and a list link, hands its box and distance questions
 * to the geometry it owns, and frees that geometry when it dies. The geometry caches its bounding
 * box behind a dirty flag, so the order of change, mark and query decides which box a caller sees.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geo_test_util.h"

using namespace geo_test;

namespace {

TEST(ZrGeoShapeTest, NewShapeCarriesPositiveAndDeadCopperOnly) {
    ZrGeoShape* s = ZrGeoShape::Create(ZrGeoCircle::Create());
    // By the bit table of the next test this is bit 0 plus bit 11, 1 + 2048 = 2049.
    EXPECT_EQ(s->GetFlags(), ZrGeoShape::kPositive | ZrGeoShape::kDeadCopper);
    EXPECT_TRUE(s->IsPositive());
    EXPECT_TRUE(s->IsDeadCopper());
    EXPECT_FALSE(s->IsSelected() || s->IsHighLight() || s->IsShow() || s->IsSearched() || s->IsFlaged() ||
                 s->IsFlaged2() || s->IsViaPad() || s->IsViaBlockPad() || s->IsBeInclude() || s->IsOpenPad());
    EXPECT_EQ(s->GetNetId(), 0);
    EXPECT_EQ(s->GetBoardNetId(), 0);
    EXPECT_EQ(s->GetSourceEntity(), nullptr);
    EXPECT_EQ(s->GetParentGeoShape(), nullptr);
    // The link starts as a list of its own and leads back to the shape.
    EXPECT_EQ(s->GetLink()->next, s->GetLink());
    EXPECT_EQ(s->GetLink()->prev, s->GetLink());
    EXPECT_EQ(ZrGeoShape::FromLink(s->GetLink()), s);
    s->Release();
}

TEST(ZrGeoShapeTest, EachSetterChangesOnlyItsBit) {
    struct Mark {
        void (ZrGeoShape::*set)(bool);
        bool (ZrGeoShape::*get)() const;
        int bit;
    } marks[] = {
        {&ZrGeoShape::SetPositive, &ZrGeoShape::IsPositive, 0},
        {&ZrGeoShape::SetSelected, &ZrGeoShape::IsSelected, 1},
        {&ZrGeoShape::SetHighLight, &ZrGeoShape::IsHighLight, 2},
        {&ZrGeoShape::SetShow, &ZrGeoShape::IsShow, 3},
        {&ZrGeoShape::SetSearched, &ZrGeoShape::IsSearched, 4},
        {&ZrGeoShape::SetFlaged, &ZrGeoShape::IsFlaged, 5},
        {&ZrGeoShape::SetFlaged2, &ZrGeoShape::IsFlaged2, 6},
        {&ZrGeoShape::SetViaPad, &ZrGeoShape::IsViaPad, 7},
        {&ZrGeoShape::SetViaBlockPad, &ZrGeoShape::IsViaBlockPad, 8},
        {&ZrGeoShape::SetBeInclude, &ZrGeoShape::IsBeInclude, 9},
        {&ZrGeoShape::SetOpenPad, &ZrGeoShape::IsOpenPad, 10},
        {&ZrGeoShape::SetIsDeadCopper, &ZrGeoShape::IsDeadCopper, 11},
    };
    // Each row gets a fresh shape, so a bit left by one setter cannot hide a fault in another.
    // Setting twice shows that the setter assigns rather than toggles. For bit 1 the flags go
    // 2049, 2051, 2049; for bit 0, which starts set, they go 2049, 2049, 2048.
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.bit);
        ZrGeoShape s;
        const std::uint32_t initial = s.GetFlags();
        const std::uint32_t bit = 1u << m.bit;
        (s.*m.set)(true);
        (s.*m.set)(true);
        EXPECT_EQ(s.GetFlags(), initial | bit);
        EXPECT_TRUE((s.*m.get)());
        (s.*m.set)(false);
        EXPECT_EQ(s.GetFlags(), initial & ~bit);
        EXPECT_FALSE((s.*m.get)());
    }
}

TEST(ZrGeoShapeTest, ShapeWithoutGeometry) {
    ZrGeoShape s;
    EXPECT_FALSE(s.GetBoundBox().IsValid());
    // Even a box this large connects with nothing, because there is no geometry box to compare it
    // with.
    EXPECT_FALSE(s.ConnectWithBoundbox(BoundBox(-1e9, 1e9, -1e9, 1e9)));
    ZrGeoShape other;
    EXPECT_EQ(s.DistanceTo(&other), HUGE_VAL);
}

TEST(ZrGeoShapeTest, ReleaseFreesTheGeometryOnce) {
    int destroyed = 0;
    // The shape owns its geometry, so one Release on the shape must run the geometry's destructor.
    ZrGeoShape::Create(new Counted<ZrGeoCircle>(destroyed))->Release();
    EXPECT_EQ(destroyed, 1);
    {
        // A shape on the stack is never released; its destructor has to free the geometry handed
        // over by SetGeoRef.
        ZrGeoShape s;
        s.SetGeoRef(new Counted<ZrGeoCircle>(destroyed));
    }
    EXPECT_EQ(destroyed, 2);
    ZrGeoShape::Release(nullptr);
    ZrGeo::Release(nullptr);
}

TEST(ZrGeoShapeTest, DistanceAndBoxComeFromTheGeometry) {
    ZrGeoShape* a = ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(0, 0), 1));
    ZrGeoShape* b = ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(5, 0), 2));
    // The centres are 5 apart, and taking off the radii 1 and 2 leaves 2.
    EXPECT_DOUBLE_EQ(a->DistanceTo(b), 2);
    EXPECT_DOUBLE_EQ(b->GetBoundBox().minx, 3);
    EXPECT_TRUE(b->ConnectWithBoundbox(BoundBox(7, 8, 0, 1)));  // touching counts
    a->Release();
    b->Release();
}

TEST(ZrGeoTest, BoxTestsCountTouching) {
    ZrGeoCircle c(AcGePoint2d(0, 0), 1);
    EXPECT_TRUE(c.IntersectWith(BoundBox(1, 2, 0, 1)));
    // The two boxes share just the corner (-1, -1), which the circle itself does not reach: the
    // test compares boxes, not outlines.
    EXPECT_TRUE(c.ConnectWithBoundbox(BoundBox(-3, -1, -3, -1)));
    EXPECT_FALSE(c.IntersectWith(BoundBox(1.0000001, 2, 0, 1)));
    // The x ranges touch at -1, but y starts at 1.5 above the circle's 1. Both axes must meet.
    EXPECT_FALSE(c.ConnectWithBoundbox(BoundBox(-3, -1, 1.5, 2)));
}

TEST(ZrGeoTest, PointTouchIsStrict) {
    ZrGeoCircle c(AcGePoint2d(0, 0), 1);
    // The point is 1.5 - 1 = 0.5 from the circle, and a distance equal to the tolerance does not
    // count, unlike touching boxes.
    EXPECT_FALSE(c.IsPointTouch(AcGePoint2d(1.5, 0), 0.5));
    EXPECT_TRUE(c.IsPointTouch(AcGePoint2d(1.5, 0), 0.5000001));
}

TEST(ZrGeoTest, BoxCacheFollowsTheDirtyFlag) {
    ZrGeoCircle c(AcGePoint2d(0, 0), 1);
    EXPECT_TRUE(c.IsDirty());
    // Asking for the box computes it and clears the flag, which is why the flag is read before and
    // after this call.
    EXPECT_DOUBLE_EQ(c.GetBoundBox().maxx, 1);
    EXPECT_FALSE(c.IsDirty());
    // A plain setter leaves the cached box in place...
    c.SetRadius(2);
    EXPECT_DOUBLE_EQ(c.GetBoundBox().maxx, 1);
    // ...until the caller marks it.
    c.SetDirty(true);
    EXPECT_DOUBLE_EQ(c.GetBoundBox().maxx, 2);

    // Moving operations mark it themselves.
    ZrGeoSeg s(AcGePoint2d(0, 0), AcGePoint2d(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(s.GetBoundBox().maxx, 1.5);
    s.Offset(10, 1);
    // Read the flag before the next box query, which would clear it.
    EXPECT_TRUE(s.IsDirty());
    const BoundBox b = s.GetBoundBox();
    EXPECT_DOUBLE_EQ(b.minx, 9.5);
    EXPECT_DOUBLE_EQ(b.maxy, 1.5);
    EXPECT_TRUE(PointNear(s.GetEndPoint(), 11, 1));

    // Copies carry the cache and the flag.
    ZrGeoSeg copy = s;
    // The source's box was computed just above, so its flag was clear when it was copied.
    EXPECT_FALSE(copy.IsDirty());
    EXPECT_DOUBLE_EQ(copy.GetBoundBox().minx, 9.5);
}

}  // namespace
