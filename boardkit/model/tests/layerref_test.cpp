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
using entity_fixture::Line;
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

// The selected count follows every change of the marks and of the list, and
// agrees with a walk over the entities.
TEST(ZrLayerrefEntities, SelectedCountFollowsMarksAndTheList) {
    Layer L;
    ZrLayerref* l = L.layer;
    auto walked = [l] {
        std::vector<ZrEntity*> selected;
        l->GetSelectedEntity(selected);
        return selected.size();
    };
    std::vector<ZrEntity*> e;
    for (int i = 0; i < 5; ++i) e.push_back(Dot(i, 0, 0.5));
    e[4]->SetSelected(true);  // selected before it joins the layer
    for (ZrEntity* x : e) l->AppendEntity(x);
    EXPECT_EQ(l->CountSelectedEntity(), 1u);
    e[0]->SetSelected(true);
    e[0]->SetSelected(true);  // no change, no count
    e[1]->SetSelected(true);
    EXPECT_EQ(l->CountSelectedEntity(), 3u);
    e[1]->SetSelected(false);
    e[1]->SetSelected(false);
    EXPECT_EQ(l->CountSelectedEntity(), walked());
    l->EntityInverseSelect();
    EXPECT_EQ(l->CountSelectedEntity(), 3u);
    EXPECT_EQ(l->CountSelectedEntity(), walked());

    // Unlinked (as an edit keeps it for undo): marks no longer count; linked
    // again, it counts as it is.
    ASSERT_TRUE(e[1]->IsSelected());
    ZrLayerref::UnlinkEntity(e[1]);
    ZrLayerref::UnlinkEntity(e[1]);
    EXPECT_EQ(l->CountSelectedEntity(), 2u);
    e[1]->SetSelected(false);
    e[1]->SetSelected(true);
    EXPECT_EQ(l->CountSelectedEntity(), 2u);
    l->AppendEntity(e[1]);
    EXPECT_EQ(l->CountSelectedEntity(), 3u);
    EXPECT_EQ(l->CountSelectedEntity(), walked());

    l->ClearEntitySelected();
    EXPECT_EQ(l->CountSelectedEntity(), 0u);
    l->GetAllEntity()[2]->SetSelected(true);
    l->ClearAllEntity();
    EXPECT_EQ(l->CountSelectedEntity(), 0u);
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
    EXPECT_EQ(s3->GetSymbolIndex(), tall->GetSymbolIndex() + 1);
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
    ZrSymbol* held = home.Add(Circle(1));     // index 1
    ZrSymbol* clash = other.Add(Rect(1, 2));  // index 1, taken at home
    other.Add(Circle(5));
    ZrSymbol* free7 = other.Add(Circle(3));
    free7->SetSymbolIndex(7);
    ZrLayerref* l = home.layer;
    ZrSeg* a = Line({0, 0}, {1, 0}, clash);
    ZrSeg* b = Line({0, 1}, {1, 1}, free7);
    ZrSeg* c = Line({0, 2}, {1, 2}, clash);
    ZrSeg* d = Line({0, 3}, {1, 3}, held);
    for (ZrEntity* e :
         {static_cast<ZrEntity*>(a), static_cast<ZrEntity*>(b), static_cast<ZrEntity*>(c), static_cast<ZrEntity*>(d)})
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

namespace {

// Tracks of round and square apertures, arcs, turned and custom flashes and
// pours scattered over 20 by 20 mm, indexed.
void AddEveryEntityKind(Layer& L, std::mt19937& rng) {
    ZrLayerref* l = L.layer;
    std::uniform_real_distribution<double> at(0, 20), len(-1.5, 1.5), turn(0, 360);
    ZrSymbol* symbols[] = {L.Add(Circle(0.1)), L.Add(Rect(0.3, 0.12)), L.Add(entity_fixture::ObRound(0.5, 0.2)),
                           L.Add(entity_fixture::LShape())};
    for (int i = 0; i < 600; ++i) {
        const AcGePoint2d p(at(rng), at(rng));
        ZrSymbol* sym = symbols[i % 4];
        switch (i % 5) {
            case 0:
                l->AppendEntity(Line(p, {p.x + len(rng), p.y + len(rng)}, symbols[i % 2]));
                break;
            case 1: {
                // A quarter or three quarters of a circle about p.
                ZrArc* a = ZrArc::Create();
                const double r = 0.2 + std::fabs(len(rng));
                a->SetCenterPoint(p);
                a->SetStartPoint({p.x + r, p.y});
                a->SetEndPoint({p.x, p.y + r});
                a->SetCCW(i % 2 == 0);
                a->SetSymbol(symbols[0]);
                l->AppendEntity(a);
                break;
            }
            case 4:
                l->AppendEntity(Pour(p.x, p.y, p.x + 0.3 + std::fabs(len(rng)), p.y + 0.2 + std::fabs(len(rng))));
                break;
            default:
                l->AppendEntity(Pad(p, sym, i % 3 == 0 ? turn(rng) : 0));
        }
    }
    l->Update();
}

}  // namespace

// Point searches over every entity kind (tracks of round and square
// apertures, arcs, turned and custom flashes, pours) against a walk that
// measures every entity's shapes; the search passes over entities by their
// box, which must never lose one whose shapes lie within the radius.
TEST(ZrLayerrefIndex, PointSearchAgreesWithTheShapesOfEveryEntityKind) {
    Layer L;
    ZrLayerref* l = L.layer;
    std::mt19937 rng(11);
    AddEveryEntityKind(L, rng);
    std::uniform_real_distribution<double> pick(-1, 21);
    int hits = 0;
    for (int q = 0; q < 300; ++q) {
        const AcGePoint2d p(pick(rng), pick(rng));
        for (double r : {0.0127, 0.2, 1.0}) {
            std::vector<ZrEntity*> found;
            l->PointSearchEntity(p, r, found);
            std::set<ZrEntity*> expect, got(found.begin(), found.end());
            for (ZrEntity* e : l->GetAllEntity()) {
                std::vector<ZrGeoShape*> shapes;
                e->TransToGeoShapes(shapes);
                for (ZrGeoShape* s : shapes) {
                    AcGePoint2d nearest;
                    if (s->GetGeoRef() && s->GetGeoRef()->DistanceToPoint(p, nearest) < r) expect.insert(e);
                    s->Release();
                }
            }
            EXPECT_EQ(got.size(), found.size()) << "an entity came twice";
            EXPECT_EQ(got, expect) << p.x << "," << p.y << " r " << r;
            hits += static_cast<int>(expect.size());
        }
    }
    EXPECT_GT(hits, 100);  // the picks do land on copper
}

// The shape point search passes over the shapes of a cell by their box
// before measuring them: it must find the very list, in the very order, that
// measuring every shape of the cells finds, and the shapes (surface edges
// included) that lie within the radius. The picks include points exactly the
// radius beyond a shape's box.
TEST(ZrLayerrefIndex, ShapePointSearchAgreesWithMeasuringEveryShape) {
    Layer L;
    ZrLayerref* l = L.layer;
    std::mt19937 rng(23);
    AddEveryEntityKind(L, rng);
    DeriveShapes(l);
    l->UpdateGeoShapeIndex();
    std::vector<ZrGeoShape*> every;
    list_head* head = l->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* s = ZrGeoShape::FromLink(p);
        every.push_back(s);
        if (s->GetGeoRef()->GetGeoType() == GEO_SURFACE) {
            std::vector<ZrGeoShape*> edges;
            static_cast<ZrGeoSurface*>(s->GetGeoRef())->CallSubShapes(edges);
            every.insert(every.end(), edges.begin(), edges.end());
        }
    }
    const double radii[] = {0.0, 0.0127, 0.2, 1.0};
    std::vector<AcGePoint2d> picks;
    std::uniform_real_distribution<double> pick(-1, 21);
    for (int q = 0; q < 200; ++q) picks.emplace_back(pick(rng), pick(rng));
    for (int k = 0; k < 40; ++k) {
        const BoundBox b = every[k * 7 % every.size()]->GetBoundBox();
        for (double r : radii) {
            picks.emplace_back(b.maxx + r, b.Center().y);
            picks.emplace_back(b.minx - r, b.miny - r);
        }
    }
    int hits = 0;
    for (const AcGePoint2d& p : picks)
        for (double r : radii) {
            std::vector<ZrGeoShape*> found, walked;
            l->PointSearchGeoShape(p, r, found);
            {
                PointSearchGeoVisitor v;
                v.SetPoint(p);
                v.SetTolerance(r);
                v.SetResult(&walked);
                l->GetGeoSpaceIndex()->SearchData(BoundBox(p.x - r, p.x + r, p.y - r, p.y + r), &v);
            }
            EXPECT_EQ(found, walked) << p.x << "," << p.y << " r " << r;
            std::set<ZrGeoShape*> expect, got(found.begin(), found.end());
            for (ZrGeoShape* s : every) {
                AcGePoint2d nearest;
                if (s->GetGeoRef()->DistanceToPoint(p, nearest) <= r) expect.insert(s);
            }
            EXPECT_EQ(got.size(), found.size()) << "a shape came twice";
            EXPECT_EQ(got, expect) << p.x << "," << p.y << " r " << r;
            hits += static_cast<int>(expect.size());
        }
    for (ZrGeoShape* s : every) EXPECT_FALSE(s->IsSearched());
    EXPECT_GT(hits, 100);  // the picks do land on copper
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
    small.layer->AppendEntity(Dot(0, 0, 1));                                               // 2 x 2
    large.layer->AppendEntity(Dot(0, 0, 2));                                               // 4 x 4
    same.layer->AppendEntity(TestEntity::Create({Disc{{0, 0}, 0.5}, Disc{{3, 0}, 0.5}}));  // 4 x 1
    EXPECT_TRUE(LayerCompareArea(small.layer, large.layer));
    EXPECT_FALSE(LayerCompareArea(large.layer, small.layer));
    EXPECT_FALSE(LayerCompareArea(small.layer, same.layer));
    EXPECT_FALSE(LayerCompareArea(same.layer, small.layer));
    EXPECT_FALSE(LayerCompareArea(small.layer, small.layer));
}

