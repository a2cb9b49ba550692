// Drawing of steps on OSMesa pictures: the datum cross, repeat copies
// against their boxes, and whole frames of steps whose layers hold no
// features.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/ZrGeoSeg.h"

using gl_test::At;
using gl_test::BitmapCanvas;
using gl_test::CountLit;

namespace {

// The box of the lit pixels in board units of a one-unit-per-pixel canvas
// (pixel centres); empty when nothing is lit.
BoundBox LitBox(const platform::Bitmap& b) {
    BoundBox box;
    for (int row = 0; row < b.Height(); ++row)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, row) != 0) box.Combine(x + 0.5, b.Height() - 1 - row + 0.5);
    return box;
}

void AddRectProfile(ZrStep* step, double x0, double y0, double x1, double y1) {
    const AcGePoint2d p[4] = {AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)};
    for (int i = 0; i < 4; ++i) step->AppendToProfile(new ZrGeoSeg(p[i], p[(i + 1) % 4]));
}

// A job with a board step "pcb" (profile 0..40 x 0..20, datum hidden) and a
// panel step that repeats it.
struct Panel {
    Panel() {
        job = ZrJob::Create();
        pcb = ZrStep::Create();
        pcb->SetStepName(L"pcb");
        AddRectProfile(pcb, 0, 0, 40, 20);
        pcb->SetDatumShow(false);
        panel = ZrStep::Create();
        panel->SetStepName(L"panel");
        panel->SetDatumShow(false);
        job->AppendStep(pcb);
        job->AppendStep(panel);
    }
    ~Panel() { job->Release(); }
    ZrRepeat* Repeat(AcGePoint2d at) {
        ZrRepeat* r = ZrRepeat::Create();
        r->SetStepName(L"pcb");
        r->SetPosition(at);
        panel->AppendRepeat(r);
        return r;
    }

    ZrJob* job;
    ZrStep* pcb;
    ZrStep* panel;
};

}  // namespace

TEST(ZrStepDrawTest, DatumCrossIsTenPixelsWideAtAnyZoom) {
    ZrStep* step = ZrStep::Create();
    step->SetDatumPos(AcGePoint2d(32, 32));
    for (const BoundBox& view : {BoundBox(0, 64, 0, 64), BoundBox(24, 40, 24, 40), BoundBox(-96, 160, -96, 160)}) {
        BitmapCanvas canvas(64, 64);
        canvas.ctx->SetViewMatrix(view);
        canvas.ctx->LoadViewMatrix();
        glColor3ub(255, 255, 255);
        step->DrawDatum(canvas.ctx);
        const BoundBox lit = LitBox(canvas.Picture());
        ASSERT_TRUE(lit.IsValid());
        EXPECT_NEAR(lit.Width(), 10, 1.01) << view.minx;
        EXPECT_NEAR(lit.Height(), 10, 1.01) << view.minx;
        EXPECT_NEAR(lit.Center().x, 32, 1.01);
        EXPECT_NEAR(lit.Center().y, 32, 1.01);
    }
    // A hidden datum draws nothing.
    BitmapCanvas canvas(64, 64);
    step->SetDatumShow(false);
    glColor3ub(255, 255, 255);
    step->DrawDatum(canvas.ctx);
    EXPECT_EQ(CountLit(canvas.Picture()), 0);
    step->Release();
}

