/*
 * Exercises the search for narrow rings, the margin between a mask opening and the pad beneath it.
 * Small synthetic boards are drawn, finished and then searched, either a whole side at a time into
 * a list or at a single point after an init call that names the two layers. The side searches
 * append to the caller's list, so a test that reuses the list must clear it. Expected rings are
 * half the size difference between a concentric opening and pad.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "auditcore/drillmask/SolderMaskRing.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "mask_board.h"

namespace {

// The ring value is compared only when reported is true, so the other rows leave it at 0.
struct RingCase {
    const char* name;
    double opening;  // round opening diameter
    double pad;      // round pad diameter at the same centre
    bool reported;
    double ring;
};

TEST(SolderMaskRing, RingsAtOrBelowTheLowLimit) {
    // An opening of 1.05 over a pad of 1.0 leaves (1.05 - 1.0) / 2 = 0.025, and 1.1 leaves 0.05.
    // In the last row the opening's box has an area of 2.2 x 2.2 = 4.84, a quarter of which is
    // 1.21, more than the pad's 1.0.
    const RingCase cases[] = {
        {"ring 0.025 is reported", 1.05, 1.0, true, 0.025},
        {"ring 0.05 is not", 1.1, 1.0, false, 0},
        {"pad under a quarter of the opening box", 2.2, 1.0, false, 0},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), c.opening);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), c.pad);
        b.board.Finish();
        SolderMaskRing search;
        std::vector<RingInfo> rings;
        search.SearchSolderMaskRingByTopLrf(b.board.step(), rings);
        // Both sides go into one list; the bottom layers are empty, so the count also shows that
        // the bottom search adds nothing.
        search.SearchSolderMaskRingByBottomLrf(b.board.step(), rings);
        ASSERT_EQ(rings.size(), c.reported ? 1u : 0u);
        if (!c.reported) continue;
        EXPECT_NEAR(rings[0].ring, c.ring, 1e-6);
        EXPECT_EQ(rings[0].outerLayer, b.gts);
        EXPECT_EQ(rings[0].innerLayer, b.gtl);
        EXPECT_EQ(rings[0].outerShape->GetSourceEntity(), b.gts->GetAllEntity()[0]);
        EXPECT_EQ(rings[0].innerShape->GetSourceEntity(), b.gtl->GetAllEntity()[0]);
    }
}

TEST(SolderMaskRing, OpeningsThatAreNotExamined) {
    MaskBoard b;
    // Too large: 12 x 12 (both sides above 10) and 4 x 21 (a side above 20),
    // each hugging a pad of its own shape.
    b.board.AddRectOpening(b.gbs, AcGePoint2d(20, 20), 12.04, 12.04);
    // Leaves a ring of (12.04 - 12.0) / 2 = 0.02, the same as the pair that is examined, so size
    // is what keeps this one out.
    b.board.AddRectOpening(b.gbl, AcGePoint2d(20, 20), 12.0, 12.0);
    b.board.AddRectOpening(b.gbs, AcGePoint2d(50, 50), 4.04, 21.04);
    b.board.AddRectOpening(b.gbl, AcGePoint2d(50, 50), 4.0, 21.0);
    // 10 x 20 at the limits is examined.
    b.board.AddRectOpening(b.gbs, AcGePoint2d(80, 30), 10.0, 20.0);
    // Also a ring of 0.02, and the single result expected; the centre at x 80 identifies it.
    b.board.AddRectOpening(b.gbl, AcGePoint2d(80, 30), 9.96, 19.96);
    // An arc opening over a pad.
    b.board.AddArc(b.gbs, AcGePoint2d(10, 80), AcGePoint2d(12, 80), AcGePoint2d(11, 80), true, 1.0);
    b.board.AddRoundPad(b.gbl, AcGePoint2d(11, 80.5), 0.5);
    b.board.Finish();
    SolderMaskRing search;
    std::vector<RingInfo> rings;
    search.SearchSolderMaskRingByBottomLrf(b.board.step(), rings);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].outerShape->GetBoundBox().Center().x, 80, 1e-9);
    EXPECT_NEAR(rings[0].ring, 0.02, 1e-6);
}

TEST(SolderMaskRing, ViaBlockPadsAndAppending) {
    MaskBoard b;
    b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), 1.05);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), 1.0);
    b.board.Finish();
    SolderMaskRing search;
    std::vector<RingInfo> rings;
    search.SearchSolderMaskRingByTopLrf(b.board.step(), rings);
    search.SearchSolderMaskRingByTopLrf(b.board.step(), rings);
    ASSERT_EQ(rings.size(), 2u);  // appended, never cleared
    // The flag sits on the opening's shape and must be set before clear() drops the record that
    // leads to it. The next search then passes the opening over, although its ring of 0.025 has
    // not changed.
    rings[0].outerShape->SetViaBlockPad(true);
    rings.clear();
    search.SearchSolderMaskRingByTopLrf(b.board.step(), rings);
    EXPECT_TRUE(rings.empty());
}

TEST(SolderMaskRing, PointQueryStepsThroughStackedOpenings) {
    MaskBoard b;
    b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), 1.2);
    b.board.AddRectOpening(b.gts, AcGePoint2d(10, 10), 1.6, 1.6);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), 1.0);
    b.board.Finish();
    SolderMaskRing search;
    // Chooses the outer and inner layer for the point queries that follow, so it has to run before
    // the first of them.
    search.SearchSolderMaskRingByPointInit(b.gts, b.gtl);
    RingInfo first, second, third, none;
    ASSERT_EQ(search.SearchSolderMaskRingByPoint(AcGePoint2d(10, 10), first), 0);
    ASSERT_EQ(search.SearchSolderMaskRingByPoint(AcGePoint2d(10, 10), second), 0);
    // The search remembers its place between calls at the same point: with two openings stacked
    // there, the third call comes back to the first.
    ASSERT_EQ(search.SearchSolderMaskRingByPoint(AcGePoint2d(10, 10), third), 0);
    EXPECT_NE(first.outerShape, second.outerShape);
    EXPECT_EQ(first.outerShape, third.outerShape);
    // Which opening comes first is left open, so the pair is compared by smallest and largest:
    // (1.2 - 1.0) / 2 = 0.1 and (1.6 - 1.0) / 2 = 0.3. Both exceed the 0.05 that the side search
    // leaves out.
    const double rings[] = {first.ring, second.ring};
    EXPECT_NEAR(std::min(rings[0], rings[1]), 0.1, 1e-6);
    EXPECT_NEAR(std::max(rings[0], rings[1]), 0.3, 1e-6);
    EXPECT_EQ(first.innerShape->GetSourceEntity(), b.gtl->GetAllEntity()[0]);
    EXPECT_EQ(first.outerLayer, b.gts);
    EXPECT_EQ(search.SearchSolderMaskRingByPoint(AcGePoint2d(40, 40), none), -1);
}

}  // namespace
