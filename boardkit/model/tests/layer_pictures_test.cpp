// The view's layer pictures against the direct drawing of a step, and the
// entity pass cut to a part of the board (which takes its entities from the
// layer's index), on a generated board with planes whose negative pads and
// islands are drawn in list order.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrLayerPictures.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/model/tests/stack_board.h"

using gl_test::BitmapCanvas;

namespace {

constexpr int kW = 320, kH = 240;

// A four-layer generated board, every layer shown and indexed, some
// entities selected or highlighted and some of the nets' shapes selected.
struct MarkedBoard {
    board_gen::Board b;
    BoundBox box;
    MarkedBoard() {
        board_gen::StackSpec spec;
        spec.signalLayers = 4;
        spec.featuresPerLayer = 3000;
        spec.seed = 7;
        board_gen::BuildStackBoard(b, spec);
        b.step->ExtractBoardNet(2.54e-4);
        int n = 0;
        for (ZrLayerref* l : b.step->GetAllLayerref()) {
            l->SetShow(true);
            l->Update();
            box.Combine(l->GetBoundBox());
            for (ZrEntity* e : l->GetAllEntity()) {
                if (++n % 17 == 0) e->SetSelected(true);
                if (n % 29 == 0) e->SetHighLight(true);
            }
            list_head* shapes = l->GetGeoShapeHead();
            for (list_head* p = shapes->next; p != shapes; p = p->next)
                if (++n % 23 == 0) ZrGeoShape::FromLink(p)->SetSelected(true);
        }
    }
};

// The picture the window shows, rows top first.
std::vector<std::uint32_t> Shown(BitmapCanvas& c) {
    c.ctx->ShowScreen();
    const platform::Bitmap& b = c.Picture();
    std::vector<std::uint32_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(b.GetPixel(x, y) & 0xFFFFFFu);
    return out;
}

long Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

std::vector<std::uint32_t> Direct(BitmapCanvas& c, ZrStep* step) {
    step->Render(c.ctx);
    return Shown(c);
}

// The part of the box of `share` of its width and height about the point
// at (fx, fy) of it.
BoundBox Part(const BoundBox& box, double fx, double fy, double share) {
    const double x = box.minx + fx * box.Width(), y = box.miny + fy * box.Height();
    const double hw = share * box.Width() / 2, hh = share * box.Height() / 2;
    return BoundBox(x - hw, x + hw, y - hh, y + hh);
}

}  // namespace

TEST(ZrLayerPictures, MergedPicturesEqualTheDirectDrawingWholeAndZoomedIn) {
    MarkedBoard m;
    BitmapCanvas c(kW, kH);
    ZrLayerPictures pictures;
    // The whole board, then parts of it small enough for the strips to take
    // their entities from the index: over the trace grid and over the planes.
    const BoundBox views[] = {m.box, Part(m.box, 0.3, 0.3, 0.12), Part(m.box, 0.75, 0.15, 0.1),
                              Part(m.box, 0.62, 0.08, 0.05)};
    for (const BoundBox& view : views) {
        SCOPED_TRACE(view.minx);
        c.ctx->SetViewMatrix(view);
        ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
        const std::vector<std::uint32_t> merged = Shown(c);
        long lit = 0;
        for (std::uint32_t v : merged) lit += v != 0;
        EXPECT_GT(lit, kW * kH / 20);
        EXPECT_EQ(Differing(merged, Direct(c, m.b.step)), 0);
    }
    // Marks changed and said: the next picture shows them.
    const std::vector<std::uint32_t> before = Direct(c, m.b.step);
    for (ZrLayerref* l : m.b.step->GetAllLayerref()) l->ClearEntitySelected();
    pictures.Invalidate();
    ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
    const std::vector<std::uint32_t> after = Shown(c);
    EXPECT_GT(Differing(after, before), 100);
    EXPECT_EQ(Differing(after, Direct(c, m.b.step)), 0);
}

