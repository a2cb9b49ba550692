// Picture comparison of layers, the job's layer-pair comparison and the
// polarity test, on small boards rendered through OSMesa.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/outline/CheckNegLayer.h"
#include "auditcore/outline/CompareLayer.h"
#include "auditcore/outline/LayerRaster.h"
#include "auditcore/outline/ZrComapreLayerref.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

constexpr double kRes = 0.0508;

// The points of all clusters.
std::vector<AcGePoint2d> AllPoints(const std::vector<CompareLayer::Cluster>& clusters) {
    std::vector<AcGePoint2d> out;
    for (const auto& c : clusters) out.insert(out.end(), c.begin(), c.end());
    return out;
}

BoundBox ClusterBox(const CompareLayer::Cluster& c) {
    BoundBox b;
    for (const AcGePoint2d& p : c) b.Combine(p.x, p.y);
    return b;
}

// Whether the box matches the expected one within d on every edge.
bool Near(const BoundBox& got, const BoundBox& want, double d) {
    return std::fabs(got.minx - want.minx) <= d && std::fabs(got.maxx - want.maxx) <= d &&
           std::fabs(got.miny - want.miny) <= d && std::fabs(got.maxy - want.maxy) <= d;
}

// Two layers of one board framed by the same corner pads, so both layers
// share one box; square pads add the differences.
struct PairBoard {
    TestBoard board;
    ZrLayerref* a;
    ZrLayerref* b;
    PairBoard() {
        board.SetProfile(BoundBox(0, 10, 0, 10));
        a = board.AddLayer(L"gtl", LAYER_SIGNAL);
        b = board.AddLayer(L"gtl_1", LAYER_SIGNAL);
        for (ZrLayerref* l : {a, b}) {
            board.AddPad(l, AcGePoint2d(1, 1), board.Rect(l, 1, 1));
            board.AddPad(l, AcGePoint2d(9, 9), board.Rect(l, 1, 1));
        }
    }
    void Square(ZrLayerref* l, double x, double y, double side) {
        board.AddPad(l, AcGePoint2d(x, y), board.Rect(l, side, side));
    }
    void Finish() {
        TestBoard::Refresh(a);
        TestBoard::Refresh(b);
    }
};

CompareLayer Prepared(double res = kRes) {
    CompareLayer c;
    c.SetCompareTolResolution(res, res, res);
    c.SetCompareTolResolution1(res, res);
    return c;
}

TEST(CompareLayer, RasterParametersFollowResolutionAndTolerance) {
    struct Case {
        double res, tol;
        int window, ratio;
    } cases[] = {{0.0508, 0.0508, 2, 0}, {0.1016, 0.0508, 2, 2}, {0.0508, 0.1524, 6, 0}, {0.0254, 0.0254, 2, 0}};
    for (const Case& k : cases) {
        CompareLayer c;
        c.SetCompareTolResolution1(k.res, k.tol);
        EXPECT_DOUBLE_EQ(c.scale, 2 / k.res) << k.res << " " << k.tol;
        EXPECT_EQ(c.block, 2);
        EXPECT_EQ(c.window, k.window) << k.res << " " << k.tol;
        EXPECT_EQ(c.ratio, k.ratio) << k.res << " " << k.tol;
    }
}

TEST(CompareLayer, IdenticalLayersGiveNoClustersOnEveryRun) {
    PairBoard pb;
    pb.Square(pb.a, 4.3, 5.7, 1.13);
    pb.Square(pb.b, 4.3, 5.7, 1.13);
    pb.Finish();
    CompareLayer c = Prepared();
    c.SetCompareTolResolution(kRes, kRes, kRes);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(c.SetCompareAndOriLayer(pb.a, pb.b));
        EXPECT_TRUE(c.vecDiff1.empty());
        EXPECT_TRUE(c.vecDiff2.empty());
    }
    EXPECT_EQ(c.rasterWidth, 354);  // 9 mm at 0.0254 mm pixels, rounded
    EXPECT_EQ(c.rasterHeight, 354);
}

