// Board features: the shared entity operations, lines and arcs.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "boardkit/shapes/tests/geo_test_util.h"

using namespace entity_fixture;
using geo_test::kPi;
using gl_test::BitmapCanvas;
using gl_test::CountLit;

namespace {

// The caller owns the result and hands it to Owned or to a layer. Without a symbol the arc has no
// width. For a full circle, pass the same start and end and then call SetCircle(true).
ZrArc* Arc(AcGePoint2d start, AcGePoint2d end, AcGePoint2d centre, bool ccw, ZrSymbol* symbol = nullptr) {
    ZrArc* a = ZrArc::Create();
    a->SetStartPoint(start);
    a->SetEndPoint(end);
    a->SetCenterPoint(centre);
    a->SetCCW(ccw);
    a->SetSymbol(symbol);
    return a;
}

}  // namespace

// The union of the shapes' boxes; the shapes are released.
BoundBox ShapesBox(std::vector<ZrGeoShape*>& shapes) {
    BoundBox b;
    for (ZrGeoShape* s : shapes) {
        // The box has to be read before the shape is released. Clearing the vector afterwards
        // drops the dead pointers, so a caller can fill the same vector again.
        b.Combine(s->GetBoundBox());
        s->Release();
    }
    shapes.clear();
    return b;
}

// ---- shared entity operations ----

TEST(ZrEntityMarks, NewEntityDefaultsAndSetters) {
    Owned<ZrSeg> e(ZrSeg::Create());
    // The drill attribute shares the word with the marks: its default of 4 sits in the field that
    // starts at bit 13, hence 4u << 13.
    EXPECT_EQ(e->GetMarks(), ZrEntity::kPositive | ZrEntity::kDirty | ZrEntity::kWireSeg | (4u << 13));
    EXPECT_EQ(e->GetDrillAttribute(), 4);
    EXPECT_EQ(e->getIpcData().kind, 6);
    EXPECT_EQ(e->GetEntityType(), ENTITY_SEG);

    const std::uint32_t before = e->GetMarks();
    // 8 and -1 fall outside the field and are ignored, leaving the whole word as it was. 7 is
    // still accepted, and masking the field out shows that writing it did not spill into
    // neighbouring marks.
    e->SetDrillAttribute(8);
    e->SetDrillAttribute(-1);
    EXPECT_EQ(e->GetMarks(), before);
    e->SetDrillAttribute(7);
    EXPECT_EQ(e->GetDrillAttribute(), 7);
    EXPECT_EQ(e->GetMarks() & ~ZrEntity::kDrillMask, before & ~ZrEntity::kDrillMask);

    // The two marks are driven in opposite directions, so a setter that overwrote its neighbour
    // would show up.
    e->SetNeedDelNeg(true);
    e->SetDirty(false);
    EXPECT_FALSE(e->IsDirty());
    EXPECT_TRUE(e->IsNeedDelNeg());
    e->SetDirty(true);
    e->SetNeedDelNeg(false);
    EXPECT_TRUE(e->IsDirty());

    // Setting a colour also switches the own colour on. Switching it off keeps the stored value,
    // so the colour can still be read.
    e->SetEntColor(0x123456);
    EXPECT_TRUE(e->HaveOwnColor());
    e->SetOwnColor(false);
    EXPECT_FALSE(e->HaveOwnColor());
    EXPECT_EQ(e->GetEntColor(), 0x123456u);
}

// Two threads set different marks of the same features at once; with plain
// read-modify-write one thread's marks would get lost.
// The point record, own colour and derived shapes, which few features
// carry and which are held apart: each kind reads the defaults, then what
// was set, replaced and cleared, without one disturbing another.
TEST(ZrEntityRare, PointRecordColourAndDerivedShapesReadBack) {
    Owned<ZrLayerref> drill(ZrLayerref::Create());
    Owned<ZrEntity> seg(ZrSeg::Create()), arc(ZrArc::Create()), flash(ZrFlash::Create()),
        surface(ZrSurface::Create());
    Owned<ZrGeoShape> a(ZrGeoShape::Create(ZrGeoCircle::Create()));
    Owned<ZrGeoShape> b(ZrGeoShape::Create(ZrGeoCircle::Create()));
    for (ZrEntity* e : {seg.get(), arc.get(), flash.get(), surface.get()}) {
        SCOPED_TRACE(e->GetEntityType());
        EXPECT_EQ(e->getIpcData().kind, 6);
        EXPECT_TRUE(e->getIpcData().refDes.empty());
        EXPECT_EQ(e->getIpcData().drillLayer, nullptr);
        EXPECT_EQ(e->GetEntColor(), 0u);
        EXPECT_TRUE(e->GetDerivedShapes().empty());

        // The shapes go in as b, then a, so reading them back also proves that the given order is
        // kept.
        e->SetDerivedShapes({b.get(), a.get()});
        e->SetEntColor(0xABCDEF);
        ZrEntity::IPC_DATA first;
        first.kind = 2;
        first.refDes = "U1";
        e->setIpcData(first);
        // This record leaves kind at its default. Reading back 6 and not the 2 of the first record
        // shows that setIpcData replaces the whole record instead of merging fields.
        ZrEntity::IPC_DATA second;
        second.refDes = "J7-long-reference-designator";
        second.drillLayerName = "drill";
        second.drillLayer = drill.get();
        e->setIpcData(second);
        EXPECT_EQ(e->getIpcData().kind, 6);
        EXPECT_EQ(e->getIpcData().refDes, second.refDes);
        EXPECT_EQ(e->getIpcData().drillLayerName, "drill");
        EXPECT_EQ(e->getIpcData().drillLayer, drill.get());
        EXPECT_EQ(e->GetEntColor(), 0xABCDEFu);
        EXPECT_TRUE(e->HaveOwnColor());
        EXPECT_EQ(e->GetDerivedShapes(), (std::vector<ZrGeoShape*>{b.get(), a.get()}));

        // Emptying the list must not drop the point record or the colour held beside it, and the
        // list must be usable again afterwards.
        e->SetDerivedShapes({});
        EXPECT_TRUE(e->GetDerivedShapes().empty());
        EXPECT_EQ(e->getIpcData().refDes, second.refDes);
        EXPECT_EQ(e->GetEntColor(), 0xABCDEFu);
        e->SetDerivedShapes({a.get()});
        EXPECT_EQ(e->GetDerivedShapes(), std::vector<ZrGeoShape*>{a.get()});
    }
}

