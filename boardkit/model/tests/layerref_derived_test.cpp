// Derived copies of a layer in step (clone, inverse polarity, mirrored,
// resized, united per net) and the edits that change every entity at once.
// The resized copies own their layer: this program also runs under
// AddressSanitizer, which reports a leaked or twice-released layer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/tests/entity_test_util.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "geometry/testsupport/TestMath.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace layerref_derived {

using entity_fixture::Circle;
using entity_fixture::ExpectBox;
using entity_fixture::Layer;
using entity_fixture::ListSize;
using entity_fixture::Pad;
using geo_test::Owned;

namespace {

using pellora_test::kPi;

// The list comes back by value, so one taken before an edit keeps its size and order. The pointers
// in it still belong to the layer and dangle once the edit releases their entities.
std::vector<ZrEntity*> Entities(ZrLayerref* l) {
    return l->GetAllEntity();
}

AcGePoint2d CentreOf(ZrEntity* e) {
    return e->GetCenterPoint();
}

// A job with one step holding one layer in step of layer "gtl"; the job
// releases everything it holds.
struct Board {
    // The initialisers run in the order of declaration, so all four objects exist before the
    // constructor body links them.
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    ZrLayer* layer = ZrLayer::Create();
    ZrLayerref* l = ZrLayerref::Create();

    // The layer in step refers to the layer through SetLayer but hangs in the step, while the
    // layer itself hangs in the job. Once this has run, releasing the job is enough for all of
    // them.
    Board() {
        job->AppendStep(step);
        layer->SetName(L"gtl");
        job->AppendLayer(layer);
        l->SetLayer(layer);
        step->AppendLayerref(l);
    }
    ~Board() { job->Release(); }
    // A copied board would release the same job a second time.
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Returns the pointer it was given, so two circles of nearly equal size stay two symbols. The
    // test of FindSizedSymbol depends on that.
    ZrSymbol* Symbol(ZrSymbol* s) {
        l->AppendMirrorSymbol(s);
        return s;
    }
    // Appending does not update the layer. A test that searches afterwards needs Update() or an
    // edit that updates by itself.
    ZrFlash* AddPad(double x, double y, ZrSymbol* s, bool positive = true) {
        ZrFlash* f = Pad(AcGePoint2d(x, y), s);
        f->SetPositive(positive);
        l->AppendEntity(f);
        return f;
    }
    // Callers list the pieces counterclockwise, each starting where the one before it ended and
    // the last closing on the first. The step keeps the pieces, so callers do not delete them.
    void Outline(std::initializer_list<ZrGeo*> pieces) {
        for (ZrGeo* g : pieces) step->AppendToProfile(g);
    }
};

// A position past the end throws from at(), while an entity of another kind gives null. Callers
// therefore assert on the result before using it.
ZrSurface* SurfaceAt(ZrLayerref* l, std::size_t i) {
    return dynamic_cast<ZrSurface*>(Entities(l).at(i));
}

// The list is circular and its head is not a loop: a head whose next is itself means an empty
// list, which gives null here.
ZrGeoLoop* FirstLoop(ZrSurface* s) {
    list_head* head = s->GetLoopHead();
    return head->next == head ? nullptr : ZrGeoLoop::FromLink(head->next);
}

}  // namespace

// ------------------------------------------------------------------ Clone