// A square only in A and one only in B; each mode reports what it looks for,
// clusters covering the square within one tile.
TEST(CompareLayer, ModesReportExtraMissingOrBoth) {
    PairBoard pb;
    const BoundBox onlyA(2.513, 3.487, 2.513, 3.487);  // 0.974 mm square at (3, 3)
    const BoundBox onlyB(6.013, 6.987, 6.013, 6.987);  // at (6.5, 6.5)
    pb.Square(pb.a, 3, 3, 0.974);
    pb.Square(pb.b, 6.5, 6.5, 0.974);
    pb.Finish();
    struct Case {
        bool extra, missing;
        std::vector<BoundBox> want;
    } cases[] = {{true, false, {onlyB}}, {false, true, {onlyA}}, {true, true, {onlyA, onlyB}}, {false, false, {}}};
    const double tile = 2 * kRes / 2;  // one tile is 0.0508 mm
    for (const Case& k : cases) {
        CompareLayer c = Prepared();
        ASSERT_TRUE(c.SetParam1(pb.a, pb.b, k.extra, k.missing, false));
        ASSERT_EQ(c.vecDiff1.size(), k.want.size()) << k.extra << k.missing;
        EXPECT_TRUE(c.vecDiff2.empty());
        for (std::size_t i = 0; i < k.want.size(); ++i) {
            // Tile centres lie half a tile inside the feature's edges.
            BoundBox inner = k.want[i];
            inner.Extend(-tile / 2);
            EXPECT_TRUE(Near(ClusterBox(c.vecDiff1[i]), inner, tile)) << k.extra << k.missing << " " << i;
        }
    }
    // The second-list flag sends the clusters there instead.
    CompareLayer second = Prepared();
    ASSERT_TRUE(second.SetParam1(pb.a, pb.b, true, true, true));
    EXPECT_TRUE(second.vecDiff1.empty());
    EXPECT_EQ(second.vecDiff2.size(), 2u);
}

// At 1 mm pixels: a difference of one pixel inside the raster is below a
// block and never reported; a 2 x 2 pixel one is.
TEST(CompareLayer, DifferenceSmallerThanABlockIsNotReported) {
    struct Case {
        double side;
        bool reported;
    } cases[] = {{0.5, false}, {1.6, true}};
    for (const Case& k : cases) {
        PairBoard pb;
        // Pixel centres at x.5 with the box from 0.5 to 9.5; the single
        // pixel one sits on the centre of pixel (4, 4), the large one covers
        // the centres of pixels 4 and 5 in both directions.
        const double at = k.side < 1 ? 4.5 + 0.5 : 5.5;
        pb.Square(pb.b, at, at, k.side);
        pb.Finish();
        CompareLayer c = Prepared(2.0);
        ASSERT_TRUE(c.SetParam1(pb.a, pb.b, true, true, false));
        EXPECT_EQ(!c.vecDiff1.empty(), k.reported) << k.side;
    }
}

TEST(CompareLayer, ClipLoopDropsDifferencesOutsideIt) {
    PairBoard pb;
    pb.Square(pb.b, 3, 3, 0.974);
    pb.Square(pb.b, 7, 3, 0.974);
    pb.Finish();
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : RectPoints(BoundBox(0, 5, 0, 10))) loop->AppendVertex(p);
    CompareLayer clipped = Prepared();
    clipped.pClipLoop = loop;
    ASSERT_TRUE(clipped.SetParam1(pb.a, pb.b, true, true, false));
    ASSERT_EQ(clipped.vecDiff1.size(), 1u);
    EXPECT_NEAR(ClusterBox(clipped.vecDiff1[0]).Center().x, 3, 0.06);
    CompareLayer open = Prepared();
    ASSERT_TRUE(open.SetParam1(pb.a, pb.b, true, true, false));
    EXPECT_EQ(open.vecDiff1.size(), 2u);
    loop->Release();
}

// B reaches beyond A's box on the lower left: the raster starts at the
// comparison box, so B's extra square is reported where it is.
TEST(CompareLayer, FeaturesOutsideTheFirstLayersBoxLandInPlace) {
    TestBoard board;
    ZrLayerref* a = board.AddLayer(L"a", LAYER_SIGNAL);
    ZrLayerref* b = board.AddLayer(L"b", LAYER_SIGNAL);
    for (ZrLayerref* l : {a, b}) board.AddPad(l, AcGePoint2d(6, 6), board.Rect(l, 4, 4));
    board.AddPad(b, AcGePoint2d(1, 1.5), board.Rect(b, 0.974, 0.974));
    TestBoard::Refresh(a);
    TestBoard::Refresh(b);
    CompareLayer c = Prepared();
    ASSERT_TRUE(c.SetParam1(a, b, true, true, false));
    ASSERT_EQ(c.vecDiff1.size(), 1u);
    const BoundBox got = ClusterBox(c.vecDiff1[0]);
    EXPECT_NEAR(got.Center().x, 1, 0.03);
    EXPECT_NEAR(got.Center().y, 1.5, 0.03);
    EXPECT_DOUBLE_EQ(c.originX, 0.513);
    EXPECT_DOUBLE_EQ(c.originY, 1.013);
}

