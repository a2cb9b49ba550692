// Overlays on OSMesa pictures: shape ownership, the cursor kinds and pick
// box, and the pixel-sized origin and point marks at different zooms.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoSeg.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace spirit_cases {

using gl_test::At;
using gl_test::BitmapCanvas;
using gl_test::CountColour;
using gl_test::CountLit;

namespace {

// A segment that counts the live instances, to see who releases what.
struct CountingSeg : ZrGeoSeg {
    static int alive;
    CountingSeg(AcGePoint2d a, AcGePoint2d b) : ZrGeoSeg(a, b, 1.0) { ++alive; }
    ~CountingSeg() override { --alive; }
};
int CountingSeg::alive = 0;

std::vector<ZrGeo*> ShapesOf(const ZrSpirit& s) {
    std::vector<ZrGeo*> out;
    s.GetGeoShps(out);
    return out;
}

// Window pixel of a board point (x right, y down from the top edge).
AcGePoint2d ToWindow(ZrContext* ctx, const AcGePoint2d& p) {
    const BoundBox v = ctx->GetViewMatrix();
    const double px = ctx->GetPixelWidth();
    return AcGePoint2d((p.x - v.minx) / px, (v.maxy - p.y) / px);
}

struct Deleter {
    void operator()(ZrSpirit* s) const { s->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

}  // namespace

static_assert(!std::is_copy_constructible<ZrSpirit>::value && !std::is_copy_assignable<ZrSpiritMouse>::value,
              "overlays own their shapes and are not copied");

TEST(ZrSpiritTest, OwnedShapesAreReleasedBorrowedOnesNever) {
    BitmapCanvas canvas(32, 32);
    struct Case {
        const char* name;
        bool borrow;
        void (*end)(ZrSpirit*);
        int aliveAfter;
    };
    const Case cases[] = {
        {"ClearGeo owning", false, [](ZrSpirit* s) { s->ClearGeo(); }, 0},
        {"ClearGeo borrowing", true, [](ZrSpirit* s) { s->ClearGeo(); }, 3},
        {"GeoClearNotDel", false, [](ZrSpirit* s) { s->GeoClearNotDel(); }, 3},
        {"Release owning", false, [](ZrSpirit* s) { s->Release(); }, 0},
        {"Release borrowing", true, [](ZrSpirit* s) { s->Release(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrSpirit* s = ZrSpirit::Create(canvas.ctx);
        s->SetBorrow(c.borrow);
        std::vector<CountingSeg*> segs;
        for (int i = 0; i < 3; ++i) {
            segs.push_back(new CountingSeg({0.0 + i, 0}, {1.0 + i, 1}));
            s->AppendGeo(segs.back());
        }
        c.end(s);
        EXPECT_EQ(CountingSeg::alive, c.aliveAfter);
        if (c.end != cases[3].end && c.end != cases[4].end) {
            EXPECT_TRUE(ShapesOf(*s).empty());
            s->ClearGeo();  // any number of times
            s->Release();
        }
        if (CountingSeg::alive > 0)
            for (CountingSeg* g : segs) delete g;
        ASSERT_EQ(CountingSeg::alive, 0);
    }
}

TEST(ZrSpiritTest, SharedPointerReleasesWithTheLastOwner) {
    BitmapCanvas canvas(32, 32);
    std::shared_ptr<ZrSpirit> a = ZrSpirit::CreatePtr(canvas.ctx);
    a->AppendGeo(new CountingSeg({0, 0}, {1, 1}));
    std::shared_ptr<ZrSpirit> b = a;
    a.reset();
    EXPECT_EQ(CountingSeg::alive, 1);
    EXPECT_EQ(b->GetColor(), 0xFFFFFFu);
    EXPECT_TRUE(b->IsShow());
    EXPECT_FALSE(b->IsBorrow());
    b.reset();
    EXPECT_EQ(CountingSeg::alive, 0);
}

TEST(ZrSpiritTest, DrawsInItsColourAndNothingWhileHidden) {
    BitmapCanvas canvas(64, 64);
    Owned<ZrSpirit> s(ZrSpirit::Create(canvas.ctx));
    s->SetColor(0x00FF00);
    s->AppendGeo(new ZrGeoSeg({10, 32}, {54, 32}, 3));
    s->AppendGeo(new ZrGeoCircle({32, 10}, 4));
    // A logic operation left on by the board's XOR pass must not tint it.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    s->SetShowed(false);
    s->Draw();
    EXPECT_EQ(CountLit(canvas.Picture()), 0);
    EXPECT_EQ(ShapesOf(*s).size(), 2u);
    s->SetShowed(true);
    s->Draw();
    const platform::Bitmap& pic = canvas.Picture();
    EXPECT_EQ(At(pic, 32, 32), 0x00FF00u);
    EXPECT_EQ(At(pic, 32, 10), 0x00FF00u);
    EXPECT_EQ(CountLit(pic), CountColour(pic, 0x00FF00));
}

TEST(ZrSpiritMouseTest, PickWidthAndKindCycle) {
    BitmapCanvas canvas(100, 80);
    Owned<ZrSpiritMouse> m(ZrSpiritMouse::Create(canvas.ctx));
    EXPECT_EQ(m->GetSelectWidth(), 8);
    m->SetSelectWidth(11);
    EXPECT_EQ(m->GetSelectWidth(), 8);
    m->SetSelectWidth(10);
    EXPECT_EQ(m->GetSelectWidth(), 10);

    m->OnMouseMove({40, 30});
    EXPECT_TRUE(ShapesOf(*m).empty());  // small cross without picking
    const int expectedKinds[] = {1, 2, 0};
    const std::size_t expectedShapes[] = {2, 2, 0};
    for (int i = 0; i < 3; ++i) {
        m->SwitchSpiritType();
        EXPECT_EQ(m->GetSpiritType(), expectedKinds[i]);
        EXPECT_EQ(ShapesOf(*m).size(), expectedShapes[i]) << "kind " << expectedKinds[i];
        EXPECT_EQ(m->GetOldPosition().x, 40);
        EXPECT_EQ(m->GetOldPosition().y, 30);
    }
}

TEST(ZrSpiritMouseTest, SmallCrossAndPickBoxAtPixelSizes) {
    BitmapCanvas canvas(100, 80);
    canvas.ctx->SetViewMatrix(BoundBox(0, 25, 0, 20));  // 0.25 board units per pixel
    Owned<ZrSpiritMouse> m(ZrSpiritMouse::Create(canvas.ctx));
    m->SetSelectEntity(true);
    m->OnMouseMove({40, 30});
    const std::vector<ZrGeo*> shapes = ShapesOf(*m);
    ASSERT_EQ(shapes.size(), 6u);
    // Window ends of each segment, in the order built.
    const double expected[6][4] = {{30, 30, 50, 30}, {40, 20, 40, 40}, {32, 22, 32, 38},
                                   {32, 38, 48, 38}, {48, 38, 48, 22}, {48, 22, 32, 22}};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(shapes[i]->GetGeoType(), GEO_SEG);
        auto* seg = static_cast<ZrGeoSeg*>(shapes[i]);
        EXPECT_EQ(seg->GetHalfWidth(), 0);
        const AcGePoint2d a = ToWindow(canvas.ctx, seg->GetStartPoint());
        const AcGePoint2d b = ToWindow(canvas.ctx, seg->GetEndPoint());
        EXPECT_NEAR(a.x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(a.y, expected[i][1], 1e-9) << i;
        EXPECT_NEAR(b.x, expected[i][2], 1e-9) << i;
        EXPECT_NEAR(b.y, expected[i][3], 1e-9) << i;
    }
}

// Both window-wide kinds: each line goes through the pointer and its
// segment covers the whole part of that line inside the window.
TEST(ZrSpiritMouseTest, CrossHairAndDiagonalsSpanTheWindow) {
    const int W = 100, H = 60;
    BitmapCanvas canvas(W, H);
    Owned<ZrSpiritMouse> m(ZrSpiritMouse::Create(canvas.ctx));
    const ZrPixelPoint pointers[] = {{50, 30}, {5, 55}, {95, 2}, {0, 0}, {99, 59}, {130, -20}, {-30, 70}};
    for (int kind = 1; kind <= 2; ++kind) {
        m->SwitchSpiritType();
        ASSERT_EQ(m->GetSpiritType(), kind);
        for (const ZrPixelPoint& p : pointers) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << p.x << "," << p.y);
            m->OnMouseMove(p);
            const std::vector<ZrGeo*> shapes = ShapesOf(*m);
            ASSERT_EQ(shapes.size(), 2u);
            for (int i = 0; i < 2; ++i) {
                auto* seg = static_cast<ZrGeoSeg*>(shapes[i]);
                const AcGePoint2d a = ToWindow(canvas.ctx, seg->GetStartPoint());
                const AcGePoint2d b = ToWindow(canvas.ctx, seg->GetEndPoint());
                // Direction of the line: horizontal, vertical, then the two
                // diagonals x + y = c and x - y = d.
                const double dir[2][2][2] = {{{1, 0}, {0, 1}}, {{1, -1}, {1, 1}}};
                const double dx = dir[kind - 1][i][0], dy = dir[kind - 1][i][1];
                // Both ends on the line through the pointer.
                EXPECT_NEAR((a.x - p.x) * dy - (a.y - p.y) * dx, 0, 1e-9);
                EXPECT_NEAR((b.x - p.x) * dy - (b.y - p.y) * dx, 0, 1e-9);
                // Parameter range of the line inside the window [0,W]x[0,H].
                double lo = -1e300, hi = 1e300;
                const double org[2] = {double(p.x), double(p.y)}, d[2] = {dx, dy}, size[2] = {double(W), double(H)};
                for (int k = 0; k < 2; ++k) {
                    if (d[k] == 0) continue;
                    double t0 = (0 - org[k]) / d[k], t1 = (size[k] - org[k]) / d[k];
                    if (t0 > t1) std::swap(t0, t1);
                    lo = std::max(lo, t0);
                    hi = std::min(hi, t1);
                }
                if (lo > hi) continue;  // the line misses the window
                const double ta = dx != 0 ? (a.x - p.x) / dx : (a.y - p.y) / dy;
                const double tb = dx != 0 ? (b.x - p.x) / dx : (b.y - p.y) / dy;
                EXPECT_LE(std::min(ta, tb), lo + 1e-9);
                EXPECT_GE(std::max(ta, tb), hi - 1e-9);
            }
        }
    }
}

// The origin circle is 12 pixels across and its cross 15 pixels long, as
// drawn, at any zoom.
TEST(ZrSpiritOriginTest, PixelSizesAtTwoZooms) {
    BitmapCanvas canvas(200, 200);
    Owned<ZrSpiritOrigin> o(ZrSpiritOrigin::Create(canvas.ctx));
    const BoundBox views[] = {BoundBox(-100, 100, -100, 100), BoundBox(-2.5, 2.5, -2.5, 2.5)};
    for (const BoundBox& view : views) {
        canvas.ctx->SetViewMatrix(view);
        canvas.ctx->LoadViewMatrix();
        o->Update();
        EXPECT_NEAR(o->WindowToWorld(15), 15 * canvas.ctx->GetPixelWidth(), 1e-15);
        const std::vector<ZrGeo*> shapes = ShapesOf(*o);
        ASSERT_EQ(shapes.size(), 4u);
        EXPECT_EQ(shapes[0]->GetGeoType(), GEO_ARC);
        EXPECT_EQ(shapes[1]->GetGeoType(), GEO_ARC);
        EXPECT_NE(static_cast<ZrGeoArc*>(shapes[0])->IsCCW(), static_cast<ZrGeoArc*>(shapes[1])->IsCCW());
        const AcGePoint2d centre = ToWindow(canvas.ctx, AcGePoint2d(0, 0));
        const gl_test::Feedback arcs = gl_test::Capture([&] {
            canvas.ctx->DrawGeo(shapes[0]);
            canvas.ctx->DrawGeo(shapes[1]);
        });
        ASSERT_GT(arcs.lines, 8);
        double left = 1e9, right = -1e9, top = -1e9, bottom = 1e9;
        for (std::size_t k = 0; k < arcs.lineEnds.size(); k += 2) {
            const double r = std::hypot(arcs.lineEnds[k] - centre.x, arcs.lineEnds[k + 1] - (200 - centre.y));
            EXPECT_NEAR(r, 6, 0.01);
            left = std::min<double>(left, arcs.lineEnds[k]);
            right = std::max<double>(right, arcs.lineEnds[k]);
            bottom = std::min<double>(bottom, arcs.lineEnds[k + 1]);
            top = std::max<double>(top, arcs.lineEnds[k + 1]);
        }
        // Both halves together go all the way round.
        EXPECT_NEAR(right - left, 12, 0.05);
        EXPECT_NEAR(top - bottom, 12, 0.05);
        const gl_test::Feedback cross = gl_test::Capture([&] {
            canvas.ctx->DrawGeo(shapes[2]);
            canvas.ctx->DrawGeo(shapes[3]);
        });
        ASSERT_EQ(cross.lines, 2);
        for (int k = 0; k < 2; ++k) {
            const float* e = &cross.lineEnds[4 * k];
            EXPECT_NEAR(std::hypot(e[2] - e[0], e[3] - e[1]), 15, 1e-3);
        }
    }
}

TEST(ZrSpiritPointTest, FilledDiscWithBlackLinesInAnyDrawMode) {
    BitmapCanvas canvas(100, 100);
    canvas.ctx->SetBackgroundColor(0x808080);
    canvas.ctx->Clear();
    Owned<ZrSpiritPoint> pt(ZrSpiritPoint::Create(canvas.ctx));
    pt->SetColor(0x0000FF);
    pt->SetWindowPosition({50, 50});
    canvas.ctx->SetViewMatrix(BoundBox(0, 10, 0, 10));  // a zoom with 0.1 units per pixel
    canvas.ctx->LoadViewMatrix();
    pt->Update();
    const std::vector<ZrGeo*> shapes = ShapesOf(*pt);
    ASSERT_EQ(shapes.size(), 10u);
    ASSERT_EQ(shapes[0]->GetGeoType(), GEO_CIRCLE);
    EXPECT_NEAR(static_cast<ZrGeoCircle*>(shapes[0])->GetRadius(), 0.5, 1e-12);
    canvas.ctx->SetDrawMode(ZrContext::kDrawOutline);
    pt->Draw();
    EXPECT_EQ(canvas.ctx->GetDrawMode(), ZrContext::kDrawOutline);
    const platform::Bitmap& pic = canvas.Picture();
    // The disc is filled although the view draws outlines; its rim and the
    // arrows are black.
    EXPECT_EQ(pic.GetPixel(51, 49), 0x0000FFu);
    EXPECT_EQ(pic.GetPixel(49, 51), 0x0000FFu);
    EXPECT_GT(CountColour(pic, 0), 20);
    // The arrow up on the right: a vertical line at x + 2.5 px from 5 to 10 px up.
    EXPECT_EQ(pic.GetPixel(52, 42), 0u);
    // The tail towards the lower right.
    EXPECT_EQ(pic.GetPixel(55, 55), 0u);
}

// The label is 10 pixels high at its pixel offset at any zoom, is drawn
// filled in an outline view, and leaves the view's mode and its anchor alone.
TEST(ZrSpiritMeasureTest, LabelAtPixelSizeDrawnFilled) {
    ZrFontParse font;
    ASSERT_TRUE(font.SetDirFont(GetBuiltinStandardFont(), "standard"));
    BitmapCanvas canvas(200, 100);
    Owned<ZrSpiritMeasure> m(ZrSpiritMeasure::Create(canvas.ctx));
    ZrText* label = m->GetLabel();
    label->SetFontParse(&font);
    label->SetFont("standard");
    label->SetPosition(AcGePoint2d(1, 1));
    m->Update();
    EXPECT_TRUE(ShapesOf(*m).empty());  // empty label

    label->SetText("88");
    m->SetLabelOffset(20, 30);
    const BoundBox views[] = {BoundBox(0, 20, 0, 10), BoundBox(0, 200, 0, 100)};
    for (const BoundBox& view : views) {
        canvas.ctx->SetViewMatrix(view);
        canvas.ctx->LoadViewMatrix();
        m->Update();
        const double p = canvas.ctx->GetPixelWidth();
        BoundBox box;
        for (ZrGeo* g : ShapesOf(*m)) box.Combine(g->GetBoundBox());
        ASSERT_TRUE(box.IsValid());
        // Strokes 10 pixels high plus their round ends of half width 1.05 px.
        EXPECT_NEAR(box.Height() / p, 12.1, 0.5);
        EXPECT_NEAR((box.miny - 1) / p, 30, 1.5);
        EXPECT_NEAR((box.minx - 1) / p, 20, 3);
        EXPECT_EQ(label->GetPosition().x, 1);
        EXPECT_EQ(label->GetPosition().y, 1);
    }
    // The coarse view: 1 unit per pixel. The picture is the one drawn in
    // filled mode, not the outline one.
    canvas.ctx->SetDrawMode(ZrContext::kDrawOutline);
    m->Draw();
    EXPECT_EQ(canvas.ctx->GetDrawMode(), ZrContext::kDrawOutline);
    const long filled = CountLit(canvas.Picture());
    EXPECT_GT(filled, 0);
    long plainCount[2];
    for (int mode = 0; mode < 2; ++mode) {
        BitmapCanvas other(200, 100);
        other.ctx->SetViewMatrix(views[1]);
        other.ctx->SetDrawMode(mode);
        Owned<ZrSpirit> plain(ZrSpirit::Create(other.ctx));
        plain->SetBorrow(true);
        for (ZrGeo* g : ShapesOf(*m)) plain->AppendGeo(g);
        plain->Draw();
        plainCount[mode] = CountLit(other.Picture());
    }
    EXPECT_EQ(filled, plainCount[ZrContext::kDrawFilled]);
    EXPECT_NE(filled, plainCount[ZrContext::kDrawOutline]);
}

}  // namespace spirit_cases
