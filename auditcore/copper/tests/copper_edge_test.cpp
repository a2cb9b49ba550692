#include <gtest/gtest.h>

#include <json/json.h>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

using pellora_test::kEps;

// A 20 x 10 board with one signal layer.
struct EdgeBoard {
    TestBoard board;
    ZrLayerref* top;
    EdgeBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 10));
        top = board.AddLayer(L"top", LAYER_SIGNAL);
    }
    // Runs a fresh analyser and hands it back (the caller releases it).
    CopperDistanceEdge* Run(ZrLayerref* outline = nullptr, bool skip = false) {
        CopperDistanceEdge* a = CopperDistanceEdge::Create();
        a->pStep = board.step();
        a->pOutlineLayer = outline;
        a->bSkipPadTrack = skip;
        a->StartAnalyze();
        return a;
    }
};

TEST(CopperDistanceEdge, TrackNearProfileGivesOneRecordPerNet) {
    EdgeBoard b;
    // 0.2 wide track whose outline lies 0.1 above the bottom profile edge.
    b.board.AddLine(b.top, {5, 0.2}, {8, 0.2}, 0.2);
    // A second track of the same net, farther away.
    b.board.AddLine(b.top, {8, 0.2}, {8, 0.3}, 0.2);
    CopperDistanceEdge* a = b.Run();
    ASSERT_EQ(a->vecResult.size(), 1u);
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.1, kEps);
    EXPECT_NEAR(a->vecResult[0]->ptEdge.y, 0.0, kEps);
    EXPECT_EQ(a->vecResult[0]->pLayer, b.top);
    EXPECT_TRUE(a->vecTouchLayer.empty());
    a->Release();

    // A track of another net near the left edge: two records, nearest first.
    b.board.AddLine(b.top, {0.15, 4}, {0.15, 6}, 0.2);
    a = b.Run();
    ASSERT_EQ(a->vecResult.size(), 2u);
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.05, kEps);
    EXPECT_NEAR(a->vecResult[1]->dDistance, 0.1, kEps);
    EXPECT_NE(a->vecResult[0]->nNetId, a->vecResult[1]->nNetId);
    a->Release();
}

TEST(CopperDistanceEdge, PoursAreNotMeasuredAndOverlapListsTheLayerOnce) {
    EdgeBoard b;
    b.board.AddRectRegion(b.top, BoundBox(-1, 3, -1, 3));
    CopperDistanceEdge* a = b.Run();
    EXPECT_TRUE(a->vecResult.empty());
    EXPECT_TRUE(a->vecTouchLayer.empty());
    a->Release();

    // A pad over the bottom-left corner touches two profile edges.
    b.board.AddRoundPad(b.top, {10, 0}, 1.0);
    a = b.Run();
    ASSERT_FALSE(a->vecResult.empty());
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.0, kEps);
    ASSERT_EQ(a->vecTouchLayer.size(), 1u);
    EXPECT_EQ(a->vecTouchLayer[0], b.top);
    a->Release();
}

TEST(CopperDistanceEdge, PadsOfCustomSymbolsAreMeasuredPoursAreNot) {
    EdgeBoard b;
    // A pour 0.05 above the bottom edge, and a triangular pad of a custom
    // symbol whose tip lies 0.15 above it.
    b.board.AddRectRegion(b.top, BoundBox(14, 16, 0.05, 1));
    ZrSymbol* triangle = b.board.Custom(b.top, {{-0.5, 0.3}, {0.5, 0.3}, {0, -0.3}});
    b.board.AddPad(b.top, {10, 0.45}, triangle);
    CopperDistanceEdge* a = b.Run();
    ASSERT_EQ(a->vecResult.size(), 1u);
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.15, kEps);
    EXPECT_NEAR(a->vecResult[0]->ptCopper.x, 10.0, kEps);
    EXPECT_NEAR(a->vecResult[0]->ptCopper.y, 0.15, kEps);
    EXPECT_NEAR(a->vecResult[0]->ptEdge.y, 0.0, kEps);
    EXPECT_TRUE(a->vecTouchLayer.empty());
    a->Release();

    // Such a pad over the left edge touches it; skipping pads skips it too.
    b.board.AddPad(b.top, {0, 5}, triangle);
    a = b.Run();
    ASSERT_EQ(a->vecResult.size(), 2u);
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.0, kEps);
    EXPECT_EQ(a->vecTouchLayer.size(), 1u);
    a->Release();
    a = b.Run(nullptr, true);
    EXPECT_TRUE(a->vecResult.empty());
    a->Release();
}