// Rendering and marking piece by piece gives the clusters of the whole
// raster, also for differences across piece borders, thin ones of a single
// block, a trace crossing many pieces and a square flush with the raster's
// top right corner, at several windows and in each mode.
TEST(CompareLayer, PiecesGiveTheClustersOfTheWholeRaster) {
    PairBoard pb;
    // At 0.0254 mm pixels from the origin 0.5 a 64 pixel piece ends at
    // 0.5 + 1.6256 k mm: these straddle the borders at 2.1256 and 3.7512.
    pb.Square(pb.b, 2.1256, 2.1256, 0.3);
    pb.Square(pb.a, 3.7512, 5.0, 0.41);
    pb.Square(pb.b, 5.0, 3.7512, 0.0762);  // 3 pixels: about one block
    pb.board.AddLine(pb.b, AcGePoint2d(1.2, 7.0), AcGePoint2d(8.4, 7.3), 0.2);
    pb.board.AddLine(pb.a, AcGePoint2d(6.2, 1.5), AcGePoint2d(6.3, 8.6), 0.15);
    // One pixel row and one pixel column just below and left of a border
    // (pixel centres 2.1129), where a block must look across the border.
    pb.board.AddLine(pb.b, AcGePoint2d(4.4, 2.1129), AcGePoint2d(5.6, 2.1129), 0.03);
    pb.board.AddLine(pb.b, AcGePoint2d(2.1129, 5.6), AcGePoint2d(2.1129, 6.4), 0.03);
    // Starting 2.4 pixels above a border: wide windows from below reach it.
    pb.Square(pb.b, 7.5, 2.3366, 0.3);
    // Flush with the raster's right and top edges (the corner pads' box).
    pb.Square(pb.a, 9.35, 5.0, 0.3);
    pb.Square(pb.b, 5.0, 9.35, 0.3);
    pb.Finish();
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : RectPoints(BoundBox(0, 10, 0, 8.0))) loop->AppendVertex(p);
    struct Case {
        double res, tol;
        bool extra, missing;
        int side;
        bool clip;
    } cases[] = {
        {kRes, kRes, true, true, 64, false},     {kRes, kRes, true, true, 100, false},
        {kRes, 3 * kRes, true, true, 64, false}, {kRes, 3 * kRes, false, true, 48, true},
        {kRes, kRes, true, false, 50, true},     {2 * kRes, kRes, true, true, 42, false},
    };
    for (const Case& k : cases) {
        auto run = [&](int side) {
            CompareLayer c;
            c.SetCompareTolResolution1(k.res, k.tol);
            c.tileSide = side;
            c.pClipLoop = k.clip ? loop : nullptr;
            EXPECT_TRUE(c.SetParam1(pb.a, pb.b, k.extra, k.missing, false));
            return c.vecDiff1;
        };
        const std::vector<CompareLayer::Cluster> whole = run(1 << 20);
        const std::vector<CompareLayer::Cluster> pieces = run(k.side);
        const std::string label = std::to_string(k.tol / k.res) + " " + std::to_string(k.side);
        ASSERT_FALSE(whole.empty()) << label;
        ASSERT_EQ(pieces.size(), whole.size()) << label;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(pieces[i].size(), whole[i].size()) << label << " cluster " << i;
            for (std::size_t j = 0; j < whole[i].size(); ++j) {
                EXPECT_DOUBLE_EQ(pieces[i][j].x, whole[i][j].x) << label;
                EXPECT_DOUBLE_EQ(pieces[i][j].y, whole[i][j].y) << label;
            }
        }
    }
    loop->Release();
}