// ------------------------------------------------------------------ drawing

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A job with one step holding one layer in step of a red layer; the job
// releases everything.
struct Board {
    Board() {
        job = ZrJob::Create();
        step = ZrStep::Create();
        job->AppendStep(step);
        layer = ZrLayer::Create();
        layer->SetColor(kRed);
        job->AppendLayer(layer);
        l = ZrLayerref::Create();
        l->SetLayer(layer);
        step->AppendLayerref(l);
    }
    ~Board() { job->Release(); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ZrSymbol* Symbol(ZrSymbol* s) {
        l->AppendMirrorSymbol(s);
        return s;
    }

    ZrJob* job;
    ZrStep* step;
    ZrLayer* layer;
    ZrLayerref* l;
};

}  // namespace

TEST(ZrLayerrefDraw, DimmedColourOfNetBoardMode) {
    Board b;
    b.layer->SetColor(64 + 256 * 128 + 65536 * 255);
    EXPECT_EQ(b.l->GetEntORColor(), 64u + 256 * 128 + 65536 * 255);  // not in net board mode
    b.step->SetNetBoardMode(true);
    b.step->SetColorRate(0.5);
    EXPECT_EQ(b.l->GetEntORColor(), 32u + 256 * 64 + 65536 * 127);
    Layer free;
    free.layer->SetLayer(b.layer);
    EXPECT_EQ(free.layer->GetEntORColor(), kWhite);  // no step
    b.l->SetLayer(nullptr);
    EXPECT_EQ(b.l->GetEntORColor(), kWhite);  // no layer
    b.l->SetLayer(b.layer);

    // The entity pass draws in the dimmed colour.
    b.l->AppendEntity(Pad({32, 32}, b.Symbol(Circle(10))));
    BitmapCanvas c(64, 64);
    b.l->DrawEntitys(c.ctx, true);
    EXPECT_EQ(At(c.Picture(), 32, 32), 32u + 256 * 64 + 65536 * 127);
}