TEST(ZrLayerrefDerived, CloneNumbersTheCopiesFromOneAndSharesTheSymbols) {
    Board b;
    ZrSymbol* r1 = b.Symbol(Circle(0.5));
    // These three pads use up ids 1 to 3. The source's ids then run from 4 to 8, so a clone that
    // merely copied ids could not pass for one that numbers from one.
    for (int i = 0; i < 3; ++i) b.AddPad(i, 0, r1);
    b.l->ClearAllEntity();  // ids go on from 4
    for (int i = 0; i < 5; ++i) b.AddPad(i, i, r1, i % 2 == 0);
    ASSERT_EQ(Entities(b.l).front()->GetObjectId(), 4);

    // Declared after the board and so destroyed before it, while the symbols its pads share still
    // exist.
    Owned<ZrLayerref> copy(b.l->Clone());
    const std::vector<ZrEntity*> src = Entities(b.l), dst = Entities(copy.p);
    ASSERT_EQ(dst.size(), 5u);
    for (std::size_t i = 0; i < dst.size(); ++i) {
        EXPECT_EQ(dst[i]->GetObjectId(), static_cast<int>(i) + 1);
        EXPECT_NE(dst[i], src[i]);
        EXPECT_EQ(dst[i]->GetParent(), copy.p);
        EXPECT_EQ(dst[i]->GetSymbol(), r1) << "clones use the source's symbols";
        EXPECT_EQ(dst[i]->IsPositive(), src[i]->IsPositive());
        EXPECT_TRUE(geo_test::SamePoint(CentreOf(dst[i]), CentreOf(src[i])));
    }
    EXPECT_EQ(copy->GetLayer(), nullptr);
    // The clone's own symbol list stays empty although each pad has a symbol, because the pads
    // point at symbols held by the source layer.
    EXPECT_EQ(ListSize(copy->GetSymbolHead()), 0u);
    EXPECT_TRUE(copy->IsDirty()) << "a clone is not updated";
    EXPECT_EQ(copy->GetEntSpaceIndex(), nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
}

// ------------------------------------------------------------- TransPolar

TEST(ZrLayerrefDerived, InverseCopyWithoutProfileCoversTheEntityBox) {
    Board b;
    ZrSymbol* r1 = b.Symbol(Circle(1));
    b.AddPad(1, 1, r1);         // box 0..2 x 0..2
    b.AddPad(9, 4, r1, false);  // box 8..10 x 3..5
    Owned<ZrLayerref> inv(b.l->TransPolar());
    ASSERT_NE(inv.p, nullptr);
    const std::vector<ZrEntity*> es = Entities(inv.p);
    // The cover comes first, and the two pads follow in their source order with their polarity
    // flipped.
    ASSERT_EQ(es.size(), 3u);
    ZrSurface* cover = SurfaceAt(inv.p, 0);
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsPositive());
    ExpectBox(cover->GetBoundBox(), 0, 10, 0, 5);
    // The boxes 0..2 x 0..2 and 8..10 x 3..5 join to 0..10 x 0..5, which is 50 in area.
    EXPECT_NEAR(cover->GetArea(), 50, 1e-9);
    EXPECT_FALSE(es[1]->IsPositive());
    EXPECT_TRUE(es[2]->IsPositive());
    EXPECT_EQ(inv->GetLayer(), b.layer);
    EXPECT_FALSE(inv->IsDirty()) << "the copy is updated";
    EXPECT_NE(inv->GetEntSpaceIndex(), nullptr);
    // The source is untouched.
    EXPECT_TRUE(Entities(b.l)[0]->IsPositive());
    EXPECT_FALSE(Entities(b.l)[1]->IsPositive());
}

TEST(ZrLayerrefDerived, InverseCopyOfNothingIsNull) {
    Owned<ZrLayerref> bare(ZrLayerref::Create());
    // With neither entities nor a step there is no box and no outline to build a cover from, so
    // the result is null and not an empty layer. Callers have to check for it.
    EXPECT_EQ(bare->TransPolar(), nullptr);
    Board b;  // in a step, but the step has no profile
    EXPECT_EQ(b.l->TransPolar(), nullptr);
}

