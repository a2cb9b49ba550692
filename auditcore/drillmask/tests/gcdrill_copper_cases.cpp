/*
 * Measures copper around and beside drilled holes on small boards and checks which result list
 * each finding lands in. Lists are split by hole kind, by outer or inner layer, and by whether the
 * copper is a ring, a segment or an area. Tests that need one family of findings turn the other
 * off through holeRing or holeToCopper before StartAnalyze.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/GcDrillCopperAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/shapes/ZrGeo.h"
#include "gcdrill_fixture.h"

namespace {

TEST(GcDrillCopper, ViaRingAgainstOuterAndInnerLimits) {
    struct Row {
        const char* name;
        double outerLimit, innerLimit;
        std::size_t outer, inner;
    };
    // The ring is (0.46 - 0.3) / 2 = 0.08. It falls short of 0.1016 on both layers in the first
    // row; in the second it is under 0.127 outside but above 0.0508 inside, so only the outer
    // layer reports.
    const Row rows[] = {{"constructor limits", 0.1016, 0.1016, 1, 1}, {"drill check limits", 0.127, 0.0508, 1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GcBoard b;
        ZrLayerref* in2 = b.board.AddLayer(L"in2", LAYER_SIGNAL);
        b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.3, 2);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), 0.46);  // ring 0.08
        b.board.AddRoundPad(in2, AcGePoint2d(10, 10), 0.46);
        b.board.Finish();
        GcDrillCopperAnalyze a;
        a.step = b.board.step();
        a.holeToCopper = false;
        a.ringViaOutLimit = r.outerLimit;
        a.ringViaInLimit = r.innerLimit;
        a.StartAnalyze();
        ASSERT_EQ(a.ringViaOut.size(), r.outer);
        EXPECT_NEAR(a.ringViaOut[0]->distance, 0.08, 1e-9);
        ASSERT_EQ(a.ringViaOut[0]->layers.size(), 2u);
        // The copper layer comes first in the record and the drill layer second.
        EXPECT_EQ(a.ringViaOut[0]->layers[0], b.gtl);
        EXPECT_EQ(a.ringViaOut[0]->layers[1], b.drl);
        EXPECT_EQ(a.ringViaIn.size(), r.inner);
        EXPECT_TRUE(a.ringPthOut.empty());
    }
}

TEST(GcDrillCopper, HoleInsideItsPourHasNoRingRecord) {
    GcBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(20, 20), 0.3, 2);
    // The region covers the hole completely. Without it, the pad's 0.05 ring would be under the
    // default limit of 0.1016 and would be recorded.
    b.board.AddRectRegion(b.gtl, BoundBox(15, 25, 15, 25));
    b.board.AddRoundPad(b.gtl, AcGePoint2d(20, 20), 0.4);  // a 0.05 ring of its own
    b.board.Finish();
    GcDrillCopperAnalyze a;
    a.step = b.board.step();
    a.StartAnalyze();
    EXPECT_TRUE(a.ringViaOut.empty());
}

TEST(GcDrillCopper, HoleToTrackAndArea) {
    struct Row {
        const char* name;
        double gap;        // edge of a 1.0 plated hole to the copper
        bool area;         // a small area instead of a track
        double areaSide;   // side of the area
        int list;          // expected list index, -1 none
    };
    // The hole is plated, so a track goes to list 1 (holeSegPthOut) and a small area to list 7
    // (holeSurfPthOut). Copper that touches the hole gives no record, and neither does a gap of
    // 0.2 or an area with a side of 11.
    const Row rows[] = {{"track 0.15 away", 0.15, false, 0, 1},
                        {"track touching", 0.0, false, 0, -1},
                        {"track beyond the limit", 0.2, false, 0, -1},
                        {"small area", 0.15, true, 2, 7},
                        {"large area", 0.15, true, 11, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GcBoard b;
        b.board.AddHole(b.drl, AcGePoint2d(50, 50), 1.0, 0);
        // The pad is exactly as large as the hole, so it adds no copper beyond the hole's edge and
        // the gap stays as given.
        b.board.AddRoundPad(b.gtl, AcGePoint2d(50, 50), 1.0);
        // The hole's edge is at 50 + 0.5. The track is 0.2 wide, so its centre line is moved out
        // by 0.1: for a gap of 0.15 the copper starts at 50.65 and the line runs at 50.75.
        const double x = 50.5 + r.gap;
        if (r.area)
            b.board.AddRectRegion(b.gtl, BoundBox(x, x + r.areaSide, 49, 49 + r.areaSide));
        else
            b.Track(b.gtl, AcGePoint2d(x + 0.1, 45), AcGePoint2d(x + 0.1, 55), 0.2);
        b.board.Finish();
        GcDrillCopperAnalyze a;
        a.step = b.board.step();
        a.holeRing = false;
        a.StartAnalyze();
        // The order here gives the indices used in the rows' list column, so the two must change
        // together.
        const std::vector<DistResult*>* lists[] = {&a.holeSegViaOut, &a.holeSegPthOut, &a.holeSegNpthOut,
                                                   &a.holeSegViaIn,  &a.holeSegPthIn,  &a.holeSegNpthIn,
                                                   &a.holeSurfViaOut, &a.holeSurfPthOut, &a.holeSurfNpthOut};
        // All nine lists are checked, so a finding filed under the wrong kind or layer fails too.
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(lists[i]->size(), i == r.list ? 1u : 0u) << "list " << i;
            if (i == r.list && !lists[i]->empty()) {
                EXPECT_NEAR((*lists[i])[0]->distance, r.gap, 1e-6);
            }
        }
    }
}

TEST(GcDrillCopper, NonPlatedHoleBesideAnOpenedPad) {
    for (bool opening : {true, false}) {
        SCOPED_TRACE(opening);
        GcBoard b;
        b.board.AddHole(b.drl, AcGePoint2d(30, 30), 1.0, 1);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(30.7, 30), 0.2);  // edge 0.1 from the hole
        // The 0.3 opening covers the whole 0.2 pad, and that alone removes the record; without it
        // the same pad is reported as copper near a non-plated hole.
        if (opening) b.board.AddRoundOpening(b.gts, AcGePoint2d(30.7, 30), 0.3);
        b.board.Finish();
        GcDrillCopperAnalyze a;
        a.step = b.board.step();
        a.StartAnalyze();
        EXPECT_EQ(a.holeSegNpthOut.size(), opening ? 0u : 1u);
    }
}

TEST(GcDrillCopper, KindOfHolesWithoutSettledAttribute) {
    struct Row {
        double dia;
        int kind;
    };
    // With attribute 4 the size decides: 0.50 still counts as kind 2, anything larger in these
    // rows as kind 0.
    const Row rows[] = {{0.51, 0}, {0.50, 2}};
    for (const Row& r : rows) {
        GcBoard b;
        b.board.AddHole(b.drl, AcGePoint2d(30, 30), r.dia, 4);
        b.board.Finish();
        GcDrillCopperAnalyze a;
        // The board has a single hole, so the link after the list head is that hole's shape.
        ZrGeoShape* hole = ZrGeoShape::FromLink(b.drl->GetGeoShapeHead()->next);
        EXPECT_EQ(a.PlugHoleCheck(hole), r.kind) << r.dia;
    }
}

}  // namespace