TEST(ZrLayerrefDraw, HiddenTracesLeaveOnlyPads) {
    Board b;
    ZrSymbol* round = b.Symbol(Circle(4));
    b.l->AppendEntity(Line({8, 48}, {56, 48}, round));
    b.l->AppendEntity(Pad({32, 16}, round));
    for (ZrEntity* e : b.l->GetAllEntity()) e->SetSelected(true);
    b.l->Update();
    DeriveShapes(b.l);
    for (list_head* p = b.l->GetGeoShapeHead()->next; p != b.l->GetGeoShapeHead(); p = p->next)
        ZrGeoShape::FromLink(p)->SetSelected(true);

    const struct {
        bool traces, pads;
        bool lineLit, padLit;
    } cases[] = {{true, true, true, true}, {false, true, false, true}, {true, false, true, false}};
    for (const auto& k : cases) {
        b.l->SetShowTraces(k.traces);
        b.l->SetShowFlashes(k.pads);
        BitmapCanvas entities(64, 64);
        b.l->DrawEntitys(entities.ctx, true);
        const platform::Bitmap& e = entities.Picture();
        EXPECT_EQ(At(e, 32, 48) == kRed, k.lineLit) << k.traces << k.pads;
        EXPECT_EQ(At(e, 32, 16) == kRed, k.padLit) << k.traces << k.pads;
        BitmapCanvas high(64, 64);
        b.l->DrawHighLightEntitys(high.ctx, true);
        const platform::Bitmap& h = high.Picture();
        EXPECT_EQ(At(h, 32, 48) == kWhite, k.lineLit);
        EXPECT_EQ(At(h, 32, 16) == kWhite, k.padLit);
        BitmapCanvas shapes(64, 64);
        b.l->DrawGeoShape(shapes.ctx, true);
        const platform::Bitmap& s = shapes.Picture();
        EXPECT_EQ(At(s, 32, 48) != 0, k.lineLit);
        EXPECT_EQ(At(s, 32, 16) != 0, k.padLit);
    }
    for (ZrEntity* e : b.l->GetAllEntity()) EXPECT_TRUE(e->IsUsersymboldraw());  // drawn by the highlight pass last
}