TEST(ZrLayerrefDerived, InverseCopyFollowsTheProfileOutline) {
    struct Case {
        const char* name;
        bool rounded;
        double padX;  // a pad outside the profile makes the cover fall back to the entity box
        // A 10 x 6 outline has area 60. Rounding replaces four unit corner squares by four quarter
        // discs of radius 1, so 60 - 4 + pi, about 59.14. The pad at x = 20 has the box 19..21 x
        // 2..4, so falling back to it gives 4.
        double area;
        double minx, maxx, miny, maxy;
    };
    const Case cases[] = {
        {"straight profile", false, 5, 60, 0, 10, 0, 6},
        // 10 x 6 with corners of radius 1: the arcs stay in the outline.
        {"rounded corners", true, 5, 60 - 4 + kPi, 0, 10, 0, 6},
        {"entities beyond the profile", false, 20, 4, 19, 21, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        if (c.rounded) {
            // The arcs take start, end and centre, then true for counterclockwise. The first runs
            // from (9, 0) to (10, 1) about (9, 1).
            b.Outline({new ZrGeoSeg({1, 0}, {9, 0}), new ZrGeoArc({9, 0}, {10, 1}, {9, 1}, true),
                       new ZrGeoSeg({10, 1}, {10, 5}), new ZrGeoArc({10, 5}, {9, 6}, {9, 5}, true),
                       new ZrGeoSeg({9, 6}, {1, 6}), new ZrGeoArc({1, 6}, {0, 5}, {1, 5}, true),
                       new ZrGeoSeg({0, 5}, {0, 1}), new ZrGeoArc({0, 1}, {1, 0}, {1, 1}, true)});
        } else {
            b.Outline({new ZrGeoSeg({0, 0}, {10, 0}), new ZrGeoSeg({10, 0}, {10, 6}), new ZrGeoSeg({10, 6}, {0, 6}),
                       new ZrGeoSeg({0, 6}, {0, 0})});
        }
        // The pad is negative so that the inverse must turn it positive, which is checked after
        // the cover.
        b.AddPad(c.padX, 3, b.Symbol(Circle(1)), false);
        Owned<ZrLayerref> inv(b.l->TransPolar());
        ASSERT_NE(inv.p, nullptr);
        ZrSurface* cover = SurfaceAt(inv.p, 0);
        ASSERT_NE(cover, nullptr);
        EXPECT_TRUE(cover->IsPositive());
        ExpectBox(cover->GetBoundBox(), c.minx, c.maxx, c.miny, c.maxy, 1e-6);
        // The area is measured flattened at 0.0254.
        EXPECT_NEAR(cover->GetArea(), c.area, 0.05);
        if (c.rounded) {
            ZrGeoLoop* loop = FirstLoop(cover);
            ASSERT_NE(loop, nullptr);
            int arcs = 0;
            // IsArc() adds one for each arc vertex, and the walk ends when GetNextVertex() gives
            // null after the last one. Four rounded corners should give four arcs, which shows the
            // outline was not flattened into short lines.
            for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) arcs += v->IsArc();
            EXPECT_EQ(arcs, 4);
        }
        EXPECT_TRUE(Entities(inv.p)[1]->IsPositive());
        // Picks out the first case alone. Comparing doubles with == is exact here, since 5 comes
        // unchanged from the table.
        if (!c.rounded && c.padX == 5) {
            // Straight profiles give the plain corner polygon.
            ZrGeoLoop* loop = FirstLoop(cover);
            ASSERT_NE(loop, nullptr);
            EXPECT_EQ(loop->GetVertexCount(), 4);
            for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) EXPECT_FALSE(v->IsArc());
        }
    }
}

TEST(ZrLayerrefDerived, InverseCopyIsRememberedNotOwned) {
    Board b;
    // The attribute object is missing until SetInversePolar() is first called, and asking for the
    // inverse before that gives null.
    EXPECT_EQ(b.l->GetObjectAttribute(), nullptr);
    EXPECT_EQ(b.l->GetInversePolar(), nullptr);
    // An address above 32 bits comes back whole.
    auto* far = reinterpret_cast<ZrLayerref*>(static_cast<std::uintptr_t>(0x7FEDCBA987654320ULL));
    // No object lives at this address, so the setter and the getter may only store and return the
    // pointer, never follow it.
    b.l->SetInversePolar(far);
    EXPECT_NE(b.l->GetObjectAttribute(), nullptr);
    EXPECT_EQ(b.l->GetInversePolar(), far);

    b.AddPad(0, 0, b.Symbol(Circle(1)));
    ZrLayerref* inv = b.l->TransPolar();
    b.l->SetInversePolar(inv);
    EXPECT_EQ(b.l->GetInversePolar(), inv);
    b.l->SetInversePolar(nullptr);
    EXPECT_EQ(b.l->GetInversePolar(), nullptr);
    // The source must remember a live copy when it is released. If it released that copy too, the
    // use of inv below would touch freed memory.
    b.l->SetInversePolar(inv);
    // Taking the layer out of its step first keeps the job from releasing it again when the board
    // is destroyed. The test then has to release it by hand.
    RemoveSubObject(b.step, b.l);  // the source goes first; the copy outlives it
    b.l->Release();
    // One cover and one inverted pad.
    EXPECT_EQ(Entities(inv).size(), 2u);
    inv->Release();
}

// --------------------------------------------------------------- mirroring

TEST(ZrLayerrefDerived, MirroredCopyLeavesTheSourceAlone) {
    Board b;
    b.AddPad(3, 1, b.Symbol(Circle(0.5)));
    b.AddPad(-2, 4, b.Symbol(entity_fixture::LShape()));
    AcGePoint2d about(1, 0);
    int mode = 0;
    // Mode 0 mirrors in the vertical line through the point, here x = 1, so x becomes 2 - x and y
    // stays: (3, 1) goes to (-1, 1) and (-2, 4) to (4, 4).
    Owned<ZrLayerref> m(b.l->GetMirroring(about, mode));
    const std::vector<ZrEntity*> es = Entities(m.p);
    ASSERT_EQ(es.size(), 2u);
    EXPECT_TRUE(geo_test::PointNear(CentreOf(es[0]), -1, 1));
    EXPECT_TRUE(geo_test::PointNear(CentreOf(es[1]), 4, 4));
    EXPECT_TRUE(geo_test::PointNear(CentreOf(Entities(b.l)[0]), 3, 1));
    EXPECT_EQ(m->GetLayer(), b.layer);
    EXPECT_TRUE(m->IsDirty()) << "a mirrored copy is not updated";
    // The L shape is not symmetric: its mirror variant joins the copy.
    EXPECT_NE(es[1]->GetSymbol(), Entities(b.l)[1]->GetSymbol());
    EXPECT_TRUE(m->IsSymbolIn(es[1]->GetSymbol()));
}

