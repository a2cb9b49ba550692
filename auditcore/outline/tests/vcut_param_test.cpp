// V-cut marker lines: which lines count, positions and parameters per axis,
// the layer picture, and the layer's colour afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/outline/VCutParamAnalyze.h"
#include "auditcore/outline/tests/picture_test_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/tests/gl_test_util.h"

namespace {

using picture_test::TempDir;

// A vertical line of width kX is an x marker and a horizontal line of width kY a y marker; the
// tests give other widths only where a line should not count.
constexpr double kX = VCutParamAnalyze::kXMarkerWidth, kY = VCutParamAnalyze::kYMarkerWidth;

// With square set, the stroke is drawn with a width by width rectangle symbol instead of a round
// one.
struct Line {
    double x0, y0, x1, y1, width;
    bool square = false;
};

// xs and ys list the expected positions in order, while xParams and yParams give only how many
// parameters are expected, as their value is the same in each case.
struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<double> xs, ys;
    int xParams, yParams;
};

TEST(VCutParams, MarkerLinesToPositionsAndParams) {
    // The expected lists follow one rule: subtract the first marker's position from the others,
    // then drop the first and the last. Lines at 50, 80 and 150 become 0, 30 and 100, which leaves
    // 30. Layer order counts, not size: 300, 100, 400, 0 become 0, -200, 100, -300, which leaves
    // -200 and 100. A lone line is not reduced, so 42.5 stays and gets no parameter.
    const Case cases[] = {
        {"five x lines",
         {{0, 0, 0, 300, kX}, {100, 0, 100, 300, kX}, {200, 0, 200, 300, kX}, {300, 0, 300, 300, kX},
          {400, 0, 400, 300, kX}},
         {100, 200, 300},
         {},
         3,
         0},
        {"measured from the first", {{50, 0, 50, 9, kX}, {80, 0, 80, 9, kX}, {150, 0, 150, 9, kX}}, {30}, {}, 1, 0},
        {"first and last in layer order",
         {{300, 0, 300, 9, kX}, {100, 0, 100, 9, kX}, {400, 0, 400, 9, kX}, {0, 0, 0, 9, kX}},
         {-200, 100},
         {},
         2,
         0},
        {"two lines leave nothing", {{0, 0, 0, 9, kX}, {10, 0, 10, 9, kX}}, {}, {}, 0, 0},
        {"single y line keeps its y", {{0, 42.5, 90, 42.5, kY}}, {}, {42.5}, 0, 0},
        {"width within 1e-4 counts, diagonal does not",
         {{0, 0, 0, 9, 0.1432}, {5, 0, 6, 9, kX}, {10, 0, 10, 9, kX - 0.00009}, {20, 0, 20, 9, kX}},
         {10},
         {},
         1,
         0},
        {"other widths and square strokes ignored",
         {{0, 0, 0, 9, 0.2}, {5, 0, 5, 9, kX, true}, {7, 0, 7, 9, kX + 0.0002}, {0, 1, 9, 1, kY},
          {0, 3, 9, 3, kY}, {0, 7, 9, 7, kY}},
         {},
         {2},
         0,
         1},
    };
    // Each case gets its own board and analysis object, because the position lists grow from run
    // to run.
    for (const Case& c : cases) {
        TestBoard b;
        ZrLayerref* layer = b.AddLayer(L"vcut", LAYER_OTHER);
        for (const Line& l : c.lines) {
            // The square stroke has the marker width too, so only its symbol type can be the
            // reason for ignoring it.
            if (l.square)
                b.AddLine(layer, AcGePoint2d(l.x0, l.y0), AcGePoint2d(l.x1, l.y1), b.Rect(layer, l.width, l.width));
            else
                b.AddLine(layer, AcGePoint2d(l.x0, l.y0), AcGePoint2d(l.x1, l.y1), l.width);
        }
        // Arcs, pads and surfaces never count, whatever their width.
        b.AddArc(layer, AcGePoint2d(0, 0), AcGePoint2d(0, 0), AcGePoint2d(1, 0), true, kX);
        b.AddRoundPad(layer, AcGePoint2d(3, 3), kX);
        b.AddRectRegion(layer, BoundBox(60, 61, 60, 61));
        b.Finish();
        TempDir dir("pellora_vcut");
        VCutParamAnalyze v;
        // The default is checked before 9 replaces it; each parameter is then expected to be a
        // third of the base, 9 / 3 = 3.0.
        EXPECT_EQ(v.paramBase, 0);
        v.paramBase = 9;
        v.vcutLayer = layer;
        const std::string path = dir / "v.png";
        v.imagePath.assign(path.begin(), path.end());
        v.StartAnalyze();
        // The size is asserted before the loop indexes both lists. A mismatch ends the whole test,
        // so later cases do not run.
        ASSERT_EQ(v.xPositions.size(), c.xs.size()) << c.what;
        for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_DOUBLE_EQ(v.xPositions[i], c.xs[i]) << c.what;
        ASSERT_EQ(v.yPositions.size(), c.ys.size()) << c.what;
        for (std::size_t i = 0; i < c.ys.size(); ++i) EXPECT_DOUBLE_EQ(v.yPositions[i], c.ys[i]) << c.what;
        // Comparing with a filled vector checks count and value at once; a count of 0 expects an
        // empty list.
        EXPECT_EQ(v.xParams, std::vector<double>(c.xParams, 3.0)) << c.what;
        EXPECT_EQ(v.yParams, std::vector<double>(c.yParams, 3.0)) << c.what;
    }
}