TEST(ZrLayerrefDraw, APassCutToAPartOfTheBoardDrawsTheListOrder) {
    MarkedBoard m;
    BitmapCanvas c(kW, kH);
    const auto pass = [&](ZrLayerref* l, bool clip) {
        c.ctx->Clear();
        l->DrawEntitys(c.ctx, clip);
        const platform::Bitmap& b = c.Picture();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) out.push_back(b.GetPixel(x, y) & 0xFFFFFFu);
        return out;
    };
    ZrLayerref* top = m.b.step->GetAllLayerref().front();
    for (const BoundBox& view : {Part(m.box, 0.75, 0.15, 0.1), Part(m.box, 0.3, 0.6, 0.1)}) {
        c.ctx->SetViewMatrix(view);
        // Cut to the view (the index's entities) and every entity of the list.
        EXPECT_EQ(Differing(pass(top, true), pass(top, false)), 0) << view.minx;
    }
    // A clear pour over the middle of a view, after the features under it,
    // and a pad on it after the pour: cut to the view, the pour still clears
    // what came before it and not the pad.
    const BoundBox view = Part(m.box, 0.3, 0.6, 0.1);
    const BoundBox middle = Part(view, 0.5, 0.5, 0.5);
    board_gen::Board::Pour(top, board_gen::Rectangle(middle.minx, middle.miny, middle.maxx, middle.maxy), {}, false);
    board_gen::Board::Pad(top, view.Center(), view.Width() / 8);
    top->Update();
    c.ctx->SetViewMatrix(view);
    // The pixel under a board point.
    const auto at = [&c](const std::vector<std::uint32_t>& picture, AcGePoint2d p) {
        const BoundBox v = c.ctx->GetViewMatrix();
        const auto x = static_cast<std::size_t>((p.x - v.minx) / v.Width() * kW);
        const auto y = static_cast<std::size_t>((v.maxy - p.y) / v.Height() * kH);
        return picture[y * kW + x];
    };
    std::vector<std::uint32_t> cut = pass(top, true);
    EXPECT_EQ(Differing(cut, pass(top, false)), 0);
    EXPECT_NE(at(cut, view.Center()), 0u);
    long clear = 0;
    for (int y = kH * 3 / 8; y < kH * 5 / 8; ++y)
        for (int x = kW * 3 / 8; x < kW * 5 / 8; ++x) clear += cut[static_cast<std::size_t>(y) * kW + x] == 0;
    EXPECT_GT(clear, kW * kH / 32);

    // An entity appended after the index was made marks the layer changed:
    // the pass takes the list, and the new pad is drawn.
    const AcGePoint2d corner(middle.minx, middle.miny);
    board_gen::Board::Pad(top, corner, view.Width() / 8);
    cut = pass(top, true);
    EXPECT_EQ(Differing(cut, pass(top, false)), 0);
    EXPECT_NE(at(cut, corner), 0u);
}

// A layer whose features lie in one corner of the board: past its box its
// picture is neither drawn nor kept, and every merge takes the background
// there (the whole frame, the layer hidden and shown again, a pan that
// brings the corner into view), as the direct drawing shows it.
TEST(ZrLayerPictures, ALayerInACornerMergesAsTheDirectDrawing) {
    MarkedBoard m;
    m.b.step->SetProfileShow(false);
    m.b.step->SetDatumShow(false);
    ZrLayerref* corner = m.b.AddLayer(L"corner", LAYER_SIGNAL);
    const double w = m.box.Width(), h = m.box.Height();
    for (int i = 0; i < 6; ++i) {
        const AcGePoint2d at(m.box.minx + w * (0.02 + 0.03 * i), m.box.miny + h * (0.03 + 0.01 * i));
        board_gen::Board::Pad(corner, at, w * 0.012);
        board_gen::Board::Line(corner, at, AcGePoint2d(at.x + w * 0.02, at.y + h * 0.04), w * 0.004);
    }
    corner->SetShow(true);
    corner->Update();
    BitmapCanvas c(kW, kH);
    ZrLayerPictures pictures;
    c.ctx->SetViewMatrix(Part(m.box, 0.25, 0.25, 0.5));
    const auto expectDirect = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
        const std::vector<std::uint32_t> merged = Shown(c);
        EXPECT_EQ(Differing(merged, Direct(c, m.b.step)), 0);
    };
    expectDirect("shown");
    corner->SetShow(false);
    expectDirect("hidden");
    corner->SetShow(true);
    expectDirect("shown again");
    // The corner moves towards the window's middle.
    c.ctx->Panning(-40, -30);
    ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
    EXPECT_LE(Differing(Shown(c), Direct(c, m.b.step)), kW * kH / 1000);
}