TEST(ZrLayerrefDerived, MirrorOperationModesAndCopies) {
    struct Case {
        const char* name;
        int mode;
        bool copy, aboutPoint;
        std::size_t count;
        double x0, y0;  // the first entity afterwards
        double xLast, yLast;
    };
    // Pads at (3, 1) and (5, 2); the point is (1, 0).
    const Case cases[] = {
        {"mode 3 does nothing", 3, false, true, 2, 3, 1, 5, 2},
        {"mode -1 does nothing", -1, true, true, 2, 3, 1, 5, 2},
        {"vertical line through the point", 0, false, true, 2, -1, 1, -3, 2},
        {"horizontal line through the point", 1, false, true, 2, 3, -1, 5, -2},
        {"both lines through the point", 2, false, true, 2, -1, -1, -3, -2},
        {"about its own centre a round pad stays", 2, false, false, 2, 3, 1, 5, 2},
        // Copies are appended once each and never mirrored again.
        {"copies", 0, true, true, 4, 3, 1, -3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        ZrSymbol* s = b.Symbol(Circle(0.5));
        b.AddPad(3, 1, s);
        b.AddPad(5, 2, s);
        // The modes that do nothing do not update either, so the layer must be clean beforehand
        // for the dirty check below to hold in every case.
        b.l->Update();
        AcGePoint2d about(1, 0);
        int mode = c.mode;
        bool copy = c.copy, aboutPoint = c.aboutPoint;
        b.l->MirrorOperation(about, mode, copy, aboutPoint);
        const std::vector<ZrEntity*> es = Entities(b.l);
        ASSERT_EQ(es.size(), c.count);
        EXPECT_TRUE(geo_test::PointNear(CentreOf(es.front()), c.x0, c.y0));
        EXPECT_TRUE(geo_test::PointNear(CentreOf(es.back()), c.xLast, c.yLast));
        EXPECT_FALSE(b.l->IsDirty());
        // The case with mode -1 asks for copies as well but makes none, so the count is needed to
        // single out the case that does.
        if (c.copy && c.count == 4) {
            EXPECT_TRUE(geo_test::PointNear(CentreOf(es[2]), -1, 1));
            // The originals hold ids 1 and 2, so the copies continue with 3 and 4.
            EXPECT_EQ(es[3]->GetObjectId(), 4);
            std::vector<ZrEntity*> found;
            b.l->PointSearchEntity(AcGePoint2d(-3, 2), 0.1, found);
            EXPECT_EQ(found.size(), 1u) << "the index holds the copies";
        }
    }
}

// ---------------------------------------------------------------- rotation

TEST(ZrLayerrefDerived, RotationTurnsEveryEntityOnlyForAPositiveAngle) {
    struct Case {
        double angle;
        double x, y;  // the pad at (3, 1) afterwards, about (1, 1)
        bool updated;
    };
    // From (1, 1) the pad lies at offset (2, 0). A quarter turn makes that (0, 2), hence (1, 3),
    // and a half turn (-2, 0), hence (-1, 1). Negative angles, zero and the tiny 5e-9 leave the
    // pads where they are.
    const Case cases[] = {
        {-kPi / 2, 3, 1, false}, {0, 3, 1, false}, {5e-9, 3, 1, false}, {kPi / 2, 1, 3, true}, {kPi, -1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Board b;
        ZrSymbol* s = b.Symbol(entity_fixture::Rect(2, 1));
        b.AddPad(3, 1, s);
        // This pad sits on the pivot, so its centre must stay put whatever the angle.
        b.AddPad(1, 1, s);
        b.l->RotateOperation(c.angle, AcGePoint2d(1, 1));
        const std::vector<ZrEntity*> es = Entities(b.l);
        EXPECT_TRUE(geo_test::PointNear(CentreOf(es[0]), c.x, c.y, 1e-9));
        EXPECT_TRUE(geo_test::PointNear(CentreOf(es[1]), 1, 1, 1e-9));
        // The board never updates its layer, so it is still dirty here unless the rotation ran the
        // update itself.
        EXPECT_EQ(!b.l->IsDirty(), c.updated);
        if (c.updated) {
            std::vector<ZrEntity*> found;
            b.l->PointSearchEntity(AcGePoint2d(c.x, c.y), 0.01, found);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], es[0]);
        }
    }
}

