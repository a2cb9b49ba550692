// Simulated board pictures on OSMesa: the colour rules per region, the
// mirror flip, picture and saved sizes, the file formats read back, the
// picture box, failures, band seams against one pass, and pictures scaled
// while they are composed. Regions are checked by colour class with their
// edges kept at least 2 pixels inside the feature.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "auditcore/outline/SimulationPicGen.h"
#include "auditcore/outline/tests/picture_test_util.h"
#include "auditcore/outline/tests/simulation_test_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/tests/gl_test_util.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

using picture_test::Picture;
using picture_test::TempDir;

using simulation_test::Colour;

constexpr double kPpm = 6.0;  // pixels per mm in these tests
constexpr double kBoardW = 20, kBoardH = 10;

// A colour lookup in device coordinates (x right, y down from the top).
using Lookup = std::function<std::uint32_t(int, int)>;

// The pixels of the square of half side `half` mm about (cx, cy) on a
// picture of the board box at kPpm, shrunk by 2 pixels on every side, whose
// colour is not the expected one. mirrored reads the board mirrored in x.
int WrongPixels(const Lookup& at, double cx, double cy, double half, std::uint32_t expected, bool mirrored = false,
                double xScale = 1.0) {
    const double x = mirrored ? kBoardW - cx : cx;
    const int x0 = static_cast<int>(std::ceil((x - half) * kPpm * xScale)) + 2;
    const int x1 = static_cast<int>(std::floor((x + half) * kPpm * xScale)) - 2;
    const int y0 = static_cast<int>(std::ceil((kBoardH - cy - half) * kPpm)) + 2;
    const int y1 = static_cast<int>(std::floor((kBoardH - cy + half) * kPpm)) - 2;
    EXPECT_LT(x0, x1);
    EXPECT_LT(y0, y1);
    int wrong = 0;
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) wrong += at(xx, yy) != expected ? 1 : 0;
    return wrong;
}

// A 20 x 10 mm board with one feature combination per region; the profile
// is the board box and a flagged outline region cuts a window out of it.
struct SimBoard {
    TestBoard b;
    ZrLayerref* copper;
    ZrLayerref* mask;
    ZrLayerref* drill;
    ZrLayerref* silk;
    ZrLayerref* outline;
    SimBoard() {
        b.SetProfile(BoundBox(0, kBoardW, 0, kBoardH));
        copper = b.AddLayer(L"top", LAYER_SIGNAL);
        mask = b.AddLayer(L"smt", LAYER_SOLDER_MASK);
        drill = b.AddDrill(L"drill");
        silk = b.AddLayer(L"sst", LAYER_SILK_SCREEN);
        outline = b.AddLayer(L"gko", LAYER_ROUT);
        // (5, 7) copper under mask; (8, 7) copper in an opening; (11, 7)
        // an opening without copper.
        b.AddRectRegion(copper, BoundBox(4, 6, 6, 8));
        b.AddRectRegion(copper, BoundBox(7, 9, 6, 8));
        b.AddRectOpening(mask, AcGePoint2d(8, 7), 2.6, 2.6);
        b.AddRectOpening(mask, AcGePoint2d(11, 7), 2, 2);
        // (14, 7) a hole in an opening; (17, 7) a tented via.
        b.AddRoundPad(copper, AcGePoint2d(14, 7), 3);
        b.AddRectOpening(mask, AcGePoint2d(14, 7), 3, 3);
        b.AddHole(drill, AcGePoint2d(14, 7), 2);
        b.AddRoundPad(copper, AcGePoint2d(17, 7), 3);
        b.AddHole(drill, AcGePoint2d(17, 7), 2, 2);
        // (2, 3) silk over an open pad; (5, 3) silk over a hole in an opening.
        b.AddRectRegion(copper, BoundBox(0.7, 3.3, 1.7, 4.3));
        b.AddRectOpening(mask, AcGePoint2d(2, 3), 2.6, 2.6);
        b.AddRectRegion(silk, BoundBox(1, 3, 2, 4));
        b.AddRectOpening(mask, AcGePoint2d(5, 3), 2.6, 2.6);
        b.AddHole(drill, AcGePoint2d(5, 3), 2);
        b.AddRectRegion(silk, BoundBox(3.7, 6.3, 1.7, 4.3));
        // A window 9..19 x 1..5 cut out of the board, with a hole in an
        // opening at (16, 3) inside it.
        b.AddRectRegion(outline, BoundBox(9, 19, 1, 5))->SetFlaged(true);
        b.AddRectOpening(mask, AcGePoint2d(16, 3), 2.6, 2.6);
        b.AddHole(drill, AcGePoint2d(16, 3), 2);
        b.Finish();
    }
};

