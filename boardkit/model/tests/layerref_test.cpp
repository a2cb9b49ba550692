// The layer in step: entity ids and ownership, symbols, the two indexes and
// their searches, and drawing on OSMesa pictures.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/model/tests/test_entity.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "boardkit/shapes/tests/geo_test_util.h"

using entity_fixture::Circle;
using entity_fixture::Layer;
using entity_fixture::ListSize;
using entity_fixture::Pad;
using entity_fixture::Rect;
using entity_test::Disc;
using entity_test::TestEntity;
using gl_test::At;
using gl_test::BitmapCanvas;
using gl_test::CountColour;
using gl_test::CountLit;

namespace {

ZrSeg* Line(AcGePoint2d a, AcGePoint2d b, ZrSymbol* symbol) {
    ZrSeg* s = ZrSeg::Create();
    s->SetStartPoint(a);
    s->SetEndPoint(b);
    s->SetSymbol(symbol);
    return s;
}

ZrSurface* Pour(double x0, double y0, double x1, double y1) {
    std::vector<AcGePoint2d> ring = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    ZrSurface* s = ZrSurface::Create();
    s->AppendLoop(PointListToLoop(ring));
    return s;
}

TestEntity* Dot(double x, double y, double r, EntityType type = ENTITY_FLASH) {
    return TestEntity::Create({Disc{AcGePoint2d(x, y), r}}, type);
}

// The shapes of every entity, handed to the layer as net extraction does.
void DeriveShapes(ZrLayerref* l) {
    for (ZrEntity* e : l->GetAllEntity()) {
        std::vector<ZrGeoShape*> shapes;
        e->TransToGeoShapes(shapes);
        for (ZrGeoShape* s : shapes) {
            s->SetSourceEntity(e);
            l->AppendGeoShape(s);
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ entities

TEST(ZrLayerrefEntities, DefaultsOfANewLayer) {
    Layer L;
    ZrLayerref* l = L.layer;
    EXPECT_TRUE(l->IsShow());
    EXPECT_TRUE(l->IsDirty());
    EXPECT_TRUE(l->IsNetDirty());
    EXPECT_TRUE(l->GetShowTraces());
    EXPECT_TRUE(l->GetShowFlashes());
    EXPECT_FALSE(l->IsWorkLayer() || l->IsSnapLayer() || l->IsAffectLayer() || l->IsNegtiveLayer());
    EXPECT_DOUBLE_EQ(l->GetNetGap(), 2.54e-4);
    EXPECT_EQ(l->GetEntSpaceIndex(), nullptr);
    EXPECT_EQ(l->GetGeoSpaceIndex(), nullptr);
    EXPECT_FALSE(l->GetBoundBox().IsValid());
    EXPECT_EQ(l->GetMaxSymbolIndex(), 0);
}

TEST(ZrLayerrefEntities, IdsRunOnAcrossClearing) {
    Layer L;
    ZrLayerref* l = L.layer;
    for (int i = 0; i < 3; ++i) l->AppendEntity(Dot(i, 0, 0.5));
    std::vector<int> ids;
    for (ZrEntity* e : l->GetAllEntity()) {
        ids.push_back(e->GetObjectId());
        EXPECT_EQ(e->GetParent(), l);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // Entities are owned through the entity list, not the child list, which
    // would point at them after they are released.
    EXPECT_EQ(l->GetFirstChild(), nullptr);

    l->Update();
    DeriveShapes(l);
    l->UpdateGeoShapeIndex();
    ASSERT_NE(l->GetGeoSpaceIndex(), nullptr);
    l->ClearAllEntity();
    EXPECT_TRUE(l->GetAllEntity().empty());
    EXPECT_EQ(l->GetEntSpaceIndex(), nullptr);
    // The shapes of the released entities go with them.
    EXPECT_EQ(ListSize(l->GetGeoShapeHead()), 0u);
    EXPECT_EQ(l->GetGeoSpaceIndex(), nullptr);
    EXPECT_TRUE(l->IsDirty());
    EXPECT_TRUE(l->IsNetDirty());
    EXPECT_FALSE(l->GetBoundBox().IsValid());

    l->AppendEntity(Dot(0, 0, 1));
    EXPECT_EQ(l->GetAllEntity()[0]->GetObjectId(), 4);
}

TEST(ZrLayerrefEntities, MirroredCopiesTakeTheNextId) {
    Layer L;
    ZrLayerref* l = L.layer;
    ZrSymbol* bar = L.Add(Rect(2, 1));
    l->AppendEntity(Pad({3, 0}, bar));
    l->AppendEntity(Pad({6, 0}, bar));
    l->Update();
    ZrEntity* copy = l->GetAllEntity()[0]->SetToMirroring(AcGePoint2d(0, 0), 0, true, true);
    EXPECT_EQ(copy->GetObjectId(), 3);
    EXPECT_EQ(copy->GetParent(), l);
    EXPECT_EQ(l->GetAllEntity().back(), copy);
    EXPECT_TRUE(l->IsDirty());

}

TEST(ZrLayerrefEntities, MarkHelpersAndBoxCache) {
    Layer L;
    ZrLayerref* l = L.layer;
    TestEntity* a = Dot(0, 0, 1);
    TestEntity* b = Dot(10, 5, 1);
    l->AppendEntity(a);
    l->AppendEntity(b);
    a->SetSelected(true);
    l->EntityInverseSelect();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    std::vector<ZrEntity*> picked;
    l->GetSelectedEntity(picked);
    EXPECT_EQ(picked, std::vector<ZrEntity*>{b});
    a->SetSearched(true);
    b->SetSearched(true);
    l->ClearEntitySearched();
    EXPECT_FALSE(a->IsSearched() || b->IsSearched());
    l->SetAllEntityDirty(true);
    EXPECT_TRUE(a->IsDirty() && b->IsDirty());

    entity_fixture::ExpectBox(l->GetBoundBox(), -1, 11, -1, 6);
    // The cached box holds while the layer is clean, and follows a move
    // once the layer is marked dirty.
    l->Update();
    b->Offset(10, 0);
    entity_fixture::ExpectBox(l->GetBoundBox(), -1, 11, -1, 6);
    l->SetDirty(true);
    entity_fixture::ExpectBox(l->GetBoundBox(), -1, 21, -1, 6);
}

// ------------------------------------------------------------------ symbols

TEST(ZrLayerrefSymbols, AppendAndMirrorIndexes) {
    Layer L;
    ZrLayerref* l = L.layer;
    ZrSymbol* three = Circle(1);
    three->SetSymbolIndex(3);
    l->AppendSymbol(three);
    ZrSymbol* again = Circle(2);
    again->SetSymbolIndex(3);
    l->AppendSymbol(again);  // released: index 3 is held
    EXPECT_EQ(l->GetAllSymbol(), std::vector<ZrSymbol*>{three});
    EXPECT_EQ(l->GetSymbol(3), three);
    for (int index : {-1, -1, 0, 0}) {
        ZrSymbol* s = Circle(1);
        s->SetSymbolIndex(index);
        l->AppendSymbol(s);
    }
    EXPECT_EQ(l->GetAllSymbol().size(), 5u);
    EXPECT_EQ(l->GetMaxSymbolIndex(), 3);
    EXPECT_EQ(l->GetSymbol(7), nullptr);

    ZrSymbol* mirrored = Rect(1, 2);
    l->AppendMirrorSymbol(mirrored);
    EXPECT_EQ(mirrored->GetSymbolIndex(), 4);
    l->AppendMirrorSymbol(mirrored);  // already held
    EXPECT_EQ(mirrored->GetSymbolIndex(), 4);
    EXPECT_EQ(l->GetAllSymbol().size(), 6u);
    EXPECT_TRUE(l->IsSymbolIn(mirrored));

    l->ClearAllSymbol();
    EXPECT_TRUE(l->GetAllSymbol().empty());
    EXPECT_EQ(l->GetMaxSymbolIndex(), 0);
    ZrSymbol* first = Circle(1);
    l->AppendMirrorSymbol(first);
    EXPECT_EQ(first->GetSymbolIndex(), 1);
    // Only negative and zero indexes held: the largest counts as 0.
    first->SetSymbolIndex(-5);
    EXPECT_EQ(l->GetMaxSymbolIndex(), 0);
}

TEST(ZrLayerrefSymbols, TextStrokesAndRadiusLookup) {
    Layer L;
    ZrLayerref* l = L.layer;
    double w = 0.2;
    bool round = true, square = false;
    ZrSymbol* c = l->AppendTextSymbol(w, round);
    ASSERT_EQ(c->GetSymbolType(), SYMBOL_CIRCLE);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolCircle*>(c)->GetRadius(), 0.1);
    EXPECT_EQ(c->GetSymbolIndex(), 1);
    EXPECT_EQ(l->AppendTextSymbol(w, round), c);
    ZrSymbol* r = l->AppendTextSymbol(w, square);
    ASSERT_EQ(r->GetSymbolType(), SYMBOL_RECT);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolRect*>(r)->GetWidth(), 0.2);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolRect*>(r)->GetHeight(), 0.2);
    EXPECT_EQ(r->GetSymbolIndex(), 2);
    EXPECT_EQ(l->AppendTextSymbol(w, square), r);
    // A rectangle of the right width but another height is no square stroke.
    L.Add(Rect(0.3, 0.4));
    ZrSymbol* tall = l->GetAllSymbol().back();
    double w3 = 0.3;
    ZrSymbol* s3 = l->AppendTextSymbol(w3, square);
    EXPECT_NE(s3, tall);
    EXPECT_DOUBLE_EQ(static_cast<ZrSymbolRect*>(s3)->GetHeight(), 0.3);
    EXPECT_EQ(s3->GetSymbolIndex(), 3);
    EXPECT_EQ(l->GetAllSymbol().size(), 4u);

    const struct {
        double held;
        bool hit;
    } cases[] = {{0.1 + 1e-9, true}, {0.1 - 1e-9, true}, {0.1 + 2e-8, false}, {0.1 - 2e-8, false}};
    for (const auto& k : cases) {
        Layer M;
        M.Add(Rect(0.2, 0.2));  // no circle: skipped by type
        ZrSymbol* held = M.Add(Circle(k.held));
        EXPECT_EQ(M.layer->GetSymbolForRadius(0.1), k.hit ? held : nullptr) << k.held;
    }
}

TEST(ZrLayerrefSymbols, UpdateBringsForeignSymbolsIn) {
    Layer home, other;
    ZrSymbol* held = home.Add(Circle(1));  // index 1
    ZrSymbol* clash = other.Add(Rect(1, 2));  // index 1, taken at home
    other.Add(Circle(5));
    ZrSymbol* free7 = other.Add(Circle(3));
    free7->SetSymbolIndex(7);
    ZrLayerref* l = home.layer;
    ZrSeg* a = Line({0, 0}, {1, 0}, clash);
    ZrSeg* b = Line({0, 1}, {1, 1}, free7);
    ZrSeg* c = Line({0, 2}, {1, 2}, clash);
    ZrSeg* d = Line({0, 3}, {1, 3}, held);
    for (ZrEntity* e : {static_cast<ZrEntity*>(a), static_cast<ZrEntity*>(b), static_cast<ZrEntity*>(c),
                        static_cast<ZrEntity*>(d)})
        l->AppendEntity(e);
    l->AppendEntity(Dot(5, 5, 1));  // no symbol

    l->UpDateLayerSymbol();
    EXPECT_EQ(l->GetAllSymbol().size(), 3u);
    for (ZrEntity* e : l->GetAllEntity())
        if (e->GetSymbol()) {
            EXPECT_TRUE(l->IsSymbolIn(e->GetSymbol()));
        }
    EXPECT_EQ(a->GetSymbol(), c->GetSymbol());
    EXPECT_NE(a->GetSymbol(), clash);
    EXPECT_EQ(d->GetSymbol(), held);
    EXPECT_EQ(b->GetSymbol()->GetSymbolIndex(), 7);
    // The clashing index 1 is replaced by one above every index held then.
    EXPECT_GT(a->GetSymbol()->GetSymbolIndex(), 1);
    std::set<int> indexes;
    for (ZrSymbol* s : l->GetAllSymbol()) indexes.insert(s->GetSymbolIndex());
    EXPECT_EQ(indexes.size(), 3u);
    // The originals stay with their layer.
    EXPECT_TRUE(other.layer->IsSymbolIn(clash));
    EXPECT_EQ(clash->GetSymbolIndex(), 1);
    // Nothing more to bring in.
    l->UpDateLayerSymbol();
    EXPECT_EQ(l->GetAllSymbol().size(), 3u);
}

// ------------------------------------------------------------------ indexes and searches

TEST(ZrLayerrefIndex, UpdateRebuildsOnlyWhenDirty) {
    Layer L;
    ZrLayerref* l = L.layer;
    // An empty layer drops its indexes and stays dirty.
    l->Update();
    EXPECT_EQ(l->GetEntSpaceIndex(), nullptr);
    EXPECT_TRUE(l->IsDirty());

    l->AppendEntity(Dot(0, 0, 1));
    std::vector<ZrEntity*> found;
    l->PointSearchEntity(AcGePoint2d(0, 0), 0.1, found);
    EXPECT_TRUE(found.empty());  // no index before Update

    l->SetNetDirty(false);
    l->Update();
    QuadTreeIndex* built = l->GetEntSpaceIndex();
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(l->IsDirty());
    EXPECT_TRUE(l->IsNetDirty());
    DeriveShapes(l);
    l->UpdateGeoShapeIndex();
    l->Update();  // clean: nothing happens
    EXPECT_EQ(l->GetEntSpaceIndex(), built);
    EXPECT_EQ(ListSize(l->GetGeoShapeHead()), 1u);
    EXPECT_NE(l->GetGeoSpaceIndex(), nullptr);

    l->AppendEntity(Dot(5, 0, 1));
    l->Update();
    EXPECT_EQ(ListSize(l->GetGeoShapeHead()), 0u);  // no longer matching the entities
    EXPECT_EQ(l->GetGeoSpaceIndex(), nullptr);
    l->PointSearchEntity(AcGePoint2d(5, 0), 0.1, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetObjectId(), 2);

    // Entities without extent give an index that finds nothing.
    Layer M;
    M.layer->AppendEntity(Pad({0, 0}, nullptr));
    M.layer->Update();
    found.clear();
    M.layer->BoxSearchEntity(BoundBox(-1e9, 1e9, -1e9, 1e9), found);
    EXPECT_TRUE(found.empty());
}

// Index searches against a plain walk over every entity, on a field crowded
// enough for the index to split its cells.
TEST(ZrLayerrefIndex, SearchesAgreeWithAWalkOverEveryEntity) {
    Layer L;
    ZrLayerref* l = L.layer;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 100), size(0.05, 2);
    std::vector<TestEntity*> all;
    for (int i = 0; i < 3000; ++i) {
        // A dense corner as well as a spread, so that cells get split.
        const double x = i % 3 == 0 ? at(rng) / 20 : at(rng), y = i % 3 == 0 ? at(rng) / 20 : at(rng);
        all.push_back(Dot(x, y, size(rng)));
        l->AppendEntity(all.back());
    }
    l->AppendEntity(Line({0, 50}, {100, 50}, L.Add(Circle(0.2))));
    l->Update();

    const BoundBox boxes[] = {BoundBox(0, 5, 0, 5), BoundBox(40, 60, 49, 51), BoundBox(99, 200, -5, 1),
                              BoundBox(-50, -10, -50, -10), BoundBox(-1e3, 1e3, -1e3, 1e3)};
    for (const BoundBox& box : boxes) {
        std::vector<ZrEntity*> found;
        l->BoxSearchEntity(box, found);
        std::set<ZrEntity*> expect, got(found.begin(), found.end());
        for (ZrEntity* e : l->GetAllEntity())
            if (e->GetBoundBox().IsOverLap(box)) expect.insert(e);
        EXPECT_EQ(got.size(), found.size()) << "an entity came twice";
        EXPECT_EQ(got, expect) << box.minx << " " << box.miny;
        for (ZrEntity* e : l->GetAllEntity()) EXPECT_FALSE(e->IsSearched());
    }

    const AcGePoint2d picks[] = {{1, 1}, {2.5, 3}, {50, 50.25}, {70, 30}, {101.5, 50}};
    for (const AcGePoint2d& p : picks)
        for (double r : {0.05, 0.5, 3.0}) {
            std::vector<ZrEntity*> found;
            l->PointSearchEntity(p, r, found);
            std::set<ZrEntity*> expect, got(found.begin(), found.end());
            for (TestEntity* e : all)
                if (e->discs[0].centre.distanceTo(p) - e->discs[0].radius < r) expect.insert(e);
            const double dx = std::max({0.0, -p.x, p.x - 100});
            if (std::hypot(dx, p.y - 50) - 0.2 < r) expect.insert(l->GetAllEntity().back());
            EXPECT_EQ(got, expect) << p.x << "," << p.y << " r " << r;
        }
}

// A caller's own visitor sees every item of the cells the box meets, once
// per cell, and filters itself.
struct CountingVisitor : VisitorInterface {
    std::vector<void*> seen;
    void Access(void* item) override { seen.push_back(item); }
    void Release() override {}
};

TEST(ZrLayerrefIndex, CallerVisitorsWalkTheCells) {
    Layer L;
    ZrLayerref* l = L.layer;
    CountingVisitor none;
    l->EntitySearchDiy(BoundBox(0, 1, 0, 1), none);
    l->GeoSearchDiy(BoundBox(0, 1, 0, 1), none);
    EXPECT_TRUE(none.seen.empty());

    TestEntity* near = Dot(1, 1, 0.5);
    TestEntity* far = Dot(90, 90, 0.5);
    l->AppendEntity(near);
    l->AppendEntity(far);
    l->Update();
    CountingVisitor v;
    l->EntitySearchDiy(BoundBox(0, 2, 0, 2), v);
    EXPECT_NE(std::find(v.seen.begin(), v.seen.end(), near), v.seen.end());
    EXPECT_EQ(std::find(v.seen.begin(), v.seen.end(), far), v.seen.end());
    EXPECT_FALSE(near->IsSearched());  // no marks: the visitor is the caller's

    DeriveShapes(l);
    l->UpdateGeoShapeIndex();
    CountingVisitor g;
    l->GeoSearchDiy(BoundBox(89, 91, 89, 91), g);
    ASSERT_FALSE(g.seen.empty());
    EXPECT_EQ(static_cast<ZrGeoShape*>(g.seen[0])->GetSourceEntity(), far);
}

TEST(ZrLayerrefIndex, ShapeIndexTakesSurfacesWithTheirEdges) {
    Layer L;
    ZrLayerref* l = L.layer;
    ZrSurface* pour = Pour(0, 0, 10, 10);
    l->AppendEntity(pour);
    l->AppendEntity(Pad({20, 5}, L.Add(Circle(1))));
    l->Update();
    DeriveShapes(l);
    // A surface shape without loops has no box and stays out of the index.
    ZrGeoShape* hollow = ZrGeoShape::Create(new ZrGeoSurface());
    l->AppendGeoShape(hollow);
    l->UpdateGeoShapeIndex();

    std::vector<ZrGeoShape*> found;
    l->BoxSearchGeoShape(BoundBox(-1e3, 1e3, -1e3, 1e3), found);
    EXPECT_EQ(std::count(found.begin(), found.end(), hollow), 0);
    ZrGeoShape* surface = nullptr;
    int edges = 0;
    for (ZrGeoShape* s : found) {
        if (s->GetGeoRef()->GetGeoType() == GEO_SURFACE) surface = s;
        if (s->GetParentGeoShape()) {
            ++edges;
            EXPECT_EQ(s->GetSourceEntity(), pour);
        }
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetSourceEntity(), pour);
    EXPECT_EQ(edges, 4);
    for (ZrGeoShape* s : found) EXPECT_FALSE(s->IsSearched());

    // A pick on the outline finds the surface and the edge under it; a pick
    // inside the pad finds the pad's shape alone.
    found.clear();
    l->PointSearchGeoShape(AcGePoint2d(5, 10.05), 0.1, found);
    EXPECT_NE(std::find(found.begin(), found.end(), surface), found.end());
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](ZrGeoShape* s) { return s->GetParentGeoShape(); }));
    found.clear();
    l->PointSearchGeoShape(AcGePoint2d(20.5, 5), 0.01, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetSourceEntity()->GetEntityType(), ENTITY_FLASH);

    // Shape marks.
    for (ZrGeoShape* s : {surface, hollow}) {
        s->SetSelected(true);
        s->SetSearched(true);
        s->SetFlaged(true);
    }
    std::vector<ZrGeoShape*> selected;
    l->GetSelectedGeoshape(selected);
    EXPECT_EQ(selected.size(), 2u);
    l->ClearGeoSearched();
    l->ClearGeoFlag();
    l->ClearGeoSelected();
    EXPECT_EQ(surface->GetFlags() & (ZrGeoShape::kSelected | ZrGeoShape::kSearched | ZrGeoShape::kFlaged), 0u);
    l->ClearAllGeoShape();
    EXPECT_EQ(l->GetGeoSpaceIndex(), nullptr);
    found.clear();
    l->PointSearchGeoShape(AcGePoint2d(20.5, 5), 0.01, found);
    EXPECT_TRUE(found.empty());
}

TEST(ZrLayerrefIndex, LayersOrderByBoxArea) {
    Layer small, large, same;
    small.layer->AppendEntity(Dot(0, 0, 1));  // 2 x 2
    large.layer->AppendEntity(Dot(0, 0, 2));  // 4 x 4
    same.layer->AppendEntity(TestEntity::Create({Disc{{0, 0}, 0.5}, Disc{{3, 0}, 0.5}}));  // 4 x 1
    EXPECT_TRUE(LayerCompareArea(small.layer, large.layer));
    EXPECT_FALSE(LayerCompareArea(large.layer, small.layer));
    EXPECT_FALSE(LayerCompareArea(small.layer, same.layer));
    EXPECT_FALSE(LayerCompareArea(same.layer, small.layer));
    EXPECT_FALSE(LayerCompareArea(small.layer, small.layer));
}
