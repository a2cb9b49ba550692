/*
 * Exercises the search for the smallest gap between copper of different nets, from drawn boards
 * and from stored findings. Drawn layers are refreshed before the analysis, which fills one full
 * list and lists by kind of feature. The later tests load findings from JSON instead and check how
 * the short lists are thinned out.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/tests/core_helpers.h"

namespace {

struct SpaceBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gbl;
    SpaceBoard() {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    }
    // Both layers are refreshed first, as the nets must be known before gaps between them can be
    // judged. The caller owns the returned object and has to release it.
    MinLineSpace* Run() {
        TestBoard::Refresh(gtl);
        TestBoard::Refresh(gbl);
        MinLineSpace* s = MinLineSpace::Create();
        s->pStep = board.step();
        s->AnalyseMinLineSpace();
        return s;
    }
};

TEST(MinLineSpace, SameNetAndTouchingCopperGiveNothing) {
    SpaceBoard b;
    // Same net: two tracks joined by a third.
    b.board.AddLine(b.gtl, {0, 0}, {5, 0}, 0.2);
    b.board.AddLine(b.gtl, {0, 0.35}, {5, 0.35}, 0.2);
    // Without this joint the two tracks would be different nets with a gap of 0.35 - 0.2 = 0.15
    // and would be reported.
    b.board.AddLine(b.gtl, {5, 0}, {5, 0.35}, 0.2);
    // Two touching tracks are one net as well; nothing either.
    b.board.AddLine(b.gtl, {10, 0}, {15, 0}, 0.2);
    b.board.AddLine(b.gtl, {10, 0.2}, {15, 0.2}, 0.2);
    MinLineSpace* s = b.Run();
    EXPECT_TRUE(s->vecResult.empty());
    // With no finding the minimum is -1, so a caller must test for it before comparing with a
    // limit.
    EXPECT_DOUBLE_EQ(s->GetMinSpaceValue(), -1.0);
    EXPECT_TRUE(MarksClear(b.gtl));
    MinLineSpace::Release(s);
}

TEST(MinLineSpace, OneFindingPerLayerAndNetPairWithTheSmallestGap) {
    SpaceBoard b;
    for (ZrLayerref* l : {b.gtl, b.gbl}) {
        b.board.AddLine(l, {0, 0}, {10, 0}, 0.2);
        // Two spots close to the first net: 0.2 and 0.15 apart.
        b.board.AddLine(l, {0, 0.4}, {4, 0.4}, 0.2);
        // At its far end the centre lines are 0.35 apart, and 0.35 - 0.2 = 0.15. It joins the
        // track before it, so both spots belong to one net pair and only the smaller gap counts.
        b.board.AddLine(l, {4, 0.4}, {6, 0.35}, 0.2);
    }
    MinLineSpace* s = b.Run();
    ASSERT_EQ(s->vecResult.size(), 2u);
    for (MinLineSpaceResult* r : s->vecResult) EXPECT_NEAR(r->dDistance, 0.15, 1e-6);
    EXPECT_NE(s->vecResult[0]->pLayer, s->vecResult[1]->pLayer);
    EXPECT_EQ(s->vecSegSeg.size(), 2u);
    EXPECT_TRUE(s->vecSegPad.empty());
    EXPECT_NEAR(s->GetMinSpaceValue(), 0.15, 1e-6);

    // A run after ClearResult gives the same lists.
    s->ClearResult();
    s->AnalyseMinLineSpace();
    EXPECT_EQ(s->vecResult.size(), 2u);
    EXPECT_EQ(s->vecSegSeg.size(), 2u);
    MinLineSpace::Release(s);
}

TEST(MinLineSpace, PadAgainstPourIsMeasuredToTheOutline) {
    SpaceBoard b;
    b.board.AddRectRegion(b.gtl, BoundBox(0, 10, 0, 10));
    // The pad's left side is at 10.5 - 0.3 = 10.2 and the pour ends at 10, hence 0.2. The finding
    // is filed under vecSegPad, so a pour counts with the strokes.
    b.board.AddRoundPad(b.gtl, {10.5, 5}, 0.6);
    MinLineSpace* s = b.Run();
    ASSERT_EQ(s->vecResult.size(), 1u);
    EXPECT_NEAR(s->vecResult[0]->dDistance, 0.2, 1e-6);
    EXPECT_EQ(s->vecSegPad.size(), 1u);
    MinLineSpace::Release(s);
}

TEST(MinLineSpace, InterruptedRunLeavesTheCategoriesEmpty) {
    SpaceBoard b;
    b.board.AddLine(b.gtl, {0, 0}, {10, 0}, 0.2);
    b.board.AddLine(b.gtl, {0, 0.4}, {10, 0.4}, 0.2);
    TestBoard::Refresh(b.gtl);
    MinLineSpace s;
    s.pStep = b.board.step();
    {
        // In force only inside this block, so the checks below look at what the interrupted run
        // left behind.
        Interrupted stop;
        s.AnalyseMinLineSpace();
    }
    EXPECT_TRUE(s.vecSegSeg.empty());
    EXPECT_TRUE(MarksClear(b.gtl));
}

// Numbers are stored as text. The points are the same for every finding, so the distances tested
// below come from "dist" and not from the points.
Json::Value Finding(const char* layer, const char* dist) {
    Json::Value v;
    v["layer"] = layer;
    v["dist"] = dist;
    v["fst"]["x"] = "1.000";
    v["fst"]["y"] = "2.000";
    v["snd"]["x"] = "1.000";
    v["snd"]["y"] = "2.100";
    return v;
}

TEST(MinLineSpace, ReloadAndShortListsOfDistinctValues) {
    SpaceBoard b;
    MinLineSpace s;
    s.pStep = b.board.step();
    Json::Value root;
    for (const char* d : {"0.100", "0.101", "0.200", "0.300", "0.400", "0.500", "0.600"})
        root["segseg"].append(Finding("gtl", d));
    root["segPad"].append(Finding("unknown", "0.1"));
    root["padPad"].append(Finding("gbl", "0.001"));
    s.LoadAutoAuditResult(root);
    // Seven strokes and one pad pair; the finding on the unknown layer is dropped, as no layer of
    // the step has that name.
    EXPECT_EQ(s.vecResult.size(), 8u);
    EXPECT_TRUE(s.vecSegPad.empty());
    std::vector<MinLineSpaceResult*> out;
    s.GetSegSegResult(out);
    std::vector<double> got;
    for (MinLineSpaceResult* r : out) got.push_back(r->dDistance);
    // 0.101 is too close to 0.100 to count as a separate value, and 0.600 falls away because the
    // short list ends at five.
    EXPECT_EQ(got, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(out[0]->pLayer, b.gtl);
    EXPECT_DOUBLE_EQ(out[0]->point2.y, 2.1);
    s.GetPadPadResult(out);
    // The vector still held five entries, so a size of 1 shows that the call replaces its content.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0]->dDistance, 0.001);
}

TEST(MinLineSpace, ShortListKeepsTheNearShortFirst) {
    SpaceBoard b;
    MinLineSpace s;
    s.pStep = b.board.step();
    Json::Value root;
    for (const char* d : {"0.001", "0.002", "0.100", "0.200", "0.300", "0.400", "0.500"})
        root["segseg"].append(Finding("gtl", d));
    s.LoadAutoAuditResult(root);
    std::vector<MinLineSpaceResult*> out;
    s.GetSegSegResult(out);
    std::vector<double> got;
    for (MinLineSpaceResult* r : out) got.push_back(r->dDistance);
    // 0.002 is dropped beside 0.001, and 0.500 would be the sixth value.
    EXPECT_EQ(got, (std::vector<double>{0.001, 0.1, 0.2, 0.3, 0.4}));
}

}  // namespace