TEST(ZrLayerrefDraw, ClippingSkipsEntitiesOutsideTheView) {
    Board b;
    TestEntity* inside = Dot(32, 32, 2);
    TestEntity* outside = Dot(500, 500, 2);
    TestEntity* trace = Dot(10, 10, 2, ENTITY_SEG);
    for (TestEntity* e : {inside, outside, trace}) {
        b.l->AppendEntity(e);
        e->SetHighLight(true);
    }
    BitmapCanvas c(64, 64);
    b.l->DrawEntitys(c.ctx, true);
    b.l->DrawHighLightEntitys(c.ctx, true);
    EXPECT_EQ(inside->draws, 2);
    EXPECT_EQ(outside->draws, 0);
    EXPECT_EQ(trace->draws, 2);
    b.l->DrawEntitys(c.ctx, false);
    EXPECT_EQ(outside->draws, 1);
    EXPECT_EQ(trace->draws, 3);
    b.l->SetShowTraces(false);
    b.l->DrawEntitys(c.ctx, false);
    EXPECT_EQ(trace->draws, 3);
    EXPECT_EQ(inside->draws, 4);
}

TEST(ZrLayerrefDraw, NegativePadOnAPour) {
    for (bool negView : {false, true}) {
        Board b;
        b.l->AppendEntity(Pour(8, 8, 56, 56));
        ZrFlash* hole = Pad({32, 32}, b.Symbol(Rect(16, 16)));
        hole->SetPositive(false);
        b.l->AppendEntity(hole);
        BitmapCanvas c(64, 64);
        c.ctx->SetNegViewState(negView);
        b.l->DrawEntitys(c.ctx, true);
        const platform::Bitmap& pic = c.Picture();
        // The pour around the pad stays.
        EXPECT_EQ(At(pic, 12, 12), kRed);
        long inPad = 0, lit = 0;
        for (int y = 26; y < 38; ++y)
            for (int x = 26; x < 38; ++x) {
                ++inPad;
                const std::uint32_t px = At(pic, x + 0.5, y + 0.5);
                if (px == kRed) ++lit;
                // A checkerboard: no two neighbours along a row alike.
                if (negView) {
                    EXPECT_NE(px == kRed, At(pic, x + 1.5, y + 0.5) == kRed) << x << "," << y;
                }
            }
        EXPECT_EQ(lit, negView ? inPad / 2 : 0) << negView;
    }
}

