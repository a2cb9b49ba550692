#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrGlDraw.h"
#include "boardkit/model/ZrSoftRaster.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/tests/geo_test_util.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrSampleCallback.h"
#include "platform/OSMesaSurface.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace context_cases {

using geo_test::kPi;
using geo_test::Owned;
using gl_test::At;
using gl_test::BitmapCanvas;
using gl_test::Capture;
using gl_test::CountColour;
using gl_test::CountLit;
using gl_test::Feedback;

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// How many points the table sampler gives a full circle asked for n samples.
int CircleVertices(int n) {
    struct Counter : ZrSampleXY {
        int count = 0;
        void OnSample(const double&, const double&) override { ++count; }
    } counter;
    AcGeCircArc2d(AcGePoint2d(0, 0), 1.0).GetFastSamplePointXY(counter, n);
    return counter.count;
}

// An unbound context with a window size, for the view arithmetic.
struct ViewOnly {
    ZrContext* ctx = ZrContext::Create();
    ViewOnly(int w, int h) { ctx->ReSize(w, h); }
    ~ViewOnly() { ctx->Release(); }
};

void ExpectBox(const BoundBox& b, double minx, double maxx, double miny, double maxy) {
    EXPECT_NEAR(b.minx, minx, 1e-9);
    EXPECT_NEAR(b.maxx, maxx, 1e-9);
    EXPECT_NEAR(b.miny, miny, 1e-9);
    EXPECT_NEAR(b.maxy, maxy, 1e-9);
}

// Draws a filled axis-aligned rectangle as one convex polygon.
void FillRect(ZrContext* ctx, double x0, double y0, double x1, double y1) {
    ctx->DrawConvexPolygon({AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)});
}

}  // namespace

// ---- binding ----

TEST(ZrContextInit, FailuresLeaveTheContextUnbound) {
    ZrContext* ctx = ZrContext::Create();
    EXPECT_EQ(ctx->Init(static_cast<platform::DrawingSurface*>(nullptr)), 1);
    EXPECT_EQ(ctx->GetHwnd(), nullptr);
    platform::MemoryDC empty;  // no bitmap selected: no pixel format
    EXPECT_EQ(ctx->Init(&empty, 10, 10), 1);
    EXPECT_EQ(ctx->Init(static_cast<platform::MemoryDC*>(nullptr), 10, 10), 1);
    EXPECT_EQ(ctx->GetScreenTexture(), ZrContext::kNoTexture);
    EXPECT_EQ(platform::GLContext::Current(), nullptr);

    // Drawing through the unbound context reaches no other context.
    BitmapCanvas other(16, 16);
    ctx->ReSize(16, 16);
    glColor3ub(255, 255, 255);
    ctx->DrawGeoCircle(AcGePoint2d(8, 8), 6);
    ctx->Clear();
    EXPECT_EQ(CountLit(other.Picture()), 0);
    ctx->Release();

    // A bound context refuses a second binding.
    EXPECT_EQ(other.ctx->Init(&other.dc, 16, 16), 1);
}

TEST(ZrContextInit, CalculateContextSizeRoundsEachUpToAPowerOfTwo) {
    struct Case {
        int w, h, tw, th;
    } cases[] = {
        {1920, 1080, 2048, 2048}, {800, 600, 1024, 1024}, {1024, 1, 1024, 1}, {0, -5, 1, 1}, {3, 513, 4, 1024}};
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        ZrContext::CalculateContextSize(w, h);
        EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
    }
}

TEST(ZrContextInit, ReleaseRestoresThePreviouslyCurrentContext) {
    platform::OSMesaWindowSurface window(32, 32);
    ZrContext* view = ZrContext::Create();
    ASSERT_EQ(view->Init(&window), 0);
    std::shared_ptr<platform::GLContext> viewContext = platform::GLContext::Current();
    ASSERT_NE(viewContext, nullptr);

    {
        BitmapCanvas picture(8, 8);  // a temporary context, current while it draws
        EXPECT_NE(platform::GLContext::Current(), viewContext);
        glColor3ub(255, 0, 0);
        FillRect(picture.ctx, 0, 0, 8, 8);
        EXPECT_EQ(CountColour(picture.Picture(), kRed), 64);
    }
    EXPECT_EQ(platform::GLContext::Current(), viewContext);

    // A context made while nothing was current leaves nothing current.
    view->Release();
    viewContext.reset();
    EXPECT_EQ(platform::GLContext::Current(), nullptr);
    {
        BitmapCanvas picture(8, 8);
        EXPECT_NE(platform::GLContext::Current(), nullptr);
    }
    EXPECT_EQ(platform::GLContext::Current(), nullptr);
}

// ---- view arithmetic ----