// SetParam builds its comparison layer from B's pads (less the excluded
// ones), isolated traces and negatives, and reports what it has and A lacks.
TEST(CompareLayer, SetParamComparesAgainstPadsTracesAndNegatives) {
    PairBoard pb;
    ZrFlash* extraPad = pb.board.AddRoundPad(pb.b, AcGePoint2d(3, 7), 0.974);
    ZrSeg* wire = pb.board.AddLine(pb.b, AcGePoint2d(6, 2), AcGePoint2d(8, 2), 0.3);
    pb.board.AddLine(pb.b, AcGePoint2d(2, 4), AcGePoint2d(8, 4), 0.3);  // a plain trace: left out
    Attribute* table = Attribute::Create();
    table->SetValue("bool_aloneWire", ZrVariant::FromInt(0));  // presence counts
    wire->SetObjectAttribute(table);
    pb.Finish();

    CompareLayer c;
    c.SetCompareTolResolution(kRes, kRes, kRes);
    ASSERT_TRUE(c.SetParam(pb.a, pb.b));
    ASSERT_EQ(c.vecDiff1.size(), 2u);  // the extra pad and the isolated trace, not the plain trace
    for (const AcGePoint2d& p : AllPoints(c.vecDiff1)) EXPECT_GT(std::fabs(p.y - 4), 0.3) << p.x << " " << p.y;

    // Every pad excluded: only the isolated trace is left.
    std::vector<ZrEntity*> pads;
    for (ZrEntity* e : TestBoard::Entities(pb.b))
        if (e->GetEntityType() == ENTITY_FLASH) pads.push_back(e);
    c.SetDeleteEnts(pads);
    ASSERT_TRUE(c.SetParam(pb.a, pb.b));
    ASSERT_EQ(c.vecDiff1.size(), 1u);
    EXPECT_NEAR(ClusterBox(c.vecDiff1[0]).Center().x, 7, 0.05);

    // Without the trace nothing is left to compare.
    wire->SetObjectAttribute(nullptr);
    table->Release();
    CompareLayer none;
    none.SetCompareTolResolution(kRes, kRes, kRes);
    none.SetDeleteEnts(pads);
    none.vecDiff1.push_back({AcGePoint2d(1, 1)});
    EXPECT_FALSE(none.SetParam(pb.a, pb.b));
    EXPECT_TRUE(none.vecDiff1.empty());
    EXPECT_FALSE(none.SetParam(nullptr, pb.b));
    EXPECT_FALSE(none.SetCompareAndOriLayer(pb.a, nullptr));
    (void)extraPad;
}

// Surfaces that B has and A lacks go to the second list, compared at the
// surface tolerance; pads stay in the first.
TEST(CompareLayer, SetParamComparesSurfacesIntoTheSecondList) {
    PairBoard pb;
    pb.board.AddRectRegion(pb.b, BoundBox(2, 4, 5, 7));
    pb.board.AddRoundPad(pb.b, AcGePoint2d(7, 3), 0.974);
    pb.Finish();

    CompareLayer c;
    c.SetCompareTolResolution(4 * kRes, kRes, kRes);
    ASSERT_TRUE(c.SetParam(pb.a, pb.b));
    ASSERT_EQ(c.vecDiff1.size(), 1u);  // the pad
    EXPECT_NEAR(ClusterBox(c.vecDiff1[0]).Center().x, 7, 0.1);
    ASSERT_EQ(c.vecDiff2.size(), 1u);  // the surface
    const BoundBox surf = ClusterBox(c.vecDiff2[0]);
    EXPECT_TRUE(Near(surf, BoundBox(2, 4, 5, 7), 0.3)) << surf.minx << " " << surf.maxx << " " << surf.miny;

    // A surface alone is enough to compare; one that A has too is no difference.
    PairBoard same;
    for (ZrLayerref* l : {same.a, same.b}) same.board.AddRectRegion(l, BoundBox(2, 4, 5, 7));
    same.Finish();
    CompareLayer d;
    d.SetCompareTolResolution(4 * kRes, kRes, kRes);
    std::vector<ZrEntity*> pads;
    for (ZrEntity* e : TestBoard::Entities(same.b))
        if (e->GetEntityType() == ENTITY_FLASH) pads.push_back(e);
    d.SetDeleteEnts(pads);
    ASSERT_TRUE(d.SetParam(same.a, same.b));
    EXPECT_TRUE(d.vecDiff1.empty());
    EXPECT_TRUE(d.vecDiff2.empty());
}