// Each entity is drawn in its own colour or else the layer's; a colour
// never carries over to the next entity, negative or not.
TEST(ZrLayerrefDraw, OwnColoursDoNotCarryOver) {
    for (int mode : {0, 1}) {
        for (bool negativeSecond : {false, true}) {
            Board b;
            ZrSymbol* square = b.Symbol(Rect(12, 12));
            ZrFlash* green = Pad({16, 16}, square);
            green->SetEntColor(kGreen);
            ZrFlash* plain = Pad({48, 16}, square);
            plain->SetPositive(!negativeSecond);
            ZrFlash* again = Pad({48, 48}, square);
            b.l->AppendEntity(green);
            b.l->AppendEntity(plain);
            b.l->AppendEntity(again);
            BitmapCanvas c(64, 64);
            c.ctx->SetDrawMode(mode);
            // Outlines in mode 1: look at the pads' edges.
            const double edge = mode == 0 ? 0 : 5.5;
            b.l->DrawEntitys(c.ctx, true);
            const platform::Bitmap& pic = c.Picture();
            const std::string what = "mode " + std::to_string(mode) + " negative " + std::to_string(negativeSecond);
            EXPECT_EQ(At(pic, 16, 16 + edge), kGreen) << what;
            EXPECT_EQ(At(pic, 48, 48 + edge), kRed) << what;
            // A negative in the filled mode takes the background.
            EXPECT_EQ(At(pic, 48, 16 + edge), negativeSecond && mode == 0 ? 0u : kRed) << what;
        }
    }
}

TEST(ZrLayerrefDraw, RenderAndStepPassesShowTheFeatures) {
    Board b;
    ZrSymbol* round = b.Symbol(Circle(6));
    ZrFlash* pad = Pad({16, 32}, round);
    ZrFlash* picked = Pad({48, 32}, round);
    picked->SetSelected(true);
    b.l->AppendEntity(pad);
    b.l->AppendEntity(picked);
    {
        BitmapCanvas c(64, 64);
        b.l->Render(c.ctx, true);
        const platform::Bitmap& pic = c.Picture();
        EXPECT_NE(At(pic, 16, 32), 0u);
        EXPECT_NE(At(pic, 48, 32), 0u);
        EXPECT_NE(At(pic, 48, 32), At(pic, 16, 32));  // the highlight pass over the pick
        EXPECT_EQ(At(pic, 32, 32), 0u);
    }
    {
        // Without a layer nothing is drawn.
        b.l->SetLayer(nullptr);
        BitmapCanvas c(64, 64);
        b.l->Render(c.ctx, true);
        EXPECT_EQ(CountLit(c.Picture()), 0);
        b.l->SetLayer(b.layer);
    }
    b.step->SetDatumShow(false);
    const struct {
        bool show;
        long lit;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& k : cases) {
        b.step->SetShowLayerref(b.l, k.show);
        BitmapCanvas c(64, 64);
        b.step->Render(c.ctx);
        EXPECT_EQ(CountLit(c.Picture()) > 0, k.lit > 0) << k.show;
        EXPECT_EQ(At(c.Picture(), 16, 32) != 0u, k.show);
    }
}