TEST(ZrContextView, ReSizeIgnoresZeroAndStartsAtOnePixelPerUnit) {
    ViewOnly v(800, 600);
    ExpectBox(v.ctx->GetViewMatrix(), 0, 800, 0, 600);
    EXPECT_DOUBLE_EQ(v.ctx->GetPixelWidth(), 1.0);
    EXPECT_DOUBLE_EQ(v.ctx->GetArcTol(), 0.5);

    v.ctx->ReSize(0, 300);
    v.ctx->ReSize(400, 0);
    EXPECT_EQ(v.ctx->GetWindowWidth(), 800);
    ExpectBox(v.ctx->GetViewMatrix(), 0, 800, 0, 600);

    // Later sizes keep the left and bottom edges and the scale.
    v.ctx->SetViewMatrix(BoundBox(10, 18, 20, 26));  // 8 x 6 fits exactly
    v.ctx->ReSize(400, 900);
    ExpectBox(v.ctx->GetViewMatrix(), 10, 14, 20, 29);
    EXPECT_DOUBLE_EQ(v.ctx->GetPixelWidth(), 0.01);
}

TEST(ZrContextView, SetViewMatrixCentresTheShortAxis) {
    ViewOnly v(800, 600);
    v.ctx->SetViewMatrix(BoundBox(0, 100, 0, 10));  // wide: x stays, y widened
    ExpectBox(v.ctx->GetViewMatrix(), 0, 100, 5 - 37.5, 5 + 37.5);
    EXPECT_DOUBLE_EQ(v.ctx->GetPixelWidth(), 0.125);

    v.ctx->SetViewMatrix(BoundBox(0, 10, 0, 60));  // tall: y stays, x widened to 80
    ExpectBox(v.ctx->GetViewMatrix(), -35, 45, 0, 60);

    v.ctx->SetViewMatrix(BoundBox());  // an empty box is no view to fit
    EXPECT_FALSE(v.ctx->GetViewMatrix().IsValid());
}

TEST(ZrContextView, WindowToViewZoomAndPan) {
    ViewOnly v(800, 600);
    v.ctx->SetViewMatrix(BoundBox(100, 180, 50, 110));
    const BoundBox b = v.ctx->GetViewMatrix();
    const AcGePoint2d lowerLeft = v.ctx->Window2View(AcGePoint2d(0, 600));
    const AcGePoint2d upperRight = v.ctx->Window2View(AcGePoint2d(800, 0));
    EXPECT_TRUE(geo_test::PointNear(lowerLeft, b.minx, b.miny));
    EXPECT_TRUE(geo_test::PointNear(upperRight, b.maxx, b.maxy));

    const AcGePoint2d cursor(200, 150);
    const AcGePoint2d under = v.ctx->Window2View(cursor);
    v.ctx->ZoomViewMatrix(cursor, 0.5);
    const BoundBox z = v.ctx->GetViewMatrix();
    EXPECT_NEAR(z.Width(), b.Width() / 2, 1e-9);
    EXPECT_NEAR(z.Height(), b.Height() / 2, 1e-9);
    EXPECT_TRUE(geo_test::SamePoint(v.ctx->Window2View(cursor), under, 1e-9));
    EXPECT_NEAR(v.ctx->GetPixelWidth(), z.Width() / 800, 1e-12);

    // 80 pixels right and 60 up is a tenth of the view on each axis.
    v.ctx->Panning(80, 60);
    ExpectBox(v.ctx->GetViewMatrix(), z.minx + z.Width() / 10, z.maxx + z.Width() / 10, z.miny + z.Height() / 10,
              z.maxy + z.Height() / 10);
}

// ---- primitives: what reaches OpenGL ----

TEST(ZrContextPrimitives, ThinAndShortSegmentsDegenerate) {
    BitmapCanvas c(100, 100);  // pixel width 1
    Feedback f = Capture([&] { c.ctx->DrawGeoSeg(AcGePoint2d(10, 10), AcGePoint2d(60, 40), 1.0); });
    EXPECT_EQ(f.lines, 1);
    EXPECT_EQ(f.polygons, 0);
    f = Capture([&] { c.ctx->DrawGeoSeg(AcGePoint2d(10, 10), AcGePoint2d(10, 10), 5.0); });
    EXPECT_EQ(f.points, 0) << "a wide zero-length segment is a disc";
    EXPECT_GT(f.polygons, 0);
    f = Capture([&] { c.ctx->DrawGeoSeg(AcGePoint2d(10, 10), AcGePoint2d(10, 10 + 1e-9), 0.5); });
    EXPECT_EQ(f.points, 1);
    EXPECT_EQ(f.lines, 0);
    // Just wider than a pixel: two discs and the body.
    f = Capture([&] { c.ctx->DrawGeoSeg(AcGePoint2d(10, 10), AcGePoint2d(60, 40), 1.01); });
    EXPECT_EQ(f.lines, 0);
    EXPECT_EQ(f.polygons, 2 * (CircleVertices(8) - 2) + 2);

    // Centre-line mode draws any width as its centre line.
    c.ctx->SetDrawMode(ZrContext::kDrawCenterLine);
    f = Capture([&] { c.ctx->DrawGeoSeg(AcGePoint2d(10, 10), AcGePoint2d(60, 40), 20.0); });
    EXPECT_EQ(f.lines, 1);
    EXPECT_EQ(f.polygons, 0);
}