// One thread flips a mark 50 times on each of 2000 lines while the other sets two different marks
// on them. If a setter loaded and stored the word in separate steps, the flipping thread could
// write back a value read before the other's mark arrived and so erase it.
TEST(ZrEntityMarks, ConcurrentSettersKeepEachOthersMarks) {
    std::vector<ZrSeg*> lines;
    for (int i = 0; i < 2000; ++i) lines.push_back(ZrSeg::Create());
    std::thread a([&] {
        for (int k = 0; k < 50; ++k)
            for (ZrSeg* s : lines) s->SetUsersymboldraw(k % 2 == 0);
    });
    std::thread b([&] {
        for (ZrSeg* s : lines) s->SetSearched(true);
        for (ZrSeg* s : lines) s->SetFlaged(true);
    });
    // Both threads must have finished before the marks are checked and the lines released.
    a.join();
    b.join();
    for (ZrSeg* s : lines) {
        EXPECT_TRUE(s->IsSearched());
        EXPECT_TRUE(s->IsFlaged());
        s->Release();
    }
}

TEST(ZrEntityBox, TouchingBoxesMeet) {
    Owned<ZrSeg> e(Line({0, 0}, {1, 1}));
    // The line's box is 0 to 1 on both axes. The first box shares the edge x = 1, the others just
    // a corner, (0, 1) and (1, 1). Contact counts as meeting, while the gap of 0.001 tested after
    // the loop does not.
    const BoundBox cases[] = {{1, 2, 0, 1}, {-1, 0, 1, 2}, {1, 2, 1, 2}};
    for (const BoundBox& q : cases) {
        EXPECT_TRUE(e->ConnectWithBoundbox(q));
        EXPECT_TRUE(e->IntersectWith(q));
    }
    EXPECT_FALSE(e->ConnectWithBoundbox(BoundBox(1.001, 2, 0, 1)));
}

TEST(ZrEntityDistance, NearestPairAndOverlapStop) {
    Layer L;
    ZrSymbol* r = L.Add(Circle(0.5));
    Owned<ZrSeg> a(Line({0, 0}, {10, 0}, r));
    Owned<ZrSeg> b(Line({0, 3}, {10, 3}, r));
    AcGePoint2d p1, p2;
    // The centre lines are 3 apart and each stroke reaches 0.5 towards the other, which leaves 2.
    // The points lie on the stroke edges, at y = 0.5 and y = 2.5, and not on the centre lines.
    EXPECT_NEAR(a->DistanceTo(b.get(), p1, p2), 2.0, 1e-9);
    EXPECT_NEAR(p1.y, 0.5, 1e-9);
    EXPECT_NEAR(p2.y, 2.5, 1e-9);
    // This line crosses the first at (5, 0), so the strokes overlap. The result is compared with a
    // small bound because the search may stop just short of an exact zero.
    Owned<ZrSeg> c(Line({5, -2}, {5, 2}, r));
    EXPECT_LT(a->DistanceTo(c.get(), p1, p2), 1e-8);
    // A feature without shapes: HUGE and the points untouched.
    Owned<ZrSeg> none(Line({0, 0}, {1, 0}, L.Add(ZrSymbolDiy::Create())));
    // The value 7 is a marker that shows whether the call wrote to the point.
    p1 = AcGePoint2d(7, 7);
    EXPECT_EQ(a->DistanceTo(none.get(), p1, p2), HUGE_VAL);
    EXPECT_EQ(p1.x, 7);
}

TEST(ZrEntityMirror, AxesOfTheModes) {
    Owned<ZrSeg> e(ZrSeg::Create());
    AcGePoint2d p(3, 2);
    // Mode 2 reflects both coordinates about (1, 1): x becomes 2 - 3 = -1 and y becomes 2 - 2 = 0.
    // Mode 0 reflects x alone. Mode 5 leaves the point as it is, so that case is compared exactly.
    e->GetMirrorPtn(p, e->GetMirrorAixs(AcGePoint2d(1, 1), 2));
    EXPECT_NEAR(p.x, -1, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    AcGePoint2d q(3, 2);
    e->GetMirrorPtn(q, e->GetMirrorAixs(AcGePoint2d(1, 1), 5));
    EXPECT_EQ(q.x, 3);
    EXPECT_EQ(q.y, 2);
    AcGePoint2d x(3, 2);
    e->GetMirrorPtn(x, e->GetMirrorAixs(AcGePoint2d(1, 1), 0));
    EXPECT_NEAR(x.x, -1, 1e-12);
    EXPECT_NEAR(x.y, 2, 1e-12);

    // Mirrored across the line x = y.
    Owned<ZrSeg> s(Line({1, 0}, {2, 0}));
    // Reflection across x = y swaps the coordinates, so the end (2, 0) becomes (0, 2).
    s->Mirrored(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(1, 1)));
    EXPECT_NEAR(s->GetEndPoint().x, 0, 1e-12);
    EXPECT_NEAR(s->GetEndPoint().y, 2, 1e-12);
}

TEST(ZrEntityResize, SymbolsFoundOrMadeAndNamed) {
    Layer L;
    ZrSeg* round = L.Adopt(Line({0, 0}, {1, 0}, L.Add(Circle(0.1))));
    // The amount applies to the full size and not to the radius: the diameter 0.2 less 0.3 would
    // be negative and is held at 0.
    round->ResizeGlobal(-0.3, 0);
    ASSERT_EQ(round->GetSymbol()->GetSymbolType(), SYMBOL_CIRCLE);
    EXPECT_EQ(static_cast<ZrSymbolCircle*>(round->GetSymbol())->GetRadius(), 0);
    EXPECT_EQ(std::wstring(round->GetSymbol()->GetName()), L"r0");
    EXPECT_EQ(round->GetSymbol()->GetSymbolIndex(), 2);  // one more than the largest index

    ZrSymbol* tall = L.Add(Rect(1, 2));
    ZrSeg* t = L.Adopt(Line({0, 0}, {1, 0}, tall));
    t->SetDirty(false);
    // A 1 x 2 rectangle less 1.5 would be -0.5 x 0.5. With just one side below zero the resize is
    // refused: the lookup gives null and the line keeps its symbol.
    t->ResizeGlobal(-1.5, 0);
    EXPECT_EQ(t->GetSymbol(), tall);
    EXPECT_EQ(t->GetResizeGlobalSymbol(-1.5, 0), nullptr);

    // Here both sides of the square drop below zero together, and the result is a rectangle of
    // zero size instead of a refusal.
    ZrSeg* sq = L.Adopt(Line({0, 0}, {1, 0}, L.Add(Rect(1, 1))));
    sq->ResizeGlobal(-1.5, 0);
    EXPECT_EQ(std::wstring(sq->GetSymbol()->GetName()), L"rect0x0");
    EXPECT_TRUE(sq->IsDirty());

    ZrSymbol* big = L.Add(Rect(3, 4));
    ZrSeg* g = L.Adopt(Line({0, 0}, {1, 0}, L.Add(Rect(2, 3))));
    // Counted after the 2 x 3 symbol has joined. Growing it by 1 gives 3 x 4, which the layer
    // already holds, so that symbol is reused and the count stays.
    const std::size_t count = L.SymbolCount();
    g->ResizeGlobal(1, 0);
    EXPECT_EQ(g->GetSymbol(), big);
    EXPECT_EQ(L.SymbolCount(), count);

    ZrSeg* ob = L.Adopt(Line({0, 0}, {1, 0}, L.Add(ObRound(2.54, 1.27))));
    // The name gives the sizes in steps of 0.0254: 2.5654 / 0.0254 = 101 and 1.2954 / 0.0254 = 51.
    ob->ResizeGlobal(0.0254, 0);
    EXPECT_EQ(std::wstring(ob->GetSymbol()->GetName()), L"oval101x51");

    ZrSymbolDiy* pad = ZrSymbolDiy::Create();
    pad->AppendSurface(geo_test::Surface({geo_test::Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}));
    pad->SetName(L"pad");
    ZrSeg* c = L.Adopt(Line({0, 0}, {1, 0}, L.Add(pad)));
    // A custom symbol has no size to put in its name, so its variants are numbered. Resizing pad^1
    // gives pad^2 and not a second suffix.
    c->ResizeGlobal(0.0254, 0);
    EXPECT_EQ(std::wstring(c->GetSymbol()->GetName()), L"pad^1");
    c->ResizeGlobal(0.0254, 0);
    EXPECT_EQ(std::wstring(c->GetSymbol()->GetName()), L"pad^2");

    // A free feature has no symbols to look in.
    Owned<ZrSeg> free(Line({0, 0}, {1, 0}, tall));
    EXPECT_EQ(free->GetResizeGlobalSymbol(1, 0), nullptr);
}