// ------------------------------------------------------------------ step selection over its layers

TEST(ZrStepSelection, HelpersFollowShowWorkAndAffect) {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    // Layers in step: shown work layer, shown affected, shown plain, hidden.
    struct Row {
        bool work, affect, show;
        bool collected;      // GetSelectedEntity / GetSelectGeoShape take it
        bool clearedOnStep;  // ClearEntitySelected / ClearGeoShapeSelected reach it
    } rows[] = {{true, false, true, true, true},
                {false, true, true, true, true},
                {false, false, true, false, true},
                {false, true, false, true, false}};
    std::vector<ZrLayerref*> layers;
    std::vector<ZrEntity*> picked;
    std::vector<ZrGeoShape*> shapes;
    for (const Row& r : rows) {
        ZrLayer* layer = ZrLayer::Create();
        job->AppendLayer(layer);
        ZrLayerref* l = ZrLayerref::Create();
        l->SetLayer(layer);
        step->AppendLayerref(l);
        l->SetWork(r.work);
        l->SetAffect(r.affect);
        l->SetShow(r.show);
        TestEntity* e = Dot(0, 0, 1);
        l->AppendEntity(e);
        e->SetSelected(true);
        ZrGeoShape* s = ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(0, 0), 1));
        s->SetSelected(true);
        l->AppendGeoShape(s);
        layers.push_back(l);
        picked.push_back(e);
        shapes.push_back(s);
    }
    std::vector<ZrEntity*> got;
    step->GetSelectedEntity(got);
    std::vector<ZrGeoShape*> gotShapes;
    step->GetSelectGeoShape(gotShapes);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(std::count(got.begin(), got.end(), picked[i]), rows[i].collected ? 1 : 0) << i;
        EXPECT_EQ(std::count(gotShapes.begin(), gotShapes.end(), shapes[i]), rows[i].collected ? 1 : 0) << i;
    }
    step->ClearEntitySelected();
    step->ClearGeoShapeSelected();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(picked[i]->IsSelected(), !rows[i].clearedOnStep) << i;
        EXPECT_EQ(shapes[i]->IsSelected(), !rows[i].clearedOnStep) << i;
    }
    job->Release();
}

// Symbols are found by index through a lookup the layer keeps: renumbering a
// symbol on the layer, a dropped duplicate and clearing must leave it right.
TEST(ZrLayerrefSymbols, LookupFollowsRenumbering) {
    Layer L;
    ZrLayerref* l = L.layer;
    ZrSymbol* s[3];
    for (int k = 0; k < 3; ++k) {
        s[k] = Circle(0.1 * (k + 1));
        s[k]->SetSymbolIndex(10 + k);
        l->AppendSymbol(s[k]);
    }
    EXPECT_EQ(l->GetSymbol(11), s[1]);
    EXPECT_EQ(l->GetMaxSymbolIndex(), 12);
    s[1]->SetSymbolIndex(40);
    EXPECT_EQ(l->GetSymbol(11), nullptr);
    EXPECT_EQ(l->GetSymbol(40), s[1]);
    EXPECT_EQ(l->GetMaxSymbolIndex(), 40);
    // A second symbol of index 10 is dropped; the first stays the one found.
    ZrSymbol* twin = Circle(1);
    twin->SetSymbolIndex(10);
    l->AppendSymbol(twin);
    EXPECT_EQ(l->GetSymbol(10), s[0]);
    EXPECT_EQ(l->GetAllSymbol().size(), 3u);

    l->ClearAllSymbol();
    EXPECT_EQ(l->GetSymbol(12), nullptr);
    EXPECT_EQ(l->GetMaxSymbolIndex(), 0);
}