TEST(ZrContextPrimitives, DiscSampleCountsAreClampedTo8Through256) {
    BitmapCanvas c(100, 100);
    c.ctx->SetDrawMode(ZrContext::kDrawOutline);  // one segment per sample
    struct Case {
        double r;
        int samples;
    } cases[] = {
        {0.6, 8},  // the formula gives 6
        {20, 30},  // 2 + int(2 pi / acos(1 - 1/40))
        {45, 44},  // 2 + int(2 pi / acos(1 - 1/90))
    };
    for (const Case& k : cases) {
        const Feedback f = Capture([&] { c.ctx->DrawGeoCircle(AcGePoint2d(50, 50), k.r); });
        EXPECT_EQ(f.lines, CircleVertices(k.samples)) << "r " << k.r;
        EXPECT_EQ(f.points, 0);
    }
    // Not wider than a pixel: one point.
    Feedback f = Capture([&] { c.ctx->DrawGeoCircle(AcGePoint2d(50, 50), 0.5); });
    EXPECT_EQ(f.points, 1);
    EXPECT_EQ(f.lines, 0);
    // A filled disc is one fan.
    c.ctx->SetDrawMode(ZrContext::kDrawFilled);
    f = Capture([&] { c.ctx->DrawGeoCircle(AcGePoint2d(50, 50), 20); });
    EXPECT_EQ(f.polygons, CircleVertices(30) - 2);
}

TEST(ZrContextPrimitives, HugeDiscGets256Samples) {
    // A wide window on a small bitmap: the figure stays inside the view and
    // no pixel is drawn.
    auto bitmap = platform::Bitmap::Create(4, 4);
    platform::MemoryDC dc;
    dc.SelectBitmap(bitmap.get());
    Owned<ZrContext> ctx(ZrContext::Create());
    ASSERT_EQ(ctx->Init(&dc, 4000, 4000), 0);
    ctx->ReSize(4000, 4000);
    ctx->SetDrawMode(ZrContext::kDrawOutline);
    const Feedback f = Capture([&] { ctx->DrawGeoCircle(AcGePoint2d(2000, 2000), 1900); });
    EXPECT_EQ(f.lines, CircleVertices(256));  // the formula gives 275
}

TEST(ZrContextPrimitives, ThinArcSampleCountsAreClampedTo4Through256) {
    BitmapCanvas c(100, 100);
    struct Case {
        AcGePoint2d centre, start, end;
        int samples;
    } cases[] = {
        // Radius 0.3 pixel: the half-turn count is 2, raised to 4.
        {AcGePoint2d(50, 50), AcGePoint2d(50.3, 50), AcGePoint2d(49.7, 50), 4},
        // Radius 40: 2 + int(pi / acos(1 - 0.5/40)); a quarter turn counts as a half.
        {AcGePoint2d(50, 50), AcGePoint2d(90, 50), AcGePoint2d(50, 90), 21},
        // Radius 1e5 with a short sweep inside the view: the count of a half
        // turn (over 1000) is cut to 256.
        {AcGePoint2d(50, 50 - 1e5), AcGePoint2d(40, 50), AcGePoint2d(60, 50), 256},
    };
    for (const Case& k : cases) {
        const Feedback f = Capture([&] { c.ctx->DrawArc(k.centre, k.start, k.end, 0.0, false); });
        EXPECT_EQ(f.lines, k.samples - 1) << k.samples;
        EXPECT_EQ(f.polygons, 0);
    }
}

TEST(ZrContextPrimitives, FullCircleArcShapeIsDrawnAsTwoHalves) {
    BitmapCanvas c(100, 100);
    Owned<ZrGeoArc> ring(new ZrGeoArc(AcGePoint2d(80, 50), AcGePoint2d(80, 50), AcGePoint2d(50, 50), true, 0.0, true));
    const Feedback f = Capture([&] { c.ctx->DrawGeo(ring.get()); });
    // Two strips, each with the half-turn count of radius 30 at half a pixel;
    // one whole turn would be sampled by octants instead.
    const int n = 2 + static_cast<int>(kPi / std::acos(1 - 0.5 / 30));
    EXPECT_EQ(f.lines, 2 * (n - 1));

    // Drawn, the two halves make the whole ring.
    glColor3ub(255, 255, 255);
    ring->SetWidthHalf(4);
    ring.get()->Draw(c.ctx);
    const platform::Bitmap& pic = c.Picture();
    for (double a = 0; a < 2 * kPi; a += kPi / 8)
        EXPECT_EQ(At(pic, 50 + 30 * std::cos(a), 50 + 30 * std::sin(a)), kWhite) << a;
    EXPECT_EQ(At(pic, 50, 50), 0u);
    const double area = kPi * (34 * 34 - 26 * 26);
    EXPECT_NEAR(CountLit(pic), area, area * 0.02);
}