struct RegionCase {
    const char* what;
    double cx, cy, half;
    SimulationColor SimulationPicGen::*colour;
};
const RegionCase kRegions[] = {
    {"mask over laminate", 2, 7, 1, &SimulationPicGen::boardColor},
    {"mask over copper", 5, 7, 1, &SimulationPicGen::maskOnCopperColor},
    {"copper in an opening", 8, 7, 1, &SimulationPicGen::finishColor},
    {"laminate in an opening", 11, 7, 1, &SimulationPicGen::substrateColor},
    {"hole in an opening", 14, 7, 0.7, &SimulationPicGen::holeColor},
    {"tented via", 17, 7, 0.7, &SimulationPicGen::tentedHoleColor},
    {"silk over an open pad", 2, 3, 1, &SimulationPicGen::silkColor},
    {"silk over a hole", 5, 3, 0.7, &SimulationPicGen::holeColor},
    {"cut-out window", 11, 3, 1, &SimulationPicGen::backgroundColor},
    {"hole outside the outline", 16, 3, 0.7, &SimulationPicGen::holeColor},
};

SimulationPicGen MakeGen() {
    SimulationPicGen g;
    g.scale = kPpm;
    g.savePixelsPerMm = kPpm;
    g.saveStretch = kPpm;
    return g;
}

TEST(SimulationPicture, ColourRulesPerRegionInTheBitmap) {
    SimBoard s;
    SimulationPicGen g = MakeGen();
    // A non-black background, so that outside and inside stay apart.
    g.backgroundColor = {40, 50, 60, 0};
    std::unique_ptr<platform::Bitmap> bmp = g.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L"");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Width(), 120);
    EXPECT_EQ(bmp->Height(), 60);
    const Lookup at = [&](int x, int y) { return bmp->GetPixel(x, y); };
    for (const RegionCase& c : kRegions)
        EXPECT_EQ(WrongPixels(at, c.cx, c.cy, c.half, Colour(g.*c.colour)), 0) << c.what;

    // Silk switched off: the open pad under it shows its finish.
    g.showSilk = false;
    bmp = g.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L"");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(WrongPixels(at, 2, 3, 1, Colour(g.finishColor)), 0);
}

TEST(SimulationPicture, ScreenPictureIsTopFirstAndMirrorFlipsLeftAndRight) {
    SimBoard s;
    for (bool mirror : {false, true}) {
        SimulationPicGen g = MakeGen();
        g.mirror = mirror;
        ASSERT_TRUE(g.SetParam(s.copper, s.mask, {s.drill}, s.silk, s.outline));
        ASSERT_NE(g.pictureBits, nullptr);
        EXPECT_EQ(g.pictureWidth, 120);
        EXPECT_EQ(g.pictureHeight, 60);
        EXPECT_EQ(g.rowBytes, 360);
        EXPECT_EQ(g.rowPadding, 0);
        const Lookup at = [&](int x, int y) {
            const std::uint8_t* p = g.pictureBits + static_cast<std::size_t>(y) * g.rowBytes + 3 * x;
            return static_cast<std::uint32_t>(p[2] | (p[1] << 8) | (p[0] << 16));
        };
        for (const RegionCase& c : kRegions)
            EXPECT_EQ(WrongPixels(at, c.cx, c.cy, c.half, Colour(g.*c.colour), mirror), 0)
                << c.what << (mirror ? " mirrored" : "");
        std::free(g.pictureBits);
    }
}