// Drawing or converting through a matrix works on a temporary copy: even a
// scaling leaves the feature exactly as it was.
TEST(ZrEntityMatrix, DrawAndShapesLeaveTheFeatureUntouched) {
    Layer L;
    BitmapCanvas canvas(64, 64);
    // The matrix maps x to 2x + 1 and y to 3y. The third column holds the translation.
    AcGeMatrix2d scale;
    scale(0, 0) = 2;
    scale(1, 1) = 3;
    scale(0, 2) = 1;
    ZrSeg* s = L.Adopt(Line({1, 2}, {5, 2}, L.Add(Circle(0.5))));
    ZrArc* a = L.Adopt(Arc({2, 0}, {0, 2}, {0, 0}, true));
    for (ZrEntity* e : std::vector<ZrEntity*>{s, a}) {
        // Reading the box first lets the feature cache it and clear its dirty mark. Otherwise that
        // could happen during the calls under test and change the marks being compared.
        e->GetBoundBox();
        const std::uint32_t marks = e->GetMarks();
        std::vector<ZrGeoShape*> shapes;
        e->Draw(canvas.ctx, scale);
        e->TransToGeoShapes(scale, shapes);
        EXPECT_EQ(e->GetMarks(), marks);
        ASSERT_EQ(shapes.size(), 1u);
        // The arc's shape names the original feature as its source, although it was made through a
        // matrix; the line's shape does not.
        EXPECT_EQ(shapes[0]->GetSourceEntity() == e, e == a);
        for (ZrGeoShape* g : shapes) g->Release();
    }
    EXPECT_EQ(s->GetStartPoint().x, 1);
    EXPECT_EQ(s->GetEndPoint().x, 5);
    EXPECT_EQ(a->GetStartPoint().x, 2);
    EXPECT_EQ(a->GetEndPoint().y, 2);
    // The copy was transformed: its shape is the scaled arc.
    std::vector<ZrGeoShape*> shapes;
    s->TransToGeoShapes(scale, shapes);
    // The end x = 5 maps to 2 * 5 + 1 = 11, and the symbol's radius of 0.5 is added unscaled. A
    // stroke widened with the matrix would reach 12.
    EXPECT_NEAR(shapes[0]->GetBoundBox().maxx, 11.5, 1e-9);
    for (ZrGeoShape* g : shapes) g->Release();
}

// ---- lines ----

TEST(ZrSegShapes, ByLengthAndSymbolKind) {
    Layer L;
    ZrSymbol* r = L.Add(Circle(0.1));
    Owned<ZrSeg> dot(Line({0, 0}, {0.0002, 0}, r));
    Owned<ZrSeg> stroke(Line({0, 0}, {0.001, 0}, r));
    Shapes a, b;
    dot->TransToGeoShapes(a.list);
    stroke->TransToGeoShapes(b.list);
    ASSERT_EQ(a.list.size(), 1u);
    ASSERT_EQ(a.list[0]->GetGeoRef()->GetGeoType(), GEO_CIRCLE);
    EXPECT_EQ(static_cast<ZrGeoCircle*>(a.list[0]->GetGeoRef())->GetRadius(), 0.1);
    ASSERT_EQ(b.list.size(), 1u);
    ASSERT_EQ(b.list[0]->GetGeoRef()->GetGeoType(), GEO_SEG);
    EXPECT_EQ(static_cast<ZrGeoSeg*>(b.list[0]->GetGeoRef())->GetHalfWidth(), 0.1);

    Owned<ZrSeg> bare(Line({0, 0}, {3, 4}));
    ExpectBox(bare->GetBoundBox(), 0, 3, 0, 4);
}

