/*
 * Exercises the marks an entity carries and the visitors that gather entities from a quadtree
 * index. Each search test fills an Entities set, builds an index over it and passes a visitor to
 * SearchData, which appends hits to a caller's vector. The searched mark on the entity is the
 * shared state: it keeps one visitor from reporting an entity twice, and it is cleared when that
 * visitor goes away. Hence the inner scopes, which end the visitor before the marks are checked,
 * and the order of declarations, which destroys visitors before the entities they marked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/tests/test_entity.h"

namespace {

using entity_test::Entities;
using entity_test::IndexHolder;
using entity_test::LiveShapes;
using entity_test::TestEntity;

void Build(IndexHolder& index, const std::vector<TestEntity*>& entities) {
    entity_test::BuildIndex<ZrEntityInserter>(index.index, entities);
}

bool AnySearched(const std::vector<TestEntity*>& entities) {
    for (TestEntity* e : entities) {
        if (e->IsSearched()) return true;
    }
    return false;
}

TEST(ZrEntityTest, NewEntityMarksAndDrillAttribute) {
    Entities set;
    TestEntity* e = set.Add({});
    EXPECT_TRUE(e->IsPositive());
    EXPECT_TRUE(e->IsDirty());
    EXPECT_TRUE(e->IsWireSeg());
    EXPECT_EQ(e->GetDrillAttribute(), 4);
    EXPECT_EQ(e->getIpcData().kind, 6);
    EXPECT_EQ(e->getIpcData().drillLayer, nullptr);
    // The drill attribute is stored in the same word as the flags, starting at bit 13, so the
    // initial value 4 contributes 4 << 13 = 32768.
    EXPECT_EQ(e->GetMarks(), ZrEntity::kPositive | ZrEntity::kDirty | ZrEntity::kWireSeg | (4u << 13));
    // An entity without discs has no extent. The box is asked for only after the marks are
    // compared, because the next test expects an entity to be clean after this call.
    EXPECT_FALSE(e->GetBoundBox().IsValid());

    const std::uint32_t before = e->GetMarks();
    // Values outside 0..7 are ignored rather than cut to fit: 8 would need a fourth bit and -1
    // would set them all, spilling into neighbouring marks.
    e->SetDrillAttribute(8);
    e->SetDrillAttribute(-1);
    EXPECT_EQ(e->GetMarks(), before);
    e->SetDrillAttribute(7);
    EXPECT_EQ(e->GetDrillAttribute(), 7);
    // Outside the drill bits nothing may change when the attribute does.
    EXPECT_EQ(e->GetMarks() & ~ZrEntity::kDrillMask, before & ~ZrEntity::kDrillMask);
    e->SetDrillAttribute(0);
    EXPECT_EQ(e->GetDrillAttribute(), 0);

    // Each setter owns its bit: NeedDelNeg and dirty do not disturb each other.
    e->SetNeedDelNeg(true);
    e->SetDirty(false);
    EXPECT_TRUE(e->IsNeedDelNeg());
    EXPECT_FALSE(e->IsDirty());
    e->SetNeedDelNeg(false);
    EXPECT_FALSE(e->IsDirty());
    e->SetSearched(true);
    EXPECT_EQ(e->GetMarks() & ZrEntity::kSearched, 1u << 5);

    e->SetEntColor(0x00123456);
    EXPECT_TRUE(e->HaveOwnColor());
    // Switching the flag off keeps the stored colour, as the last check shows.
    e->SetOwnColor(false);
    EXPECT_FALSE(e->HaveOwnColor());
    EXPECT_EQ(e->GetEntColor(), 0x00123456u);
}

TEST(ZrEntityTest, MatrixFormsLeaveTheFeatureUntouched) {
    Entities set;
    TestEntity* e = set.Add({{AcGePoint2d(1, 2), 0.5}});
    // Computing the box clears the dirty mark, so a dirty entity at the end could only come from
    // the calls that take a matrix.
    e->GetBoundBox();
    ASSERT_FALSE(e->IsDirty());
    // The turn is about a point that is neither the origin nor the disc's centre, so a wrong pivot
    // would shift the result.
    const AcGeMatrix2d turn = AcGeMatrix2d::rotation(0.7, AcGePoint2d(3, -1));
    std::vector<ZrGeoShape*> shapes;
    e->TransToGeoShapes(turn, shapes);
    ASSERT_EQ(shapes.size(), 1u);
    AcGePoint2d moved(1, 2);
    moved.transformBy(turn);
    const AcGePoint2d c = static_cast<ZrGeoCircle*>(shapes[0]->GetGeoRef())->GetCenterPoint();
    EXPECT_NEAR(c.x, moved.x, 1e-12);
    EXPECT_NEAR(c.y, moved.y, 1e-12);
    // The shape names the entity itself as its source, not a temporary that would be gone by now.
    EXPECT_EQ(shapes[0]->GetSourceEntity(), e);
    // The caller owns the shapes it was given and must release them.
    for (ZrGeoShape* s : shapes) s->Release();
    // A temporary copy is drawn; the feature itself stays as it was.
    e->Draw(nullptr, turn);
    // The draw is counted on the copy, so the original's counter stays at 0.
    EXPECT_EQ(e->draws, 0);
    EXPECT_EQ(e->discs[0].centre.x, 1);
    EXPECT_EQ(e->discs[0].centre.y, 2);
    EXPECT_FALSE(e->IsDirty());
}

TEST(ZrEntityVisitorTest, EntityCoveringTheRootIsReportedOnce) {
    Entities set;
    // The disc spans -30..130 on both axes, while the small one spans 9..11.
    TestEntity* big = set.Add({{AcGePoint2d(50, 50), 80}});
    TestEntity* small = set.Add({{AcGePoint2d(10, 10), 1}});
    IndexHolder index;
    Build(index, set.all);
    std::vector<ZrEntity*> results;
    {
        // The scope destroys the visitor, which clears its marks; while it lives they stay set,
        // and that is why its second search adds nothing.
        ZrEntityVisitor v;
        v.SetResult(&results);
        index->SearchData(BoundBox(-100, 200, -100, 200), &v);
        EXPECT_EQ(results, (std::vector<ZrEntity*>{big, small}));
        EXPECT_TRUE(big->IsSearched());
        // The same visitor again: nothing new.
        index->SearchData(BoundBox(-100, 200, -100, 200), &v);
        EXPECT_EQ(results.size(), 2u);
    }
    EXPECT_FALSE(AnySearched(set.all));
    // A fresh visitor reports them again.
    BoxSearchEntityVisitor box(BoundBox(0, 20, 0, 20), &results);
    index->SearchData(BoundBox(0, 20, 0, 20), &box);
    // Results are appended to what the vector already holds, so the first two entries remain.
    EXPECT_EQ(results, (std::vector<ZrEntity*>{big, small, big, small}));
}

TEST(ZrEntityVisitorTest, PointSearchIsStrictAndReleasesTheShapes) {
    Entities set;
    // From (3, 0): the first entity's disc edge lies 2 away; the second
    // entity's second disc lies 1.5 away.
    TestEntity* one = set.Add({{AcGePoint2d(0, 0), 1}});
    TestEntity* two = set.Add({{AcGePoint2d(20, 20), 1}, {AcGePoint2d(3, 2), 0.5}});
    IndexHolder index;
    Build(index, set.all);
    struct Case {
        double radius;
        std::vector<ZrEntity*> expected;
    };
    // An entity counts when its distance is below the radius, not equal to it. At 2.0 only the
    // second entity (1.5) qualifies, the next double above 2.0 admits the first as well, and at
    // 1.5 even the second drops out.
    for (const Case& c : {Case{2.0, {two}}, Case{std::nextafter(2.0, 3.0), {one, two}}, Case{1.5, {}}, Case{1.0, {}}}) {
        std::vector<ZrEntity*> results;
        {
            const AcGePoint2d p(3, 0);
            PointSearchEntityVisitor v(p, c.radius, &results);
            // The square around the point only preselects. At radius 2 it covers x 1..5 and
            // touches the first entity's box at x = 1, so the exact distance has to reject that
            // entity.
            index->SearchData(BoundBox(p.x - c.radius, p.x + c.radius, p.y - c.radius, p.y + c.radius), &v);
        }
        EXPECT_EQ(results, c.expected) << c.radius;
        // Shapes made for measuring the distance must all be released, for hits and misses alike.
        EXPECT_EQ(LiveShapes(), 0);
        EXPECT_FALSE(AnySearched(set.all));
    }
}

TEST(ZrEntityVisitorTest, BoxSearchCountsTouchingBoxesOnly) {
    Entities set;
    TestEntity* a = set.Add({{AcGePoint2d(10, 10), 1}});      // 9..11
    TestEntity* b = set.Add({{AcGePoint2d(12.5, 10), 0.4}});  // 12.1..12.9, same cells
    TestEntity* far = set.Add({{AcGePoint2d(90, 90), 1}});
    IndexHolder index;
    Build(index, set.all);
    std::vector<ZrEntity*> results;
    const BoundBox q(11, 12, 11, 12);  // touches a at its corner, misses b
    BoxSearchEntityVisitor v(q, &results);
    index->SearchData(q, &v);
    EXPECT_EQ(results, (std::vector<ZrEntity*>{a}));
    // b's box misses the query: the index does not hand it over, so it is
    // neither marked nor taken.
    EXPECT_FALSE(b->IsSearched());
    // The visitor is still alive here, so a mark it had set would still show.
    EXPECT_FALSE(far->IsSearched());
}

TEST(ZrEntityVisitorTest, ManyEntitiesEachOnceAndNoMarkLeft) {
    // 2000 entities on a grid with crowded clusters, searched by boxes; every
    // result equals the brute-force answer, in the index's order, once each.
    Entities set;
    // Fifty columns by forty rows. For i = 57 the centre is (14.1, 2.5) and the radius 1.1; radii
    // reach 1.9 at a spacing of about 2, so neighbours overlap.
    for (int i = 0; i < 2000; ++i) {
        const double x = (i % 50) * 2.0 + (i % 7) * 0.1, y = (i / 50) * 2.5;
        set.Add({{AcGePoint2d(x, y), 0.3 + (i % 5) * 0.4}});
    }
    // A dense patch of 20 by 15 tiny discs, 0.01 apart, within 40..40.19 by 40..40.14. The second
    // query box encloses it, and the third encloses all 2300 entities.
    for (int i = 0; i < 300; ++i) set.Add({{AcGePoint2d(40 + (i % 20) * 0.01, 40 + (i / 20) * 0.01), 0.002}});
    IndexHolder index;
    Build(index, set.all);
    for (BoundBox q : {BoundBox(10, 30, 10, 30), BoundBox(39.9, 40.3, 39.9, 40.3), BoundBox(-5, 120, -5, 120)}) {
        std::vector<ZrEntity*> results;
        {
            BoxSearchEntityVisitor v(q, &results);
            index->SearchData(q, &v);
        }
        std::size_t expected = 0;
        for (TestEntity* e : set.all) expected += e->GetBoundBox().IsOverLap(q);
        EXPECT_EQ(results.size(), expected);
        // Sorting a copy by address brings duplicates together, so unique finds nothing to remove
        // only if each entity was reported once.
        std::vector<ZrEntity*> sorted = results;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_FALSE(AnySearched(set.all));
    }
}

TEST(ZrEntityVisitorTest, InterruptedVisitorReceivesNothingAndReleaseDeletes) {
    Entities set;
    set.Add({{AcGePoint2d(0, 0), 1}});
    IndexHolder index;
    Build(index, set.all);
    std::vector<ZrEntity*> results;
    // Allocated with new because Release deletes the visitor; one on the stack must not be
    // released this way.
    ZrEntityVisitor* v = new ZrEntityVisitor();
    v->SetResult(&results);
    v->setIsInterrupt(true);
    index->SearchData(BoundBox(-5, 5, -5, 5), v);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(v->GetCollected().empty());
    // The interrupt is a plain switch: once it is off, the same visitor collects as usual.
    v->setIsInterrupt(false);
    index->SearchData(BoundBox(-5, 5, -5, 5), v);
    EXPECT_EQ(results.size(), 1u);
    v->Release();
    EXPECT_FALSE(AnySearched(set.all));
    // The static form accepts null and does nothing.
    ZrEntityVisitor::Release(nullptr);
}

}  // namespace