TEST(SimulationPicture, NoCopperFillsWithSubstrateOnlyForThatRun) {
    SimBoard s;
    SimulationPicGen g = MakeGen();
    std::unique_ptr<platform::Bitmap> bmp = g.getimage(nullptr, s.mask, {s.drill}, s.silk, s.outline, L"");
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(g.noCopper);
    const Lookup at = [&](int x, int y) { return bmp->GetPixel(x, y); };
    EXPECT_EQ(WrongPixels(at, 2, 7, 1, Colour(g.substrateColor)), 0);
    EXPECT_EQ(WrongPixels(at, 5, 7, 1, Colour(g.substrateColor)), 0);

    bmp = g.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L"");
    ASSERT_TRUE(bmp);
    EXPECT_FALSE(g.noCopper);
    EXPECT_EQ(WrongPixels(at, 2, 7, 1, Colour(g.boardColor)), 0);
    EXPECT_EQ(WrongPixels(at, 5, 7, 1, Colour(g.maskOnCopperColor)), 0);
}

TEST(SimulationPicture, SavedFilesByExtensionWithStretchAndFlip) {
    SimBoard s;
    TempDir dir("pellora_sim_pic");
    struct Case {
        const char* name;
        double stretch;  // saveStretch at kPpm pixels per mm
        bool mirror;
    };
    const Case cases[] = {
        {"plain.png", kPpm, false},     {"Upper.PNG", kPpm, true},      {"wide.bmp", 2 * kPpm, false},
        {"wide.jpg", 1.5 * kPpm, true}, {"narrow.jpeg", 0.75 * kPpm, false},
    };
    for (const Case& c : cases) {
        SimulationPicGen g = MakeGen();
        g.saveStretch = c.stretch;
        g.mirror = c.mirror;
        const std::string path = dir / c.name;
        ASSERT_TRUE(g.SaveImage(s.copper, s.mask, {s.drill}, s.silk, s.outline, std::wstring(path.begin(), path.end())))
            << c.name;
        Picture p;
        ASSERT_TRUE(picture_test::ReadPicture(path, p)) << c.name;
        const double xScale = c.stretch / kPpm;
        EXPECT_EQ(p.width, std::lround(120 * xScale)) << c.name;
        EXPECT_EQ(p.height, 60) << c.name;
        const std::vector<std::uint32_t> palette = {Colour(g.boardColor), Colour(g.maskOnCopperColor),
                                                    Colour(g.finishColor), Colour(g.substrateColor),
                                                    Colour(g.holeColor), Colour(g.tentedHoleColor),
                                                    Colour(g.silkColor)};
        const Lookup at = [&](int x, int y) { return palette[picture_test::NearestClass(p.At(x, y), palette)]; };
        for (const RegionCase& r : kRegions) {
            if (r.half < 0.5 || r.colour == &SimulationPicGen::backgroundColor) continue;
            const std::uint32_t want = Colour(g.*r.colour);
            const int wrong = WrongPixels(at, r.cx, r.cy, r.half, want, c.mirror, xScale);
            EXPECT_EQ(wrong, 0) << c.name << ": " << r.what;
        }
    }
}

