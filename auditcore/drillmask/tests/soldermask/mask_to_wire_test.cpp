/*
 * Checks the search for tracks that run too close to a mask opening of another net. One board
 * layout serves the tests: a track at a chosen gap that may be reported, and two decoys that must
 * not be. The check takes a finished step, a distance limit and a result list, for both sides at
 * once or for one side. Results are appended, which the side tests rely on when they share a list
 * over several calls.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/SolderMaskToWire.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "mask_board.h"

namespace {

// A 1.0 round opening over its own 1.0 pad, a track whose edge lies `gap`
// from the opening, and a track crossing the opening on the same side.
struct WireBoard : MaskBoard {
    // The opening's right edge is at 10 + 0.5 = 10.5 and the track is 0.2 wide, so its centre sits
    // 0.1 beyond the gap. For a gap of 0.08 the centre is at 10.68 and the near edge at 10.58.
    explicit WireBoard(double gap, bool bottom = false) {
        ZrLayerref* mask = bottom ? gbs : gts;
        ZrLayerref* signal = bottom ? gbl : gtl;
        board.AddRoundOpening(mask, AcGePoint2d(10, 10), 1.0);
        board.AddRoundPad(signal, AcGePoint2d(10, 10), 1.0);
        board.AddLine(signal, AcGePoint2d(10.5 + gap + 0.1, 5), AcGePoint2d(10.5 + gap + 0.1, 15), 0.2);
        // A far opening over a crossing track: that net touches, never reported.
        board.AddRoundOpening(mask, AcGePoint2d(50, 50), 1.0);
        board.AddLine(signal, AcGePoint2d(45, 50), AcGePoint2d(55, 50), 0.2);
        // Non-pad openings are never examined.
        board.AddRectRegion(mask, BoundBox(70, 72, 70, 72));
        // The near edge is at 72.05 - 0.01 = 72.04, only 0.04 from the region. That is inside each
        // limit used below, so a result here would mean the region was examined.
        board.AddLine(signal, AcGePoint2d(72.05, 60), AcGePoint2d(72.05, 80), 0.02);
        board.Finish();
    }
};

struct WireCase {
    const char* name;
    double gap;
    double limit;
    bool reported;
};

TEST(SolderMaskToWire, NearestOtherNetWithinTheLimit) {
    // The last row fixes the limit as inclusive: a gap equal to it is reported.
    const WireCase cases[] = {
        {"0.08 within 0.1", 0.08, 0.1, true},
        {"0.08 beyond 0.05", 0.08, 0.05, false},
        {"exactly at the limit", 0.08, 0.08, true},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        WireBoard b(c.gap);
        SolderMaskToWire* check = SolderMaskToWire::Create();
        std::vector<SolderMaskToWireResult> results;
        check->CheckCircuit(b.board.step(), c.limit, results);
        check->Release();
        ASSERT_EQ(results.size(), c.reported ? 1u : 0u);
        if (!c.reported) continue;
        const SolderMaskToWireResult& r = results[0];
        EXPECT_NEAR(r.distance, c.gap, 1e-6);
        EXPECT_EQ(r.maskLayer, b.gts);
        EXPECT_EQ(r.signalLayer, b.gtl);
        // Entity 0 is the pad under the opening and entity 1 the near track, following the order
        // in which WireBoard adds them.
        EXPECT_EQ(r.signalShape->GetSourceEntity(), b.gtl->GetAllEntity()[1]);
        EXPECT_EQ(r.signalNetId, r.signalShape->GetNetId());
        EXPECT_EQ(r.maskNetId, r.maskShape->GetNetId());
        EXPECT_NEAR(r.maskPoint.distanceTo(r.signalPoint), c.gap, 1e-6);
    }
}

TEST(SolderMaskToWire, SideEntryPoints) {
    WireBoard top(0.08);
    WireBoard bottom(0.08, true);
    SolderMaskToWire check;
    std::vector<SolderMaskToWireResult> results;
    // Asking for the side without shapes must leave the list empty, which shows that the entry
    // points do not look at each other's layers.
    check.CheckCircuitForBottom(top.board.step(), 0.1, results);
    EXPECT_TRUE(results.empty());
    check.CheckCircuitForTop(top.board.step(), 0.1, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].maskLayer, top.gts);
    check.CheckCircuitForTop(bottom.board.step(), 0.1, results);
    // Still one result: the top entry point adds nothing for a board drawn on the bottom, and the
    // earlier result is kept.
    EXPECT_EQ(results.size(), 1u);
    check.CheckCircuitForBottom(bottom.board.step(), 0.1, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].maskLayer, bottom.gbs);
}

}  // namespace
