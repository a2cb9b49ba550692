// Nail-bed pictures on OSMesa: the square-test implementations against the
// plain rule on random rasters, the picture coverage per region for each
// orientation and scan path, the 72 dpi picture of the one-call form, and
// that the step is left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "auditcore/outline/NailbedAnalyze.h"
#include "auditcore/outline/tests/picture_test_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/tests/gl_test_util.h"

namespace {

using picture_test::Picture;
using picture_test::TempDir;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The plain rule: every pixel of the square has the corner's value, in both
// rasters.
bool PlainSquare(const std::vector<std::uint8_t>& t, const std::vector<std::uint8_t>& b, int stride, int i, int j,
                 int rows, int columns) {
    const std::size_t c = static_cast<std::size_t>(i) * stride + j;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) {
            const std::size_t p = static_cast<std::size_t>(i + r) * stride + j + k;
            if (t[p] != t[c] || b[p] != b[c]) return false;
        }
    return true;
}

// Random rasters of 0 and 255 made of blocks of random size, so that many
// squares pass, with scattered single pixels that make some fail.
std::vector<std::uint8_t> BlockRaster(std::mt19937& rng, int w, int h) {
    std::vector<std::uint8_t> r(static_cast<std::size_t>(w) * h, 255);
    std::uniform_int_distribution<int> pos(0, std::max(w, h)), size(8, 80), bit(0, 1);
    for (int n = 0; n < 12; ++n) {
        const int x0 = pos(rng) % w, y0 = pos(rng) % h, bw = size(rng), bh = size(rng);
        const std::uint8_t v = bit(rng) ? 0 : 255;
        for (int y = y0; y < std::min(h, y0 + bh); ++y)
            for (int x = x0; x < std::min(w, x0 + bw); ++x) r[static_cast<std::size_t>(y) * w + x] = v;
    }
    for (int n = 0; n < 20; ++n) r[static_cast<std::size_t>(pos(rng) % h) * w + pos(rng) % w] ^= 255;
    return r;
}

TEST(NailbedSquareTest, EveryImplementationFollowsThePlainRule) {
    std::mt19937 rng(42);
    const int w = 160, h = 96;
    for (int round = 0; round < 4; ++round) {
        const std::vector<std::uint8_t> t = BlockRaster(rng, w, h), b = BlockRaster(rng, w, h);
        for (int T : {16, 24, 32}) {
            int passed = 0, checked = 0;
            for (int i = 0; i + T <= h; i += 3)
                for (int j = 0; j + T <= w; ++j) {
                    const bool want = PlainSquare(t, b, w, i, j, T, T);
                    passed += want;
                    ++checked;
                    ASSERT_EQ(NailbedAnalyze::OutputBits(t.data(), b.data(), w, i, j, T, T / 4), want)
                        << "x4 T=" << T << " at " << i << "," << j;
                    ASSERT_EQ(NailbedAnalyze::OutputBitsx8(t.data(), b.data(), w, i, j, T, T / 8), want)
                        << "x8 T=" << T << " at " << i << "," << j;
#ifdef __SSE2__
                    ASSERT_EQ(NailbedAnalyze::OutputBitsSSE(t.data(), b.data(), w, i, j, T, T / 4), want)
                        << "SSE T=" << T << " at " << i << "," << j;
                    ASSERT_EQ(NailbedAnalyze::OutputBitsSSEx8(t.data(), b.data(), w, i, j, T, T / 8), want)
                        << "SSEx8 T=" << T << " at " << i << "," << j;
#endif
                }
            // Both outcomes occur, so the comparison says something.
            EXPECT_GT(passed, 0) << T;
            EXPECT_LT(passed, checked) << T;
        }
    }
}