TEST(SimulationPicture, ComposedAndSavedWidths) {
    TestBoard b;
    b.SetProfile(BoundBox(0, 10, 0, 1));
    ZrLayerref* copper = b.AddLayer(L"top", LAYER_SIGNAL);
    b.AddRectRegion(copper, BoundBox(1, 2, 0.2, 0.8));
    b.Finish();
    TempDir dir("pellora_sim_width");
    struct Case {
        double ppm, stretch;
        int composed, saved;
    } const cases[] = {{23.585, 23.697, 236, 237}, {23.0, 23.0, 230, 230}};
    for (const Case& c : cases) {
        SimulationPicGen g;
        if (c.ppm != g.savePixelsPerMm) g.savePixelsPerMm = c.ppm, g.saveStretch = c.stretch;
        const std::string path = dir / "w.png";
        ASSERT_TRUE(g.SaveImage(copper, nullptr, {}, nullptr, nullptr, std::wstring(path.begin(), path.end())));
        EXPECT_EQ(g.pictureWidth, c.composed);
        Picture p;
        ASSERT_TRUE(picture_test::ReadPng(path, p));
        EXPECT_EQ(p.width, c.saved);
        EXPECT_EQ(p.height, g.pictureHeight);
    }
}

TEST(SimulationPicture, PictureBoxClipAndTestVariant) {
    SimBoard s;
    SimulationPicGen g = MakeGen();
    g.viewBox = BoundBox(-5, 10, 2, 20);
    ASSERT_TRUE(g.SetParam(s.copper, s.mask, {s.drill}, s.silk, s.outline));
    std::free(g.pictureBits);
    EXPECT_EQ(g.pictureWidth, 60);
    EXPECT_EQ(g.pictureHeight, 48);
    EXPECT_DOUBLE_EQ(g.origin.x, 0);
    EXPECT_DOUBLE_EQ(g.origin.y, 2);
    // Mirrored, the render box is the clipped box mirrored about the board
    // centre line x = 10.
    g.mirror = true;
    ASSERT_TRUE(g.SetParam(s.copper, s.mask, {s.drill}, s.silk, s.outline));
    std::free(g.pictureBits);
    EXPECT_DOUBLE_EQ(g.renderBox.minx, 10);
    EXPECT_DOUBLE_EQ(g.renderBox.maxx, 20);

    // The test variant takes the box of copper, mask and silk grown by 1,
    // with no board shape: the cut-out window, an opening of the outline
    // layer, shows bare laminate.
    SimulationPicGen t = MakeGen();
    std::unique_ptr<platform::Bitmap> bmp = t.getimageTest(s.copper, s.mask, {s.drill}, s.silk, s.outline, L"");
    ASSERT_TRUE(bmp);
    EXPECT_DOUBLE_EQ(t.pictureBox.minx, -0.3);
    EXPECT_DOUBLE_EQ(t.pictureBox.maxx, 19.5);
    EXPECT_DOUBLE_EQ(t.pictureBox.maxy, 9.5);
    EXPECT_TRUE(t.usePictureBox);
    EXPECT_EQ(bmp->GetPixel(std::lround((11 + 0.3) * kPpm), std::lround((9.5 - 3) * kPpm)),
              Colour(t.substrateColor));
}