TEST(ZrSegShapes, RectangleStrokes) {
    Layer L;
    ZrSymbol* r21 = L.Add(Rect(2, 1));
    ZrSymbol* sq = L.Add(Rect(1, 1));
    // Half the diagonal of the unit square: the distance by which the corners of a square turned
    // by 45 degrees stand out along x and y.
    const double d = std::sqrt(0.5);
    // Along an axis the rectangle adds its size to the length: 10 + 2 = 12 by 1. For the slanted 2
    // x 1, the width across the line is 3 / sqrt(2), so the sweep is 5 * sqrt(2) * 3 / sqrt(2) =
    // 15, and the rectangle's own area brings it to 17.
    struct Case {
        AcGePoint2d a, b;
        ZrSymbol* symbol;
        double minx, maxx, miny, maxy;
        GeoType geo;
        double area;
    } cases[] = {
        {{0, 0}, {10, 0}, r21, -1, 11, -0.5, 0.5, GEO_QUAD, 12 * 1},
        {{0, 0}, {0, 10}, r21, -1, 1, -0.5, 10.5, GEO_QUAD, 2 * 11},
        // Square on a 45 degree line: the rotated square-ended stroke.
        {{0, 0}, {5, 5}, sq, -d, 5 + d, -d, 5 + d, GEO_QUAD, 1 * (5 * std::sqrt(2.0) + 1)},
        // 2 x 1 on a 45 degree line: the hexagon swept by the rectangle,
        // its area the rectangle's plus length times its width across.
        {{0, 0}, {5, 5}, r21, -1, 6, -0.5, 5.5, GEO_SURFACE, 2 + 5 * std::sqrt(2.0) * 3 / std::sqrt(2.0)},
    };
    for (const Case& k : cases) {
        Owned<ZrSeg> s(Line(k.a, k.b, k.symbol));
        ExpectBox(s->GetBoundBox(), k.minx, k.maxx, k.miny, k.maxy, 1e-9);
        Shapes sh;
        s->TransToGeoShapes(sh.list);
        ASSERT_EQ(sh.list.size(), 1u);
        // The geometry is borrowed from the shape, whereas the surface made from it below belongs
        // to the test and must be released.
        ZrGeo* g = sh.list[0]->GetGeoRef();
        ASSERT_EQ(g->GetGeoType(), k.geo);
        ExpectBox(g->GetBoundBox(), k.minx, k.maxx, k.miny, k.maxy, 1e-9);
        ZrGeoSurface* surface = g->TransToSurface();
        EXPECT_NEAR(surface->GetArea(), k.area, 1e-6);
        if (k.geo == GEO_SURFACE) {
            // The rectangles at the two ends have eight corners between them. Two of these fall
            // inside the sweep, which leaves a hexagon.
            EXPECT_EQ(surface->GetOutline()->GetVertexCount(), 6);
        }
        surface->Release();
    }
}

TEST(ZrSegShapes, SlantedObroundGivesTheSweptHull) {
    Layer L;
    Owned<ZrSeg> s(Line({0, 0}, {5, 5}, L.Add(ObRound(2, 1))));
    Shapes sh;
    s->TransToGeoShapes(sh.list);
    ASSERT_EQ(sh.list.size(), 1u);
    auto* g = static_cast<ZrGeoSurface*>(sh.list[0]->GetGeoRef());
    ASSERT_EQ(g->GetGeoType(), GEO_SURFACE);
    // Obround area plus length times its width across the line.
    const double area = 1 + kPi / 4 + 5 * std::sqrt(2.0) * (1 / std::sqrt(2.0) + 1);
    // The area is measured on the outline flattened at 0.0254.
    EXPECT_NEAR(g->GetArea(), area, 0.03);
    ExpectBox(s->GetBoundBox(), -1, 6, -0.5, 5.5, 1e-9);
    // Horizontal: the plain stadium.
    Owned<ZrSeg> h(Line({0, 0}, {10, 0}, L.Add(ObRound(2, 1))));
    ExpectBox(h->GetBoundBox(), -1, 11, -0.5, 0.5, 1e-9);
}

TEST(ZrSegDraw, CoversTheSweptArea) {
    Layer L;
    BitmapCanvas c(128, 128);
    // Sizes here are in pixels, so the swept area can be compared with the number of lit ones. The
    // round stroke, for example, is 80 * 20 plus one full disc for its two ends, about 1914. The
    // margin of five percent allows for ragged edges.
    struct Case {
        AcGePoint2d a, b;
        ZrSymbol* symbol;
        double area;
    } cases[] = {
        {{20, 64}, {100, 64}, L.Add(Circle(10)), 80 * 20 + kPi * 100},
        {{20, 64}, {100, 64}, L.Add(Rect(20, 10)), 100 * 10},
        {{64, 20}, {64, 100}, L.Add(Rect(20, 10)), 20 * 90},
        {{20, 20}, {80, 80}, L.Add(Rect(20, 10)), 200 + 60 * std::sqrt(2.0) * 30 / std::sqrt(2.0)},
        {{20, 20}, {80, 80}, L.Add(ObRound(20, 10)), 100 + kPi * 25 + 60 * std::sqrt(2.0) * (10 / std::sqrt(2.0) + 10)},
    };
    for (const Case& k : cases) {
        Owned<ZrSeg> s(Line(k.a, k.b, k.symbol));
        c.ctx->Clear();
        glColor3ub(255, 255, 255);
        s->Draw(c.ctx);
        EXPECT_NEAR(CountLit(c.Picture()), k.area, k.area * 0.05) << k.symbol->GetSymbolType();
    }
}

TEST(ZrSegDraw, RoutMoveGetsAnArrowInModeTwo) {
    Layer L;
    BitmapCanvas c(128, 128);
    c.ctx->SetDrawMode(2);
    ZrSeg* s = L.Adopt(Line({10, 64}, {110, 64}, L.Add(Circle(5))));
    // Clears the canvas on each call, so the two counts can be compared and do not add up.
    auto lit = [&] {
        c.ctx->Clear();
        glColor3ub(255, 255, 255);
        s->Draw(c.ctx);
        return CountLit(c.Picture());
    };
    const long plain = lit();
    EXPECT_NEAR(plain, 100, 3);  // a hairline in mode 2
    Attribute* a = Attribute::Create();
    // The attribute points at the line itself, which is enough here for the line to be drawn as a
    // rout move. The arrow then adds lit pixels to the hairline.
    a->SetValue("ptr_entity_routing", ZrVariant::FromPointer(s));
    s->SetObjectAttribute(a);
    EXPECT_GT(lit(), plain + 10);
}

TEST(ZrSegMirror, CopyJoinsTheLayerInPlaceMovesThePoints) {
    Layer L;
    ZrSeg* s = L.Adopt(Line({1, 0}, {3, 2}, L.Add(Circle(0.5))));
    s->SetPositive(false);
    s->SetSelected(true);
    // The third argument asks for a copy, the fourth for mirroring about the given point instead
    // of the feature's own centre. The copy takes the polarity and the next object id but not the
    // selection, and its end x goes from 3 to -3.
    ZrEntity* copy = s->SetToMirroring(AcGePoint2d(0, 0), 0, true, true);
    ASSERT_NE(copy, s);
    EXPECT_EQ(copy->GetParent(), L.layer);
    EXPECT_EQ(copy->GetObjectId(), s->GetObjectId() + 1);
    EXPECT_FALSE(copy->IsPositive());
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_EQ(static_cast<ZrSeg*>(copy)->GetEndPoint().x, -3);
    EXPECT_EQ(L.EntityCount(), 2u);
    // In place about its own box centre (2, 1), mode 1.
    EXPECT_EQ(s->SetToMirroring(AcGePoint2d(), 1, false, false), s);
    // Reflecting y about 1 turns 0 into 2 and 2 into 0. Unlike the copy, a line mirrored in place
    // stays selected.
    EXPECT_NEAR(s->GetStartPoint().y, 2, 1e-12);
    EXPECT_NEAR(s->GetEndPoint().y, 0, 1e-12);
    EXPECT_TRUE(s->IsSelected());
    EXPECT_TRUE(s->IsDirty());

    // A custom symbol's mirrored variant is handed to the layer.
    ZrSeg* c = L.Adopt(Line({0, 0}, {1, 0}, L.Add(LShape())));
    const std::size_t symbols = L.SymbolCount();
    // The mirrored outline is a different symbol, so the layer's symbol count must rise by one.
    c->SetToMirroring(AcGePoint2d(), 0, false, false);
    EXPECT_EQ(L.SymbolCount(), symbols + 1);
    EXPECT_NE(c->GetSymbol(), nullptr);
}

