#include <gtest/gtest.h>

#include "auditcore/copper/PadToPadDistance.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestTolerance.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

using pellora_test::kEps;

struct PasteBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gtp;
    PasteBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    }
    // A w x h rectangle pad with its lower left corner at (x, y), on paste
    // and, when asked, on copper.
    void Rect(double x, double y, double w, double h, bool copper = true) {
        board.AddPad(gtp, {x + w / 2, y + h / 2}, board.Rect(gtp, w, h));
        if (copper) board.AddPad(gtl, {x + w / 2, y + h / 2}, board.Rect(gtl, w, h));
    }
    void Circle(double x, double y, double d) {
        board.AddRoundPad(gtp, {x, y}, d);
        board.AddRoundPad(gtl, {x, y}, d);
    }
    static void Limits(PadToPadDistance& p, double v) {
        p.dDiffNetLimit = p.dSameNetLimit = p.dSameCompLimit = p.dDiffCompLimit = v;
    }
};

TEST(PadToPadDistance, PairsOfEqualPadsInARowOrColumn) {
    struct Case {
        const char* name;
        double gap;
        double dx;  // shift of the second pad right and up
        double dw;  // width difference
        bool recorded;
    };
    const Case cases[] = {
        {"side by side", 0.1, 0.0, 0.0, true}, {"shifted in x and y", 0.1, 0.03, 0.0, false},
        {"small shift", 0.1, 0.02, 0.0, true}, {"widths differ", 0.1, 0.0, 0.03, false},
        {"touching", 0.002, 0.0, 0.0, false},  {"beyond the limits", 0.25, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteBoard b;
        b.Rect(5, 5, 0.3, 0.5);
        // The second pad to the right of the first, moved right and up by
        // the shift: in a row while the minimum y values stay within 0.0254.
        b.Rect(5 + 0.3 + c.gap + c.dx, 5 + c.dx, 0.3 + c.dw, 0.5);
        PadToPadDistance p;
        p.pStep = b.board.step();
        PasteBoard::Limits(p, 0.2);
        EXPECT_FALSE(p.StartAnalyze());
        if (!c.recorded) {
            EXPECT_TRUE(p.vecResult.empty());
            continue;
        }
        ASSERT_EQ(p.vecResult.size(), 1u);
        EXPECT_NEAR(p.vecResult[0]->dDistance, c.gap + c.dx, kEps);
        EXPECT_EQ(p.vecResult[0]->pLayer, b.gtp);
        EXPECT_EQ(p.vecResult[0]->pLayer2, b.gtl);
        ASSERT_EQ(p.vecDiffBoardNet.size(), 1u);
        EXPECT_TRUE(p.vecSameBoardNet.empty());
    }
}

TEST(PadToPadDistance, CirclesAreMeasuredAgainstASmallerMargin) {
    PasteBoard b;
    b.Circle(5, 5, 0.4);
    b.Circle(5 + 0.4 + 0.16, 5, 0.4);
    b.Rect(10, 5, 0.4, 0.4);
    b.Rect(10 + 0.4 + 0.16, 5, 0.4, 0.4);
    PadToPadDistance p;
    p.pStep = b.board.step();
    PasteBoard::Limits(p, 0.2);
    p.StartAnalyze();
    ASSERT_EQ(p.vecResult.size(), 1u);
    EXPECT_NEAR(p.vecResult[0]->pShape->GetBoundBox().minx, 10.0, 0.6);
}

TEST(PadToPadDistance, OneRecordPerNetPairWithTheSmallestGapAndRerunsStartEmpty) {
    PasteBoard b;
    // Two pads of one net (joined on paste by a bridge) face a third pad;
    // the upper pad is the nearer one.
    b.Rect(5, 5, 0.3, 0.5);
    b.Rect(5, 6, 0.3, 0.5);
    b.board.AddLine(b.gtp, {5.15, 5.5}, {5.15, 6}, 0.1);
    b.Rect(5.45, 5, 0.3, 0.5);
    b.Rect(5.42, 6, 0.3, 0.5);
    b.board.AddLine(b.gtp, {5.6, 5.5}, {5.6, 6}, 0.1);
    // Outside the profile: no seed, and no pair with it.
    b.Rect(25, 5, 0.3, 0.5);
    b.Rect(25.4, 5, 0.3, 0.5);
    PadToPadDistance p;
    p.pStep = b.board.step();
    PasteBoard::Limits(p, 0.2);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        p.StartAnalyze();
        ASSERT_EQ(p.vecResult.size(), 1u);
        EXPECT_NEAR(p.vecResult[0]->dDistance, 0.12, kEps);
        EXPECT_EQ(p.vecDiffBoardNet.size(), 1u);
    }
}