TEST(ZrLayerPictures, APanMovesTheMergedPictureAndMergesTheStripsThatCameIntoView) {
    MarkedBoard m;
    // Without the profile and the datum, drawn afresh for every frame, what
    // stays in view moves by whole pixels exactly.
    m.b.step->SetProfileShow(false);
    m.b.step->SetDatumShow(false);
    BitmapCanvas c(kW, kH);
    ZrLayerPictures pictures;
    c.ctx->SetViewMatrix(Part(m.box, 0.4, 0.4, 0.3));
    ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
    std::vector<std::uint32_t> before = Shown(c);
    const struct {
        int dx, dy;  // pixels, right and up
    } pans[] = {{32, 0}, {0, 20}, {-45, -7}, {3, 0}};
    for (const auto& pan : pans) {
        SCOPED_TRACE(pan.dx * 1000 + pan.dy);
        const long strips = pictures.StripsDrawn();
        c.ctx->Panning(pan.dx, pan.dy);
        ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
        EXPECT_GT(pictures.StripsDrawn(), strips);
        const std::vector<std::uint32_t> after = Shown(c);
        // Rows top first: the pixel (x, row) was (x + dx, row - dy).
        long moved = 0, kept = 0;
        for (int row = 0; row < kH; ++row)
            for (int x = 0; x < kW; ++x) {
                const int ox = x + pan.dx, orow = row - pan.dy;
                if (ox < 0 || ox >= kW || orow < 0 || orow >= kH) continue;
                ++kept;
                moved += after[static_cast<std::size_t>(row) * kW + x] ==
                         before[static_cast<std::size_t>(orow) * kW + ox];
            }
        EXPECT_EQ(moved, kept);
        // The strips drawn at the new view: a pixel on a feature's edge may
        // round the other way than in the moved picture.
        EXPECT_LE(Differing(after, Direct(c, m.b.step)), kW * kH / 1000);
        before = after;
    }
}

// The drawing settings the pictures follow: outlines, the negative view (its
// clearances stippled) and the net board's dimmed colours give the direct
// drawing's pixels too.
TEST(ZrLayerPictures, EveryDrawingSettingMergesAsTheDirectDrawing) {
    MarkedBoard m;
    BitmapCanvas c(kW, kH);
    ZrLayerPictures pictures;
    const struct {
        const char* name;
        int mode;
        bool negative, netBoard;
    } cases[] = {{"outlines", ZrContext::kDrawOutline, false, false},
                 {"negative view", ZrContext::kDrawFilled, true, false},
                 {"net board", ZrContext::kDrawFilled, false, true},
                 {"outlines in the negative view", ZrContext::kDrawOutline, true, false}};
    // Some clearances, which the negative view shows stippled.
    int n = 0;
    for (ZrLayerref* l : m.b.step->GetAllLayerref()) {
        for (ZrEntity* e : l->GetAllEntity())
            if (++n % 11 == 0) e->SetPositive(false);
        l->Update();
    }
    const BoundBox views[] = {m.box, Part(m.box, 0.3, 0.6, 0.2)};
    std::vector<std::vector<std::uint32_t>> plain;
    for (const BoundBox& view : views) {
        c.ctx->SetViewMatrix(view);
        plain.push_back(Direct(c, m.b.step));
    }
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.ctx->SetDrawMode(k.mode);
        c.ctx->SetNegViewState(k.negative);
        m.b.step->SetNetBoardMode(k.netBoard);
        m.b.step->SetColorRate(k.netBoard ? 0.4 : 1.0);
        pictures.Invalidate();
        for (std::size_t v = 0; v < plain.size(); ++v) {
            c.ctx->SetViewMatrix(views[v]);
            ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
            const std::vector<std::uint32_t> merged = Shown(c);
            EXPECT_GT(Differing(merged, plain[v]), 100);
            EXPECT_EQ(Differing(merged, Direct(c, m.b.step)), 0);
        }
    }
}