TEST(ZrSegClone, CarriesGeometrySymbolAndPolarityOnly) {
    Layer L;
    ZrSymbol* r = L.Add(Circle(1));
    Owned<ZrSeg> s(Line({1, 2}, {3, 4}, r));
    s->SetPositive(false);
    s->SetSelected(true);
    // The clone belongs to no layer, so the test owns it. The symbol is shared with the source and
    // not duplicated.
    Owned<ZrEntity> c(s->Clone());
    auto* cs = static_cast<ZrSeg*>(c.get());
    EXPECT_EQ(cs->GetStartPoint().y, 2);
    EXPECT_EQ(cs->GetEndPoint().x, 3);
    EXPECT_EQ(cs->GetSymbol(), r);
    EXPECT_FALSE(cs->IsPositive());
    EXPECT_FALSE(cs->IsSelected());
    EXPECT_EQ(cs->GetParent(), nullptr);
    // Moves.
    cs->Offset(1, 1);
    EXPECT_EQ(cs->GetStartPoint().x, 2);
    // After the offset the start is (2, 3) and the end (4, 5). A quarter turn maps (x, y) to (-y,
    // x), giving (-3, 2) and (-5, 4), so the centre has y = 3.
    cs->Rotated(AcGePoint2d(0, 0), kPi / 2);
    EXPECT_NEAR(cs->GetStartPoint().x, -3, 1e-12);
    EXPECT_NEAR(cs->GetCenterPoint().y, 3, 1e-12);
}

// ---- arcs ----

TEST(ZrArcMoves, DirectionUnderMatricesAndMirrors) {
    struct Case {
        AcGeMatrix2d m;
        bool reversed;
    };
    AcGeMatrix2d mirrorY;
    mirrorY(0, 0) = -1;
    // Both diagonal entries are negative, yet this is a rotation, so the direction must stay. What
    // reverses an arc is a negative determinant, as in mirrorY; the sign of a single entry does
    // not decide it.
    AcGeMatrix2d halfTurn;
    halfTurn(0, 0) = -1;
    halfTurn(1, 1) = -1;
    const Case cases[] = {{mirrorY, true}, {halfTurn, false}, {AcGeMatrix2d::rotation(1.0), false}};
    for (const Case& k : cases) {
        Owned<ZrArc> a(Arc({1, 0}, {0, 1}, {0, 0}, true));
        a->TransFormBy(k.m);
        EXPECT_EQ(a->IsCCW(), !k.reversed);
    }
    // Modes 0 and 1 flip one axis and reverse the arc. Mode 2 flips both, which equals a half turn
    // and keeps it counterclockwise. The copy is made first to show that the source is left alone
    // before it is mirrored in place.
    for (int mode : {0, 1, 2}) {
        Owned<ZrArc> a(Arc({1, 0}, {0, 1}, {0, 0}, true));
        Owned<ZrEntity> copy(a->SetToMirroring(AcGePoint2d(), mode, true, false));
        EXPECT_EQ(static_cast<ZrArc*>(copy.get())->IsCCW(), mode == 2) << mode;
        EXPECT_TRUE(a->IsCCW());
        a->SetToMirroring(AcGePoint2d(), mode, false, false);
        EXPECT_EQ(a->IsCCW(), mode == 2) << mode;
        // The mirror centre is the arc's centre point.
        EXPECT_EQ(a->GetCenterPoint().x, 0);
    }
}

TEST(ZrArcShapes, BoxShapeAndLength) {
    Layer L;
    Owned<ZrArc> bare(Arc({1, 0}, {0, 1}, {0, 0}, true));
    ExpectBox(bare->GetBoundBox(), 0, 1, 0, 1, 1e-9);
    EXPECT_NEAR(bare->GetLength(), kPi / 2, 1e-12);
    Shapes sh;
    bare->SetPositive(false);
    bare->TransToGeoShapes(sh.list);
    ASSERT_EQ(sh.list.size(), 1u);
    auto* g = static_cast<ZrGeoArc*>(sh.list[0]->GetGeoRef());
    EXPECT_EQ(g->GetWidthHalf(), 0);
    EXPECT_FALSE(sh.list[0]->IsPositive());
    // The shape carries the arc's polarity and points back to the arc it came from.
    EXPECT_EQ(sh.list[0]->GetSourceEntity(), bare.get());

    Owned<ZrArc> round(Arc({1, 0}, {0, 1}, {0, 0}, true, L.Add(Circle(0.25))));
    ExpectBox(round->GetBoundBox(), -0.25, 1.25, -0.25, 1.25, 1e-9);
    Owned<ZrArc> circle(Arc({2, 0}, {2, 0}, {0, 0}, false, L.Add(Circle(0.5))));
    // Start and end coincide, so the points alone cannot tell an empty arc from a full one; this
    // mark makes it a circle. Its box reaches 2 + 0.5 = 2.5 and its length is 2 * pi * 2.
    circle->SetCircle(true);
    ExpectBox(circle->GetBoundBox(), -2.5, 2.5, -2.5, 2.5, 1e-12);
    EXPECT_NEAR(circle->GetLength(), 4 * kPi, 1e-9);

    // A square symbol gives an arc no shape at all, so callers must be ready for an empty list.
    Owned<ZrArc> square(Arc({1, 0}, {0, 1}, {0, 0}, true, L.Add(Rect(1, 1))));
    Shapes none;
    square->TransToGeoShapes(none.list);
    EXPECT_TRUE(none.list.empty());
}