// ---- fills ----

TEST(ZrContextFill, DiscCoversItsAreaWithinOnePercent) {
    BitmapCanvas c(128, 128);
    glColor3ub(255, 255, 255);
    c.ctx->DrawGeoCircle(AcGePoint2d(64, 64), 50);
    const double area = kPi * 50 * 50;
    EXPECT_NEAR(CountLit(c.Picture()), area, area * 0.01);
}

TEST(ZrContextFill, SurfaceHolesStayEmptyAndTheStencilReturnsToZero) {
    BitmapCanvas c(128, 128);
    // A 100-square with a square hole of 40 and, inside it, a round island of
    // radius 10: the even-odd rule paints the ring and the island.
    Owned<ZrGeoSurface> s(geo_test::SquareRing(AcGePoint2d(60, 60), 50, 20));
    s->AppendLoop(CircleToLoop(AcGePoint2d(60, 60), 10, true));
    glColor3ub(0, 255, 0);
    c.ctx->DrawSurface(s.get());
    const platform::Bitmap& pic = c.Picture();
    EXPECT_EQ(At(pic, 20, 20), kGreen);
    EXPECT_EQ(At(pic, 45, 60), 0u) << "inside the hole";
    EXPECT_EQ(At(pic, 60, 60), kGreen) << "on the island";
    const double area = 100 * 100 - 40 * 40 + kPi * 100;
    EXPECT_NEAR(CountColour(pic, kGreen), area, area * 0.01);

    std::vector<GLubyte> stencil(128 * 128, 0xAA);
    glReadPixels(0, 0, 128, 128, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    for (GLubyte v : stencil) ASSERT_EQ(v, 0);

    // Outlined, only the three loops' edges are painted.
    c.ctx->Clear();
    c.ctx->SetDrawMode(ZrContext::kDrawOutline);
    c.ctx->DrawSurface(s.get());
    const platform::Bitmap& lines = c.Picture();
    EXPECT_EQ(At(lines, 20, 20), 0u);
    EXPECT_EQ(At(lines, 60, 60), 0u);
    EXPECT_LT(CountLit(lines), 4 * 100 + 4 * 40 + 2 * kPi * 10 + 40);
}

TEST(ZrContextFill, PolylineUsesTheEvenOddRule) {
    BitmapCanvas c(100, 100);
    // A pentagram: its centre is covered twice and stays empty.
    std::vector<AcGePoint2d> star;
    for (int i = 0; i < 5; ++i) {
        const double a = kPi / 2 + i * 4 * kPi / 5;
        star.emplace_back(50 + 45 * std::cos(a), 50 + 45 * std::sin(a));
    }
    glColor3ub(255, 255, 255);
    c.ctx->DrawPolyline(star);
    const platform::Bitmap& pic = c.Picture();
    EXPECT_EQ(At(pic, 50, 50), 0u);
    EXPECT_EQ(At(pic, 50, 85), kWhite) << "in the top point";
}

// One loop drawn as a surface (a convex one as a plain fan) against the same
// points filled by the even-odd rule (DrawPolyline), pixel for pixel: convex
// loops with few and with many corners, with repeated and collinear points,
// at odd positions, and loops a fan would get wrong (concave, self-crossing,
// wound twice).
TEST(ZrContextFill, ASurfaceOfOneLoopEqualsItsEvenOddFill) {
    const auto ring = [](int n, double turns, double rx, double ry) {
        std::vector<AcGePoint2d> p;
        for (int i = 0; i < n; ++i) {
            const double a = 0.3 + turns * 2 * kPi * i / n;
            p.emplace_back(50.37 + rx * std::cos(a), 50.61 + ry * std::sin(a));
        }
        return p;
    };
    const struct {
        const char* name;
        std::vector<AcGePoint2d> points;
        bool empty;  // every point inside is covered twice
    } cases[] = {
        {"triangle", {{10.2, 10.7}, {90.4, 20.1}, {40.9, 88.3}}, false},
        {"octagon", ring(8, 1, 40, 30), false},
        {"ellipse of 64 corners", ring(64, 1, 44.5, 20.25), false},
        {"clockwise ellipse", ring(64, -1, 30, 44), false},
        {"repeated and collinear points",
         {{10, 10}, {10, 10}, {50, 10}, {90, 10}, {90, 90}, {90, 90}, {10, 90}, {10, 10}},
         false},
        {"L shape", {{90, 40}, {40, 40}, {40, 90}, {10, 90}, {10, 10}, {90, 10}}, false},
        {"pentagram", ring(5, 2, 45, 45), false},
        {"ellipse wound twice", ring(64, 2, 40, 30), true},
    };
    BitmapCanvas c(100, 100);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto picture = [&c](const std::function<void(ZrContext*)>& draw) {
            c.ctx->Clear();
            glColor3ub(255, 255, 255);
            draw(c.ctx);
            const platform::Bitmap& b = c.Picture();
            std::vector<std::uint32_t> out;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) out.push_back(b.GetPixel(x, y) & 0xFFFFFFu);
            return out;
        };
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        for (const AcGePoint2d& p : k.points) loop->AppendVertex(p);
        Owned<ZrGeoSurface> s(ZrGeoSurface::Create());
        s->AppendLoop(loop);
        const std::vector<std::uint32_t> a = picture([&](ZrContext* ctx) { ctx->DrawSurface(s.get()); });
        const std::vector<std::uint32_t> b = picture([&](ZrContext* ctx) { ctx->DrawPolyline(k.points); });
        long differing = 0, lit = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            differing += a[i] != b[i];
            lit += b[i] != 0;
        }
        if (k.empty)
            EXPECT_EQ(lit, 0);
        else
            EXPECT_GT(lit, 100);
        EXPECT_EQ(differing, 0);
    }
}