// --------------------------------------------------------------- resizing

TEST(ZrLayerrefDerived, ResizedCopyGrowsPositivesOnItsOwnLayer) {
    struct Case {
        bool all;
        double negativeRadius;
    };
    // The resize value counts across the whole diameter, so the radius grows by half of it: 0.5 +
    // 0.2 / 2 = 0.6. The negative pad keeps 0.5 unless all entities are asked for.
    for (const Case& c : {Case{false, 0.5}, Case{true, 0.6}}) {
        SCOPED_TRACE(c.all ? "all" : "positive only");
        Board b;
        b.layer->SetOldName(L"top copper");
        // Set so that the copy can differ: the old name is carried over to the new layer, while
        // the negative flag is not.
        b.layer->SetNegtive(true);
        ZrSymbolCircle* r = static_cast<ZrSymbolCircle*>(b.Symbol(Circle(0.5)));
        b.AddPad(0, 0, r);
        b.AddPad(5, 0, r, false);
        Owned<ZrLayerref> st(b.l->ResizeGlobal(0.2, 0, c.all));
        ASSERT_NE(st.p, nullptr);
        ASSERT_NE(st->GetLayer(), nullptr);
        EXPECT_NE(st->GetLayer(), b.layer);
        EXPECT_TRUE(st->OwnsLayer());
        EXPECT_EQ(std::wstring(st->GetLayer()->GetName()), L"gtl_st");
        EXPECT_EQ(std::wstring(st->GetLayer()->GetOldName()), L"top copper");
        EXPECT_FALSE(st->GetLayer()->IsNegtive());
        EXPECT_FALSE(st->IsDirty());

        const std::vector<ZrEntity*> es = Entities(st.p);
        ASSERT_EQ(es.size(), 2u);
        auto* grown = dynamic_cast<ZrSymbolCircle*>(es[0]->GetSymbol());
        ASSERT_NE(grown, nullptr);
        EXPECT_NEAR(grown->GetRadius(), 0.6, 1e-12);
        EXPECT_TRUE(st->IsSymbolIn(grown)) << "a new symbol belongs to the copy";
        auto* neg = dynamic_cast<ZrSymbolCircle*>(es[1]->GetSymbol());
        ASSERT_NE(neg, nullptr);
        EXPECT_NEAR(neg->GetRadius(), c.negativeRadius, 1e-12);
        // The source keeps its features and symbol.
        EXPECT_EQ(Entities(b.l)[0]->GetSymbol(), r);
        // The grown size has to go into a new symbol. Changing the shared one in place would
        // resize the source's pads as well.
        EXPECT_NEAR(r->GetRadius(), 0.5, 1e-12);
    }
}

// The three resized copies of the board's layer have no assertions of their own. A leak or a
// second release shows up only in the run under AddressSanitizer.
TEST(ZrLayerrefDerived, ResizedLayerIsReleasedExactlyOnce) {
    Board b;
    b.AddPad(0, 0, b.Symbol(Circle(0.5)));
    // Released alone: the copy takes its layer along.
    b.l->ResizeGlobal(0.1, 0, true)->Release();
    // Kept as a user-symbol drawing: the job releases the copy once, with
    // its layer, and no other layer of the job.
    b.job->AppendSymbolUser("pad_st", b.l->ResizeGlobal(0.1, 0, true));
    // Replacing an entry releases the replaced copy and its layer.
    b.job->AppendSymbolUser("pad_st", b.l->ResizeGlobal(0.2, 0, true));
    // A layer without a name gives "_st".
    Owned<ZrLayerref> bare(ZrLayerref::Create());
    // The source has neither a layer nor entities, and the result is still a usable copy with a
    // layer of its own. This differs from TransPolar(), which gives null for a bare layer.
    Owned<ZrLayerref> st(bare->ResizeGlobal(0.1, 0, false));
    EXPECT_EQ(std::wstring(st->GetLayer()->GetName()), L"_st");
    EXPECT_EQ(Entities(st.p).size(), 0u);
}

// ----------------------------------------------------- united copy per net

TEST(ZrLayerrefDerived, UnitedCopyWithoutNetsIsEmpty) {
    Board b;
    b.AddPad(0, 0, b.Symbol(Circle(0.5)));
    // The pad belongs to no net, so there is nothing to unite. The result is an empty layer, not
    // null, and it is tied to no layer or step.
    Owned<ZrLayerref> united(b.l->GetContourizeRef());
    ASSERT_NE(united.p, nullptr);
    EXPECT_EQ(Entities(united.p).size(), 0u);
    EXPECT_EQ(united->GetLayer(), nullptr);
    EXPECT_EQ(united->GetParent(), nullptr);
}

