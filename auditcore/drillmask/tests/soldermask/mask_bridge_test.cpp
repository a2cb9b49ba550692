/*
 * Runs the bridge and coverage passes of SoldMaskCheck on small boards whose gaps are set by exact
 * coordinates. Cases build a fresh MaskBoard, add a distant via, place openings and copper, and
 * call Finish before the check starts, through RunPasses or by hand in the last test. Findings are
 * read from the check's typed lists and, in some tests, also from its results map, which is keyed
 * by display name. The gap tables put values on both sides of a limit, so a limit that moves past
 * one of them changes a count.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/SoldMaskCheck.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"
#include "mask_board.h"

namespace {

enum class Pass { Bridge, CoverageOnly };

// Only the bridge and coverage passes; the bridge pass when asked.
void RunPasses(SoldMaskCheck& check, MaskBoard& b, Pass pass) {
    // These switches are set explicitly, so the findings do not depend on their defaults. The step
    // must be assigned before StartCheck, which takes no arguments.
    check.param.missMaskCheck = false;
    check.param.missRoutCheck = false;
    check.param.maskRingCheck = false;
    check.param.coverageCheck = true;
    check.param.bridgeCheck = pass == Pass::Bridge;
    check.step = b.board.step();
    check.StartCheck();
}

// A via far away so the board has a main drill layer.
void AddDrill(MaskBoard& b) { b.board.AddHole(b.drl, AcGePoint2d(90, 90), 0.3, 2); }

// A gap of 0.03 is reported and one of 0.06 is not, with or without the bridge pass.
TEST(SolderMaskCoverage, TraceNearAnOpening) {
    struct Case {
        const char* name;
        double gap;
        size_t records;
    };
    const Case cases[] = {{"0.03 away", 0.03, 1}, {"0.06 away", 0.06, 0}};
    for (Pass pass : {Pass::Bridge, Pass::CoverageOnly}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pass == Pass::Bridge ? " (bridge pass)" : " (coverage pass)"));
            MaskBoard b;
            AddDrill(b);
            b.board.AddRoundOpening(b.gts, AcGePoint2d(10, 10), 1.0);
            b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 10), 0.8);  // own pad inside: never reported
            // The trace is 0.1 wide, so its left edge lies 0.05 before its centre line. For the
            // first case that is 10.58 - 0.05 = 10.53, or 0.03 from the opening's edge at 10.5.
            b.board.AddLine(b.gtl, AcGePoint2d(10.55 + c.gap, 5), AcGePoint2d(10.55 + c.gap, 15), 0.1);
            // A surface opening near the same trace on the bottom.
            b.board.AddRectRegion(b.gbs, BoundBox(20, 22, 20, 22));
            // The surface ends at x = 22 and the trace's edge sits at 22 + gap, so both sides of
            // the board must measure the same distance.
            b.board.AddLine(b.gbl, AcGePoint2d(22.05 + c.gap, 15), AcGePoint2d(22.05 + c.gap, 25), 0.1);
            b.board.Finish();
            SoldMaskCheck check;
            RunPasses(check, b, pass);
            // One record is due for the top side and one for the bottom, hence the factor 2.
            ASSERT_EQ(check.coverage.size(), 2 * c.records);
            for (const SolderMaskToWireResult& r : check.coverage) {
                EXPECT_NEAR(r.distance, c.gap, 1e-6);
                // The source entity must be a segment, which shows that the trace was reported and
                // not the pad.
                EXPECT_EQ(r.signalShape->GetSourceEntity()->GetEntityType(), ENTITY_SEG);
            }
            EXPECT_EQ(check.results.at(L"Coverage（盖线）").size(), 2 * c.records);
        }
    }
}

// Here the trace overlaps the opening instead of passing beside it. A record is due only when the
// bridge pass is off and a pad shares the opening; the other three combinations stay silent.
TEST(SolderMaskCoverage, TouchingTraces) {
    struct Case {
        const char* name;
        Pass pass;
        bool withPad;
        size_t records;
    };
    const Case cases[] = {
        {"bridge pass, pad and trace", Pass::Bridge, true, 0},
        {"bridge pass, trace alone", Pass::Bridge, false, 0},
        {"coverage pass, pad and trace", Pass::CoverageOnly, true, 1},
        {"coverage pass, trace alone", Pass::CoverageOnly, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        AddDrill(b);
        b.board.AddRectOpening(b.gts, AcGePoint2d(10, 10), 2.0, 2.0);
        // The pad spans x 9.2 to 9.8, inside the opening's 9 to 11 and clear of the trace, which
        // starts at 10.6.
        if (c.withPad) b.board.AddRoundPad(b.gtl, AcGePoint2d(9.5, 10), 0.6);
        b.board.AddLine(b.gtl, AcGePoint2d(10.6, 10), AcGePoint2d(15, 10), 0.2);  // enters the opening
        b.board.Finish();
        SoldMaskCheck check;
        RunPasses(check, b, c.pass);
        EXPECT_EQ(check.coverage.size(), c.records);
        if (c.records) {
            // The trace lies partly inside the opening, so the distance is zero rather than a gap.
            EXPECT_LT(check.coverage[0].distance, 1e-6);
        }
    }
}

// Two separate openings leave a strip of mask between them: 0.08 is reported, 0.12 is not. Whether
// copper joins the pads decides which of the two lists gets the finding.
TEST(SolderMaskBridge, BridgeSpaceBetweenPadOpenings) {
    struct Case {
        const char* name;
        double gap;
        bool sameNet;
        size_t other;
        size_t same;
    };
    const Case cases[] = {
        {"0.08 apart", 0.08, false, 1, 0},
        {"0.12 apart", 0.12, false, 0, 0},
        {"0.08 apart, same net", 0.08, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        AddDrill(b);
        // The first opening ends at 10.5 and the second starts at x2 - 0.5, so the strip is
        // exactly the gap: 10.58 - 10.5 = 0.08.
        const double x2 = 11.0 + c.gap;
        b.board.AddRectOpening(b.gts, AcGePoint2d(10, 10), 1.0, 1.0);
        b.board.AddRectOpening(b.gts, AcGePoint2d(x2, 10), 1.0, 1.0);
        // A second pair of openings of the same two mask nets further up:
        // still one finding for the pair of nets.
        b.board.AddRectOpening(b.gts, AcGePoint2d(10, 11.0), 1.0, 1.0);
        // The upper openings start at y = 10.5, where the lower ones end, so each column touches
        // and forms one mask net.
        b.board.AddRectOpening(b.gts, AcGePoint2d(x2, 11.0), 1.0, 1.0);
        b.board.AddRectOpening(b.gtl, AcGePoint2d(10, 10), 0.9, 0.9);
        b.board.AddRectOpening(b.gtl, AcGePoint2d(x2, 10), 0.9, 0.9);
        if (c.sameNet) {
            // The three traces make a U down through y = 5, joining the pads without putting
            // copper across the strip being measured.
            b.board.AddLine(b.gtl, AcGePoint2d(10, 10), AcGePoint2d(10, 5), 0.2);
            b.board.AddLine(b.gtl, AcGePoint2d(10, 5), AcGePoint2d(x2, 5), 0.2);
            b.board.AddLine(b.gtl, AcGePoint2d(x2, 5), AcGePoint2d(x2, 10), 0.2);
        }
        b.board.Finish();
        SoldMaskCheck check;
        RunPasses(check, b, Pass::Bridge);
        EXPECT_EQ(check.bridgeSpace.size(), c.other);
        EXPECT_EQ(check.bridgeSpaceSameNet.size(), c.same);
        EXPECT_EQ(check.results.at(L"BridgeSpace（桥）").size(), c.other);
        EXPECT_EQ(check.results.at(L"BridgeSpaceSameNet（桥）").size(), c.same);
        for (const auto* list : {&check.bridgeSpace, &check.bridgeSpaceSameNet})
            for (const MaskBridgeInfo& i : *list) {
                EXPECT_NEAR(i.distance, c.gap, 1e-6);
                // These ids belong to the mask nets, so they differ even in the row where the
                // copper is joined.
                EXPECT_NE(i.firstNetId, i.secondNetId);
            }
        EXPECT_TRUE(check.noBridge.empty());
    }
}

// One opening exposes both pads, with no mask between them. The 0.18 gap is reported as lacking a
// bridge, while 0.10 and touching pads are not.
TEST(SolderMaskBridge, MissingBridgeBetweenExposedPads) {
    struct Case {
        const char* name;
        double gap;
        bool sameNet;
        size_t other;
        size_t same;
    };
    const Case cases[] = {
        {"0.18 apart", 0.18, false, 1, 0},
        {"0.10 apart", 0.10, false, 0, 0},
        {"0.18 apart, same net", 0.18, true, 0, 1},
        {"touching", 0.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        AddDrill(b);
        const double x2 = 10.8 + c.gap;
        // The opening is centred midway between the pads. For a gap of 0.18 it spans x 8.99 to
        // 11.99 and the pads 9.6 to 11.38, so both are fully exposed.
        b.board.AddRectOpening(b.gts, AcGePoint2d(10.4 + c.gap / 2, 10), 3.0, 1.5);
        b.board.AddRectOpening(b.gtl, AcGePoint2d(10, 10), 0.8, 0.8);
        b.board.AddRectOpening(b.gtl, AcGePoint2d(x2, 10), 0.8, 0.8);
        if (c.sameNet) {
            b.board.AddLine(b.gtl, AcGePoint2d(10, 10), AcGePoint2d(10, 5), 0.1);
            b.board.AddLine(b.gtl, AcGePoint2d(10, 5), AcGePoint2d(x2, 5), 0.1);
            b.board.AddLine(b.gtl, AcGePoint2d(x2, 5), AcGePoint2d(x2, 10), 0.1);
        }
        b.board.Finish();
        SoldMaskCheck check;
        RunPasses(check, b, Pass::Bridge);
        EXPECT_EQ(check.noBridge.size(), c.other);
        EXPECT_EQ(check.noBridgeSameNet.size(), c.same);
        for (const auto* list : {&check.noBridge, &check.noBridgeSameNet})
            for (const MaskBridgeInfo& i : *list) {
                EXPECT_NEAR(i.distance, c.gap, 1e-6);
                // Both pads lie in the same opening, so the two mask net ids are equal, unlike in
                // the bridge space findings.
                EXPECT_EQ(i.firstNetId, i.secondNetId);
            }
        const bool missing = c.other + c.same > 0;
        // The message must carry this text for a finding in either list and lack it when both are
        // empty.
        EXPECT_EQ(check.message.find(L"漏阻焊桥;\r\n") != std::wstring::npos, missing);
    }
}

// The bridge check runs even with the coverage check off; coverage is then
// not reported.
TEST(SolderMaskBridge, BridgeCheckWithoutCoverage) {
    MaskBoard b;
    AddDrill(b);
    b.board.AddRectOpening(b.gts, AcGePoint2d(10, 10), 1.0, 1.0);
    b.board.AddRectOpening(b.gts, AcGePoint2d(11.08, 10), 1.0, 1.0);
    b.board.AddRectOpening(b.gtl, AcGePoint2d(10, 10), 0.9, 0.9);
    b.board.AddRectOpening(b.gtl, AcGePoint2d(11.08, 10), 0.9, 0.9);
    b.board.AddLine(b.gtl, AcGePoint2d(9.46, 9), AcGePoint2d(9.46, 11), 0.02);  // 0.03 beside the opening
    b.board.Finish();
    SoldMaskCheck check;
    check.param.missMaskCheck = false;
    check.param.missRoutCheck = false;
    check.param.maskRingCheck = false;
    check.param.coverageCheck = false;
    check.param.bridgeCheck = true;
    check.step = b.board.step();
    check.StartCheck();
    EXPECT_EQ(check.bridgeSpace.size(), 1u);
    EXPECT_TRUE(check.coverage.empty());
    // The lookup with at() throws on an absent key, so the entry must exist, though empty, even
    // when the coverage check is off.
    EXPECT_TRUE(check.results.at(L"Coverage（盖线）").empty());
}

}  // namespace