TEST(SimulationPicture, BasePictureFromLoopOrBox) {
    SimBoard s;
    SimulationPicGen g = MakeGen();
    ASSERT_TRUE(g.SetParam(nullptr, BoundBox(0, 10, 0, 5)));
    ASSERT_NE(g.pictureBits, nullptr);
    EXPECT_EQ(g.pictureWidth, 72);
    EXPECT_EQ(g.pictureHeight, 42);
    int wrong = 0;
    for (int y = 0; y < g.pictureHeight; ++y)
        for (int x = 0; x < g.pictureWidth; ++x) {
            const std::uint8_t* p = g.pictureBits + static_cast<std::size_t>(y) * g.rowBytes + 3 * x;
            wrong += (p[0] != g.boardColor.b || p[1] != g.boardColor.g || p[2] != g.boardColor.r) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    std::free(g.pictureBits);

    ASSERT_TRUE(g.SetParam(s.b.step()->GetProfileGeoLoop(), BoundBox()));
    EXPECT_EQ(g.pictureWidth, 120);
    const std::uint8_t* mid = g.pictureBits + 30 * g.rowBytes + 3 * 60;
    EXPECT_EQ(mid[0], g.boardColor.b);
    EXPECT_EQ(mid[1], g.boardColor.g);
    std::free(g.pictureBits);
}

// The board region from the profile and the flagged outline loops: a ring
// that is the board's own edge (equal to the profile, or its outer edge
// grown past it) keeps the whole board and opens no mask over it; a loop
// inside the board cuts a window out; both together do both.
TEST(SimulationPicture, BoardRegionOfProfileAndOutlineLoops) {
    const BoundBox window(12, 18, 2, 8);
    struct Case {
        const char* what;
        std::vector<BoundBox> loops;
        bool cut;
    };
    const Case cases[] = {
        {"no loop", {}, false},
        {"ring equal to the profile", {BoundBox(0, kBoardW, 0, kBoardH)}, false},
        {"ring grown past the profile", {BoundBox(-0.1, kBoardW + 0.1, -0.1, kBoardH + 0.1)}, false},
        {"cut-out", {window}, true},
        {"ring and cut-out", {BoundBox(-0.1, kBoardW + 0.1, -0.1, kBoardH + 0.1), window}, true},
    };
    for (const Case& c : cases) {
        TestBoard b;
        b.SetProfile(BoundBox(0, kBoardW, 0, kBoardH));
        ZrLayerref* copper = b.AddLayer(L"top", LAYER_SIGNAL);
        ZrLayerref* mask = b.AddLayer(L"smt", LAYER_SOLDER_MASK);
        ZrLayerref* outline = b.AddLayer(L"gko", LAYER_ROUT);
        b.AddRectRegion(copper, BoundBox(2, 4, 2, 4));
        b.AddRectOpening(mask, AcGePoint2d(3, 7), 2, 2);
        for (const BoundBox& loop : c.loops) b.AddRectRegion(outline, loop)->SetFlaged(true);
        b.Finish();
        for (bool screen : {false, true}) {
            SimulationPicGen g = MakeGen();
            g.backgroundColor = {40, 50, 60, 0};
            std::unique_ptr<platform::Bitmap> bmp;
            Lookup at;
            if (screen) {
                ASSERT_TRUE(g.SetParam(copper, mask, {}, nullptr, outline)) << c.what;
                at = [&](int x, int y) {
                    const std::uint8_t* p = g.pictureBits + static_cast<std::size_t>(y) * g.rowBytes + 3 * x;
                    return static_cast<std::uint32_t>(p[2] | (p[1] << 8) | (p[0] << 16));
                };
            } else {
                bmp = g.getimage(copper, mask, {}, nullptr, outline, L"");
                ASSERT_TRUE(bmp) << c.what;
                at = [&](int x, int y) { return bmp->GetPixel(x, y); };
            }
            EXPECT_EQ(g.pictureWidth, 120) << c.what;
            const char* kind = screen ? " (screen)" : " (bitmap)";
            EXPECT_EQ(WrongPixels(at, 7, 5, 1.5, Colour(g.boardColor)), 0) << c.what << kind;
            EXPECT_EQ(WrongPixels(at, 1, 1, 0.7, Colour(g.boardColor)), 0) << c.what << kind;
            EXPECT_EQ(WrongPixels(at, 3, 3, 0.8, Colour(g.maskOnCopperColor)), 0) << c.what << kind;
            EXPECT_EQ(WrongPixels(at, 3, 7, 0.8, Colour(g.substrateColor)), 0) << c.what << kind;
            EXPECT_EQ(WrongPixels(at, 15, 5, 2.5, Colour(c.cut ? g.backgroundColor : g.boardColor)), 0)
                << c.what << kind;
            std::free(g.pictureBits);
        }
    }
}

// A profile smaller than the copper box and not a rectangle: the picture
// covers the profile's box, and the part of it off the board shows the
// background although copper lies there. A side given no layer of its own
// but the outline still has a step: the bare board in laminate colour.
TEST(SimulationPicture, BackgroundOutsideTheProfileAndOutlineAlone) {
    TestBoard b;
    // An L: the box 0..20 x 0..10 less its upper right quarter.
    b.step()->ClearProfileData();
    const AcGePoint2d l[] = {{0, 0}, {20, 0}, {20, 5}, {10, 5}, {10, 10}, {0, 10}};
    for (int i = 0; i < 6; ++i) b.step()->AppendToProfile(new ZrGeoSeg(l[i], l[(i + 1) % 6]));
    ZrLayerref* copper = b.AddLayer(L"top", LAYER_SIGNAL);
    ZrLayerref* outline = b.AddLayer(L"gko", LAYER_ROUT);
    b.AddRectRegion(copper, BoundBox(-3, 23, -3, 13));
    for (int i = 0; i < 6; ++i) b.AddLine(outline, l[i], l[(i + 1) % 6], 0.2);
    b.Finish();
    ASSERT_TRUE(copper->GetBoundBox().Contain(b.step()->GetProfBox()));

    SimulationPicGen g = MakeGen();
    g.backgroundColor = {40, 50, 60, 0};
    std::unique_ptr<platform::Bitmap> bmp = g.getimage(copper, nullptr, {}, nullptr, nullptr, L"");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Width(), 120);
    EXPECT_EQ(bmp->Height(), 60);
    const Lookup at = [&](int x, int y) { return bmp->GetPixel(x, y); };
    EXPECT_EQ(WrongPixels(at, 15, 7.5, 2, Colour(g.backgroundColor)), 0);
    EXPECT_EQ(WrongPixels(at, 5, 5, 4, Colour(g.maskOnCopperColor)), 0);
    EXPECT_EQ(WrongPixels(at, 15, 2.5, 2, Colour(g.maskOnCopperColor)), 0);

    bmp = g.getimage(nullptr, nullptr, {}, nullptr, outline, L"");
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(g.noCopper);
    EXPECT_EQ(WrongPixels(at, 5, 5, 4, Colour(g.substrateColor)), 0);
    EXPECT_EQ(WrongPixels(at, 15, 7.5, 2, Colour(g.backgroundColor)), 0);
    ASSERT_TRUE(g.SetParam(nullptr, nullptr, {}, nullptr, outline));
    std::free(g.pictureBits);
}