TEST(PadToPadDistance, SameCopperNetAndMissingCopper) {
    PasteBoard b;
    b.Rect(5, 5, 0.3, 0.5);
    b.Rect(5.4, 5, 0.3, 0.5);
    // The copper pads are joined by a track: one board net.
    b.board.AddLine(b.gtl, {5.15, 5.25}, {5.55, 5.25}, 0.1);
    // A pair with no copper under one pad.
    b.Rect(10, 5, 0.3, 0.5);
    b.Rect(10.4, 5, 0.3, 0.5, false);
    PadToPadDistance p;
    p.pStep = b.board.step();
    PasteBoard::Limits(p, 0.2);
    p.StartAnalyze();
    ASSERT_EQ(p.vecResult.size(), 2u);
    ASSERT_EQ(p.vecSameBoardNet.size(), 1u);
    EXPECT_NEAR(p.vecSameBoardNet[0]->pShape->GetBoundBox().minx, 5.0, 0.5);
    EXPECT_TRUE(p.vecDiffBoardNet.empty());
}

// The older entry points find what the run finds: the whole layer, or the
// gaps around one seed.
TEST(PadToPadDistance, OlderEntryPointsRecordTheSameGaps) {
    PasteBoard b;
    b.Rect(5, 5, 0.3, 0.5);
    b.Rect(5.4, 5, 0.3, 0.5);
    b.Rect(10, 5, 0.3, 0.5);
    b.Rect(10.45, 5, 0.3, 0.5);
    PadToPadDistance p;
    p.pStep = b.board.step();
    PasteBoard::Limits(p, 0.2);
    p.AnalyzePad2Pad(b.gtp, b.gtl);
    ASSERT_EQ(p.vecResult.size(), 2u);
    EXPECT_NEAR(std::min(p.vecResult[0]->dDistance, p.vecResult[1]->dDistance), 0.1, kEps);
    EXPECT_NEAR(std::max(p.vecResult[0]->dDistance, p.vecResult[1]->dDistance), 0.15, kEps);

    PadToPadDistance one;
    one.pStep = b.board.step();
    PasteBoard::Limits(one, 0.2);
    ZrGeoShape* seed = nullptr;
    for (list_head* h = b.gtp->GetGeoShapeHead(), *q = h->next; q != h; q = q->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(q);
        if (shape->GetBoundBox().minx > 9.9 && shape->GetBoundBox().minx < 10.1) seed = shape;
    }
    ASSERT_NE(seed, nullptr);
    one.SeedSearch(b.gtp, b.gtl, seed);
    ASSERT_EQ(one.vecResult.size(), 1u);
    EXPECT_NEAR(one.vecResult[0]->dDistance, 0.15, kEps);
}

TEST(PadSpaceResult, FreshRecordAndPairEquality) {
    PadSpaceResult a;
    EXPECT_EQ(a.dDistance, 1e-8);
    EXPECT_EQ(a.nNetId, 0);
    EXPECT_EQ(a.pShape, nullptr);
    PadSpaceResult b;
    a.nNetId = 3;
    a.nNetId2 = 7;
    b.nNetId = 7;
    b.nNetId2 = 3;
    EXPECT_TRUE(a == &b);
    b.nNetId2 = 4;
    EXPECT_FALSE(a == &b);
    PadToPadDistance p;
    EXPECT_EQ(p.dDiffNetLimit, 0.0);
    EXPECT_EQ(p.dSameCompLimit, 0.0);
}

}  // namespace

namespace {

TEST(PadToPadDistance, OneSideCopiesTheCopperPadsUnderTheOpenings) {
    PasteBoard b;
    b.Rect(5, 5, 0.3, 0.5);
    b.Rect(8, 5, 0.3, 0.5, false);
    // Copper larger than any opening, and a track: neither is copied.
    b.board.AddPad(b.gtl, {12, 12}, b.board.Rect(b.gtl, 1, 1));
    b.board.AddLine(b.gtl, {5.1, 5.1}, {5.2, 5.1}, 0.05);
    PadToPadDistance p;
    p.pStep = b.board.step();
    p.AnalyzeOneSide(b.gtp, b.gtl);
    ZrLayerref* made = b.board.step()->GetLayerrefByName(L"gtp_pad");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLayer()->GetColor(), 65280u);
    const std::vector<ZrEntity*> copies = made->GetAllEntity();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(copies[0]->GetBoundBox().minx, 5.0, kEps);
    EXPECT_EQ(b.board.job()->GetLayer(L"gtp_pad"), made->GetLayer());
}

}  // namespace