TEST(NailbedSquareTest, RunExtensionStopsAtTheFirstDifferentColumn) {
    const int w = 40, h = 8, T = 4;
    std::vector<std::uint8_t> t(w * h, 255), b(w * h, 255), result(w * h, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b[y * w + x] = x >= 10 ? 0 : 255;  // bottom copper from column 10
    // Square at (2, 0): columns 0..3. Extends over columns 4..9, stops at 10.
    EXPECT_EQ(NailbedAnalyze::OutputBitsx1(t.data(), b.data(), result.data(), w, 2, 0, T), 10);
    for (int x = 4; x < 10; ++x) EXPECT_EQ(result[3 * w + x], 0) << x;
    EXPECT_EQ(result[3 * w + 10], 255);
    EXPECT_EQ(result[1 * w + 5], 255);  // rows outside the run stay
    // A run on uniform copper reaches the edge.
    EXPECT_EQ(NailbedAnalyze::OutputBitsx1(t.data(), b.data(), result.data(), w, 0, 12, T), w);
    // A single odd pixel in the run's rows stops it there.
    t[5 * w + 20] = 0;
    EXPECT_EQ(NailbedAnalyze::OutputBitsx1(t.data(), b.data(), result.data(), w, 4, 12, T), 20);
}

// A 40 x 30 mm board drawn at 4 picture pixels per mm.
constexpr double kScale = 4.0;
struct NailBoard {
    TestBoard b;
    ZrLayerref *top, *bottom, *drill, *topMask, *bottomMask, *pads;
    explicit NailBoard(double width = 40) {
        b.SetProfile(BoundBox(0, width, 0, 30));
        top = b.AddLayer(L"gtl", LAYER_SIGNAL);
        bottom = b.AddLayer(L"gbl", LAYER_SIGNAL);
        topMask = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
        bottomMask = b.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        drill = b.AddDrill(L"drl");
        pads = b.AddLayer(L"gko", LAYER_ROUT);
        // Tiny corner pads give both copper layers the board's box.
        for (ZrLayerref* l : {top, bottom}) {
            b.AddRectRegion(l, BoundBox(0, 0.05, 0, 0.05));
            b.AddRectRegion(l, BoundBox(width - 0.05, width, 29.95, 30));
        }
        b.AddRectRegion(top, BoundBox(8.5, 11.5, 13.5, 16.5));    // small top pad at (10, 15)
        b.AddRectRegion(bottom, BoundBox(2, 18, 2, 9));           // bottom copper area
        b.AddRectOpening(topMask, AcGePoint2d(25, 22), 4, 4);     // top opening
        b.AddRectOpening(bottomMask, AcGePoint2d(35, 15), 4, 4);  // bottom opening
        b.AddHole(drill, AcGePoint2d(5, 25), 3);                  // hole
        b.Finish();
    }
};

enum Class { kWhite, kHatched, kBlack };
const char* Name(Class c) { return c == kWhite ? "white" : c == kHatched ? "hatched" : "black"; }

// The pixels of the square of half side `half` mm about (cx, cy), shrunk by
// 2 pixels, that do not belong to the class. Picture row 0 is the bottom.
int Wrong(const Picture& p, double cx, double cy, double half, Class want) {
    const int x0 = static_cast<int>(std::ceil((cx - half) * kScale)) + 2;
    const int x1 = static_cast<int>(std::floor((cx + half) * kScale)) - 2;
    const int y0 = static_cast<int>(std::ceil((cy - half) * kScale)) + 2;
    const int y1 = static_cast<int>(std::floor((cy + half) * kScale)) - 2;
    EXPECT_LT(x0, x1);
    int wrong = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t v = p.At(x, p.height - 1 - y) & 0xFF;
            const std::uint32_t expected = want == kWhite ? 255 : want == kBlack ? 0 : (y % 4 == 0 ? 120 : 255);
            wrong += v != expected;
        }
    return wrong;
}