TEST(CompareLayer, EmptyLayerOrNoResolutionFails) {
    TestBoard board;
    ZrLayerref* a = board.AddLayer(L"a", LAYER_SIGNAL);
    ZrLayerref* empty = board.AddLayer(L"e", LAYER_SIGNAL);
    board.AddRoundPad(a, AcGePoint2d(1, 1), 1);
    TestBoard::Refresh(a);
    CompareLayer c = Prepared();
    EXPECT_FALSE(c.SetParam1(a, empty, true, true, false));
    CompareLayer unset;
    EXPECT_FALSE(unset.SetCompareAndOriLayer(a, a));
}

TEST(CompareLayer, RasterBudgetCoarsensLargeBoxes) {
    // 300 x 250 mm at 0.0254 mm pixels fits; 600 x 500 mm does not.
    EXPECT_DOUBLE_EQ(LayerRasterScaleFactor(300, 250, 2 / kRes), 1.0);
    const double f = LayerRasterScaleFactor(600, 500, 2 / kRes);
    EXPECT_LT(f, 1.0);
    const double s = 2 / kRes * f;
    EXPECT_LE((600 * s + 1) * (500 * s + 1), static_cast<double>(kMaxLayerRasterPixels));
    EXPECT_GT(f, 0.45);
    // A very long thin box is held to the side limit.
    const double g = LayerRasterScaleFactor(2000, 1, 2 / kRes);
    EXPECT_LE(2000 * 2 / kRes * g, kMaxLayerRasterSide);
}

TEST(CompareLayer, SaveImageWritesByExtension) {
    const platform::testing::TestTempDir dir("pellora_compare_image");
    std::vector<std::uint8_t> raster(40 * 30, 255);
    for (int i = 0; i < 40 * 10; ++i) raster[i] = 0;
    EXPECT_TRUE(CompareLayer::SaveImage(raster, 40, 30, (dir / "d.png").string()));
    EXPECT_GT(std::filesystem::file_size(dir / "d.png"), 0u);
    EXPECT_FALSE(CompareLayer::SaveImage(raster, 40, 30, (dir / "d.bmp").string()));
    EXPECT_FALSE(CompareLayer::SaveImage(raster, 41, 30, (dir / "e.png").string()));
}

// ---- job layer pairs

struct JobPair {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* copy;
    explicit JobPair(const std::wstring& copyName) {
        board.SetProfile(BoundBox(0, 10, 0, 10));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        copy = board.AddLayer(copyName, LAYER_SIGNAL);
        for (ZrLayerref* l : {gtl, copy}) {
            board.AddPad(l, AcGePoint2d(1, 1), board.Rect(l, 1, 1));
            board.AddPad(l, AcGePoint2d(9, 9), board.Rect(l, 1, 1));
        }
    }
    void Finish() { board.Finish(); }
};

TEST(ZrComapreLayerref, MovedPadGivesBoxesOverBothPositions) {
    JobPair jp(L"gtl_1");
    jp.board.AddRoundPad(jp.gtl, AcGePoint2d(4, 5), 0.8);
    jp.board.AddRoundPad(jp.copy, AcGePoint2d(4.2, 5), 0.8);
    jp.Finish();
    ZrComapreLayerref* cmp = ZrComapreLayerref::Create();
    cmp->pJob = jp.board.job();
    for (int run = 0; run < 2; ++run) {
        cmp->startCompare();
        ASSERT_EQ(cmp->vecLayerPairs.size(), 1u);
        ASSERT_FALSE(cmp->vecResults.empty());
        BoundBox all;
        for (const auto& r : cmp->vecResults) {
            EXPECT_EQ(r.pCopyLayer, jp.copy);
            EXPECT_EQ(r.pLayer, jp.gtl);
            for (const BoundBox& b : r.boxes) {
                EXPECT_NEAR(b.Width(), 2 * 0.0762, 1e-9);
                all.Combine(b);
            }
        }
        // The crescents left and right of the common part: x from 3.6 to 4.6.
        EXPECT_TRUE(Near(all, BoundBox(3.6, 4.6, 4.6, 5.4), 0.1)) << all.minx << " " << all.maxx;
        EXPECT_EQ(cmp->vecResults.size(), 2u);  // one entry per crescent
    }
    cmp->Release();
}