// The even-odd fills found on the CPU and drawn as boxes of whole pixels
// against the renderer's own even-odd count through the stencil (what a
// fill under a placement, here a depth offset, still takes), pixel for
// pixel: loops with holes and an island, a self-crossing star and a wide
// arc, off the pixel grid, over the whole window, cut to a strip by the
// scissor, and in a band of a taller picture.
TEST(ZrContextFill, BoxesGiveThePixelsOfTheStencilsEvenOddCount) {
    Owned<ZrGeoSurface> ring(geo_test::SquareRing(AcGePoint2d(31.37, 40.61), 24.3, 9.7));
    ring->AppendLoop(CircleToLoop(AcGePoint2d(31.1, 40.2), 4.45, true));
    std::vector<AcGePoint2d> star;
    for (int i = 0; i < 7; ++i) {
        const double a = 0.21 + i * 6 * kPi / 7;
        star.emplace_back(70.3 + 26.6 * std::cos(a), 62.7 + 25.1 * std::sin(a));
    }
    const auto figures = [&](ZrContext* ctx) {
        ctx->DrawSurface(ring.get());
        ctx->DrawPolyline(star);
        ctx->DrawArc(AcGePoint2d(50.2, 20.9), AcGePoint2d(88.1, 20.9), AcGePoint2d(12.3, 20.9), 3.3, true);
    };
    BitmapCanvas c(100, 100);
    const auto picture = [&](bool stencil, const std::function<void()>& place) {
        c.ctx->SetViewMatrix(BoundBox(0, 100, 0, 100));
        c.ctx->Clear();
        place();
        glColor3ub(255, 255, 255);
        if (stencil) glTranslated(0, 0, 0.5);
        figures(c.ctx);
        glLoadIdentity();
        glDisable(GL_SCISSOR_TEST);
        const platform::Bitmap& b = c.Picture();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) out.push_back(b.GetPixel(x, y) & 0xFFFFFFu);
        return out;
    };
    const struct {
        const char* name;
        std::function<void()> place;
        long lit;  // at least
    } cases[] = {
        {"whole window", [] {}, 3000},
        {"a strip", [] {
             glScissor(17, 33, 41, 29);
             glEnable(GL_SCISSOR_TEST);
         }, 400},
        {"a band", [&c] { c.ctx->SetViewBand(BoundBox(0, 100, 0, 100), 230, 61); }, 1000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<std::uint32_t> boxes = picture(false, k.place);
        const std::vector<std::uint32_t> fans = picture(true, k.place);
        long differing = 0, lit = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            differing += boxes[i] != fans[i];
            lit += fans[i] != 0;
        }
        EXPECT_GT(lit, k.lit);
        EXPECT_EQ(differing, 0) << differing << " of " << lit << " pixels differ";
    }
}

TEST(ZrContextFill, WideArcAndSegmentCoverTheirStrokes) {
    BitmapCanvas c(128, 128);
    glColor3ub(255, 255, 255);
    // A half ring of radius 40 and half width 6 about (64, 40), both round ends.
    c.ctx->DrawArc(AcGePoint2d(64, 40), AcGePoint2d(104, 40), AcGePoint2d(24, 40), 6, true);
    const platform::Bitmap& pic = c.Picture();
    const double arcArea = kPi / 2 * (46 * 46 - 34 * 34) + kPi * 36;
    EXPECT_NEAR(CountLit(pic), arcArea, arcArea * 0.02);
    EXPECT_EQ(At(pic, 64, 80), kWhite);
    EXPECT_EQ(At(pic, 64, 20), 0u) << "the lower half is not part of the arc";

    c.ctx->Clear();
    c.ctx->DrawGeoSeg(AcGePoint2d(20, 64), AcGePoint2d(100, 64), 10);
    const double segArea = 80 * 20 + kPi * 100;
    EXPECT_NEAR(CountLit(c.Picture()), segArea, segArea * 0.01);
}