TEST(ZrStepDrawTest, RepeatCopiesCoverTheirBox) {
    const struct {
        double angle;
        bool mirrorX, mirrorY;
    } cases[] = {{0, false, false}, {0, false, true}, {0, true, false},  {30, false, true},
                 {30, true, false}, {30, true, true}, {135, false, true}};
    for (const auto& c : cases) {
        Panel f;
        f.pcb->SetDatumPos(AcGePoint2d(5, 3));
        ZrRepeat* r = f.Repeat(AcGePoint2d(100, 100));
        r->SetAngle(c.angle);
        r->SetBMirrorX(c.mirrorX);
        r->SetBMirrorY(c.mirrorY);
        r->SetRepeatCntX(2);
        r->SetOffsetX(-50);
        BitmapCanvas canvas(200, 200);
        glColor3ub(255, 255, 255);
        f.panel->DrawRepeat(canvas.ctx, true);
        const BoundBox lit = LitBox(canvas.Picture());
        const BoundBox box = r->GetBoundbox();
        const std::string what = "angle " + std::to_string(c.angle) + " mx " + std::to_string(c.mirrorX) + " my " +
                                 std::to_string(c.mirrorY);
        ASSERT_TRUE(lit.IsValid()) << what;
        EXPECT_NEAR(lit.minx, box.minx, 1.0) << what;
        EXPECT_NEAR(lit.maxx, box.maxx, 1.0) << what;
        EXPECT_NEAR(lit.miny, box.miny, 1.0) << what;
        EXPECT_NEAR(lit.maxy, box.maxy, 1.0) << what;
    }
}

TEST(ZrStepDrawTest, MirroredRepeatLandsLeftOfItsPosition) {
    Panel f;
    // Edges on pixel centres, so that each lights its own row.
    ZrRepeat* r = f.Repeat(AcGePoint2d(100, 10.5));
    r->SetBMirrorY(true);
    BitmapCanvas canvas(200, 100);
    glColor3ub(255, 255, 255);
    f.panel->DrawRepeat(canvas.ctx, true);
    const platform::Bitmap& pic = canvas.Picture();
    EXPECT_NE(At(pic, 80, 10.5), 0u);   // the bottom edge, reflected to the left
    EXPECT_EQ(At(pic, 120, 10.5), 0u);  // nothing on the unmirrored side
    EXPECT_NE(At(pic, 80, 30.5), 0u);   // the top edge stays above: y is not reflected
}

TEST(ZrStepDrawTest, RenderDrawsProfileRepeatsAndDatum) {
    Panel f;
    f.panel->SetDatumShow(true);
    f.panel->SetDatumPos(AcGePoint2d(150, 80));
    AddRectProfile(f.panel, 2.5, 2.5, 190.5, 90.5);
    f.Repeat(AcGePoint2d(10.5, 10.5));
    // A repeat of the panel itself is not followed.
    ZrRepeat* self = ZrRepeat::Create();
    self->SetStepName(L"panel");
    self->SetPosition(AcGePoint2d(500, 500));
    f.panel->AppendRepeat(self);
    // Layers in step without features take part in the frame.
    ZrLayer* layer = ZrLayer::Create();
    f.job->AppendLayer(layer);
    ZrLayerref* l = ZrLayerref::Create();
    l->SetLayer(layer);
    f.panel->AppendLayerref(l);
    f.panel->AppendLayerref(ZrLayerref::Create());

    BitmapCanvas canvas(200, 100);
    glColor3ub(255, 255, 255);
    f.panel->Render(canvas.ctx);
    const platform::Bitmap& pic = canvas.Picture();
    EXPECT_NE(At(pic, 100, 2.5), 0u);  // panel profile
    EXPECT_NE(At(pic, 30, 10.5), 0u);  // the copy's bottom edge
    EXPECT_NE(At(pic, 150, 80), 0u);   // datum cross
    EXPECT_EQ(At(pic, 30, 20), 0u);    // inside the copy
    const long all = CountLit(pic);

    // Without the profile only the datum is drawn.
    f.panel->SetProfileShow(false);
    BitmapCanvas second(200, 100);
    glColor3ub(255, 255, 255);
    f.panel->Render(second.ctx);
    const platform::Bitmap& datumOnly = second.Picture();
    EXPECT_EQ(At(datumOnly, 100, 2.5), 0u);
    EXPECT_NE(At(datumOnly, 150, 80), 0u);
    EXPECT_LT(CountLit(datumOnly), all);
    EXPECT_LE(CountLit(datumOnly), 30);
}