// Under a deadline that every strip meets, a layer whose cost is not known
// yet is drawn in bands; at the next scale each layer is cut by what it cost,
// and these cheap layers are drawn whole, a strip each.
TEST(ZrLayerPictures, UnderADeadlineALayerIsCutByWhatItCostLastTime) {
    MarkedBoard m;
    BitmapCanvas c(kW, kH);
    ZrLayerPictures pictures;
    const auto stripsToFinish = [&] {
        const long before = pictures.StripsDrawn();
        int calls = 0;
        while (!pictures.Render(m.b.step, c.ctx, [] { return true; }) && ++calls < 1000) {
        }
        EXPECT_EQ(Differing(Shown(c), Direct(c, m.b.step)), 0);
        return pictures.StripsDrawn() - before;
    };
    long layers = 0;
    for (ZrLayerref* l : m.b.step->GetAllLayerref()) layers += l->IsShow() && l->GetLayer();
    c.ctx->SetViewMatrix(m.box);
    const long first = stripsToFinish();
    EXPECT_EQ(first, 4 * layers);
    c.ctx->SetViewMatrix(Part(m.box, 0.5, 0.5, 0.9));
    const long second = stripsToFinish();
    EXPECT_GE(second, layers);
    EXPECT_LT(second, first);
}

TEST(ZrLayerPictures, TheCoarsePictureOfAPanIsTheLastPictureMoved) {
    MarkedBoard m;
    BitmapCanvas c(kW, kH);
    ZrLayerPictures pictures;
    c.ctx->SetViewMatrix(m.box);
    ASSERT_TRUE(pictures.Render(m.b.step, c.ctx));
    const std::vector<std::uint32_t> before = Shown(c);
    const BoundBox view = c.ctx->GetViewMatrix();
    const double px = view.Width() / kW, py = view.Height() / kH;
    // Whole pixels right and down, then left and up (from the same picture).
    for (const auto& move : {std::pair<int, int>{17, -9}, std::pair<int, int>{-40, 25}}) {
        SCOPED_TRACE(move.first);
        const int sx = move.first, sy = move.second;
        c.ctx->SetViewMatrix(
            BoundBox(view.minx + sx * px, view.maxx + sx * px, view.miny + sy * py, view.maxy + sy * py));
        ASSERT_TRUE(pictures.ShowCoarse(c.ctx));
        const std::vector<std::uint32_t> coarse = Shown(c);
        long moved = 0, wrong = 0;
        // Rows top first: the view's row from the top r is the old one's r - sy.
        for (int r = 0; r < kH; ++r)
            for (int x = 0; x < kW; ++x) {
                const int ox = x + sx, orow = r - sy;
                const std::uint32_t got = coarse[static_cast<std::size_t>(r) * kW + x];
                if (ox < 0 || ox >= kW || orow < 0 || orow >= kH) {
                    wrong += got != 0;  // the black background where nothing was drawn
                    continue;
                }
                ++moved;
                wrong += got != before[static_cast<std::size_t>(orow) * kW + ox];
            }
        EXPECT_GT(moved, kW * kH / 2);
        EXPECT_EQ(wrong, 0);
    }
}