TEST(SimulationPicture, FailuresWriteNothing) {
    SimBoard s;
    TempDir dir("pellora_sim_fail");
    // Layers outside any step.
    ZrLayerref* loose = ZrLayerref::Create();
    SimulationPicGen g = MakeGen();
    EXPECT_FALSE(g.SetParam(loose, nullptr, {}, nullptr, nullptr));
    EXPECT_EQ(g.pictureBits, nullptr);
    EXPECT_FALSE(g.getimage(nullptr, nullptr, {}, nullptr, nullptr, L""));
    const std::string loosePath = dir / "loose.png";
    EXPECT_FALSE(g.SaveImage(loose, nullptr, {}, nullptr, nullptr, std::wstring(loosePath.begin(), loosePath.end())));
    loose->Release();

    // Unknown extension and an unwritable folder.
    for (const std::string& path : {dir / "pic.tif", dir / "missing/pic.png", dir / "noext"}) {
        EXPECT_FALSE(g.SaveImage(s.copper, s.mask, {s.drill}, s.silk, s.outline, std::wstring(path.begin(), path.end())))
            << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }

    // A picture beyond the pixel budget is refused before anything is
    // allocated or drawn.
    SimulationPicGen big = MakeGen();
    big.scale = 1e5;
    EXPECT_FALSE(big.SetParam(s.copper, s.mask, {s.drill}, s.silk, s.outline));
    EXPECT_EQ(big.pictureBits, nullptr);
    EXPECT_FALSE(big.SetParam(nullptr, BoundBox(0, 1e6, 0, 1e6)));
    EXPECT_FALSE(big.SetParam(nullptr, BoundBox()));
}