// ----------------------------------------------------- in-place whole edits

TEST(ZrLayerrefDerived, DeleteOutsideKeepsWhatTouchesTheBox) {
    // Pads of radius 1; the box is 0..10 x 0..10.
    struct Case {
        const char* name;
        double x, y;
        bool kept;
    };
    // What counts is the pad's box, edges included. At x = 11 it starts at exactly 10 and is kept;
    // at 11.001 it starts at 10.001 and goes. The pad at (-1, -1) has the box -2..0 and meets the
    // corner (0, 0), although the disc itself, 1.41 away from it with radius 1, does not reach
    // that far.
    const Case cases[] = {
        {"inside", 5, 5, true},
        {"touching the right edge", 11, 5, true},
        {"touching the top edge", 5, 11, true},
        {"touching a corner", -1, -1, true},
        {"beyond the right", 11.001, 5, false},
        {"beyond the left", -1.001, 5, false},
        {"beyond the top", 5, 11.001, false},
        {"beyond the bottom", 5, -1.001, false},
    };
    Board b;
    ZrSymbol* s = b.Symbol(Circle(1));
    for (const Case& c : cases) b.AddPad(c.x, c.y, s);
    b.l->DeleteOutside(BoundBox(0, 10, 0, 10));
    const std::vector<ZrEntity*> es = Entities(b.l);
    // Walks the survivors in step with the table, which also checks that removal keeps their
    // order. The comparison with the size at the end catches a pad that should have gone.
    std::size_t at = 0;
    for (const Case& c : cases) {
        if (!c.kept) continue;
        ASSERT_LT(at, es.size()) << c.name;
        EXPECT_TRUE(geo_test::PointNear(CentreOf(es[at++]), c.x, c.y)) << c.name;
    }
    EXPECT_EQ(at, es.size());
    EXPECT_FALSE(b.l->IsDirty()) << "removing entities updates";
    std::vector<ZrEntity*> found;
    // The removed pad at (5, -1.001) reached down to y = -2.001 and this search reaches up to
    // -1.9, so a stale index entry would be found.
    b.l->PointSearchEntity(AcGePoint2d(5, -2.5), 0.6, found);
    EXPECT_TRUE(found.empty()) << "the index holds no released entity";

    // Nothing outside: nothing removed and no update.
    b.l->SetDirty(true);
    // An update would clear the dirty flag set just before, so finding it still set shows that
    // none ran.
    b.l->DeleteOutside(BoundBox(-100, 100, -100, 100));
    EXPECT_EQ(Entities(b.l).size(), es.size());
    EXPECT_TRUE(b.l->IsDirty());
}

TEST(ZrLayerrefDerived, DeleteOutsideDropsTheShapesOfReleasedEntities) {
    // Covers both outcomes, since emptying the layer and keeping some entities must each drop the
    // shapes.
    for (bool keepOne : {false, true}) {
        SCOPED_TRACE(keepOne ? "one entity left" : "every entity removed");
        Board b;
        ZrSymbol* s = b.Symbol(Circle(1));
        b.AddPad(50, 50, s);
        if (keepOne) b.AddPad(5, 5, s);
        b.l->Update();
        for (ZrEntity* e : Entities(b.l)) {
            std::vector<ZrGeoShape*> shapes;
            e->TransToGeoShapes(shapes);
            for (ZrGeoShape* g : shapes) {
                // This back pointer is what would dangle once DeleteOutside() releases the entity.
                g->SetSourceEntity(e);
                b.l->AppendGeoShape(g);
            }
        }
        // The shape index is built and the net flag cleared first, so that the checks below see a
        // change and not the starting state.
        b.l->UpdateGeoShapeIndex();
        b.l->SetNetDirty(false);
        b.l->DeleteOutside(BoundBox(0, 10, 0, 10));
        EXPECT_EQ(Entities(b.l).size(), keepOne ? 1u : 0u);
        // The list is emptied even when the pad at (5, 5) stays, so its shape goes too and has to
        // be made again before shapes are used.
        EXPECT_EQ(ListSize(b.l->GetGeoShapeHead()), 0u) << "no shape may point at a released entity";
        EXPECT_EQ(b.l->GetGeoSpaceIndex(), nullptr);
        EXPECT_TRUE(b.l->IsNetDirty());
    }
}