TEST(NailbedPicture, CoveragePerOrientation) {
    NailBoard nb;
    // A real pad on the pad layer at (32, 22).
    nb.b.AddRoundPad(nb.pads, AcGePoint2d(32, 22), 3);
    TestBoard::Refresh(nb.pads);
    TempDir dir("pellora_nailbed");
    struct Region {
        const char* what;
        double cx, cy, half;
        Class asDrawn, flipped, invalid;  // orientation -1, 1 and 7
    } const regions[] = {
        {"bare board", 20, 15, 2, kHatched, kHatched, kHatched},
        {"uniform bottom copper", 10, 5.5, 1.5, kHatched, kHatched, kHatched},
        {"small top pad", 10, 15, 1.5, kWhite, kWhite, kHatched},
        {"top opening", 25, 22, 2, kWhite, kHatched, kHatched},
        {"top opening flipped", 25, 8, 2, kHatched, kWhite, kHatched},
        {"bottom opening", 35, 15, 2, kWhite, kWhite, kWhite},
        {"hole", 5, 25, 1.5, kWhite, kWhite, kWhite},
        {"hole flipped", 5, 5, 1.5, kHatched, kWhite, kHatched},
        {"pad", 32, 22, 1.5, kBlack, kBlack, kBlack},
        {"pad flipped", 32, 8, 1.5, kHatched, kBlack, kHatched},
    };
    for (int o : {-1, 1, 7}) {
        NailbedAnalyze n;
        n.scale = kScale;
        n.templateHeight = 64;  // 4 mm, larger than the 3 mm top pad
        n.templateWidth = 16;
        const std::string path = dir / ("o" + std::to_string(o) + ".png");
        ASSERT_TRUE(n.SetParam(nb.top, nb.bottom, nb.drill, nb.topMask, nb.bottomMask, nb.pads, AcGePoint2d(), o,
                               Wide(path)));
        Picture p;
        ASSERT_TRUE(picture_test::ReadPng(path, p));
        ASSERT_EQ(p.width, 160);
        ASSERT_EQ(p.height, 120);
        for (const Region& r : regions) {
            const Class want = o == -1 ? r.asDrawn : o == 1 ? r.flipped : r.invalid;
            EXPECT_EQ(Wrong(p, r.cx, r.cy, r.half, want), 0) << r.what << " o=" << o << " " << Name(want);
        }
    }
}

TEST(NailbedPicture, EveryScanPathGivesThePicture) {
    // Template heights (all larger than the 3 mm top pad) and board widths
    // that select each square test: T 64 with an even width (16-pixel reads
    // of 8-groups), T 56 (8-pixel reads), an odd width (4-pixel groups, 16
    // at a time for T 64), T 52 (4-pixel reads).
    struct Case {
        int T;
        double width;
    } const cases[] = {{64, 40}, {56, 40}, {64, 40.25}, {52, 40.25}};
    TempDir dir("pellora_nailbed_paths");
    for (const Case& c : cases) {
        NailBoard nb(c.width);
        NailbedAnalyze n;
        n.scale = kScale;
        n.templateHeight = c.T;
        n.templateWidth = c.T / 4;
        const std::string path = dir / "p.bmp";
        ASSERT_TRUE(n.SetParam(nb.top, nb.bottom, nb.drill, nb.topMask, nb.bottomMask, nb.pads, AcGePoint2d(), -1,
                               Wide(path)));
        Picture p;
        ASSERT_TRUE(picture_test::ReadBmp(path, p));
        EXPECT_EQ(p.width, std::lround(c.width * kScale));
        EXPECT_EQ(Wrong(p, 20, 15, 2, kHatched), 0) << c.T << " " << c.width;
        EXPECT_EQ(Wrong(p, 10, 5.5, 1.5, kHatched), 0) << c.T << " " << c.width;
        EXPECT_EQ(Wrong(p, 10, 15, 1.5, kWhite), 0) << c.T << " " << c.width;
        EXPECT_EQ(Wrong(p, 25, 22, 2, kWhite), 0) << c.T << " " << c.width;
    }
}

TEST(NailbedPicture, MissingLayersAndBadPaths) {
    NailBoard nb;
    TempDir dir("pellora_nailbed_fail");
    NailbedAnalyze n;
    const std::wstring path = Wide(dir / "x.png");
    EXPECT_FALSE(n.SetParam(nb.top, nb.bottom, nullptr, nb.topMask, nb.bottomMask, nb.pads, AcGePoint2d(), -1, path));
    EXPECT_FALSE(n.SetParam(nb.top, nb.bottom, nb.drill, nb.topMask, nb.bottomMask, nullptr, AcGePoint2d(), -1, path));
    EXPECT_FALSE(n.SetParam(nb.top, nb.bottom, nb.drill, nb.topMask, nb.bottomMask, nb.pads, AcGePoint2d(), -1,
                            Wide(dir / "x.tif")));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.tif"));
    // The template length: 72 dpi, 2.83 mm gives c = 8.
    n.SetTemplateLength(2.83, 72);
    EXPECT_EQ(n.templateHeight, 32);
    EXPECT_EQ(n.templateWidth, 8);
    EXPECT_NEAR(n.scale, 72 / 25.4, 1e-12);
    // Constructed defaults: the template height is set.
    NailbedAnalyze d;
    EXPECT_EQ(d.templateHeight, 32);
    EXPECT_EQ(d.templateWidth, 8);
}