TEST(ZrComapreLayerref, PairsOnlyExactNamesAndReportsInsideTheProfile) {
    struct Case {
        const wchar_t* copyName;
        AcGePoint2d extraAt;
        std::size_t pairs;
        bool reported;
    } cases[] = {
        {L"gtl_1", AcGePoint2d(5, 5), 1, true},
        {L"GTL_1", AcGePoint2d(5, 5), 0, false},  // the name match is exact
        {L"gtl_1", AcGePoint2d(11, 5), 1, false},  // outside the profile
        {L"gtl_2", AcGePoint2d(5, 5), 0, false},
    };
    for (const Case& k : cases) {
        JobPair jp(k.copyName);
        jp.board.AddRoundPad(jp.copy, k.extraAt, 0.8);
        jp.Finish();
        ZrComapreLayerref cmp;
        cmp.pJob = jp.board.job();
        cmp.startCompare();
        EXPECT_EQ(cmp.vecLayerPairs.size(), k.pairs);
        EXPECT_EQ(!cmp.vecResults.empty(), k.reported);
        EXPECT_EQ(cmp.DeleteOutline(jp.gtl), nullptr);
    }
    ZrComapreLayerref noJob;
    noJob.startCompare();
    EXPECT_TRUE(noJob.vecResults.empty());
}

TEST(ZrComapreLayerref, IdenticalCopyGivesNoEntries) {
    JobPair jp(L"gtl_1");
    jp.Finish();
    ZrComapreLayerref cmp;
    cmp.pJob = jp.board.job();
    cmp.startCompare();
    EXPECT_EQ(cmp.vecLayerPairs.size(), 1u);
    EXPECT_TRUE(cmp.vecResults.empty());
}

// ---- polarity

TEST(CheckNegLayer, SameImageInverseAndHalves) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 10, 0, 10));
    ZrLayerref* layer = board.AddLayer(L"l2", LAYER_SIGNAL);
    board.AddRectRegion(layer, BoundBox(0, 10, 0, 10));
    board.AddRectRegion(layer, BoundBox(0, 10, 0, 10))->SetPositive(false);
    board.AddRectRegion(layer, BoundBox(1.17, 6.83, 2.17, 7.83));
    board.AddRoundPad(layer, AcGePoint2d(8, 8), 1.5);
    ZrLayerref* half = board.AddLayer(L"half", LAYER_SIGNAL);
    board.AddRectRegion(half, BoundBox(0, 5, 0, 10));
    ZrLayerref* full = board.AddLayer(L"full", LAYER_SIGNAL);
    board.AddRectRegion(full, BoundBox(0, 10, 0, 10));
    ZrLayerref* empty = board.AddLayer(L"empty", LAYER_SIGNAL);
    board.Finish();
    ZrLayerref* inverse = layer->TransPolar();
    ASSERT_NE(inverse, nullptr);

    CheckNegLayer check;
    EXPECT_DOUBLE_EQ(check.scale, 3.0);
    EXPECT_TRUE(check.SetParam(layer, layer));
    EXPECT_FALSE(check.SetParam(inverse, layer));
    EXPECT_FALSE(check.Failed());
    EXPECT_TRUE(check.SetParam(layer, empty));  // empty reference: nothing rendered
    EXPECT_FALSE(check.SetParam(half, full));   // 450 agree, 450 differ
    EXPECT_FALSE(check.Failed());
    EXPECT_TRUE(check.lpBits1.empty());
    // A null layer is a failure the caller can tell from an inverse.
    EXPECT_FALSE(check.SetParam(nullptr, layer));
    EXPECT_TRUE(check.Failed());
    EXPECT_TRUE(check.SetParam(layer, layer));
    EXPECT_FALSE(check.Failed());
    inverse->Release();
}

// ---- real copper layers

struct RealCopper {
    TestBoard board;
    ZrLayerref* layer = nullptr;
    bool Load(const std::string& path) {
        const bool ok = board.ImportFiles({ZrStringToWString(path)});
        const auto layers = board.step()->GetAllLayerref();
        if (!ok || layers.empty()) return false;
        layer = layers.front();
        TestBoard::Refresh(layer);
        return true;
    }
};

// Pads with no other pad centre within 1.5 mm, so that a move or a deletion
// shows on its own (traces may join them: they only hide part of the change).
void SearchAt(ZrLayerref* layer, AcGePoint2d p, std::vector<ZrEntity*>& out) {
    layer->PointSearchEntity(p, 0.01, out);
}

