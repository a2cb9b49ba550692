// The area raster's pictures drawn on the CPU against the renderer's
// pictures of the same layers: the figures the area item counts come from
// these pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/testsupport/KiCadBoardSets.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Bitmap.h"

namespace {

struct Comparison {
    std::int64_t set = 0;     // pixels the renderer set
    std::int64_t differ = 0;  // pixels whose colour differs
    std::int64_t planeDiffer = 0;  // channel-plane pixels other than the CPU picture's channels
};

// The layers drawn by the renderer and on the CPU over the view at the size,
// as a picture and as a channel plane.
Comparison Compare(const std::vector<ZrLayerref*>& layers, const BoundBox& view, int width, int height) {
    // The plane is checked against the CPU picture, not the renderer's, so it agrees with the
    // renderer only when differ and planeDiffer are both 0.
    Comparison c;
    std::unique_ptr<platform::Bitmap> gl = platform::Bitmap::Create(width, height);
    std::unique_ptr<platform::Bitmap> cpu = platform::Bitmap::Create(width, height);
    platform::MemoryDC dc;
    dc.SelectBitmap(gl.get());
    EXPECT_TRUE(DrawLayersOnDc(&dc, layers, view, width, height, 0, 0x0000FF, true));
    dc.SelectBitmap(nullptr);
    EXPECT_TRUE(DrawLayersOnPicture(*cpu, layers, view, 0, 0x0000FF, true));
    // One byte per pixel, rows packed without padding. The fill value 0xFF cannot equal a
    // combination of three channel bits (0 to 7), so a pixel left unwritten counts as a
    // difference. The cast comes before the product so that it is not computed in int.
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(width) * height, 0xFF);
    EXPECT_TRUE(DrawLayersOnChannels(plane.data(), width, height, layers, view, 0, 0x0000FF, true));
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* a = gl->ScanLine(row);
        const std::uint8_t* b = cpu->ScanLine(row);
        const std::uint8_t* bits = plane.data() + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x, a += 4, b += 4) {
            // Pixels are four bytes, and the colour 0x0000FF lands in byte 2, so that byte tells
            // whether the renderer set the pixel.
            c.set += a[2] != 0;
            // Colours must match exactly in three channels; the fourth byte is not compared.
            c.differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            // Bit 0 stands for byte 2, bit 1 for byte 1 and bit 2 for byte 0, set for a nonzero
            // channel of whatever strength. A pixel with bytes 0, 0, 255 gives 1; one with 255, 0,
            // 255 gives 5.
            c.planeDiffer += bits[x] != ((b[2] != 0) | (b[1] != 0) << 1 | (b[0] != 0) << 2);
        }
    }
    return c;
}

// One kind of feature on a layer of its own.
struct FeatureCase {
    const char* name;
    std::function<void(TestBoard&, ZrLayerref*)> add;
};

// Every primitive the layers draw with, at 32 px per mm over 20 x 20 mm:
// edges placed on pixel centres (0.015625 mm is half a pixel), features
// thinner than a pixel drawn as lines and points, arcs, holes in regions.
TEST(AreaRaster, EveryPrimitiveDrawsTheRenderersPixels) {
    const double h = 1.0 / 64;  // half a pixel
    // Some of the lambdas capture h by reference, so the list must not outlive it. In the first
    // case the left edge 2 + h falls at 64.5 px and the right edge 9 + 3h at 289.5 px, both on
    // pixel centres, where the choice of the edge pixel is a tie.
    const std::vector<FeatureCase> cases = {
        {"rectangle with edges on pixel centres",
         [&](TestBoard& b, ZrLayerref* l) { b.AddRectRegion(l, BoundBox(2 + h, 9 + 3 * h, 4 + h, 11 + h)); }},
        {"rectangle off the grid", [](TestBoard& b, ZrLayerref* l) { b.AddRectRegion(l, BoundBox(1.23, 17.7, 3.31, 5.9)); }},
        {"round pads", [](TestBoard& b, ZrLayerref* l) {
             // Diameters grow from 0.3 to 1.51 mm, about 10 to 48 px.
             for (int i = 0; i < 12; ++i) b.AddRoundPad(l, AcGePoint2d(1.5 + 1.4 * i, 10.3 + 0.07 * i), 0.3 + 0.11 * i);
         }},
        {"pads under a pixel", [](TestBoard& b, ZrLayerref* l) {
             // 0.02 mm is 0.64 px. The steps of 28.8 px across and 0.416 px up move the centres to
             // different places within a pixel.
             for (int i = 0; i < 20; ++i) b.AddRoundPad(l, AcGePoint2d(1 + 0.9 * i, 3.3 + 0.013 * i), 0.02);
         }},
        {"rectangular and custom pads", [](TestBoard& b, ZrLayerref* l) {
             b.AddPad(l, AcGePoint2d(5.1, 5.2), b.Rect(l, 1.3, 0.7));
             b.AddPad(l, AcGePoint2d(9.03, 14.4), b.RoundRect(l, 2.1, 1.2, 0.3));
             b.AddPad(l, AcGePoint2d(14.2, 6.6), b.Custom(l, {{0, 0}, {2, 0.3}, {1.1, 1.7}, {0.4, 2.9}}));
         }},
        {"wide tracks at many angles", [](TestBoard& b, ZrLayerref* l) {
             // Sixteen steps of 0.39 rad end at 5.85 rad, just short of a full turn; the width is
             // 8 px.
             for (int i = 0; i < 16; ++i) {
                 const double a = i * 0.39;
                 b.AddLine(l, AcGePoint2d(10, 10), AcGePoint2d(10 + 8 * std::cos(a), 10 + 8 * std::sin(a)), 0.25);
             }
         }},
        {"tracks thinner than a pixel", [&](TestBoard& b, ZrLayerref* l) {
             for (int i = 0; i < 16; ++i) {
                 const double a = i * 0.41 + 0.05;
                 b.AddLine(l, AcGePoint2d(10.01, 9.97), AcGePoint2d(10 + 9 * std::cos(a), 10 + 9 * std::sin(a)), 0.02);
             }
             // The fan above has no line exactly along an axis. These two are level and upright,
             // 0.32 px wide, and run along pixel centres (64.5 px and 96.5 px).
             b.AddLine(l, AcGePoint2d(1, 2 + h), AcGePoint2d(19, 2 + h), 0.01);
             b.AddLine(l, AcGePoint2d(3 + h, 1), AcGePoint2d(3 + h, 19), 0.01);
         }},
        {"arcs wide and thin", [](TestBoard& b, ZrLayerref* l) {
             // The first two points are equally far from the third, giving radii of 5, 7 and 2 mm.
             // The widths are 19.2, 48 and 0.64 px, and both values of the flag occur.
             b.AddArc(l, AcGePoint2d(15, 10), AcGePoint2d(5, 10), AcGePoint2d(10, 10), true, 0.6);
             b.AddArc(l, AcGePoint2d(10, 17), AcGePoint2d(17, 10), AcGePoint2d(10, 10), false, 1.5);
             b.AddArc(l, AcGePoint2d(12, 10), AcGePoint2d(8, 10), AcGePoint2d(10, 10), true, 0.02);
         }},
        {"region with a hole and an island", [](TestBoard& b, ZrLayerref* l) {
             // Three nested contours: the second cuts a hole in the first, and the third is copper
             // again inside that hole.
             b.AddRegion(l, {{{1, 1}, {19, 1.5}, {18.2, 19}, {1.3, 18}},
                             {{5, 5}, {15, 5.2}, {14.7, 15}, {5.1, 14.2}},
                             {{8, 8}, {12, 8.3}, {10.2, 12.1}}});
         }},
    };
    const BoundBox box(0, 20, 0, 20);
    int width = 0, height = 0;
    // 20 mm at 32 px per mm gives 640 x 640, below the size at which BitmapSize starts halving, so
    // the pixel positions chosen above hold.
    AreaAnalyze::BitmapSize(box, width, height);
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board per case keeps one case's features out of the next picture.
        TestBoard board;
        board.SetProfile(box);
        ZrLayerref* layer = board.AddLayer(L"gtl", LAYER_SIGNAL);
        c.add(board, layer);
        TestBoard::Refresh(layer);
        const Comparison diff = Compare({layer}, box, width, height);
        // Two empty pictures would agree as well, so something must have been drawn.
        EXPECT_GT(diff.set, 0);
        EXPECT_EQ(diff.differ, 0) << diff.differ << " of " << diff.set << " pixels differ";
        EXPECT_EQ(diff.planeDiffer, 0);
    }
}