// Five x markers at 0 ... 400 on a layer, for the repeated-run case.
TEST(VCutParams, RepeatedRunAppendsOnlyItsOwnReducedMarkers) {
    TestBoard b;
    ZrLayerref* layer = b.AddLayer(L"vcut", LAYER_OTHER);
    for (double x : {0.0, 100.0, 200.0, 300.0, 400.0}) b.AddLine(layer, AcGePoint2d(x, 0), AcGePoint2d(x, 300), kX);
    // A single y line is kept unreduced, so two runs should give 20 twice and still no y
    // parameter.
    b.AddLine(layer, AcGePoint2d(0, 20), AcGePoint2d(400, 20), kY);
    b.Finish();
    TempDir dir("pellora_vcut_again");
    VCutParamAnalyze v;
    v.paramBase = 6;
    v.vcutLayer = layer;
    const std::string path = dir / "v.png";
    v.imagePath.assign(path.begin(), path.end());
    v.StartAnalyze();
    // The second run uses the same object on purpose, with its lists still holding the first run's
    // values.
    v.StartAnalyze();
    // Reducing the whole list again would measure the second run's markers
    // from the first run's and drop the first run's first and last values.
    EXPECT_EQ(v.xPositions, (std::vector<double>{100, 200, 300, 100, 200, 300}));
    // Two runs with three reduced markers each give six parameters of 6 / 3 = 2.0.
    EXPECT_EQ(v.xParams, std::vector<double>(6, 2.0));
    EXPECT_EQ(v.yPositions, (std::vector<double>{20, 20}));
    EXPECT_TRUE(v.yParams.empty());
}

// Coverage of the picture: the layer's box (-1 ... 101 in both axes) fills
// the 500 x 500 picture, so the two 2 mm wide lines are the left and right
// ten pixel columns; regions keep 2 pixels from every feature edge.
TEST(VCutParams, PictureInBlackOnWhiteAndLayerKept) {
    TestBoard b;
    ZrLayerref* layer = b.AddLayer(L"vcut", LAYER_OTHER);
    // The colour is neither the black of the lines nor the white of the background, so a failure
    // to restore it would show.
    layer->GetLayer()->SetColor(0x00FF00);
    b.AddLine(layer, AcGePoint2d(0, 0), AcGePoint2d(0, 100), 2.0);
    b.AddLine(layer, AcGePoint2d(100, 0), AcGePoint2d(100, 100), 2.0);
    b.AddLine(layer, AcGePoint2d(0, 50), AcGePoint2d(100, 50), kY);
    b.Finish();
    // The count is taken after Finish, so the later comparison sees only what the analysis itself
    // adds or removes.
    const std::size_t entities = layer->GetAllEntity().size();
    TempDir dir("pellora_vcut_pic");
    VCutParamAnalyze v;
    v.vcutLayer = layer;
    const std::string path = dir / "layer";  // the extension is added
    v.imagePath.assign(path.begin(), path.end());
    v.StartAnalyze();
    EXPECT_EQ(layer->GetLayer()->GetColor(), 0x00FF00u);
    EXPECT_EQ(layer->GetAllEntity().size(), entities);
    // The 2.0 wide vertical lines are no markers, so the thin horizontal line is the only position
    // found.
    EXPECT_EQ(v.yPositions, std::vector<double>{50});
    picture_test::Picture p;
    ASSERT_TRUE(picture_test::ReadPng(path + ".png", p));
    // The size is asserted first, so that the pixel reads below stay inside the picture.
    ASSERT_EQ(p.width, 500);
    ASSERT_EQ(p.height, 500);
    struct Region {
        const char* what;
        int x0, x1, y0, y1;
        std::uint32_t colour;
    } const regions[] = {
        {"left line", 2, 7, 10, 490, 0x000000},
        {"right line", 492, 497, 10, 490, 0x000000},
        {"above the thin line", 20, 480, 10, 240, 0xFFFFFF},
        {"below the thin line", 20, 480, 260, 490, 0xFFFFFF},
    };
    // The thin line at y = 50 is the middle of the box and so lies near pixel row 250; the white
    // regions stop at row 240 and resume at 260 to keep clear of it.
    for (const Region& r : regions) {
        // Wrong pixels are counted so that a bad region gives one failure with a total, not one
        // failure per pixel.
        int wrong = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) wrong += p.At(x, y) != r.colour;
        EXPECT_EQ(wrong, 0) << r.what;
    }

    // A picture that cannot be written still leaves the colour as it was.
    const std::string bad = dir / "missing/folder/layer.png";
    // The layer is still set from the run above, so the missing folder is what makes CreateImage
    // fail.
    v.imagePath.assign(bad.begin(), bad.end());
    EXPECT_FALSE(v.CreateImage());
    EXPECT_EQ(layer->GetLayer()->GetColor(), 0x00FF00u);

    // No layer: nothing happens.
    VCutParamAnalyze none;
    none.StartAnalyze();
    EXPECT_TRUE(none.xPositions.empty());
    EXPECT_FALSE(none.CreateImage());
}

}  // namespace