TEST(ZrContextFill, ShapesDrawInTheirColourAndModes) {
    BitmapCanvas c(100, 100);
    ZrGeoQuad* quad = ZrGeoQuad::Create();
    quad->m_points = {AcGePoint2d(10, 10), AcGePoint2d(50, 10), AcGePoint2d(50, 30), AcGePoint2d(10, 30)};
    std::vector<ZrGeoShape*> shapes = {ZrGeoShape::Create(quad),
                                       ZrGeoShape::Create(new ZrGeoCircle(AcGePoint2d(75, 75), 10))};
    c.ctx->DrawGeoShape(shapes, kGreen);
    const platform::Bitmap& pic = c.Picture();
    EXPECT_EQ(CountColour(pic, kGreen), CountLit(pic));
    EXPECT_NEAR(CountColour(pic, kGreen), 40 * 20 + kPi * 100, 10);

    c.ctx->Clear();
    c.ctx->SetDrawMode(ZrContext::kDrawOutline);
    c.ctx->DrawGeoShape(shapes, kRed);
    const platform::Bitmap& outline = c.Picture();
    EXPECT_EQ(At(outline, 30, 20), 0u);
    EXPECT_EQ(At(outline, 75, 75), 0u);
    EXPECT_GT(CountColour(outline, kRed), 100);
    for (ZrGeoShape* s : shapes) s->Release();
}

// ---- compositing and the cached picture ----

namespace {

// One frame of two overlapping passes: a red square on the left and a green
// one on the right, overlapping in the middle; returns the shown picture.
void TwoPassFrame(ZrContext* ctx, double w, double h) {
    ctx->SetBackgroundColor(0);
    ctx->Clear();
    ctx->SaveContext();
    ctx->Clear();
    glColor3ub(255, 0, 0);
    FillRect(ctx, 0, 0, w * 0.6, h);
    ctx->EndScence();
    ctx->Clear();
    glColor3ub(0, 255, 0);
    FillRect(ctx, w * 0.4, 0, w, h);
    ctx->EndScence();
    ctx->SwapBuffer();
}

void ExpectTwoPassPicture(const platform::Bitmap& pic) {
    const int w = pic.Width(), h = pic.Height();
    EXPECT_EQ(pic.GetPixel(w / 10, h / 2), kRed) << "the first pass alone";
    EXPECT_EQ(pic.GetPixel(w / 2, h / 2), kYellow) << "both passes: red XOR green";
    EXPECT_EQ(pic.GetPixel(w - 1 - w / 10, h / 2), kGreen) << "the second pass alone";
    EXPECT_EQ(pic.GetPixel(w - 1, h - 1), kGreen);
}

}  // namespace

TEST(ZrContextCompositing, OverlappingPassesShowTheXorOfTheirColours) {
    BitmapCanvas c(64, 32);
    TwoPassFrame(c.ctx, 64, 32);
    ExpectTwoPassPicture(c.Picture());
}

TEST(ZrContextCompositing, WindowLargerThanItsScreenStillComposites) {
    // Two screens side by side: the window is wider than the screen the
    // surface reports.
    platform::OSMesaWindowSurface window(300, 100, 128, 64);
    Owned<ZrContext> ctx(ZrContext::Create());
    ASSERT_EQ(ctx->Init(&window), 0);
    EXPECT_GE(ctx->GetTextureWidth(), 300);
    EXPECT_GE(ctx->GetTextureHeight(), 100);
    ctx->ReSize(300, 100);
    TwoPassFrame(ctx.get(), 300, 100);
    ExpectTwoPassPicture(window.FrontBuffer());

    // Growing the window past the texture grows the texture.
    window.Resize(1100, 90);
    ctx->ReSize(1100, 90);
    EXPECT_EQ(ctx->GetTextureWidth(), 2048);
    EXPECT_EQ(ctx->GetTextureHeight(), 128);
    TwoPassFrame(ctx.get(), 1100, 90);
    ExpectTwoPassPicture(window.FrontBuffer());
}