// What a layer holds: entity kinds and boxes in order, and the layer colour.
std::string Snapshot(ZrLayerref* l) {
    std::string s = std::to_string(l->GetLayer()->GetColor()) + ":";
    for (ZrEntity* e : l->GetAllEntity()) {
        const BoundBox b = e->GetBoundBox();
        s += std::to_string(e->GetEntityType()) + "@" + std::to_string(b.minx) + "," + std::to_string(b.miny) + "," +
             std::to_string(b.maxx) + "," + std::to_string(b.maxy) + ";";
    }
    return s;
}

TEST(NailbedPicture, OneCallPictureAt72DpiLeavesTheStepAsItWas) {
    TestBoard b;
    b.SetProfile(BoundBox(0, 100, 0, 80));
    ZrLayerref* top = b.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* bottom = b.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* topMask = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* bottomMask = b.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* drill = b.AddDrill(L"drl");
    ZrLayerref* outline = b.AddLayer(L"gko", LAYER_ROUT);
    for (ZrLayerref* l : {top, bottom}) {
        b.AddRectRegion(l, BoundBox(0, 0.05, 0, 0.05));
        b.AddRectRegion(l, BoundBox(99.95, 100, 79.95, 80));
    }
    const std::vector<AcGePoint2d> corners = RectPoints(BoundBox(0, 100, 0, 80));
    for (std::size_t i = 0; i < corners.size(); ++i) b.AddLine(outline, corners[i], corners[(i + 1) % 4], 0.2);
    b.AddHole(drill, AcGePoint2d(10, 10), 2);
    // Mask features the picture ignores: a large one at the centre, a thin
    // line, and one outside the outline.
    b.AddRectOpening(topMask, AcGePoint2d(50, 40), 8, 8);
    b.AddLine(topMask, AcGePoint2d(20, 60), AcGePoint2d(40, 60), 0.2);
    b.AddRectOpening(bottomMask, AcGePoint2d(130, 40), 3, 3);
    b.Finish();
    std::vector<std::string> before;
    for (ZrLayerref* l : {top, bottom, topMask, bottomMask, drill, outline}) before.push_back(Snapshot(l));

    TempDir dir("pellora_nailbed_auto");
    const std::string path = dir / "bed.png";
    ASSERT_TRUE(AutoCreatePicture(b.step(), Wide(path)));
    Picture p;
    ASSERT_TRUE(picture_test::ReadPng(path, p));
    EXPECT_EQ(p.width, 283);
    EXPECT_EQ(p.height, 227);
    // The large opening was left out: its area is hatched (some grey rows),
    // not white.
    const double ppm = 72 / 25.4;
    int grey = 0;
    for (int y = static_cast<int>(37 * ppm); y < static_cast<int>(43 * ppm); ++y)
        for (int x = static_cast<int>(47 * ppm); x < static_cast<int>(53 * ppm); ++x)
            grey += (p.At(x, p.height - 1 - y) & 0xFF) == 120;
    EXPECT_GT(grey, 10);

    std::vector<std::string> after;
    for (ZrLayerref* l : {top, bottom, topMask, bottomMask, drill, outline}) after.push_back(Snapshot(l));
    EXPECT_EQ(after, before);
}

TEST(NailbedPicture, OneCallNeedsOutlineAndMainDrill) {
    TempDir dir("pellora_nailbed_missing");
    for (int missing = 0; missing < 2; ++missing) {
        TestBoard b;
        b.SetProfile(BoundBox(0, 20, 0, 20));
        b.AddLayer(L"gtl", LAYER_SIGNAL);
        b.AddLayer(L"gbl", LAYER_SIGNAL);
        b.AddLayer(L"gts", LAYER_SOLDER_MASK);
        b.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        if (missing != 0) b.AddHole(b.AddDrill(L"drl"), AcGePoint2d(5, 5), 1);
        if (missing != 1) b.AddLayer(L"gko", LAYER_ROUT);
        b.Finish();
        const std::string path = dir / "m.png";
        EXPECT_FALSE(AutoCreatePicture(b.step(), Wide(path))) << missing;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(AutoCreatePicture(nullptr, L"x.png"));
}

}  // namespace
