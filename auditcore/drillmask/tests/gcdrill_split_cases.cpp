/*
 * Places holes and slots close together or on top of each other and checks how they are sorted
 * into repeated, linked, guide and near holes. RunSplit calls the two analysis passes directly and
 * reduces their lists to counts, so the rows state only numbers. The size cases show that the
 * third decimal of a diameter matters as well as the geometry.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "gcdrill_fixture.h"

namespace {

// The two size members describe the first group only and are 0 when there is no group.
struct Counts {
    std::size_t repeatGroups, repeatSize, linkGroups, linkSize, guides, nears;
};

// Runs the pass for repeated and linked holes and then the one for distances, on the same
// analyzer. The board is finished here, so callers must have drawn everything before the call.
Counts RunSplit(GcBoard& b) {
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    a.AnalyzeLinkRepeatHole(b.drl);
    a.AnalyzeHoleHoleDist(b.drl);
    return Counts{a.repeatHoles.size(), a.repeatHoles.empty() ? 0 : a.repeatHoles[0].size(), a.linkHoles.size(),
                  a.linkHoles.empty() ? 0 : a.linkHoles[0].size(), a.guideHoles.size(), a.nearHoles.size()};
}

TEST(SplitTools, RepeatedHoles) {
    struct Row {
        const char* name;
        std::vector<double> sizes;
        std::size_t groups, size;
    };
    // Coincident holes of one size form a single group however many there are: three holes give
    // one group of 3, not three pairs. Sizes 0.8 and 0.815 in the same place are not a repeat.
    const Row rows[] = {{"two 0.800", {0.8, 0.8}, 1, 2},
                        {"three 0.800 in one group", {0.8, 0.8, 0.8}, 1, 3},
                        {"0.800 and 0.815", {0.8, 0.815}, 0, 0},
                        {"single hole", {0.8}, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GcBoard b;
        for (double s : r.sizes) b.board.AddHole(b.drl, AcGePoint2d(20, 20), s, 0);
        const Counts c = RunSplit(b);
        EXPECT_EQ(c.repeatGroups, r.groups);
        EXPECT_EQ(c.repeatSize, r.size);
        // The counts are unsigned, so a sum of 0 means that each of them is 0; a repeated hole
        // must not show up as linked or near too.
        EXPECT_EQ(c.linkGroups + c.guides + c.nears, 0u);
    }
}

// A 1.0 hole on the slot's end is a guide hole and a 0.8 hole on its centre line is a link. The
// same places with 1.003 and 0.804 give nothing, so the last digit of the tool size alone changes
// the outcome.
TEST(SplitTools, HolesOnSlots) {
    struct Row {
        const char* name;
        double slotWidth, hole;
        AcGePoint2d at;
        std::size_t guides, links;
    };
    // Slot from (20, 20) to (24, 20).
    const Row rows[] = {{"guide hole at the end", 1.2, 1.0, {20, 20}, 1, 0},
                        {"guide tool 1.003", 1.2, 1.003, {20, 20}, 0, 0},
                        {"0.800 on the centre line", 1.0, 0.8, {20.3, 20}, 0, 1},
                        {"0.804 on the centre line", 1.0, 0.804, {20.3, 20}, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GcBoard b;
        b.board.AddSlot(b.drl, AcGePoint2d(20, 20), AcGePoint2d(24, 20), r.slotWidth, 0);
        b.board.AddHole(b.drl, r.at, r.hole, 0);
        const Counts c = RunSplit(b);
        EXPECT_EQ(c.guides, r.guides);
        EXPECT_EQ(c.linkGroups, r.links);
        EXPECT_EQ(c.repeatGroups, 0u);
    }
}

TEST(SplitTools, LinkedAndNearHoles) {
    struct Row {
        const char* name;
        double first, second, centres;
        std::size_t links, nears;
    };
    // Radii 0.4 and 0.3 against centres 0.5 apart overlap, which makes a link. Two 0.8 holes with
    // centres 0.95 apart leave 0.15 and are near; at 1.0 the gap of 0.2 is too wide. In the last
    // row 0.652 is the sum of the radii, so the gap is 0.15 again and only the 0.504 tool size
    // prevents a record.
    const Row rows[] = {{"0.800 and 0.600 overlapping", 0.8, 0.6, 0.5, 1, 0},
                        {"0.800 and 0.601 overlapping", 0.8, 0.601, 0.5, 0, 0},
                        {"edges 0.15 apart", 0.8, 0.8, 0.95, 0, 1},
                        {"edges 0.2 apart", 0.8, 0.8, 1.0, 0, 0},
                        {"near-hole tool 0.504", 0.8, 0.504, 0.652 + 0.15, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GcBoard b;
        b.board.AddHole(b.drl, AcGePoint2d(30, 30), r.first, 0);
        b.board.AddHole(b.drl, AcGePoint2d(30 + r.centres, 30), r.second, 0);
        const Counts c = RunSplit(b);
        EXPECT_EQ(c.linkGroups, r.links);
        if (r.links) {
            EXPECT_EQ(c.linkSize, 2u);
        }
        EXPECT_EQ(c.nears, r.nears);
    }
}

TEST(SplitTools, NearRecordHoldsTheGap) {
    GcBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(30, 30), 0.8, 0);
    b.board.AddHole(b.drl, AcGePoint2d(30.95, 30), 0.8, 0);
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    // The distance pass is called alone here, so it does not depend on the repeat and link pass
    // having run.
    a.AnalyzeHoleHoleDist(b.drl);
    ASSERT_EQ(a.nearHoles.size(), 1u);
    EXPECT_NEAR(a.nearHoles[0]->distance, 0.15, 1e-9);
    EXPECT_EQ(a.nearHoles[0]->layers, std::vector<ZrLayerref*>{b.drl});
    // The two points lie on the facing edges, at x = 30.4 and 30.55, so their distance equals the
    // recorded gap.
    EXPECT_NEAR(a.nearHoles[0]->firstPoint.distanceTo(a.nearHoles[0]->secondPoint), 0.15, 1e-9);
}

}  // namespace