TEST(ZrContextCompositing, WindowFrameAppearsOnlyAfterTheSwap) {
    platform::OSMesaWindowSurface window(16, 16);
    Owned<ZrContext> ctx(ZrContext::Create());
    ASSERT_EQ(ctx->Init(&window), 0);
    EXPECT_EQ(ctx->GetTextureWidth(), 2048);  // the 1920 x 1080 screen
    EXPECT_EQ(ctx->GetTextureHeight(), 2048);
    ctx->ReSize(16, 16);
    ctx->SetBackgroundColor(kWhite);
    ctx->Clear();
    glFinish();
    EXPECT_EQ(CountColour(window.FrontBuffer(), kWhite), 0);
    ctx->SwapBuffer();
    EXPECT_EQ(CountColour(window.FrontBuffer(), kWhite), 256);
}

TEST(ZrContextImage, FirstRowAtTheTopAndOldTextureDeleted) {
    BitmapCanvas c(60, 60);
    // Three columns of blue, green, red bytes, rows padded to 12 bytes: row 0
    // red, row 1 blue.
    const unsigned char pixels[24] = {0,   0, 255, 0,   0, 255, 0,   0, 255, 0, 0, 0,
                                      255, 0, 0,   255, 0, 0,   255, 0, 0,   0, 0, 0};
    c.ctx->UpdateImage(pixels, 2, 3, BoundBox(0, 60, 0, 60));
    const GLuint first = c.ctx->GetImageTexture();
    ASSERT_NE(first, ZrContext::kNoTexture);
    EXPECT_TRUE(glIsTexture(first));

    c.ctx->DrawImage();
    const platform::Bitmap& pic = c.Picture();
    EXPECT_EQ(pic.GetPixel(30, 2), kRed) << "top edge";
    EXPECT_EQ(pic.GetPixel(30, 57), 0xFF0000u) << "bottom edge";
    EXPECT_EQ(pic.GetPixel(2, 2), kRed);
    EXPECT_EQ(pic.GetPixel(57, 2), kRed);

    c.ctx->UpdateImage(pixels, 2, 3, BoundBox(0, 30, 0, 30));
    const GLuint second = c.ctx->GetImageTexture();
    EXPECT_TRUE(second == first || !glIsTexture(first));
    EXPECT_TRUE(glIsTexture(second));
    ExpectBox(c.ctx->GetImageBox(), 0, 30, 0, 30);
}

// ---- figures drawn on the CPU ----