TEST(CopperDistanceEdge, OutlineContoursAreEdgesOnlyWhenClosedAndThin) {
    struct Case {
        const char* name;
        double width;
        bool closed;
        bool edge;
    };
    const Case cases[] = {
        {"thin ring", 0.2, true, true},
        {"wide ring", 1.0, true, false},
        {"open line", 0.2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeBoard b;
        ZrLayerref* gko = b.board.AddLayer(L"gko", LAYER_ROUT);
        // A cut-out ring around (10, 5), 2 mm square.
        const AcGePoint2d p[4] = {{9, 4}, {11, 4}, {11, 6}, {9, 6}};
        for (int i = 0; i < (c.closed ? 4 : 3); ++i) b.board.AddLine(gko, p[i], p[(i + 1) % 4], c.width);
        // Copper 0.15 right of the ring's right side.
        b.board.AddLine(b.top, {11.25, 4.5}, {11.25, 5.5}, 0.1);
        CopperDistanceEdge* a = b.Run(gko);
        if (c.edge) {
            ASSERT_EQ(a->vecResult.size(), 1u);
            EXPECT_NEAR(a->vecResult[0]->dDistance, 0.2, kEps);
        } else {
            EXPECT_TRUE(a->vecResult.empty());
        }
        a->Release();
    }
}

// A closed contour with copper inside it (copper running across it, a pad
// it is drawn through or round, as a component outline on a mechanical
// layer) is a drawing and no edge; a cut-out keeps its true distance, also
// to copper that touches it from one side.
TEST(CopperDistanceEdge, ContoursCopperRunsAcrossAreDrawings) {
    struct Track {
        AcGePoint2d a, b;
    };
    struct Pad {
        AcGePoint2d at;
        double diameter;
    };
    const struct {
        const char* name;
        std::vector<Track> tracks;
        std::vector<Pad> pads;
        int records;  // -1: none at all
        double nearest;
    } cases[] = {
        {"cut-out beside a track", {{{11.25, 4.5}, {11.25, 5.5}}}, {}, 1, 0.2},
        {"track across the contour", {{{8, 5}, {13, 5}}, {{11.25, 4.5}, {11.25, 5.2}}}, {}, -1, 0},
        {"tracks meeting on the contour",
         {{{10, 5}, {9, 5}}, {{9, 5}, {7, 5}}, {{11.25, 4.5}, {11.25, 5.5}}},
         {},
         -1,
         0},
        {"track ending on the cut-out", {{{11, 5}, {12, 5}}}, {}, 1, 0},
        {"outline drawn through a pad", {}, {{{10, 5}, 2.4}}, -1, 0},
        {"outline drawn round a pad", {}, {{{10, 5}, 1.6}}, -1, 0},
        {"pad overlapping the cut-out from outside", {}, {{{11.5, 5}, 1.4}}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeBoard b;
        ZrLayerref* gko = b.board.AddLayer(L"gko", LAYER_ROUT);
        const AcGePoint2d p[4] = {{9, 4}, {11, 4}, {11, 6}, {9, 6}};
        for (int i = 0; i < 4; ++i) b.board.AddLine(gko, p[i], p[(i + 1) % 4], 0.2);
        for (const Track& t : c.tracks) b.board.AddLine(b.top, t.a, t.b, 0.1);
        for (const Pad& p : c.pads) b.board.AddRoundPad(b.top, p.at, p.diameter);
        CopperDistanceEdge* a = b.Run(gko);
        if (c.records < 0) {
            EXPECT_TRUE(a->vecResult.empty());
        } else {
            ASSERT_EQ(a->vecResult.size(), static_cast<std::size_t>(c.records));
            EXPECT_NEAR(a->vecResult[0]->dDistance, c.nearest, kEps);
        }
        a->Release();
    }
}

// A mechanical outline layer with the board's loop and dimension lines that
// cross the board edge, closed arrow heads at their ends on the edge: only
// copper near the real edge is reported, none near the drawing.
TEST(CopperDistanceEdge, DimensionLinesAcrossTheEdgeAreNoEdge) {
    EdgeBoard b;
    ZrLayerref* mech = b.board.AddLayer(L"gm1", LAYER_ROUT);
    const AcGePoint2d loop[4] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) b.board.AddLine(mech, loop[i], loop[(i + 1) % 4], 0.1);
    // A horizontal and a vertical dimension line from outside across the
    // board, each with an arrow head (a closed triangle) on the edge.
    b.board.AddLine(mech, {-4, 5}, {24, 5}, 0.1);
    b.board.AddLine(mech, {12, -4}, {12, 14}, 0.1);
    const AcGePoint2d head[3] = {{0, 5}, {1, 5.4}, {1, 4.6}};
    for (int i = 0; i < 3; ++i) b.board.AddLine(mech, head[i], head[(i + 1) % 3], 0.1);
    // Copper beside the drawn lines inside the board, and one track 0.1 mm
    // from the bottom edge.
    b.board.AddLine(b.top, {4, 5.25}, {8, 5.25}, 0.1);
    b.board.AddLine(b.top, {12.25, 2}, {12.25, 3}, 0.1);
    b.board.AddLine(b.top, {15, 0.15}, {17, 0.15}, 0.1);
    CopperDistanceEdge* a = b.Run(mech);
    ASSERT_EQ(a->vecResult.size(), 1u);
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.1, kEps);
    EXPECT_NEAR(a->vecResult[0]->ptEdge.y, 0.0, kEps);
    a->Release();
}