// Pictures drawn in bands of whole rows have the pixels of one pass, seams
// included: every output (bitmap, test variant, screen picture plain and
// mirrored, base picture) at a density that puts edges anywhere in a
// pixel, with round pads, holes and a slanted track crossing the seams.
TEST(SimulationPicture, BandsGiveThePixelsOfOnePass) {
    SimBoard s;
    s.b.AddLine(s.silk, AcGePoint2d(0.5, 0.5), AcGePoint2d(19.3, 9.1), 0.35);
    s.b.AddLine(s.copper, AcGePoint2d(1.1, 9.4), AcGePoint2d(18.7, 0.8), 0.5);
    s.b.Finish();
    using Pixels = std::vector<std::uint8_t>;
    const auto bitmapPixels = [](const std::unique_ptr<platform::Bitmap>& bmp) {
        return bmp ? Pixels(bmp->Bits(), bmp->Bits() + bmp->SizeBytes()) : Pixels();
    };
    const auto screenPixels = [](SimulationPicGen& g, bool ok) {
        Pixels p;
        if (ok && g.pictureBits) p.assign(g.pictureBits, g.pictureBits + std::size_t(g.rowBytes) * g.pictureHeight);
        std::free(g.pictureBits);
        return p;
    };
    const struct Output {
        const char* what;
        std::function<Pixels(SimulationPicGen&)> make;
    } outputs[] = {
        {"bitmap",
         [&](SimulationPicGen& g) {
             return bitmapPixels(g.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L""));
         }},
        {"test variant",
         [&](SimulationPicGen& g) {
             return bitmapPixels(g.getimageTest(nullptr, s.mask, {}, s.silk, nullptr, L""));
         }},
        {"screen",
         [&](SimulationPicGen& g) {
             return screenPixels(g, g.SetParam(s.copper, s.mask, {s.drill}, s.silk, s.outline));
         }},
        {"screen mirrored",
         [&](SimulationPicGen& g) {
             g.mirror = true;
             return screenPixels(g, g.SetParam(s.copper, s.mask, {s.drill}, s.silk, s.outline));
         }},
        {"base picture",
         [&](SimulationPicGen& g) { return screenPixels(g, g.SetParam(s.b.step()->GetProfileGeoLoop(), BoundBox())); }},
    };
    constexpr double kDensity = 23.585;
    for (const Output& o : outputs) {
        SimulationPicGen one;
        one.scale = one.savePixelsPerMm = kDensity;
        const Pixels want = o.make(one);
        ASSERT_FALSE(want.empty()) << o.what;
        ASSERT_GT(one.pictureHeight, 200) << o.what;
        for (int rows : {1, 2, 3, 7, 64, 100}) {
            SimulationPicGen banded;
            banded.scale = banded.savePixelsPerMm = kDensity;
            banded.bandPixels = static_cast<std::int64_t>(rows) * one.pictureWidth;
            const Pixels got = o.make(banded);
            ASSERT_EQ(got.size(), want.size()) << o.what << ", bands of " << rows;
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i] ? 1 : 0;
            EXPECT_EQ(wrong, 0u) << o.what << ", bands of " << rows << " rows";
        }
    }
}