TEST(ZrArcDraw, FullCircleAndOtherSymbols) {
    Layer L;
    BitmapCanvas c(128, 128);
    auto lit = [&](ZrArc* a) {
        c.ctx->Clear();
        glColor3ub(255, 255, 255);
        a->Draw(c.ctx);
        return CountLit(c.Picture());
    };
    Owned<ZrArc> ring(Arc({94, 64}, {94, 64}, {64, 64}, true, L.Add(Circle(5))));
    ring->SetCircle(true);
    // The centre line has radius 30 and the pen radius 5, so the ring runs from 25 to 35. The same
    // arc form with a square symbol draws nothing.
    const double area = kPi * (35 * 35 - 25 * 25);
    EXPECT_NEAR(lit(ring.get()), area, area * 0.03);
    Owned<ZrArc> square(Arc({94, 64}, {64, 94}, {64, 64}, true, L.Add(Rect(5, 5))));
    EXPECT_EQ(lit(square.get()), 0);
}

// ---- pads ----

TEST(ZrFlashBox, PlacedSymbolAtAnyAngle) {
    Layer L;
    ZrSymbol* round = L.Add(Circle(0.5));
    // A round symbol looks the same at any angle, so the box must stay at the position plus and
    // minus 0.5.
    for (double a : {0.0, 0.3, kPi / 2}) {
        Owned<ZrFlash> f(Pad({2, 3}, round, a));
        ExpectBox(f->GetBoundBox(), 1.5, 2.5, 2.5, 3.5, 1e-9);
    }
    // A quarter turn swaps the sides of the 2 x 1 rectangle, so the box is 1 wide and 2 high.
    Owned<ZrFlash> r(Pad({0, 0}, L.Add(Rect(2, 1)), kPi / 2));
    const BoundBox b = r->GetBoundBox();
    EXPECT_NEAR(b.Width(), 1, 1e-9);
    EXPECT_NEAR(b.Height(), 2, 1e-9);
    // The turned box is cached like every other.
    EXPECT_FALSE(r->IsDirty());
    r->SetToMirroring(AcGePoint2d(), 0, false, false);
    // Mirroring x reverses the sense of rotation, so the angle changes sign. The box of a
    // rectangle at minus a quarter turn is still 1 x 2.
    EXPECT_NEAR(r->GetAngle(), -kPi / 2, 1e-12);
    EXPECT_NEAR(r->GetBoundBox().Width(), 1, 1e-9);
    EXPECT_NEAR(r->GetBoundBox().Height(), 2, 1e-9);

    // A pad without a symbol has no extent: its box is invalid and it yields no shapes, but
    // neither call fails.
    Owned<ZrFlash> none(Pad({2, 3}, nullptr));
    EXPECT_FALSE(none->GetBoundBox().IsValid());
    Shapes sh;
    none->TransToGeoShapes(sh.list);
    EXPECT_TRUE(sh.list.empty());
}

TEST(ZrFlashMoves, RotatedTurnsOnlyPadsThatAreNotRound) {
    Layer L;
    Owned<ZrFlash> r(Pad({1, 0}, L.Add(Rect(2, 1)), 6));
    r->Rotated(AcGePoint2d(0, 0), 1);
    // 6 + 1 = 7 passes a full turn and is wrapped to 7 - 2 * pi, about 0.717.
    EXPECT_NEAR(r->GetAngle(), 7 - 2 * kPi, 1e-12);
    Owned<ZrFlash> c(Pad({1, 0}, L.Add(Circle(1)), 0.5));
    // The round pad's position turns from (1, 0) to (0, 1), while its angle stays at 0.5 because
    // turning a circle has no visible effect.
    c->Rotated(AcGePoint2d(0, 0), kPi / 2);
    EXPECT_EQ(c->GetAngle(), 0.5);
    EXPECT_NEAR(c->GetPosition().y, 1, 1e-12);
    c->Offset(1, 1);
    EXPECT_NEAR(c->GetPosition().x, 1, 1e-12);
    Owned<ZrEntity> copy(c->Clone());
    EXPECT_EQ(static_cast<ZrFlash*>(copy.get())->GetAngle(), 0.5);
    EXPECT_EQ(copy->GetSymbol(), c->GetSymbol());
}

// A user symbol placed at an angle converts its member pads through the
// placement matrix; rectangular and custom pads must come out turned, and
// mirrored under a reflection.
TEST(ZrFlashMoves, PadsThroughATurnedOrMirroredFrameKeepTheirOutline) {
    Layer L;
    ZrFlash* bar = L.Adopt(Pad({3, 0}, L.Add(Rect(2, 1))));
    std::vector<ZrGeoShape*> shapes;
    // The bar covers x 2 to 4 and y -0.5 to 0.5. A quarter turn about the origin brings it to x
    // -0.5 to 0.5 and y 2 to 4. A pad that moved without turning would still be 2 wide.
    bar->TransToGeoShapes(AcGeMatrix2d::rotation(kPi / 2, AcGePoint2d(0, 0)), shapes);
    ExpectBox(ShapesBox(shapes), -0.5, 0.5, 2, 4, 1e-9);
    EXPECT_EQ(bar->GetAngle(), 0);

    // Unlike the conversion above, this changes the pad itself, so the turn has to end up in its
    // stored angle.
    bar->TransFormBy(AcGeMatrix2d::rotation(kPi / 2, AcGePoint2d(0, 0)));
    EXPECT_NEAR(bar->GetAngle(), kPi / 2, 1e-12);
    ExpectBox(bar->GetBoundBox(), -0.5, 0.5, 2, 4, 1e-9);

    // The L shape (the 2 x 2 square with its upper right quarter cut away)
    // reflected across the y axis: the cut moves to the upper left.
    ZrFlash* ell = L.Adopt(Pad({0, 0}, L.Add(LShape()), 0));
    AcGeMatrix2d flip;
    flip(0, 0) = -1;
    const std::size_t symbols = L.SymbolCount();
    ell->TransFormBy(flip);
    EXPECT_EQ(L.SymbolCount(), symbols + 1);  // the mirrored variant joined the layer
    ell->TransToGeoShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    // Borrowed from the shape, so the point tests must come before ShapesBox releases it. Of the
    // three points, (-1.5, 1.5) lies in the moved cut; the other two lie in the remaining arms of
    // the L.
    auto* g = static_cast<ZrGeoSurface*>(shapes[0]->GetGeoRef());
    EXPECT_TRUE(g->IsPointIn(AcGePoint2d(-0.5, 1.5)));
    EXPECT_FALSE(g->IsPointIn(AcGePoint2d(-1.5, 1.5)));
    EXPECT_TRUE(g->IsPointIn(AcGePoint2d(-1.5, 0.5)));
    ExpectBox(ShapesBox(shapes), -2, 0, 0, 2, 1e-9);
}