// Real layers at the area raster's size: the pixels the item counts.
void ExpectRealLayersMatch(const std::vector<std::wstring>& paths) {
    TestBoard board;
    ASSERT_TRUE(board.ImportFiles(paths));
    int index = 0;
    for (ZrLayerref* layer : board.step()->GetAllLayerref()) {
        SCOPED_TRACE(index++);
        TestBoard::Refresh(layer);
        const BoundBox box = layer->GetBoundBox();
        int width = 0, height = 0;
        // Each layer is measured over its own bounds, so the scale can differ between layers: 300
        // x 100 mm is halved twice to 2400 x 800, or 8 px per mm.
        AreaAnalyze::BitmapSize(box, width, height);
        // A layer without extent in one direction gets a size of 0 and has no picture to compare.
        // index has already advanced, so later layers keep their place in the numbering.
        if (width <= 0 || height <= 0) continue;
        const Comparison diff = Compare({layer}, box, width, height);
        EXPECT_EQ(diff.differ, 0) << diff.differ << " of " << diff.set << " pixels differ";
        EXPECT_EQ(diff.planeDiffer, 0);
        // Printed for matching layers too, so the log shows how many set pixels the result rests
        // on.
        std::printf("[ layer %d ] %lld of %lld pixels differ\n", index - 1, static_cast<long long>(diff.differ),
                    static_cast<long long>(diff.set));
    }
}

TEST(AreaRaster, RealLayersDrawTheRenderersPixels) {
    const std::string dir = std::string(PELLORA_TESTDATA_DIR) + "/gerbonara/tests/resources/";
    std::vector<std::wstring> paths;
    for (const char* f : {"top_copper.GTL", "top_mask.GTS", "bottom_copper.GBL", "ncdrill.DRD"}) {
        // One absent file skips the whole test, unlike the KiCad test below, which goes on with
        // the files it finds.
        if (!std::filesystem::exists(dir + f)) GTEST_SKIP() << "public board data absent";
        paths.push_back(ZrStringToWString(dir + f));
    }
    ExpectRealLayersMatch(paths);
}

TEST(AreaRaster, AKiCadBoardsLayersDrawTheRenderersPixels) {
    const std::filesystem::path dir = kicad_boards::Root() / "pic_programmer" / "clean";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "the KiCad board sets are absent";
    std::vector<std::wstring> paths;
    for (const char* f : {"pic_programmer-top_layer.gbr", "pic_programmer-F_Mask.gbr", "pic_programmer-bottom_layer.gbr",
                          "pic_programmer-B_Mask.gbr", "pic_programmer-PTH.drl"})
        if (std::filesystem::exists(dir / f)) paths.push_back(ZrStringToWString((dir / f).string()));
    // With the directory present, finding none of the files is a failure and not a skip.
    ASSERT_FALSE(paths.empty());
    ExpectRealLayersMatch(paths);
}

}  // namespace
