/*
 * Small boards of pads and tracks are built in memory and run through the track-width analyser to
 * pin down which tracks it marks and which apertures it records. A test places its copper, has the
 * layer's shapes refreshed, runs the analyser and then reads the result lists and the mark left on
 * each track. The refresh has to follow the last added feature and come before the run. Two tests
 * drive an analyser of their own instead, one to interrupt a run and one to load stored findings
 * from JSON.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <map>

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrSeg.h"

namespace {

// Holds one signal layer. Run refreshes that layer alone, so a test that adds another must refresh
// it itself. Each call makes a new analyser, which the caller releases once it has read the
// results.
struct WidthBoard {
    TestBoard board;
    ZrLayerref* gtl;
    WidthBoard() { gtl = board.AddLayer(L"gtl", LAYER_SIGNAL); }
    ZrEntity* Track(AcGePoint2d a, AcGePoint2d b, double width, bool pads = true) {
        if (pads) {
            board.AddRoundPad(gtl, a, 1.0);
            board.AddRoundPad(gtl, b, 1.0);
        }
        // Tracks of one width share one aperture.
        ZrSymbol*& symbol = symbols[width];
        // The reference is to the map's own slot, which starts null for a new width, so the
        // assignment keeps the aperture for later tracks of exactly that width.
        if (!symbol) symbol = board.Circle(gtl, width);
        return board.AddLine(gtl, a, b, symbol);
    }
    std::map<double, ZrSymbol*> symbols;
    MinLineWidth* Run() {
        TestBoard::Refresh(gtl);
        MinLineWidth* w = MinLineWidth::Create();
        w->pStep = board.step();
        w->AnalyzeAllLayers();
        return w;
    }
};

// A missing attribute, a missing value and a value other than 1 all count as unmarked.
bool Marked(ZrEntity* e) {
    Attribute* a = e->GetObjectAttribute();
    _variant_t v;
    return a && a->GetValue("bool_aloneWire", v) && v.GetInt32() == 1;
}

// Being marked and being recorded are separate outcomes. The 0.6 track and the stub are marked yet
// add no record, while the track drawn with a rectangular aperture is not even marked.
TEST(MinLineWidth, TracksBetweenValidPadsAreReportedPerRoundAperture) {
    WidthBoard b;
    ZrEntity* first = b.Track({0, 0}, {5, 0}, 0.2);
    ZrEntity* second = b.Track({0, 10}, {5, 10}, 0.2);
    ZrEntity* wide = b.Track({0, 20}, {5, 20}, 0.6);
    ZrEntity* rect = b.board.AddLine(b.gtl, {0, 30}, {5, 30}, b.board.Rect(b.gtl, 0.2, 0.2));
    b.board.AddRoundPad(b.gtl, {0, 30}, 1.0);
    b.board.AddRoundPad(b.gtl, {5, 30}, 1.0);
    // A 0.1 long track between two pads 0.1 apart is marked only.
    ZrEntity* stub = b.Track({0, 40}, {0.1, 40}, 0.04, false);
    b.board.AddRoundPad(b.gtl, {-0.5, 40}, 1.0);
    b.board.AddRoundPad(b.gtl, {0.6, 40}, 1.0);
    MinLineWidth* w = b.Run();
    // The two 0.2 tracks share an aperture and so give one record, with both tracks listed under
    // it.
    ASSERT_EQ(w->vecResult.size(), 1u);
    EXPECT_NEAR(w->vecResult[0]->dWidth, 0.2, 1e-9);
    EXPECT_EQ(w->vecResult[0]->pLayer, b.gtl);
    std::vector<ZrEntity*> same;
    w->GetSameApertEnt(first->GetSymbol(), same);
    EXPECT_EQ(same.size(), 2u);
    EXPECT_TRUE(Marked(first));
    EXPECT_TRUE(Marked(second));
    EXPECT_TRUE(Marked(wide));
    EXPECT_FALSE(Marked(rect));
    EXPECT_FALSE(w->mapApert.count(wide->GetSymbol()));
    EXPECT_TRUE(Marked(stub));
    EXPECT_TRUE(MarksClear(b.gtl));
    w->Release();
}

TEST(MinLineWidth, PaintingAndLonePadsGiveNothing) {
    WidthBoard b;
    // One pad and a track.
    b.board.AddRoundPad(b.gtl, {0, 0}, 1.0);
    // The far end at (5, 0) touches no pad.
    ZrEntity* lone = b.board.AddLine(b.gtl, {0, 0}, {5, 0}, 0.2);
    // Parallel overlapping strokes painting an area between two pads.
    b.board.AddRoundPad(b.gtl, {0, 10}, 1.0);
    b.board.AddRoundPad(b.gtl, {5, 10}, 1.0);
    std::vector<ZrEntity*> paint;
    // Strokes 0.2 wide at a pitch of 0.15 overlap by 0.05. The last lies 0.45 above the pad
    // centres, still within their radius of 0.5, so every stroke runs from pad to pad and only the
    // overlap sets it apart from a track.
    for (int i = 0; i < 4; ++i) paint.push_back(b.board.AddLine(b.gtl, {0, 10 + 0.15 * i}, {5, 10 + 0.15 * i}, 0.2));
    // A pad drawn inside a pour of its net is no valid pad.
    b.board.AddRectRegion(b.gtl, BoundBox(20, 30, 0, 10));
    b.board.AddRoundPad(b.gtl, {22, 5}, 1.0);
    b.board.AddRoundPad(b.gtl, {28, 5}, 1.0);
    ZrEntity* inPour = b.board.AddLine(b.gtl, {22, 5}, {28, 5}, 0.2);
    MinLineWidth* w = b.Run();
    EXPECT_TRUE(w->vecAloneWire.empty());
    EXPECT_FALSE(Marked(lone));
    EXPECT_FALSE(Marked(inPour));
    for (ZrEntity* e : paint) EXPECT_FALSE(Marked(e));
    EXPECT_TRUE(MarksClear(b.gtl));
    w->Release();
}

TEST(MinLineWidth, CrossHatchGivesNothing) {
    WidthBoard b;
    b.board.AddRoundPad(b.gtl, {0, 0}, 1.0);
    b.board.AddRoundPad(b.gtl, {4, 4}, 1.0);
    std::vector<ZrEntity*> hatch;
    // Strokes go in as pairs, so indices 0 and 1 are the borders at 0, and 8 and 9 those at 4. The
    // check below covers 2 to 7, the inner strokes.
    for (int i = 0; i <= 4; ++i) {
        hatch.push_back(b.board.AddLine(b.gtl, {0, double(i)}, {4, double(i)}, 0.2));
        hatch.push_back(b.board.AddLine(b.gtl, {double(i), 0}, {double(i), 4}, 0.2));
    }
    MinLineWidth* w = b.Run();
    // Strokes crossing in their interiors are never conductors; only the
    // border strokes, which meet the others at their ends, can pass.
    for (std::size_t i = 2; i + 2 < hatch.size(); ++i) EXPECT_FALSE(Marked(hatch[i])) << i;
    w->Release();
}

// A stub is dropped only when it is both short and off the 45 degree grid: changing either the
// angle or the length of the first case is enough to keep it.
TEST(MinLineWidth, OffGridStubsAtPadsAreDropped) {
    struct Case {
        double degrees;
        double length;
        bool kept;
    } cases[] = {{30, 0.8, false}, {45, 0.8, true}, {30, 1.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        WidthBoard b;
        const double r = c.degrees * M_PI / 180.0;
        // At 30 degrees and 0.8 long the end is near (0.693, 0.4). The two pads cover 0.2 of the
        // track each, which leaves 0.4 bare between them.
        const AcGePoint2d end(c.length * std::cos(r), c.length * std::sin(r));
        b.board.AddRoundPad(b.gtl, {0, 0}, 0.4);
        b.board.AddRoundPad(b.gtl, end, 0.4);
        ZrEntity* stub = b.board.AddLine(b.gtl, {0, 0}, end, 0.2);
        MinLineWidth* w = b.Run();
        EXPECT_EQ(Marked(stub), c.kept);
        w->Release();
    }
}

// The chain turns at a pad at (5, 0) and at a bare joint at (5, 5), and all three tracks are
// marked. The negative layer repeats the first pad, track and pad, and the count of three shows
// that it adds nothing.
TEST(MinLineWidth, ChainsThroughViasAndNegativeLayers) {
    WidthBoard b;
    b.board.AddRoundPad(b.gtl, {0, 0}, 1.0);
    ZrEntity* a = b.board.AddLine(b.gtl, {0, 0}, {5, 0}, 0.2);
    b.board.AddRoundPad(b.gtl, {5, 0}, 0.6);
    ZrEntity* c = b.board.AddLine(b.gtl, {5, 0}, {5, 5}, 0.2);
    ZrEntity* d = b.board.AddLine(b.gtl, {5, 5}, {10, 5}, 0.2);
    b.board.AddRoundPad(b.gtl, {10, 5}, 1.0);
    ZrLayerref* neg = b.board.AddLayer(L"gbl", LAYER_SIGNAL);
    neg->GetLayer()->SetNegtive(true);
    b.board.AddRoundPad(neg, {0, 0}, 1.0);
    b.board.AddRoundPad(neg, {5, 0}, 1.0);
    ZrEntity* skipped = b.board.AddLine(neg, {0, 0}, {5, 0}, 0.2);
    // Run refreshes only gtl, so this layer needs its own call.
    TestBoard::Refresh(neg);
    MinLineWidth* w = b.Run();
    EXPECT_TRUE(Marked(a));
    EXPECT_TRUE(Marked(c));
    EXPECT_TRUE(Marked(d));
    EXPECT_FALSE(Marked(skipped));
    EXPECT_EQ(w->vecAloneWire.size(), 3u);
    w->Release();
}

// The same track between two pads gives a finding in a full run, so the empty list shows that the
// interruption took hold.
TEST(MinLineWidth, InterruptedRunLeavesNoMarks) {
    WidthBoard b;
    b.Track({0, 0}, {5, 0}, 0.2);
    TestBoard::Refresh(b.gtl);
    MinLineWidth w;
    w.pStep = b.board.step();
    std::vector<ZrLayerref*> layers{b.gtl};
    {
        // Lives for this one call and is gone before the checks.
        Interrupted stop;
        w.AnalyzeAllLayers(layers);
    }
    EXPECT_TRUE(w.vecAloneWire.empty());
    EXPECT_TRUE(MarksClear(b.gtl));
}

Json::Value Pt(double x, double y) {
    Json::Value v;
    v["x"] = x;
    v["y"] = y;
    return v;
}

// Nothing is analysed here: stored records are matched to the board's layer and tracks. The record
// naming an unknown layer is left out, so three records give two results.
TEST(MinLineWidth, ReloadFromStoredFindings) {
    WidthBoard b;
    ZrEntity* t1 = b.Track({0, 0}, {5, 0}, 0.2);
    ZrEntity* t2 = b.Track({0, 10}, {5, 10}, 0.2);
    ZrEntity* t3 = b.Track({0, 20}, {5, 20}, 0.3);
    TestBoard::Refresh(b.gtl);
    Json::Value root;
    Json::Value e1;
    e1["layer"] = "gtl";
    e1["width"] = "0.200";
    e1["fst"] = Pt(0, 0);
    e1["snd"] = Pt(5, 0);
    e1["count"] = 2;
    Json::Value pair;
    pair["fst"] = Pt(0, 0);
    pair["snd"] = Pt(5, 0);
    e1["coord"].append(pair);
    // Appending copied the value, so the same object can be refilled for the second pair.
    pair["fst"] = Pt(0, 10);
    pair["snd"] = Pt(5, 10);
    e1["coord"].append(pair);
    root["arr"].append(e1);
    // Without pairs, a forged count is bounded by the layer's features.
    Json::Value e2 = e1;
    e2.removeMember("coord");
    e2["width"] = "0.300";
    e2["fst"] = Pt(0, 20);
    e2["snd"] = Pt(5, 20);
    e2["count"] = 2000000000;
    root["arr"].append(e2);
    Json::Value e3 = e1;
    e3["layer"] = "nowhere";
    root["arr"].append(e3);
    MinLineWidth w;
    w.pStep = b.board.step();
    w.LoadAutoAuditResult(root);
    ASSERT_EQ(w.vecResult.size(), 2u);
    EXPECT_EQ(w.vecResult[0]->pSymbol, t1->GetSymbol());
    std::vector<ZrEntity*> list;
    w.GetSameApertEnt(t1->GetSymbol(), list);
    // The order counts too: tracks come back in the order of the stored pairs.
    EXPECT_EQ(list, (std::vector<ZrEntity*>{t1, t2}));
    w.GetSameApertEnt(t3->GetSymbol(), list);
    // The layer holds three tracks and their six pads, far below the stored count.
    EXPECT_LE(list.size(), TestBoard::Entities(b.gtl).size());
    EXPECT_FALSE(list.empty());
}

}  // namespace