std::vector<ZrFlash*> LonePads(ZrLayerref* layer) {
    std::vector<ZrFlash*> pads;
    for (ZrEntity* e : TestBoard::Entities(layer))
        if (e->GetEntityType() == ENTITY_FLASH && e->IsPositive()) pads.push_back(static_cast<ZrFlash*>(e));
    std::vector<ZrFlash*> lone;
    for (ZrFlash* p : pads) {
        bool alone = p->GetBoundBox().Width() < 2.5;
        for (ZrFlash* q : pads)
            if (alone && q != p && p->GetPosition().distanceTo(q->GetPosition()) < 1.5) alone = false;
        // Not inside a copper area or under another pad, where a change
        // would not show.
        if (alone) {
            std::vector<ZrEntity*> at;
            SearchAt(layer, p->GetPosition(), at);
            for (ZrEntity* e : at)
                if (e != p && (e->GetEntityType() == ENTITY_SURFACE || e->GetEntityType() == ENTITY_FLASH ||
                               !e->IsPositive()))
                    alone = false;
        }
        if (alone) lone.push_back(p);
    }
    return lone;
}

class RealCompare : public ::testing::TestWithParam<const char*> {};

// A window of a real copper layer around two lone pads, as "w" and its copy
// "w_1" with one pad moved by +0.2 mm in x and the other deleted; the window
// keeps the rasters small.
TEST_P(RealCompare, EditedCopyDiffersAtTheTwoEditedPlaces) {
    const std::string path = std::string(PELLORA_TESTDATA_DIR) + "/" + GetParam();
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "public board data absent";
    RealCopper rc;
    ASSERT_TRUE(rc.Load(path));

    const std::vector<ZrFlash*> lone = LonePads(rc.layer);
    ZrFlash* moved = nullptr;
    ZrFlash* deleted = nullptr;
    for (std::size_t i = 0; i < lone.size() && !moved; ++i)
        for (std::size_t j = i + 1; j < lone.size(); ++j)
            if (lone[i]->GetPosition().distanceTo(lone[j]->GetPosition()) < 30) {
                moved = lone[i];
                deleted = lone[j];
                break;
            }
    if (!moved) GTEST_SKIP() << "no two lone pads near each other";
    BoundBox window = moved->GetBoundBox();
    window.Combine(deleted->GetBoundBox());
    window.Extend(3);
    ZrLayerref* w = rc.board.AddLayer(L"w", LAYER_SIGNAL);
    ZrLayerref* copy = rc.board.AddLayer(L"w_1", LAYER_SIGNAL);
    for (ZrEntity* e : TestBoard::Entities(rc.layer)) {
        if (!window.Contain(e->GetBoundBox())) continue;
        w->AppendEntity(e->Clone());
        if (e == deleted) continue;
        ZrEntity* c = e->Clone();
        if (e == moved) c->Offset(0.2, 0);
        copy->AppendEntity(c);
    }
    TestBoard::Refresh(w);
    TestBoard::Refresh(copy);
    CheckNegLayer neg;
    EXPECT_TRUE(neg.SetParam(w, w));

    BoundBox movedPlace = moved->GetBoundBox();
    movedPlace.maxx += 0.2;
    BoundBox deletedPlace = deleted->GetBoundBox();
    ZrComapreLayerref cmp;
    cmp.pJob = rc.board.job();
    cmp.startCompare();
    ASSERT_EQ(cmp.vecLayerPairs.size(), 1u);
    ASSERT_FALSE(cmp.vecResults.empty());
    movedPlace.Extend(0.1);
    deletedPlace.Extend(0.1);
    BoundBox atMoved, atDeleted;
    for (const auto& r : cmp.vecResults)
        for (const BoundBox& b : r.boxes) {
            if (movedPlace.Contain(b))
                atMoved.Combine(b);
            else if (deletedPlace.Contain(b))
                atDeleted.Combine(b);
            else
                ADD_FAILURE() << "difference elsewhere at " << b.Center().x << " " << b.Center().y;
        }
    EXPECT_TRUE(atMoved.IsValid());
    EXPECT_TRUE(atDeleted.IsValid());
    // The deleted pad shows where no trace covers it: most of its box.
    deletedPlace.Extend(-0.1);
    EXPECT_GT(atDeleted.Area(), 0.25 * deletedPlace.Area());
}

INSTANTIATE_TEST_SUITE_P(PublicBoards, RealCompare,
                         ::testing::Values("gerbv/example/hellboard/hellboard.front.gbr",
                                           "gerbonara/tests/resources/pads/Top.pho"));

}  // namespace