TEST(ZrFlashDraw, DrawsTheTurnedSymbol) {
    Layer L;
    BitmapCanvas c(128, 128);
    Owned<ZrFlash> f(Pad({64, 64}, L.Add(Rect(80, 20)), kPi / 2));
    glColor3ub(255, 255, 255);
    f->Draw(c.ctx);
    const platform::Bitmap& pic = c.Picture();
    EXPECT_NEAR(CountLit(pic), 1600, 40);
    // Both probes are 36 pixels from the centre. The turned bar reaches 40 along y but just 10
    // along x, so the first is lit and the second dark.
    EXPECT_NE(gl_test::At(pic, 64, 100), 0u);
    EXPECT_EQ(gl_test::At(pic, 100, 64), 0u);
}

// ---- surfaces ----

namespace {

// The tests give the outline first and its holes after it. The caller owns the surface, which
// takes over the loops made here.
ZrSurface* Region(std::vector<std::vector<AcGePoint2d>> loops) {
    ZrSurface* s = ZrSurface::Create();
    for (auto& ring : loops) s->AppendLoop(PointListToLoop(ring));
    return s;
}

// The corners run counterclockwise from the lower left, without repeating the first. Holes are
// built in the same direction as outlines.
std::vector<AcGePoint2d> Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::size_t LoopCount(ZrSurface* s) { return ListSize(s->GetLoopHead()); }

}  // namespace

TEST(ZrSurfaceMeasure, AreaBoxAndSameness) {
    Owned<ZrSurface> holed(Region({Box(0, 0, 10, 10), Box(2, 2, 6, 7)}));
    // The outline's 100 less the hole's 4 x 5 = 20.
    EXPECT_NEAR(holed->GetArea(), 80, 1e-9);
    ExpectBox(holed->GetBoundBox(), 0, 10, 0, 10);
    Owned<ZrSurface> empty(ZrSurface::Create());
    EXPECT_EQ(empty->GetArea(), 0);
    EXPECT_FALSE(empty->GetBoundBox().IsValid());

    Owned<ZrSurface> sq(Region({Box(0, 0, 4, 4)}));
    Owned<ZrSurface> moved(Region({Box(50, -20, 54, -16)}));
    // This has the same area of 16 as the 4 x 4 square, so equal area is not enough for sameness.
    // A shift is ignored, as the moved square shows, but a missing hole counts.
    Owned<ZrSurface> rect(Region({Box(0, 0, 8, 2)}));
    EXPECT_TRUE(sq->CheckSameSurface(moved.get()));
    EXPECT_FALSE(sq->CheckSameSurface(rect.get()));
    EXPECT_FALSE(holed->CheckSameSurface(Owned<ZrSurface>(Region({Box(0, 0, 10, 10)})).get()));

    EXPECT_FALSE(sq->IsLine2Pad());
    sq->SetLine2PadAttri();
    EXPECT_TRUE(sq->IsLine2Pad());
    EXPECT_FALSE(sq->IsResidueCopper());
    sq->SetResidueCopperAttri();
    EXPECT_TRUE(sq->IsResidueCopper());
    EXPECT_EQ(sq->GetSymbol(), nullptr);
}

TEST(ZrSurfaceMoves, MovesMirrorsAndClones) {
    Layer L;
    ZrSurface* s = L.Adopt(Region({Box(0, 0, 4, 2)}));
    s->Offset(1, 1);
    ExpectBox(s->GetBoundBox(), 1, 5, 1, 3);
    // The box 1 to 5 by 1 to 3 turns about its lower left corner into x -1 to 1 and y 1 to 5. It
    // is now symmetric about x = 0, which is why the mirrored copy below has the same box.
    s->Rotated(AcGePoint2d(1, 1), kPi / 2);
    ExpectBox(s->GetBoundBox(), -1, 1, 1, 5, 1e-9);
    s->SetPositive(false);
    ZrEntity* copy = s->SetToMirroring(AcGePoint2d(0, 0), 0, true, true);
    ExpectBox(copy->GetBoundBox(), -1, 1, 1, 5, 1e-9);
    EXPECT_FALSE(copy->IsPositive());
    EXPECT_EQ(copy->GetParent(), L.layer);
    // Mode 1 reflects y alone, so the point's x of 10 has no influence and y 1 to 5 becomes -5 to
    // -1.
    s->SetToMirroring(AcGePoint2d(10, 0), 1, false, true);
    ExpectBox(s->GetBoundBox(), -1, 1, -5, -1, 1e-9);
    Owned<ZrEntity> clone(s->Clone());
    EXPECT_NEAR(static_cast<ZrSurface*>(clone.get())->GetArea(), 8, 1e-9);
    EXPECT_FALSE(clone->IsPositive());
    Shapes sh;
    s->TransToGeoShapes(sh.list);
    ASSERT_EQ(sh.list.size(), 1u);
    EXPECT_NEAR(static_cast<ZrGeoSurface*>(sh.list[0]->GetGeoRef())->GetArea(), 8, 1e-9);
}

// Two 4 x 4 squares joined by a 4 long, 1 wide bar.
std::vector<AcGePoint2d> Dumbbell() {
    // The bar is narrower than the squares, so shrinking by more than 1 in total removes it and
    // leaves two separate pieces.
    return {{0, 0}, {4, 0}, {4, 1.5}, {8, 1.5}, {8, 0}, {12, 0}, {12, 4}, {8, 4}, {8, 2.5}, {4, 2.5}, {4, 4}, {0, 4}};
}

TEST(ZrSurfaceResize, GrowSplitAndVanish) {
    Layer L;
    ZrSurface* grown = L.Adopt(Region({Box(0, 0, 4, 4)}));
    // The amount is the change in full size: 2 moves each side out by 1, so 0 to 4 becomes -1 to
    // 5.
    grown->ResizeGlobal(2, kJoinMiter);
    ExpectBox(grown->GetBoundBox(), -1, 5, -1, 5, 1e-4);
    EXPECT_EQ(L.EntityCount(), 1u);

    ZrSurface* bell = L.Adopt(Region({Dumbbell()}));
    bell->SetPositive(false);
    // The original surface keeps one of the squares, and the other joins the layer as a new last
    // entity with the same polarity. With the grown square that makes three.
    bell->ResizeGlobal(-1.2, kJoinMiter);
    ASSERT_EQ(L.EntityCount(), 3u);
    auto* second = static_cast<ZrSurface*>(L.layer->GetAllEntity().back());
    EXPECT_NEAR(bell->GetArea(), 2.8 * 2.8, 1e-3);  // each side moves in by 0.6
    EXPECT_NEAR(second->GetArea(), 2.8 * 2.8, 1e-3);
    EXPECT_FALSE(second->IsPositive());
    EXPECT_EQ(second->GetObjectId(), 3);
    EXPECT_TRUE(L.layer->IsDirty());

    // Each side would move in by 5, but the 2.8 square has just 1.4 to give. The surface remains
    // as an object without loops and with an invalid box.
    bell->ResizeGlobal(-10, kJoinMiter);
    EXPECT_EQ(LoopCount(bell), 0u);
    EXPECT_FALSE(bell->GetBoundBox().IsValid());

    // Outside any layer in step the further piece is released.
    Owned<ZrSurface> free(Region({Dumbbell()}));
    free->ResizeGlobal(-1.2, kJoinMiter);
    EXPECT_EQ(LoopCount(free.get()), 1u);
}