// A picture handed out smaller is composed straight into the smaller bitmap
// by area averaging: each output pixel is the mean of the full picture's
// pixels under it, each by the part of it that it covers, rounded to the
// nearest value. Checked against a mean of the full picture computed here
// in floating point (equal, or one off where the exact mean is a half that
// the floating sum puts on the other side); whole blocks (half size) give
// exactly the rounded block mean; the bands do not change a byte; the fit is
// asked with the composed size, and a size it refuses makes no picture.
TEST(SimulationPicture, ScaledPictureIsTheAreaMeanOfTheFullOne) {
    SimBoard s;
    s.b.AddLine(s.copper, AcGePoint2d(1.1, 9.4), AcGePoint2d(18.7, 0.8), 0.5);
    s.b.Finish();
    constexpr double kDensity = 23.585;
    SimulationPicGen fullGen;
    fullGen.savePixelsPerMm = kDensity;
    const std::unique_ptr<platform::Bitmap> full =
        fullGen.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L"");
    ASSERT_TRUE(full);
    const int W = full->Width(), H = full->Height();
    ASSERT_GT(H, 200);
    // The mean of channel k over output pixel (j, r) of a w x h picture.
    const auto mean = [&](int w, int h, int j, int r, int k) {
        const double x0 = double(j) * W / w, x1 = double(j + 1) * W / w;
        const double y0 = double(r) * H / h, y1 = double(r + 1) * H / h;
        double sum = 0;
        for (int y = int(y0); y < H && y < y1; ++y)
            for (int x = int(x0); x < W && x < x1; ++x) {
                const double cover = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                                     (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                sum += cover * full->ScanLine(y)[4 * x + k];
            }
        return sum / ((x1 - x0) * (y1 - y0));
    };
    const struct Case { int w, h; } cases[] = {{W, H}, {W / 2, H / 2}, {157, 79}, {W - 1, H / 3}, {40, H}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> oneBand;
        for (int rows : {0, 1, 3, 64}) {
            SimulationPicGen g;
            g.savePixelsPerMm = kDensity;
            if (rows > 0) g.bandPixels = std::int64_t(rows) * W;
            PictureSize asked;
            g.handedOutSize = [&](const PictureSize& composed) {
                asked = composed;
                return PictureSize{c.w, c.h};
            };
            const std::unique_ptr<platform::Bitmap> bmp =
                g.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L"");
            ASSERT_TRUE(bmp) << c.w << " x " << c.h;
            EXPECT_EQ(asked.width, W);
            EXPECT_EQ(asked.height, H);
            ASSERT_EQ(bmp->Width(), c.w);
            ASSERT_EQ(bmp->Height(), c.h);
            const std::vector<std::uint8_t> got(bmp->Bits(), bmp->Bits() + bmp->SizeBytes());
            if (rows > 0) {
                EXPECT_TRUE(got == oneBand) << c.w << " x " << c.h << ", bands of " << rows << " rows";
                continue;
            }
            oneBand = got;
            if (c.w == W && c.h == H) {
                EXPECT_TRUE(got == std::vector<std::uint8_t>(full->Bits(), full->Bits() + full->SizeBytes()));
                continue;
            }
            int off = 0, offByMore = 0;
            for (int r = 0; r < c.h; ++r)
                for (int j = 0; j < c.w; ++j)
                    for (int k = 0; k < 3; ++k) {
                        const double want = mean(c.w, c.h, j, r, k);
                        const int d = std::abs(int(bmp->ScanLine(r)[4 * j + k]) - int(std::lround(want)));
                        off += d > 0 ? 1 : 0;
                        offByMore += d > 1 || (d == 1 && std::abs(want - std::floor(want) - 0.5) > 1e-6) ? 1 : 0;
                        if (2 * c.w == W && 2 * c.h == H && d > 0) ++offByMore;  // whole blocks: exact
                    }
            EXPECT_EQ(offByMore, 0) << c.w << " x " << c.h << " (" << off << " one off at a half)";
        }
    }
    SimulationPicGen refused;
    refused.savePixelsPerMm = kDensity;
    refused.handedOutSize = [](const PictureSize&) { return PictureSize{0, 10}; };
    EXPECT_FALSE(refused.getimage(s.copper, s.mask, {s.drill}, s.silk, s.outline, L""));
}

}  // namespace