TEST(CopperDistanceEdge, OutlineCopyOnCopperIsIgnoredAndMarksFollowTheOutline) {
    EdgeBoard b;
    ZrLayerref* gko = b.board.AddLayer(L"gko", LAYER_ROUT);
    const AcGePoint2d p[4] = {{9, 4}, {11, 4}, {11, 6}, {9, 6}};
    for (int i = 0; i < 4; ++i) b.board.AddLine(gko, p[i], p[(i + 1) % 4], 0.1524);
    // The same ring drawn on the copper.
    for (int i = 0; i < 4; ++i) b.board.AddLine(b.top, p[i], p[(i + 1) % 4], 0.1524);
    CopperDistanceEdge* a = b.Run(gko);
    EXPECT_TRUE(a->vecResult.empty());
    a->ClearResult();

    // Against another outline, a ring 0.2 inside, the copper ring is copper
    // again: the marks of the first run do not hide it.
    ZrLayerref* gko2 = b.board.AddLayer(L"gko2", LAYER_ROUT);
    const AcGePoint2d q[4] = {{9.2, 4.2}, {10.8, 4.2}, {10.8, 5.8}, {9.2, 5.8}};
    for (int i = 0; i < 4; ++i) b.board.AddLine(gko2, q[i], q[(i + 1) % 4], 0.1524);
    a->pOutlineLayer = gko2;
    a->StartAnalyze();
    // One record per edge side for the one copper net.
    ASSERT_EQ(a->vecResult.size(), 4u);
    for (const CopperToBoardResult* r : a->vecResult) EXPECT_NEAR(r->dDistance, 0.2 - 0.0762, kEps);
    // Running again after the clear gives the same list, no duplicates.
    a->ClearResult();
    a->pOutlineLayer = gko2;
    a->StartAnalyze();
    EXPECT_EQ(a->vecResult.size(), 4u);
    a->Release();
}

TEST(CopperDistanceEdge, SkipPadTrackMeasuresOnlyOtherFeatures) {
    EdgeBoard b;
    b.board.AddLine(b.top, {5, 0.2}, {8, 0.2}, 0.2);
    b.board.AddRoundPad(b.top, {0.3, 5}, 0.4);
    CopperDistanceEdge* a = b.Run(nullptr, true);
    EXPECT_TRUE(a->vecResult.empty());
    a->Release();
    a = b.Run(nullptr, false);
    EXPECT_EQ(a->vecResult.size(), 2u);
    a->Release();
}

TEST(CopperDistanceEdge, StoredResultsReplaceEarlierOnes) {
    EdgeBoard b;
    ZrLayerref* gko = b.board.AddLayer(L"gko", LAYER_ROUT);
    CopperDistanceEdge* a = CopperDistanceEdge::Create();
    a->pStep = b.board.step();
    Json::Value ok;
    // A passed check as the report file stores it (code page 936): nothing
    // is taken from it, not even its outline layer.
    ok["result"] = WideToJsonText(L"正常");
    ok["gkoLrf"] = "gko";
    ok["valRst"] = Json::Value(Json::arrayValue);
    a->LoadAutoAuditResult(ok);
    EXPECT_TRUE(a->vecResult.empty());
    EXPECT_EQ(a->pOutlineLayer, nullptr);

    Json::Value stored;
    stored["result"] = "fail";
    stored["gkoLrf"] = "gko";
    Json::Value rec;
    rec["signLrName"] = "top";
    rec["dist"] = "0.125";
    rec["fst"]["x"] = "1.000";
    rec["fst"]["y"] = "2.000";
    rec["snd"]["x"] = "1.000";
    rec["snd"]["y"] = "2.125";
    Json::Value unknown = rec;
    unknown["signLrName"] = "nowhere";
    stored["valRst"].append(rec);
    stored["valRst"].append(unknown);
    a->LoadAutoAuditResult(stored);
    a->LoadAutoAuditResult(stored);
    ASSERT_EQ(a->vecResult.size(), 1u);
    EXPECT_EQ(a->pOutlineLayer, gko);
    EXPECT_EQ(a->vecResult[0]->pLayer, b.top);
    EXPECT_NEAR(a->vecResult[0]->dDistance, 0.125, kEps);
    EXPECT_NEAR(a->vecResult[0]->ptCopper.y, 2.125, kEps);
    a->Release();
}

TEST(CopperToBoardResult, DefaultRecordIsZeroed) {
    CopperToBoardResult r;
    EXPECT_EQ(r.pLayer, nullptr);
    EXPECT_EQ(r.dDistance, 0.0);
    EXPECT_EQ(r.nNetId, 0);
}

}  // namespace