TEST(ZrSurfaceDraw, LendsItsLoopsAndKeepsThem) {
    BitmapCanvas c(128, 128);
    Owned<ZrSurface> s(Region({Box(10, 10, 110, 110), Box(40, 40, 80, 80)}));
    glColor3ub(255, 255, 255);
    s->Draw(c.ctx);
    EXPECT_NEAR(CountLit(c.Picture()), 100 * 100 - 40 * 40, 100);
    EXPECT_EQ(LoopCount(s.get()), 2u);
    EXPECT_NEAR(s->GetArea(), 100 * 100 - 40 * 40, 1e-9);
    // A loop still pointing at the surface used for drawing would be left with a stale parent once
    // that surface is gone, so the links must be null again.
    for (list_head* p = s->GetLoopHead()->next; p != s->GetLoopHead(); p = p->next)
        EXPECT_EQ(ZrGeoLoop::FromLink(p)->GetParentSurface(), nullptr);
}

// ---- rout paths ----

TEST(ZrRoutingMembers, OnlyLinesAndArcsAndTheFirstSymbol) {
    Layer L;
    ZrSymbol* tool = L.Add(Circle(0.5));
    ZrRouting* r = L.Adopt(ZrRouting::Create());
    EXPECT_FALSE(r->GetBoundBox().IsValid());
    EXPECT_EQ(r->GetSymbol(), nullptr);
    Owned<ZrFlash> pad(Pad({0, 0}, tool));
    // The path refuses a pad and does not take it over, so the pad stays with its Owned holder.
    // The line below is a raw pointer because the path accepts it and becomes its parent.
    r->AppendEntity(pad.get());
    EXPECT_EQ(ListSize(r->GetRoutingHead()), 0u);
    EXPECT_EQ(pad->GetParent(), nullptr);

    ZrSeg* first = Line({0, 0}, {10, 0}, tool);
    // Set before the line is appended, to show that the path keeps a member's id instead of giving
    // it a new one.
    first->SetObjectId(42);
    r->AppendEntity(first);
    r->AppendEntity(Arc({10, 0}, {10, 4}, {10, 2}, true, tool));
    EXPECT_EQ(first->GetParent(), r);
    EXPECT_EQ(first->GetObjectId(), 42);
    EXPECT_EQ(r->GetSymbol(), tool);
    // The arc has radius 2 about (10, 2) and bulges to x = 12; the tool's radius of 0.5 extends
    // the box to 12.5.
    ExpectBox(r->GetBoundBox(), -0.5, 12.5, -0.5, 4.5, 1e-9);
    Shapes sh;
    r->TransToGeoShapes(sh.list);
    EXPECT_TRUE(sh.list.empty());

    // Moves act on the members.
    r->Offset(1, 2);
    ExpectBox(r->GetBoundBox(), 0.5, 13.5, 1.5, 6.5, 1e-9);
    // Undoes the offset of (1, 2), so the boxes checked further down can use the original
    // coordinates.
    r->TransFormBy(AcGeMatrix2d::translation(AcGeVector2d(-1, -2)));
    EXPECT_EQ(first->GetStartPoint().x, 0);
    // Members belong to the path's layer and resize as the layer's lines do.
    EXPECT_EQ(first->GetOwnerLayer(), L.layer);
    // The tool's diameter goes from 1 to 2, so the box grows by 0.5 on each side. The path reports
    // its first member's symbol and therefore follows the change.
    r->ResizeGlobal(1, 0);
    ASSERT_NE(first->GetSymbol(), tool);
    ASSERT_EQ(first->GetSymbol()->GetSymbolType(), SYMBOL_CIRCLE);
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(first->GetSymbol())->GetRadius(), 1.0, 1e-12);
    EXPECT_EQ(r->GetSymbol(), first->GetSymbol());
    ExpectBox(r->GetBoundBox(), -1, 13, -1, 5, 1e-9);
    // Shrinking back finds the original symbol in the layer, so the pointer itself matches again
    // and not merely the radius.
    r->ResizeGlobal(-1, 0);
    EXPECT_EQ(first->GetSymbol(), tool);

    r->SetRoutingCompensate(2);
    Owned<ZrEntity> clone(r->Clone());
    auto* rc = static_cast<ZrRouting*>(clone.get());
    EXPECT_EQ(ListSize(rc->GetRoutingHead()), 2u);
    EXPECT_EQ(rc->GetRoutingCompensate(), 2);

    ZrEntity* mirrored = r->SetToMirroring(AcGePoint2d(0, 0), 0, true, true);
    EXPECT_EQ(mirrored->GetParent(), L.layer);
    // The path and its mirrored copy make two. Members are held by their path and do not count as
    // entities of the layer, nor does the free clone.
    EXPECT_EQ(L.EntityCount(), 2u);
    ExpectBox(mirrored->GetBoundBox(), -12.5, 0.5, -0.5, 4.5, 1e-9);
    ExpectBox(r->GetBoundBox(), -0.5, 12.5, -0.5, 4.5, 1e-9);
}

TEST(ZrRoutingDraw, MembersThenTheLeadInMark) {
    Layer L;
    BitmapCanvas c(128, 128);
    Owned<ZrRouting> empty(ZrRouting::Create());
    // Without a member there is no start point to mark, so an empty path must leave the canvas
    // dark.
    empty->Draw(c.ctx);
    EXPECT_EQ(CountLit(c.Picture()), 0);

    Owned<ZrRouting> r(ZrRouting::Create());
    r->AppendEntity(Line({20, 64}, {100, 64}, L.Add(Circle(2))));
    glColor3ub(255, 0, 0);
    r->Draw(c.ctx);
    const platform::Bitmap& pic = c.Picture();
    // The white mark of diameter 4.8 about the start, over the red stroke.
    EXPECT_GT(gl_test::CountColour(pic, 0xFFFFFF), 8);
    // The stroke covers about 80 x 4 = 320 pixels, and the mark hides a few of them at the start.
    // The bitmap keeps red in the low byte, so red reads as 0x0000FF.
    EXPECT_GT(gl_test::CountColour(pic, 0x0000FF), 250);
}