namespace {

// Figures of every primitive kind in two colours, a negative one in the
// background colour over them, and stippled ones, at fractional positions.
void MixedFigures(ZrContext* ctx, ZrGeoSurface* ring, ZrGeoSurface* notch) {
    SetGlColour(kRed);
    ctx->DrawGeoSeg(AcGePoint2d(10.3, 12.7), AcGePoint2d(80.6, 30.2), 3.4);  // discs and a quad
    ctx->DrawGeoSeg(AcGePoint2d(5.5, 90.1), AcGePoint2d(95.2, 60.4), 0.4);   // a line
    ctx->DrawGeoSeg(AcGePoint2d(20.25, 70.75), AcGePoint2d(20.25, 70.75), 0.2);  // a point
    ctx->DrawGeoCircle(AcGePoint2d(60.4, 60.6), 14.3);
    ctx->DrawGeoCircle(AcGePoint2d(33.3, 44.4), 0.3);                                 // a point
    ctx->DrawArc(AcGePoint2d(50.1, 50.2), AcGePoint2d(85.3, 50.2), AcGePoint2d(50.1, 85.3), 4.2, true);  // stencil
    ctx->DrawArc(AcGePoint2d(50.1, 50.2), AcGePoint2d(15.2, 50.2), AcGePoint2d(50.1, 15.1), 0.5, true);  // a strip
    ctx->DrawSurface(ring);   // stencil
    ctx->DrawSurface(notch);  // one convex loop: a fan
    // A negative disc over them, then red over part of it.
    SetGlColour(0);
    ctx->DrawGeoCircle(AcGePoint2d(58.2, 58.9), 9.1);
    SetGlColour(kRed);
    ctx->DrawGeoSeg(AcGePoint2d(50.5, 58.5), AcGePoint2d(66.5, 58.5), 1.7);
    SetGlColour(kGreen);
    ctx->DrawConvexPolygon({AcGePoint2d(70.1, 5.2), AcGePoint2d(95.7, 8.8), AcGePoint2d(90.3, 40.6)});
    // Thin strokes on and between pixel centres, level, upright and
    // diagonal, some ending inside a pixel's diamond, and points on pixel
    // edges: where the renderer's tie rules decide.
    for (int i = 0; i < 12; ++i) {
        const double o = 0.125 * i;
        ctx->DrawGeoSeg(AcGePoint2d(3 + o, 40.5 + 4 * i), AcGePoint2d(9.5 + 2 * o, 40.5 + 4 * i + o), 0.1);
        ctx->DrawGeoSeg(AcGePoint2d(96.5 - o, 20 + o), AcGePoint2d(96.5 - o, 30 + 2 * o), 0.1);
        ctx->DrawGeoSeg(AcGePoint2d(40 + o, 2 + o), AcGePoint2d(46 + o, 8 + o), 0.1);
        ctx->DrawGeoCircle(AcGePoint2d(12 + 2 * i + o, 97 + 0.5), 0.2);
    }
    // Figures past the window's sides, which the renderer cuts there.
    ctx->DrawGeoSeg(AcGePoint2d(60.3, 47.7), AcGePoint2d(131.9, 52.6), 0.3);
    ctx->DrawGeoSeg(AcGePoint2d(-20.2, 3.3), AcGePoint2d(30.6, 16.1), 2.7);
    ctx->DrawGeoCircle(AcGePoint2d(48.8, 103.1), 7.3);
    ctx->DrawArc(AcGePoint2d(101.2, -3.4), AcGePoint2d(81.2, -3.4), AcGePoint2d(101.2, 16.6), 0.3, false);
    SetGlStipple(true);
    ctx->DrawGeoCircle(AcGePoint2d(25.6, 25.4), 12.2);
    SetGlStipple(false);
    ctx->DrawGeoCircle(AcGePoint2d(85.5, 85.5), 6.6);
}

// The figures drawn by the renderer and on the CPU into a ring moved by
// (37, 61) and cut to a part of the window; past the part the ring keeps what
// it held. `shown(x, y)` is the renderer's pixel, rows counted from the top.
template <class Shown>
void ExpectTheRenderersPixels(ZrContext* gl, const Shown& shown, bool bitmapRows, int side) {
    Owned<ZrGeoSurface> ring(geo_test::SquareRing(AcGePoint2d(30.4, 75.3), 12.2, 5.1));
    Owned<ZrGeoSurface> notch(geo_test::Surface({geo_test::Polygon(
        {AcGePoint2d(75.2, 70.1), AcGePoint2d(98.3, 72.4), AcGePoint2d(96.6, 97.7), AcGePoint2d(77.7, 95.5)})}));
    constexpr int kOx = 37, kOy = 61;
    constexpr std::uint32_t kUntouched = 0x12345678u;
    const ZrSoftRaster::PixelBox part{3, 2, side - 3, side - 1};
    for (int mode : {ZrContext::kDrawFilled, ZrContext::kDrawOutline, ZrContext::kDrawCenterLine}) {
        SCOPED_TRACE(mode);
        gl->SetDrawMode(mode);
        gl->Clear();
        MixedFigures(gl, ring.get(), notch.get());
        gl->SwapBuffer();
        std::vector<std::uint32_t> pixels(side * side, kUntouched);
        ZrSoftRaster raster(pixels.data(), side, side, kOx, kOy, part);
        raster.SetBitmapRows(bitmapRows);
        {
            const ZrSoftRaster::Scope current(&raster);
            Owned<ZrContext> cpu(ZrContext::Create());
            ASSERT_EQ(cpu->Init(&raster), 0);
            cpu->TakeViewOf(*gl);
            cpu->Clear();
            MixedFigures(cpu.get(), ring.get(), notch.get());
        }
        long differing = 0, kept = 0, red = 0, green = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const std::uint32_t word = pixels[((y + kOy) % side) * side + (x + kOx) % side];
                const bool inside = x >= part.x0 && x < part.x1 && y >= part.y0 && y < part.y1;
                if (!inside) {
                    kept += word == kUntouched;
                    continue;
                }
                const std::uint32_t cpuColour = gl_test::RingColour(word);
                differing += cpuColour != shown(x, side - 1 - y);
                red += cpuColour == kRed;
                green += cpuColour == kGreen;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(kept, side * side - (part.x1 - part.x0) * (part.y1 - part.y0));
        EXPECT_GT(red, 200);
        EXPECT_GT(green, 50);
    }
}

}  // namespace

// A window's context draws into a framebuffer object, as a board view's
// does; a bitmap's counts its rows from the top.
TEST(ZrContextCpu, FiguresOnTheCpuGiveTheRenderersPixelsInAWindowAndInABitmap) {
    constexpr int kSide = 100;
    {
        SCOPED_TRACE("window");
        platform::OSMesaWindowSurface window(kSide, kSide);
        Owned<ZrContext> gl(ZrContext::Create());
        ASSERT_EQ(gl->Init(&window), 0);
        gl->ReSize(kSide, kSide);
        gl->SetViewMatrix(BoundBox(0, kSide, 0, kSide));
        ExpectTheRenderersPixels(
            gl.get(), [&](int x, int y) { return window.FrontBuffer().GetPixel(x, y) & 0xFFFFFFu; }, false, kSide);
    }
    {
        SCOPED_TRACE("bitmap");
        BitmapCanvas c(kSide, kSide);
        ExpectTheRenderersPixels(
            c.ctx, [&](int x, int y) { return c.Picture().GetPixel(x, y) & 0xFFFFFFu; }, true, kSide);
    }
}

}  // namespace context_cases