TEST(ZrLayerrefDerived, OffsetMovesEveryEntityAndLeavesTheUpdateToTheCaller) {
    Board b;
    ZrSymbol* s = b.Symbol(Circle(1));
    b.AddPad(1, 2, s);
    b.AddPad(-3, 0, s);
    b.l->Update();
    // Both flags start out clear, so finding them set afterwards is the work of Offset().
    b.l->SetNetDirty(false);
    b.l->Offset(0.5, -2);
    EXPECT_TRUE(geo_test::PointNear(CentreOf(Entities(b.l)[0]), 1.5, 0));
    EXPECT_TRUE(geo_test::PointNear(CentreOf(Entities(b.l)[1]), -2.5, -2));
    EXPECT_TRUE(b.l->IsDirty());
    EXPECT_TRUE(b.l->IsNetDirty());
    b.l->Update();
    // The pads now lie at (1.5, 0) and (-2.5, -2) with radius 1, which gives -3.5..2.5 by -3..1.
    // The box is read only after the update, because Offset() leaves the layer dirty.
    ExpectBox(b.l->GetBoundBox(), -3.5, 2.5, -3, 1);
}

TEST(ZrLayerrefDerived, ExtremePositionPerCorner) {
    Board b;
    ZrSymbol* s = b.Symbol(Circle(0.1));
    b.AddPad(1, 3, s);
    b.AddPad(2, 2, s);
    // A line far down left is not of the listed kind.
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(AcGePoint2d(-50, -50));
    seg->SetEndPoint(AcGePoint2d(-49, -50));
    seg->SetSymbol(s);
    b.l->AppendEntity(seg);

    struct Case {
        int corner;
        double x, y;    // with pads listed
        double ex, ey;  // with no listed kind present
    };
    // Both pads have x + y = 4, so corners 0 and 1 are settled by x. Corner 2 gives (1, 3), where
    // x - y is -2, and corner 3 gives (2, 2), where it is 0. Without an entity of a listed kind,
    // corners 0 to 3 return coordinates of plus or minus 25400, which a caller must not take for a
    // real position. Other corner numbers give the origin.
    const Case cases[] = {
        {0, 1, 3, 25400, 25400},    // equal sums: the smaller x
        {1, 2, 2, -25400, -25400},  // equal sums: the larger x
        {2, 1, 3, 25400, -25400},  {3, 2, 2, -25400, 25400}, {4, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        EXPECT_TRUE(geo_test::PointNear(b.l->ExtremeEntityPosition(c.corner, {ENTITY_FLASH}), c.x, c.y));
        EXPECT_TRUE(geo_test::PointNear(b.l->ExtremeEntityPosition(c.corner, {ENTITY_SURFACE}), c.ex, c.ey));
    }
    // Once lines are listed too, the segment wins corner 0 with its midpoint: -49.5 - 50 = -99.5
    // is far below the pads' sum of 4.
    EXPECT_TRUE(geo_test::PointNear(b.l->ExtremeEntityPosition(0, {ENTITY_FLASH, ENTITY_SEG}), -49.5, -50));
}

TEST(LayerrefSwap, FeaturesSymbolsAndFormatChangeSidesAndOwners) {
    Board a;
    // This layer hangs in no step or job, so the test releases it itself at the end.
    ZrLayerref* other = ZrLayerref::Create();
    ZrSymbol* round = a.Symbol(Circle(0.1));
    // The indices 10 and 20 differ so that GetSymbol() can tell which side holds which symbol
    // after the swap.
    round->SetSymbolIndex(10);
    ZrFlash* mine = a.AddPad(1, 2, round);
    mine->SetSelected(true);
    ZrSymbolCircle* big = Circle(0.4);
    big->SetSymbolIndex(20);
    other->AppendSymbol(big);
    ZrFlash* theirs = Pad(AcGePoint2d(5, 5), big);
    other->AppendEntity(theirs);
    ZrFlash* theirs2 = Pad(AcGePoint2d(6, 5), big);
    other->AppendEntity(theirs2);
    FileFormat* f = FileFormat::Create();
    other->SetFileFormat(f);
    // Leaves this side clean, so the dirty flag seen after the swap must come from SwapFeatures().
    a.l->Update();

    a.l->SwapFeatures(other);
    EXPECT_EQ(Entities(a.l), (std::vector<ZrEntity*>{theirs, theirs2}));
    EXPECT_EQ(Entities(other), std::vector<ZrEntity*>{mine});
    EXPECT_EQ(theirs->GetOwnerLayer(), a.l);
    EXPECT_EQ(mine->GetOwnerLayer(), other);
    EXPECT_EQ(a.l->GetSymbol(20), big);
    EXPECT_EQ(a.l->GetSymbol(10), nullptr);
    EXPECT_EQ(other->GetSymbol(10), round);
    EXPECT_EQ(a.l->GetFileFormat(), f);
    EXPECT_EQ(other->GetFileFormat(), nullptr);
    // The selection travels with the feature: the selected pad now counts on the other side.
    EXPECT_EQ(a.l->CountSelectedEntity(), 0u);
    EXPECT_EQ(other->CountSelectedEntity(), 1u);
    EXPECT_TRUE(a.l->IsDirty());
    a.l->Update();
    std::vector<ZrEntity*> found;
    a.l->PointSearchEntity(AcGePoint2d(5, 5), 0.1, found);
    // The pad at (6, 5) starts at x = 5.6, beyond the search's reach of 5.1, so just one pad is
    // found.
    EXPECT_EQ(found, std::vector<ZrEntity*>{theirs});
    ExpectBox(a.l->GetBoundBox(), 4.6, 6.4, 4.6, 5.4);
    // New entities never take an id either side gave.
    ZrFlash* added = Pad(AcGePoint2d(0, 0), big);
    a.l->AppendEntity(added);
    // One side had given id 1 and the other ids 1 and 2, so the next id has to lie above 2
    // whichever side takes the new pad.
    EXPECT_GT(added->GetObjectId(), 2);
    // After the swap this releases the pad and the symbol that began on the board, so neither may
    // be used from here on.
    other->Release();
}

TEST(LayerrefSizedSymbol, FindsTheFirstEqualSymbolAndFollowsChanges) {
    Board b;
    ZrSymbolCircle* first = Circle(0.1);
    b.Symbol(first);
    // A difference of 1e-9 counts as the same size. Both circles match 0.1, and the one added
    // first is returned.
    ZrSymbolCircle* twin = Circle(0.1 + 1e-9);
    b.Symbol(twin);
    ZrSymbolCircle* turned = Circle(0.1);
    // The angle is part of the match even for a circle, which looks the same however it is turned.
    turned->SetSymbolAngle(90);
    b.Symbol(turned);
    EXPECT_EQ(b.l->FindSizedSymbol(SYMBOL_CIRCLE, 0, 0.1, 0), first);
    EXPECT_EQ(b.l->FindSizedSymbol(SYMBOL_CIRCLE, 90, 0.1, 0), turned);
    EXPECT_EQ(b.l->FindSizedSymbol(SYMBOL_CIRCLE, 0, 0.2, 0), nullptr);
    // A symbol added after the first lookup is found; a changed size is
    // compared as it is now.
    ZrSymbolCircle* later = Circle(0.3);
    b.Symbol(later);
    EXPECT_EQ(b.l->FindSizedSymbol(SYMBOL_CIRCLE, 0, 0.3, 0), later);
    // The radius is changed on the symbol itself, without a call to the layer. The lookup must
    // then pass over this symbol and go on to its twin.
    first->SetRadius(0.5);
    EXPECT_EQ(b.l->FindSizedSymbol(SYMBOL_CIRCLE, 0, 0.1, 0), twin);
    // Clearing must also empty whatever the lookup remembers, or it would hand out a released
    // symbol. The symbol pointers held by this test are not used after it.
    b.l->ClearAllSymbol();
    EXPECT_EQ(b.l->FindSizedSymbol(SYMBOL_CIRCLE, 0, 0.3, 0), nullptr);
}

TEST(LayerrefSizedSymbol, ResizeReusesAHeldApertureAndAddsAMissingOneOnce) {
    Board b;
    ZrSymbol* small = b.Symbol(Circle(0.1));
    ZrSymbol* large = b.Symbol(Circle(0.2));
    ZrFlash* p = b.AddPad(0, 0, small);
    ZrFlash* q = b.AddPad(1, 0, small);
    // The radius becomes 0.1 + 0.2 / 2 = 0.2, which the layer already holds as the large circle,
    // so that symbol is taken.
    p->ResizeGlobal(0.2, 2);
    EXPECT_EQ(p->GetSymbol(), large);
    const std::size_t held = b.l->GetAllSymbol().size();
    p->ResizeGlobal(0.2, 2);
    // Both pads end at radius 0.3, this one by 0.1 + 0.4 / 2 and the other by 0.2 + 0.2 / 2. The
    // first resize adds the missing circle and the second finds it, so the count rises by one.
    q->ResizeGlobal(0.4, 2);
    EXPECT_EQ(b.l->GetAllSymbol().size(), held + 1);
    EXPECT_EQ(p->GetSymbol(), q->GetSymbol());
    EXPECT_NEAR(static_cast<ZrSymbolCircle*>(p->GetSymbol())->GetRadius(), 0.3, 1e-12);
}

}  // namespace layerref_derived
