/*
 * Checks the drill analysis against results worked out by hand: tool and slot statistics, hole
 * distances, annular rings, hole kinds, holes in pads and holes near the board edge. Tests that
 * need shapes draw them on a small board in memory, call Finish, hand its step to an analyser, set
 * a limit if needed, run one check and read the analyser's public lists. Hole kinds are the
 * exception, since they are written back to the holes. Holes carry a number: 0 component hole, 1
 * non-plated, 2 via, 4 left for the analysis to decide. Repeated runs rebuild their lists, while
 * loading saved results appends.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <clocale>
#include <cmath>
#include <iterator>
#include <vector>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/HoleDistanceEdge.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"

namespace {

// A two-layer board: top and bottom copper, masks, pastes and one drill.
struct Board {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gbl;
    ZrLayerref* gts;
    ZrLayerref* gtp;
    ZrLayerref* drl;
    Board() {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        drl = board.AddDrill(L"drl");
        board.SetProfile(BoundBox(0, 100, 0, 100));
    }
    // Without a layer the track goes on gtl. The wire mark is set on top of AddLine, so a test
    // that means a track must come through here; bare AddLine is used for the strokes of slot
    // outlines.
    ZrSeg* Track(AcGePoint2d a, AcGePoint2d b, double w, ZrLayerref* layer = nullptr) {
        ZrSeg* s = board.AddLine(layer ? layer : gtl, a, b, w);
        s->SetWireSeg(true);
        return s;
    }
};

TEST(DrillStatistics, TablesSlotsAndNonPlatedLayer) {
    Board b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.3, 2);
    // Differs from 0.3 only by rounding noise, so both holes must share one table with two
    // entries.
    b.board.AddHole(b.drl, AcGePoint2d(20, 10), 0.30000000001, 2);
    b.board.AddSlot(b.drl, AcGePoint2d(30, 10), AcGePoint2d(33, 10), 1.0, 0);
    ZrLayerref* npth = b.board.AddDrill(L"drl2", 1, -1, -1);
    b.board.AddHole(npth, AcGePoint2d(40, 40), 0.3);
    // Appears in no table, yet it has to set maxDia to 3.0: the extremes and drlCount cover both
    // layers, and only the hole tables leave the non-plated layer out.
    b.board.AddHole(npth, AcGePoint2d(50, 40), 3.0);
    b.board.AddSlot(npth, AcGePoint2d(60, 40), AcGePoint2d(62, 40), 1.0);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    a.ReAnalyzeGeneral();
    EXPECT_EQ(a.drlLayerCount, 2);
    ASSERT_EQ(a.drlTables.size(), 1u);  // the non-plated layer tabulates no holes
    EXPECT_EQ(a.drlTables[0]->holes.size(), 2u);
    EXPECT_NEAR(a.minDia, 0.3, 1e-9);
    EXPECT_NEAR(a.maxDia, 3.0, 1e-9);
    ASSERT_EQ(a.slotTables.size(), 2u);
    EXPECT_DOUBLE_EQ(a.slotTables[0]->width, 1.0);
    // The length includes the round ends: 3 between the end points plus the width of 1 gives 4,
    // and 4 / 1 is the ratio.
    EXPECT_DOUBLE_EQ(a.slotTables[0]->length, 4.0);
    EXPECT_DOUBLE_EQ(a.slotTables[0]->ratio, 4.0);
    // Steps are rounded up: (4 - 1) / 0.225 is 13.3, so 14 steps plus the first hit make 15.
    EXPECT_EQ(a.slotTables[0]->GetDrlCount(), 15);
    EXPECT_EQ(a.slotCount, 2);
    // 4 holes plus 15 and (3 - 1) / 0.225 -> 9 + 1 hits of the slots.
    EXPECT_EQ(a.drlCount, 4 + 15 + SlotDrillCount(1.0, 3.0));
    // The slots' share alone, 15 + 10 = 25; together with the 4 round holes drlCount is 29.
    EXPECT_EQ(a.TransToSlotDrillCount(), 15 + SlotDrillCount(1.0, 3.0));
    // A second run builds the same tables, not doubled ones.
    a.ReAnalyzeGeneral();
    EXPECT_EQ(a.drlTables.size(), 1u);
    EXPECT_EQ(a.drlTables[0]->holes.size(), 2u);
}

// With width equal to length the tool does not travel, so 0 steps plus 1 give a single hit. Widths
// of 0.003 and 0 are refused: the count still comes back as 1, and only the flag tells it from a
// real single hit.
TEST(DrillStatistics, SlotDrillCountCases) {
    struct Row {
        double width, length;
        int count;
        bool valid;
    };
    const Row rows[] = {{1.0, 4.0, 15, true}, {1.0, 1.0, 1, true}, {0.003, 2.0, 1, false}, {0.0, 2.0, 1, false}};
    for (const Row& r : rows) {
        bool valid = true;
        EXPECT_EQ(SlotDrillCount(r.width, r.length, &valid), r.count) << r.width;
        EXPECT_EQ(valid, r.valid) << r.width;
    }
}

// A slot may also be drawn as its outline. Four strokes closing a box are listed; the same box in
// five strokes is not, nor is one that is too narrow.
TEST(DrillStatistics, OutlineSlotsOfFourStrokes) {
    struct Row {
        double w, h;
        int pieces;
        bool listed;
    };
    // Boxes of the stroked outline with half width 0.1.
    const Row rows[] = {{1.2, 3.2, 4, true}, {1.2, 3.2, 5, false}, {0.35, 3.2, 4, false}};
    for (const Row& r : rows) {
        Board b;
        b.board.AddHole(b.drl, AcGePoint2d(80, 80), 0.5);
        // The stroke centres sit 0.1 inside the box: for w = 1.2 they run from 10.1 to 11.1, so
        // the expected slot width is 1.0, not 1.2.
        const double x0 = 10.1, y0 = 10.1, x1 = 10 + r.w - 0.1, y1 = 10 + r.h - 0.1;
        std::vector<AcGePoint2d> pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        // Splits the bottom stroke at its middle, which keeps the shape and changes only the
        // number of strokes.
        if (r.pieces == 5) pts.insert(pts.begin() + 1, AcGePoint2d((x0 + x1) / 2, y0));
        // The modulus joins the last point to the first, so the outline is closed.
        for (std::size_t i = 0; i < pts.size(); ++i) b.board.AddLine(b.drl, pts[i], pts[(i + 1) % pts.size()], 0.2);
        b.board.Finish();
        DrillAnalyze a;
        a.step = b.board.step();
        a.ReAnalyzeGeneral();
        ASSERT_EQ(a.slotTables.size(), r.listed ? 1u : 0u) << r.w << " " << r.pieces;
        if (r.listed) {
            EXPECT_NEAR(a.slotTables[0]->width, 1.0, 1e-9);
            EXPECT_NEAR(a.slotTables[0]->length, 3.0, 1e-9);
            // An outline slot gets a table but is not counted in slotCount.
            EXPECT_EQ(a.slotCount, 0);
        }
    }
}

// The density is in holes per square metre: 37 holes on 1000 by 1000 mm give 37, and on 1000 by
// 100 mm, a tenth of the area, 370.
TEST(DrillStatistics, HoleDensity) {
    struct Row {
        double side;
        int expected;
    };
    const Row rows[] = {{1000.0, 37}, {100.0, 370}};
    for (const Row& r : rows) {
        TestBoard board;
        ZrLayerref* drl = board.AddDrill(L"drl");
        for (int i = 0; i < 37; ++i) board.AddHole(drl, AcGePoint2d(i * 2.0, 5), 0.3);
        board.SetProfile(BoundBox(0, 1000.0, 0, r.side));
        board.Finish();
        DrillAnalyze a;
        a.step = board.step();
        a.ReAnalyzeGeneral();
        a.GetHoleDensity();
        EXPECT_EQ(a.holeDensity, r.expected);
    }
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    board.AddHole(drl, AcGePoint2d(1, 1), 0.3);
    board.Finish();
    DrillAnalyze a;
    a.step = board.step();
    // Set beforehand so that a call which returns without writing can be told from one that writes
    // 0.
    a.holeDensity = 5;
    a.GetHoleDensity();  // no profile: the old value stays
    EXPECT_EQ(a.holeDensity, 5);
}

// Gaps are measured from rim to rim: 0.55 between centres minus two radii of 0.15 is 0.25. Net and
// hole kind then decide which list a pair goes to.
TEST(HoleDistances, HoleToHoleByNetAndKind) {
    Board b;
    // Two vias of one board net (joined by a track), 0.25 apart.
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.3, 2);
    b.board.AddHole(b.drl, AcGePoint2d(10.55, 10), 0.3, 2);
    // Without this track the two holes would be separate nets and be listed in difNetVia, like the
    // next pair with the same gap.
    b.Track(AcGePoint2d(10, 10), AcGePoint2d(10.55, 10), 0.1);
    // Two vias of different nets, 0.25 apart.
    b.board.AddHole(b.drl, AcGePoint2d(20, 10), 0.3, 2);
    b.board.AddHole(b.drl, AcGePoint2d(20.55, 10), 0.3, 2);
    // A via first, then a component hole of another net 0.3 away: measured
    // with the plug-in limit whichever comes first.
    b.board.AddHole(b.drl, AcGePoint2d(30, 10), 0.3, 2);
    // 0.85 between the centres minus the radii 0.15 and 0.4 leaves 0.3.
    b.board.AddHole(b.drl, AcGePoint2d(30.85, 10), 0.8, 0);
    // Overlapping holes form one net: no finding.
    b.board.AddHole(b.drl, AcGePoint2d(40, 10), 0.3, 2);
    b.board.AddHole(b.drl, AcGePoint2d(40.2, 10), 0.3, 2);
    // One hole with two later neighbours at 0.1 and 0.15.
    b.board.AddHole(b.drl, AcGePoint2d(50, 10), 0.3, 2);
    b.board.AddHole(b.drl, AcGePoint2d(50.4, 10), 0.3, 2);
    // The gap to the hole at (50, 10) is 0.15, against 0.1 for the one at 50.4. Only the nearer
    // neighbour is reported, which is why difNetVia holds two records and not three.
    b.board.AddHole(b.drl, AcGePoint2d(50, 9.55), 0.3, 2);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    a.AnalyzeHoleHoleDistance();
    EXPECT_TRUE(a.sameNetVia.empty());
    ASSERT_EQ(a.difNetVia.size(), 2u);
    // This pair was added after the one with 0.25 and still comes first: the list is ordered by
    // rising distance.
    EXPECT_NEAR(a.difNetVia[0]->dist, 0.1, 1e-9);
    EXPECT_NEAR(a.difNetVia[1]->dist, 0.25, 1e-9);
    ASSERT_EQ(a.plugNet.size(), 1u);
    EXPECT_NEAR(a.plugNet[0]->dist, 0.3, 1e-9);
    EXPECT_NEAR(a.GetMinHoleHoleDistance(), 0.1, 1e-9);
    // Calling it again gives the same lists.
    a.AnalyzeHoleHoleDistance();
    EXPECT_EQ(a.difNetVia.size(), 2u);
    Board empty;
    DrillAnalyze none;
    none.step = empty.board.step();
    // With no pair to measure the answer is 100, which stands for "none found" and is not a
    // distance.
    EXPECT_EQ(none.GetMinHoleHoleDistance(), 100);
}

// Distances run from the hole's rim to the edge of the copper. Of the five holes, the ones at x =
// 10 and x = 80 must give a record.
TEST(HoleDistances, HoleToCopper) {
    Board b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.4, 2);   // via, limit 0.35
    // The rim is at 10.2 and the track's edge at 10.5 - 0.1 = 10.4.
    b.Track(AcGePoint2d(10.5, 5), AcGePoint2d(10.5, 15), 0.2);  // 0.2 away
    b.board.AddHole(b.drl, AcGePoint2d(20, 10), 0.4, 2);
    // Rim and track edge both lie at 20.2, so the gap is 0.
    b.Track(AcGePoint2d(20.3, 5), AcGePoint2d(20.3, 15), 0.2);  // touches: not measured
    b.board.AddHole(b.drl, AcGePoint2d(30, 10), 0.4, 2);
    b.Track(AcGePoint2d(30, 10), AcGePoint2d(30.5, 20), 0.1);  // own net
    // A large pour's edge near a hole is skipped; a small region's is not.
    b.board.AddHole(b.drl, AcGePoint2d(50, 10), 0.4, 2);
    // The edge at 50.5 is 0.3 from the rim at 50.2, within the limit of 0.35, so only the size of
    // the region keeps it out of the list.
    b.board.AddRectRegion(b.gtl, BoundBox(50.5, 70, 0, 40));
    b.board.AddHole(b.drl, AcGePoint2d(80, 10), 0.4, 2);
    // The same 0.3 gap as at the pour, but the region is just 1.5 by 2.
    b.board.AddRectRegion(b.gtl, BoundBox(80.5, 82, 9, 11));
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    a.AnalyzeHoleSegDistance();
    std::vector<double> found;
    for (HoleSegDistResult* r : a.holeSegVia) found.push_back(r->dist);
    ASSERT_GE(found.size(), 2u);
    EXPECT_NEAR(found[0], 0.2, 1e-9);
    EXPECT_NEAR(found[1], 0.3, 1e-9);
    // fst is the point on the hole's rim, so a record of the pour would start at 50 + 0.2.
    for (HoleSegDistResult* r : a.holeSegVia) EXPECT_NE(r->fst.x, 50.2) << "pour edge measured";
    // The copper here is all on the top layer, so the outer list has to match the full one in size
    // and the inner list stays empty.
    EXPECT_EQ(a.outerHoleSegVia.size(), a.holeSegVia.size());
    EXPECT_TRUE(a.innerHoleSegVia.empty());
    const std::size_t first = a.holeSegVia.size();
    a.AnalyzeHoleSegDistance();
    EXPECT_EQ(a.holeSegVia.size(), first);
}

// Without a netlist the check returns false and lists nothing. An empty dipSmd therefore does not
// mean that the distances are fine; the return value has to be read too.
TEST(HoleDistances, ThroughHoleToSmdNeedsANetlist) {
    Board b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 1.0, 0);
    b.board.AddRectOpening(b.gtp, AcGePoint2d(11.2, 10), 0.4, 0.4);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    EXPECT_FALSE(a.AnalyzeDipHoleSmdDistance());
    EXPECT_TRUE(a.dipSmd.empty());
}

// The ring is (pad - hole) / 2: a 0.5 pad gives 0.1 and is filed, a 0.6 pad gives 0.15 and is not.
// A ring equal to the limit of 0.127 is not filed either, so the comparison is strict. In the
// offset row the hole reaches left to 9.85 but the pad only to 9.95, and the ring is reported as
// 0, not as a negative number.
TEST(AnnularRing, RingsAgainstTheLimit) {
    struct Row {
        const char* name;
        double pad;
        double offset;
        bool filed;
        double ring;
    };
    const Row rows[] = {
        {"0.5 pad", 0.5, 0, true, 0.1},
        {"0.6 pad", 0.6, 0, false, 0},
        {"ring equal to the limit", 0.3 + 2 * 0.127, 0, false, 0},
        {"offset pad that touches", 0.5, 0.2, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.3, 2);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(10 + r.offset, 10), r.pad);
        b.board.Finish();
        DrillAnalyze a;
        a.step = b.board.step();
        a.startAnalyzeRingHole();
        ASSERT_EQ(a.ring.size(), r.filed ? 1u : 0u);
        if (r.filed) {
            EXPECT_NEAR(a.ring[0]->dist, r.ring, 1e-9);
            // The hole's attribute 2 files the record in the via list as well as in the common
            // one.
            EXPECT_EQ(a.viaRing.size(), 1u);
        }
    }
}

// A non-plated hole in a pad has a clearance, not a ring: neither a hole
// marked non-plated nor one on a non-plated layer gets a ring record.
TEST(AnnularRing, NonPlatedHolesHaveNoRing) {
    // Plated is the control case: the same hole and pad must give a ring of 0.1, otherwise the
    // empty lists of the other two cases would prove nothing.
    enum Mark { Plated, HoleMark, LayerMark };
    for (Mark m : {Plated, HoleMark, LayerMark}) {
        SCOPED_TRACE(m);
        Board b;
        // For LayerMark the hole itself stays at 2, so the attribute of the layer alone has to
        // suppress the ring.
        b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.3, m == HoleMark ? 1 : 2);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), 0.5);
        if (m == LayerMark) {
            Attribute* table = Attribute::Create();
            table->SetValue("int_DrillLayer_Attri", _variant_t::FromInt(1));
            b.drl->GetLayer()->SetObjectAttribute(table);
        }
        b.board.Finish();
        DrillAnalyze a;
        a.step = b.board.step();
        a.startAnalyzeRingHole();
        ASSERT_EQ(a.ring.size(), m == Plated ? 1u : 0u);
        if (m == Plated) {
            EXPECT_NEAR(a.ring[0]->dist, 0.1, 1e-9);
        }
    }
}

TEST(AnnularRing, PourAndTwoCandidates) {
    Board b;
    // A hole in a pour of its net: measured against the pour's edge.
    b.board.AddHole(b.drl, AcGePoint2d(10.25, 10), 0.3, 2);
    b.board.AddRectRegion(b.gtl, BoundBox(10, 12, 9, 11));
    // Two pads around one hole: the larger ring (0.15) is not below 0.127.
    b.board.AddHole(b.drl, AcGePoint2d(30, 10), 0.3, 2);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(30, 10), 0.5);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(30, 10), 0.6);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    a.startAnalyzeRingHole();
    ASSERT_EQ(a.ring.size(), 1u);
    EXPECT_NEAR(a.ring[0]->dist, 0.1, 1e-9);
    // The rim point facing the pour's edge is 10.25 - 0.15 = 10.1, and the edge at x = 10 leaves
    // the 0.1. It also shows that the record belongs to the first hole and not to the one with two
    // pads.
    EXPECT_NEAR(a.ring[0]->fst.x, 10.1, 1e-9);
}

// A 0.75 mm plated hole in a 1.3 mm square pad (its own ring 0.275) with a
// 1.016 mm track whose ring alone would be 0.133.
TEST(AnnularRing, TrackOnThePadNeverNarrowsTheRing) {
    // The pads' rings are (1.3 - 0.75) / 2 = 0.275 and (2.0 - 0.75) / 2 = 0.625. The track's own
    // 0.133 must not show in a row, wherever the track ends or passes.
    struct Row {
        const char* name;
        AcGePoint2d from, to;  // the track; equal ends: no track
        double pad;
        bool filed;
        double ring;
    };
    const Row rows[] = {
        {"pad alone", {0, 0}, {0, 0}, 1.3, true, 0.275},
        {"track ending at the centre", {10, 10}, {15, 10}, 1.3, true, 0.275},
        {"track ending at the pad edge", {10.65, 10}, {15, 10}, 1.3, true, 0.275},
        {"track passing over the pad", {5, 10}, {15, 10}, 1.3, true, 0.275},
        // A pad whose outline lies beyond the limit: no finding, track or not.
        {"wide pad, track at the centre", {10, 10}, {15, 10}, 2.0, false, 0},
        {"wide pad, track passing over", {5, 10}, {15, 10}, 2.0, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Board b;
        b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.75, 0);
        const double h = r.pad / 2;
        b.board.AddRectRegion(b.gtl, BoundBox(10 - h, 10 + h, 10 - h, 10 + h));
        if (!(r.from == r.to)) b.Track(r.from, r.to, 1.016);
        b.board.Finish();
        DrillAnalyze a;
        a.step = b.board.step();
        // Set before the run, and chosen between the two pads: 0.275 is below it and gets filed,
        // 0.625 is not.
        a.ringLimit = 0.3;
        a.startAnalyzeRingHole();
        ASSERT_EQ(a.ring.size(), r.filed ? 1u : 0u);
        if (r.filed) {
            EXPECT_NEAR(a.ring[0]->dist, r.ring, 1e-6);
            EXPECT_EQ(a.pthRing.size(), 1u);
        }
    }
}

// The layer's kind outweighs the size: kind 3 makes a 0.8 hole a via, kind 1 makes a 0.3 hole
// non-plated. Under kind 0 a 0.5 hole is a via and a 1.2 hole a component hole. At 0.8 the mask
// and the net decide: covered is a via, opened with a track is a component hole, opened without a
// track is non-plated.
TEST(HoleKinds, LayerAttributeAndSize) {
    struct Row {
        int layerKind;  // -1: none
        double dia;
        bool masked;  // opened in the top mask
        bool joined;  // a track of its net on the top layer
        int expected;
    };
    const Row rows[] = {
        {3, 0.8, false, false, 2}, {1, 0.3, false, false, 1}, {0, 0.5, false, false, 2},
        {0, 0.8, false, false, 2}, {0, 0.8, true, true, 0},   {0, 0.8, true, false, 1},
        {0, 1.2, false, false, 0}, {-1, 0.3, false, false, 2},
    };
    for (const Row& r : rows) {
        Board b;
        // With -1 the layer gets no kind at all, which is a different case from kind 0.
        if (r.layerKind >= 0) TestBoard::SetDrillLayerKind(b.drl, r.layerKind);
        // The starting value 4 is none of the expected results, so each of them must have been
        // written by the analysis.
        ZrFlash* hole = b.board.AddHole(b.drl, AcGePoint2d(10, 10), r.dia, 4);
        // The track comes first, so that its net does not start with a pad.
        if (r.joined) b.Track(AcGePoint2d(10, 10), AcGePoint2d(15, 10), 0.2);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), r.dia + 0.4);
        if (r.masked) b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), r.dia + 0.5);
        b.board.Finish();
        DrillAnalyze a;
        a.step = b.board.step();
        a.ReAnalyzeGeneral();
        // The verdict is stored in the board's own hole, so running the statistics changes the
        // model and not just the analyser.
        EXPECT_EQ(hole->GetDrillAttribute(), r.expected) << r.layerKind << " " << r.dia << " " << r.masked;
    }
}

// Many mid-size holes on one board, each classified by its own net: the
// nets walked for the first hole must answer for the others too.
TEST(HoleKinds, MidSizeHolesOnOneBoardEachByItsOwnNet) {
    struct Row {
        bool masked, joined, bottom;  // bottom: the track is on the bottom layer
        int expected;
    };
    const Row rows[] = {{true, true, false, 0},  {true, false, false, 1}, {false, true, false, 2},
                        {true, false, false, 1}, {true, true, true, 0},   {false, false, false, 2}};
    Board b;
    std::vector<ZrFlash*> holes;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // At a spacing of 10, with pads of 1.2 and tracks that run straight up, no two holes touch
        // and each keeps its own net.
        const AcGePoint2d at(10 + 10.0 * i, 10);
        holes.push_back(b.board.AddHole(b.drl, at, 0.8, 4));
        // A track on the bottom counts like one on the top, because the net passes through the
        // hole; the fifth row therefore expects 0.
        if (rows[i].joined) b.Track(at, AcGePoint2d(at.x, 20), 0.2, rows[i].bottom ? b.gbl : b.gtl);
        b.board.AddRoundPad(b.gtl, at, 1.2);
        if (rows[i].masked) b.board.AddRoundOpening(b.gts, at, 1.3);
    }
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    a.ReAnalyzeGeneral();
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(holes[i]->GetDrillAttribute(), rows[i].expected) << i;
}

// A round 0.3 hole comes out as a via, so the square tool of the same size shows that the shape
// outweighs the size.
TEST(HoleKinds, NonCircleToolIsAComponentHole) {
    Board b;
    ZrFlash* hole = b.board.AddPad(b.drl, AcGePoint2d(10, 10), b.board.Rect(b.drl, 0.3, 0.3));
    hole->SetDrillAttribute(4);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    a.ReAnalyzeGeneral();
    EXPECT_EQ(hole->GetDrillAttribute(), 0);
}

// A four-layer board with a blind drill from the top.
struct StackBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* in1;
    ZrLayerref* in2;
    ZrLayerref* gbl;
    ZrLayerref* drl;
    ZrLayerref* blind;
    StackBoard() {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
        in2 = board.AddLayer(L"in2", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        // Reaches from the top copper through both inner layers and stops short of gbl.
        blind = board.AddDrill(L"drl1-3", 1, 3);
    }
};

// HoleThroughSignal goes by the copper around the hole: pads on the top and two inner layers give
// 1, pads on two inner layers alone give 2, and a single inner pad on the through drill gives 0.
TEST(HoleKinds, BlindBuriedAndLaser) {
    StackBoard b;
    ZrFlash* topAndTwoInner = b.board.AddHole(b.blind, AcGePoint2d(10, 10), 0.15, 2);
    for (ZrLayerref* l : {b.gtl, b.in1, b.in2}) b.board.AddRoundPad(l, AcGePoint2d(10, 10), 0.4);
    // 0.169 is already too large for the laser tables, which hold 0.15 alone, but it still gets a
    // blind table of its own.
    ZrFlash* twoInner = b.board.AddHole(b.blind, AcGePoint2d(20, 10), 0.169, 2);
    for (ZrLayerref* l : {b.in1, b.in2}) b.board.AddRoundPad(l, AcGePoint2d(20, 10), 0.4);
    ZrFlash* oneInner = b.board.AddHole(b.drl, AcGePoint2d(30, 10), 0.3, 2);
    b.board.AddRoundPad(b.in1, AcGePoint2d(30, 10), 0.4);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    EXPECT_EQ(a.HoleThroughSignal(topAndTwoInner), 1);
    EXPECT_EQ(a.HoleThroughSignal(twoInner), 2);
    EXPECT_EQ(a.HoleThroughSignal(oneInner), 0);
    // IsBlindHole has not been called yet when blindTables is read below, so the tables must have
    // been filled on the way to this answer.
    EXPECT_TRUE(a.IslaserHole());
    ASSERT_EQ(a.blindTables.size(), 2u);
    ASSERT_EQ(a.laserTables.size(), 1u);
    EXPECT_NEAR(a.laserTables[0]->dia, 0.15, 1e-9);
    // Repeated calls do not list the holes again.
    EXPECT_TRUE(a.IsBlindHole());
    EXPECT_EQ(a.blindTables.size(), 2u);
    EXPECT_EQ(a.blindTables[0]->holes.size(), 1u);
}

// There is a second drill layer with a 0.1 hole, but no copper between top and bottom, and that is
// enough for the answer to be false.
TEST(HoleKinds, NoBlindHolesWithoutInnerLayersOrSecondDrill) {
    Board b;
    ZrLayerref* second = b.board.AddDrill(L"drl2", 3, 1, 2);
    b.board.AddHole(second, AcGePoint2d(5, 5), 0.1);
    b.board.Finish();
    DrillAnalyze a;
    a.step = b.board.step();
    EXPECT_FALSE(a.IsBlindHole());
}

TEST(HoleInPadCheck, CentredOffCentreAndEdgeTouch) {
    Board b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.3, 2);
    // An offset of 0.01 still counts as centred, so the hole goes to centredPadHoles and not to
    // inPads.
    b.board.AddRoundOpening(b.gtp, AcGePoint2d(10.01, 10), 0.5);
    b.board.AddHole(b.drl, AcGePoint2d(20.1, 10), 0.3, 2);
    // An offset of 0.1 is off centre: this is the one hole expected in inPads and, with attribute
    // 2, in viaInPads.
    b.board.AddRoundOpening(b.gtp, AcGePoint2d(20, 10), 0.5);
    // Touching the pad's edge covers well under a tenth of its box.
    b.board.AddHole(b.drl, AcGePoint2d(30.4, 10), 0.3, 0);
    // The pad's right edge at 30.25 meets the hole's left rim at 30.4 - 0.15. The hole is a
    // component hole, so a wrong report would show in pthInPads.
    b.board.AddRectOpening(b.gtp, AcGePoint2d(30, 10), 0.5, 1.2);
    // A big pad is not examined.
    b.board.AddHole(b.drl, AcGePoint2d(40, 10), 0.3, 2);
    b.board.AddRectOpening(b.gtp, AcGePoint2d(40.2, 10), 1.5, 1.5);
    b.board.Finish();
    HoleInPad check;
    check.step = b.board.step();
    check.Analyze();
    EXPECT_EQ(check.centredPadHoles.size(), 1u);
    ASSERT_EQ(check.inPads.size(), 1u);
    EXPECT_EQ(check.viaInPads.size(), 1u);
    EXPECT_TRUE(check.pthInPads.empty());
    check.Analyze();  // a second run gives the same lists
    EXPECT_EQ(check.inPads.size(), 1u);
    EXPECT_EQ(check.centredPadHoles.size(), 1u);
}

TEST(HoleToEdge, LimitsCornersAndStrayStrokes) {
    struct Row {
        double limit;
        std::size_t count;
    };
    const Row rows[] = {{0.5, 1}, {0.2, 0}};
    for (const Row& r : rows) {
        TestBoard board;
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.SetProfile(BoundBox(0, 50, 0, 50));
        board.AddHole(drl, AcGePoint2d(25, 0.5), 0.4);  // 0.3 from the bottom edge
        board.Finish();
        HoleDistanceEdge* edge = HoleDistanceEdge::Create();
        edge->step = board.step();
        edge->limit = r.limit;
        edge->StartAnalyze();
        ASSERT_EQ(edge->results.size(), r.count) << r.limit;
        if (r.count) {
            EXPECT_NEAR(edge->results[0]->dDistance, 0.3, 1e-9);
        }
        // An object from Create is handed back through Release; the one further down lives on the
        // stack.
        HoleDistanceEdge::Release(edge);
    }
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    board.SetProfile(BoundBox(0, 50, 0, 50));
    // Its rim is 0.3 from the left edge and 0.3 from the bottom edge, and each edge gives its own
    // record.
    board.AddHole(drl, AcGePoint2d(0.5, 0.5), 0.4);  // near a corner: two edges
    board.Finish();
    HoleDistanceEdge edge;
    edge.step = board.step();
    edge.limit = 0.5;
    edge.StartAnalyze();
    EXPECT_EQ(edge.results.size(), 2u);
    // A limit of 0 yields no findings, and the run must also drop the two records left from the
    // previous one.
    edge.limit = 0;
    edge.StartAnalyze();
    EXPECT_TRUE(edge.results.empty());
}

TEST(DrillAnalyzeRun, StartAnalyzeFillsEverythingAndInterruptStops) {
    Board b;
    for (int i = 0; i < 20; ++i) b.board.AddHole(b.drl, AcGePoint2d(10 + i * 0.6, 10), 0.3, 2);
    // The track's lower edge at 10.45 is 0.3 above the rims at 10.15: near enough for the via
    // limit of 0.35, yet touching no hole, so the holes stay separate nets.
    b.Track(AcGePoint2d(5, 10.5), AcGePoint2d(30, 10.5), 0.1);
    b.board.Finish();
    DrillAnalyze* a = DrillAnalyze::Create();
    a->step = b.board.step();
    a->StartAnalyze();
    EXPECT_EQ(a->drlCount, 20);
    EXPECT_FALSE(a->difNetVia.empty());
    EXPECT_FALSE(a->holeSegVia.empty());
    EXPECT_EQ(a->outerHoleSegVia.size(), a->holeSegVia.size());
    a->ClearData();
    EXPECT_TRUE(a->outerHoleSegVia.empty());
    EXPECT_TRUE(a->drlTables.empty());
    // The flag belongs to the workspace, not to this analyser, and has to be reset or it would
    // stop later runs too. The lists were cleared just before, so an empty holeSegVia shows that
    // the interrupted run added nothing.
    ZrWorkspace::setInterrupt(true);
    a->AnalyzeHoleSegDistance();
    ZrWorkspace::setInterrupt(false);
    EXPECT_TRUE(a->holeSegVia.empty());
    a->Release();
}

TEST(DrillAnalyzeRun, LoadAutoAuditResultUnderAnyLocale) {
    Board b;
    b.board.Finish();
    // Three records cannot be used: an unknown drill layer, a distance that is no number and an
    // unknown signal layer. Each must be dropped without losing its neighbours. The ring record
    // has no points and is still kept.
    const std::string text = R"({"drlLayer": 1, "drl+slot": 42, "minDia": "0.25", "maxDia": "3.5",
        "slot": {"count": 2, "minWidth": "0.6", "maxLen": "4.25"},
        "holehole": {"sameNetVia": [{"dist": "0.15", "drlLrName": "drl", "fst": {"x": "1.5", "y": "2"},
                                     "snd": {"x": "1.65", "y": "2"}},
                                    {"dist": "0.1", "drlLrName": "nosuch", "fst": {}, "snd": {}},
                                    {"dist": "abc", "drlLrName": "drl", "fst": {}, "snd": {}}]},
        "holeSeg": {"via": [{"dist": "0.2", "drlLrName": "drl", "signLrName": "gtl", "fst": {"x": "1", "y": "1"},
                             "snd": {"x": "1.2", "y": "1"}},
                            {"dist": "0.2", "drlLrName": "drl", "signLrName": "none"}]},
        "ring": [{"dist": "0.05", "drlLrName": "drl", "signLrName": "gbl"}]})";
    Json::Value root;
    Json::Reader().parse(text, root);
    // Under a locale with a decimal comma, strtod would stop at the point and read "0.25" as 0, so
    // the same exact values are expected in each locale.
    auto check = [&](const char*) {
        DrillAnalyze a;
        // Set before loading, because the layer names in the records have to be found on this
        // board.
        a.step = b.board.step();
        a.LoadAutoAuditResult(root);
        EXPECT_EQ(a.drlLayerCount, 1);
        EXPECT_EQ(a.drlCount, 42);
        EXPECT_DOUBLE_EQ(a.minDia, 0.25);
        EXPECT_DOUBLE_EQ(a.maxSlotLen, 4.25);
        ASSERT_EQ(a.sameNetVia.size(), 1u);
        EXPECT_DOUBLE_EQ(a.sameNetVia[0]->dist, 0.15);
        EXPECT_DOUBLE_EQ(a.sameNetVia[0]->fst.x, 1.5);
        EXPECT_EQ(a.holeSegVia.size(), 1u);
        EXPECT_EQ(a.ring.size(), 1u);
        a.LoadAutoAuditResult(root);  // appended
        EXPECT_EQ(a.sameNetVia.size(), 2u);
    };
    check("C");
    // A result of 0 means that no test locale could be used; the direct call above has run by
    // then.
    if (ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, check) == 0) GTEST_SKIP() << "no test locale";
}

TEST(DrillRecords, SpiritAndClone) {
    HoleHoleDistResult r;
    r.fst = AcGePoint2d(1, 1);
    r.snd = AcGePoint2d(2, 1);
    ZrGeoShape* s = r.CreateGeoSpirit();
    ASSERT_TRUE(s && s->GetGeoRef());
    // Both points have y = 1, so the height of the box is nothing but the drawn width of the
    // connecting line.
    EXPECT_NEAR(s->GetBoundBox().Height(), 0.1016, 1e-12);
    s->Release();
    HoleSegDistResult h;
    h.dist = 0.3;
    h.fst = AcGePoint2d(4, 5);
    // The copy belongs to the caller and is freed with delete, unlike the shape above, which goes
    // through Release.
    HoleSegDistResult* c = h.Clone();
    EXPECT_EQ(c->dist, 0.3);
    EXPECT_EQ(c->fst.y, 5);
    delete c;
}

}  // namespace
