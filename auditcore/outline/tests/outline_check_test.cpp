/*
 * Runs the outline, profile, set-size and half-hole checks on small boards drawn in code and
 * compares counts, return codes and exact messages. In the layer tests the features are drawn
 * first, Finish is called on the board, and then the check gets the step or the layers. Several
 * checks are started twice on one object, which shows that results are replaced and not added to.
 * The half-hole tests with an outline layer also need the outline finder to run on the step before
 * the hole search. Results point to layers and entities of the board, so the board stays alive
 * while they are read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/outline/CheckGeosOutOfProfile.h"
#include "auditcore/outline/CheckOutLine.h"
#include "auditcore/outline/GcBoardAnalyze.h"
#include "auditcore/outline/SetAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace outline_check {

namespace {

// Draws the four sides as separate lines along the box, the modulo joining the last corner to the
// first. The box is the centre line: with a width of 0.2 the drawn shape reaches 0.1 further on
// each side.
void Frame(TestBoard& board, ZrLayerref* layer, const BoundBox& box, double width) {
    const std::vector<AcGePoint2d> c = RectPoints(box);
    for (std::size_t i = 0; i < c.size(); ++i) board.AddLine(layer, c[i], c[(i + 1) % c.size()], width);
}

// ---------------------------------------------------------------- outline layer check

struct GkoCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and draw only
    // through their arguments.
    void (*draw)(TestBoard&, ZrLayerref*);
    // Counts chains and not lines: three connected lines that stay open are one.
    std::size_t dangling;
    std::size_t invalid;
    // The whole expected text, compared exactly, so an outline without findings must leave it
    // empty.
    std::wstring message;
};

TEST(OutlineCheck, DanglingChainsAndNarrowSlots) {
    // Size alone does not make a slot invalid. The 10 x 0.6 mm inner frame is reported and the 3
    // mm round cut-out is not, while the board that is only 0.5 mm high passes because its frame
    // is the outermost loop.
    const GkoCase cases[] = {
        {"rectangle", [](TestBoard& b, ZrLayerref* l) { Frame(b, l, BoundBox(0, 100, 0, 50), 0.2); }, 0, 0, L""},
        {"stub",
         [](TestBoard& b, ZrLayerref* l) {
             Frame(b, l, BoundBox(0, 100, 0, 50), 0.2);
             // The stub starts in the middle of the bottom side and hangs down 3 mm with a free
             // end; the closed frame it touches must not be counted with it.
             b.AddLine(l, {50, 0}, {50, -3}, 0.2);
         },
         1, 0, L"多余线段;\r\n"},
        {"open polyline",
         [](TestBoard& b, ZrLayerref* l) {
             b.AddLine(l, {0, 0}, {10, 0}, 0.2);
             b.AddLine(l, {10, 0}, {10, 10}, 0.2);
             b.AddLine(l, {10, 10}, {20, 10}, 0.2);
         },
         1, 0, L"多余线段;\r\n"},
        {"narrow slot",
         [](TestBoard& b, ZrLayerref* l) {
             Frame(b, l, BoundBox(0, 100, 0, 50), 0.2);
             // Drawn with zero width, so the slot is exactly 0.6 mm across and no stroke width
             // enters into the measure.
             Frame(b, l, BoundBox(20, 30, 20, 20.6), 0.0);
         },
         0, 1, L"无效内槽;\r\n"},
        {"round cut-out",
         [](TestBoard& b, ZrLayerref* l) {
             Frame(b, l, BoundBox(0, 100, 0, 50), 0.2);
             // Two half circles of radius 1.5 about (40, 25), meeting at both ends, make one
             // closed loop.
             b.AddArc(l, {41.5, 25}, {38.5, 25}, {40, 25}, true, 0.0);
             b.AddArc(l, {38.5, 25}, {41.5, 25}, {40, 25}, true, 0.0);
         },
         0, 0, L""},
        {"narrow board outline is never slot-tested",
         [](TestBoard& b, ZrLayerref* l) { Frame(b, l, BoundBox(0, 50, 0, 0.5), 0.0); }, 0, 0, L""},
    };
    for (const GkoCase& c : cases) {
        TestBoard board;
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        c.draw(board, gko);
        board.Finish();
        // An object from Create is given back with Release at the end of the case; other tests
        // here use a local object instead.
        CheckOutLine* check = CheckOutLine::Create();
        check->step = board.step();
        for (int run = 0; run < 2; ++run) {  // a second run gives the same output
            check->StartAnalyze();
            EXPECT_EQ(check->unnecessaryPaths.size(), c.dangling) << c.name;
            EXPECT_EQ(check->invalidSlotPaths.size(), c.invalid) << c.name;
            EXPECT_EQ(check->checkMessage, c.message) << c.name;
            // The size is tested before the lookups below, since operator[] on a map adds a
            // missing key and would hide that the check left it out.
            ASSERT_EQ(check->showResults.size(), 2u) << c.name;
            EXPECT_EQ(check->showResults[L"UnnecessaryGko(多余GKO)"].size(), c.dangling) << c.name;
            EXPECT_EQ(check->showResults[L"InvalidSlotPath(无效槽路径)"].size(), c.invalid) << c.name;
        }
        if (std::string(c.name) == "stub") {
            // The chain holds the stub line alone, without any side of the frame.
            ASSERT_EQ(check->unnecessaryPaths[0].size(), 1u);
            ZrEntity* e = check->unnecessaryPaths[0].front()->GetSourceEntity();
            ASSERT_NE(e, nullptr);
            // The line ends at y = -3 and its stroke adds half the width of 0.2, which gives -3.1.
            EXPECT_NEAR(e->GetBoundBox().miny, -3.1, 1e-6);
        }
        if (std::string(c.name) == "open polyline") {
            // The one reported chain contains all three lines of the polyline.
            EXPECT_EQ(check->unnecessaryPaths[0].size(), 3u);
        }
        check->Release();
    }
}

TEST(OutlineCheck, WithoutAGkoLayerBothKeysAreEmpty) {
    TestBoard board;
    // A rout layer with an open line, but not called gko: the layer type alone must not make the
    // check take it as the outline.
    ZrLayerref* rout = board.AddLayer(L"outline", LAYER_ROUT);
    rout->GetLayer();
    board.AddLine(rout, {0, 0}, {10, 0}, 0.2);
    board.Finish();
    CheckOutLine check;
    check.step = board.step();
    check.StartAnalyze();
    EXPECT_TRUE(check.unnecessaryPaths.empty());
    // Both result keys are expected even though nothing was examined, so a reader of the results
    // finds the same two entries in either case.
    ASSERT_EQ(check.showResults.size(), 2u);
    for (auto& entry : check.showResults) EXPECT_TRUE(entry.second.empty());
    EXPECT_TRUE(check.checkMessage.empty());
}

// ---------------------------------------------------------------- matching

TEST(OutlineMatch, MissingOutlineOnTheOtherLayer) {
    struct Case {
        // True when CheckOutLineMiss has to list at least one outline entity that the mask layer
        // does not repeat.
        const char* name;
        void (*draw)(TestBoard&, ZrLayerref* gko, ZrLayerref* mask);
        bool reported;
    } cases[] = {
        {"same outline",
         [](TestBoard& b, ZrLayerref* g, ZrLayerref* m) {
             Frame(b, g, BoundBox(0, 50, 0, 30), 0.2);
             Frame(b, m, BoundBox(0, 50, 0, 30), 0.2);
         },
         false},
        {"nothing near",
         [](TestBoard& b, ZrLayerref* g, ZrLayerref* m) {
             Frame(b, g, BoundBox(0, 50, 0, 30), 0.2);
             b.AddRoundPad(m, {200, 200}, 1);
         },
         true},
        {"pad covering the slot",
         [](TestBoard& b, ZrLayerref* g, ZrLayerref* m) {
             Frame(b, g, BoundBox(10, 14, 10, 12), 0.2);
             // The opening spans 9.8 to 14.2 by 9.8 to 12.2, which is just the 4 x 2 mm slot frame
             // with its 0.1 mm of stroke outside, so one filled shape stands in for the four
             // lines.
             b.AddRectOpening(m, {12, 11}, 4.4, 2.4);
         },
         false},
        {"segment 60% as long",
         [](TestBoard& b, ZrLayerref* g, ZrLayerref* m) {
             b.AddLine(g, {0, 0}, {10, 0}, 0.2);
             // Covering 6 of 10 mm is too little while 8 of 10 mm below is enough, so the limit of
             // the length comparison lies between 60% and 80%.
             b.AddLine(m, {0, 0}, {6, 0}, 0.2);
         },
         true},
        {"segment 80% as long",
         [](TestBoard& b, ZrLayerref* g, ZrLayerref* m) {
             b.AddLine(g, {0, 0}, {10, 0}, 0.2);
             b.AddLine(m, {0, 0}, {8, 0}, 0.2);
         },
         false},
    };
    for (const Case& c : cases) {
        TestBoard board;
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        c.draw(board, gko, gts);
        board.Finish();
        CheckOutLine check;
        std::vector<ZrEntity*> missing;
        // A return of 0 means that the comparison was carried out, also when outline parts are
        // missing; the finding itself is in the list.
        EXPECT_EQ(check.CheckOutLineMiss(gko, gts, missing), 0) << c.name;
        EXPECT_EQ(!missing.empty(), c.reported) << c.name;
    }
}

TEST(OutlineMatch, ErrorsForMissingLayersOrNets) {
    TestBoard board;
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    // Both layers are left without features, so the later calls fail for want of outline nets and
    // not because of a null layer.
    board.Finish();
    CheckOutLine check;
    std::vector<ZrEntity*> found;
    std::vector<ZrGeoShape*> pieces;
    EXPECT_EQ(check.SearchOutLine(nullptr, gtl, found), -1);
    EXPECT_EQ(check.SearchOutLine(gko, nullptr, found), -1);
    EXPECT_EQ(check.SearchOutLine(gko, gtl, found), -1);  // no outline nets
    EXPECT_EQ(check.CheckOutLineMiss(gko, gtl, found), -1);
    EXPECT_EQ(check.FullCheckOutLineMiss(gko, gtl, pieces), -1);
}

TEST(OutlineMatch, SearchOutLineFindsACopyOfTheOutline) {
    struct Case {
        const char* name;
        bool copy;
        // 0 when a copy of the outline was found and 1 when there is none; neither is an error,
        // which would be -1.
        int result;
        // The four sides of the copied frame. The separate track at y = 10 is not part of the copy
        // and must not be listed.
        std::size_t entities;
    } cases[] = {{"outline copied on copper", true, 0, 4}, {"only a track running into it", false, 1, 0}};
    for (const Case& c : cases) {
        TestBoard board;
        ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        Frame(board, gko, BoundBox(0, 50, 0, 30), 0.2);
        if (c.copy)
            Frame(board, gtl, BoundBox(0, 50, 0, 30), 0.2);
        else
            board.AddLine(gtl, {10, 10}, {10, 0}, 0.2);
        board.AddLine(gtl, {20, 10}, {30, 10}, 0.2);  // apart
        board.Finish();
        CheckOutLine check;
        std::vector<ZrEntity*> found;
        EXPECT_EQ(check.SearchOutLine(gko, gtl, found), c.result) << c.name;
        EXPECT_EQ(found.size(), c.entities) << c.name;
    }
}

TEST(OutlineMatch, FullCheckReportsTheUncoveredStretch) {
    TestBoard board;
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    board.AddLine(gko, {0, 0}, {10, 0}, 0.2);
    // The two mask lines leave x from 4.5 to 5.5 open. The gap is measured between the ends of the
    // centre lines, so the 0.1 mm that each stroke reaches past its end does not shorten it.
    board.AddLine(gts, {0, 0}, {4.5, 0}, 0.2);
    board.AddLine(gts, {5.5, 0}, {10, 0}, 0.2);
    board.Finish();
    CheckOutLine check;
    std::vector<ZrGeoShape*> pieces;
    EXPECT_EQ(check.FullCheckOutLineMiss(gko, gts, pieces), 0);
    ASSERT_EQ(pieces.size(), 1u);
    // The cast relies on the uncovered piece of a straight outline line being a straight segment
    // again.
    ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(pieces[0]->GetGeoRef());
    EXPECT_NEAR(seg->GetStartPoint().x, 4.5, 1e-9);
    EXPECT_NEAR(seg->GetEndPoint().x, 5.5, 1e-9);
    // The caller owns the returned pieces and has to release them, unlike the entity lists of the
    // other searches.
    for (ZrGeoShape* s : pieces) ZrGeoShape::Release(s);
}

// ---------------------------------------------------------------- outside the profile

TEST(OutsideProfile, BoxTestWithMarginAndLayerSkipping) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 100, 0, 50));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* vcut = board.AddLayer(L"vcut", LAYER_ROUT);
    ZrLayerref* vcutUpper = board.AddLayer(L"VCUT", LAYER_ROUT);
    board.AddRoundPad(gtl, {50, 25}, 1);
    // The pads have a diameter of 1, so the box of this one ends at 100.9 + 0.5 = 101.4 and that
    // of the next at 101.6; the limit is 100 + 1.5 = 101.5.
    ZrEntity* near = board.AddRoundPad(gtl, {100.9, 25}, 1);  // reaches 1.4 beyond
    ZrEntity* far = board.AddRoundPad(gtl, {101.1, 25}, 1);   // reaches 1.6 beyond
    // Both V-cut pads lie 50 mm beyond the profile, so they would be reported if their layers were
    // looked at.
    board.AddRoundPad(vcut, {150, 25}, 1);
    board.AddRoundPad(vcutUpper, {150, 25}, 1);
    board.Finish();
    CheckGeosOutOfProfile check;
    check.margin = 1.5;
    std::vector<OutProfileAndLrfMap> out;
    EXPECT_EQ(check.DoCheckOutProfileEntityForStep(board.step(), out), 0);
    ASSERT_EQ(out.size(), 1u);  // both V-cut layers skipped, whatever the case
    EXPECT_EQ(out[0].layer, gtl);
    ASSERT_EQ(out[0].entities.size(), 1u);
    EXPECT_EQ(out[0].entities[0], far);
    (void)near;
    EXPECT_EQ(check.DoCheckOutProfileEntityForStep(nullptr, out), -1);
}

TEST(OutsideProfile, LoopTestCountsTouchingShapesAsInside) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 100, 0, 50));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddLine(gtl, {10, 10}, {20, 10}, 0.2);     // inside
    board.AddLine(gtl, {30, 0}, {30, -5}, 0.2);      // starts outside? no: starts on the edge and touches
    // With a width of 0.2 this stroke reaches up to y = -0.9 only and never meets the edge at 0,
    // which makes it the one shape to be reported.
    board.AddLine(gtl, {40, -1}, {40, -5}, 0.2);     // outside, box overlaps the profile box? no
    // The stroke goes 0.1 past its end, from y = -0.05 up to 0.05, so it touches the board
    // although its centre line is wholly outside.
    board.AddLine(gtl, {60, -0.05}, {60, -3}, 0.2);  // anchor outside, stroke reaches the edge
    board.Finish();
    CheckGeosOutOfProfile check;
    std::vector<std::vector<ZrGeoShape*>> out;
    EXPECT_EQ(check.DoCheckForLrf(gtl, out), 0);
    std::size_t n = 0;
    // The result is grouped in inner lists, so the shapes are added up over all of them.
    for (auto& net : out) n += net.size();
    EXPECT_EQ(n, 1u);
    ASSERT_FALSE(out.empty());
    // Identifies the reported shape: the line at x = 40 less half its width.
    EXPECT_NEAR(out[0][0]->GetBoundBox().minx, 39.9, 1e-6);

    TestBoard empty;
    ZrLayerref* l = empty.AddLayer(L"gtl", LAYER_SIGNAL);
    empty.AddRoundPad(l, {1, 1}, 1);
    empty.Finish();
    out.clear();
    // Without a profile there is no loop to test against, and the layer form says so with -3. The
    // step form below returns 0 and reports nothing for the same board.
    EXPECT_EQ(check.DoCheckForLrf(l, out), -3);
    std::vector<OutProfileAndLrfMap> recs;
    EXPECT_EQ(check.DoCheckOutProfileEntityForStep(empty.step(), recs), 0);
    EXPECT_TRUE(recs.empty());
}

// ---------------------------------------------------------------- board check

TEST(BoardCheck, OutsideFeaturesMissingGkoAndSwitches) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 100, 0, 50));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddRoundPad(gtl, {50, 25}, 1);
    board.AddRoundPad(gtl, {102.5, 25}, 1);    // 2 mm beyond the profile box
    board.AddRoundPad(gtl, {101.4, 25}, 0.0);  // 1.4 mm beyond: inside the margin
    board.Finish();
    GcBoardAnalyze* check = GcBoardAnalyze::Create();
    check->step = board.step();
    // The second run must give the same single result and the same message, so neither may be
    // carried over from the first.
    for (int run = 0; run < 2; ++run) {
        check->StartAnalyze();
        ASSERT_EQ(check->results[L"OutProfile"].size(), 1u);
        EXPECT_EQ(check->results[L"OutProfile"][0]->type, 3);
        EXPECT_EQ(check->results[L"OutProfile"][0]->layers.size(), 1u);  // no gko layer to add
        // Both findings go into one text, the features outside first and the absent gko layer
        // second, each closed by a line break. The counts are split into positive and negative
        // figures: one and none here.
        EXPECT_EQ(check->message, L"板外有正性图形1个,负性图像0个,清查看;\r\n没有gko层;\r\n");
        EXPECT_EQ(check->passed, 0);
    }
    // With both switches off, the same board passes and the results of the earlier runs must be
    // gone.
    check->checkOutProfile = check->checkOutline = false;
    check->StartAnalyze();
    EXPECT_TRUE(check->results.empty());
    EXPECT_EQ(check->passed, 1);
    check->Release();
}

TEST(BoardCheck, StrokesTouchingTheOutlineAreReportedAndFailTheCheck) {
    TestBoard board;
    board.SetProfile(BoundBox(0, 50, 0, 30));
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    Frame(board, gko, BoundBox(0, 50, 0, 30), 0.2);
    board.AddLine(gtl, {10, 10}, {20, 10}, 0.2);
    board.Finish();
    GcBoardAnalyze check;
    check.step = board.step();
    check.StartAnalyze();
    EXPECT_EQ(check.passed, 1);
    EXPECT_TRUE(check.message.empty());
    // Asked with count, because operator[] would create the key that is supposed to be absent.
    EXPECT_EQ(check.results.count(L"OutlineTouch"), 0u);

    Frame(board, gtl, BoundBox(0, 50, 0, 30), 0.2);  // the outline drawn on copper
    // The frame was added after Finish, so the layer is refreshed before the check reads it again.
    TestBoard::Refresh(gtl);
    check.StartAnalyze();
    ASSERT_EQ(check.results[L"OutlineTouch"].size(), 1u);
    EXPECT_EQ(check.passed, 0);
}

TEST(BoardCheck, GkoSizeIsTheCentreLineBox) {
    TestBoard board;
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    // The outer edge of the strokes measures 100.3 x 50.3 mm; the expected size leaves out the
    // half width of 0.15 on each side.
    Frame(board, gko, BoundBox(0, 100, 0, 50), 0.3);
    board.Finish();
    GcGkoSize size;
    size.StartAnalyze();  // no layer: nothing
    // Starting without a layer is allowed and leaves the size in its invalid initial state.
    EXPECT_FALSE(size.size.IsValid());
    size.layer = gko;
    size.StartAnalyze();
    EXPECT_NEAR(size.size.Width(), 100, 1e-9);
    EXPECT_NEAR(size.size.Height(), 50, 1e-9);
}

// ---------------------------------------------------------------- set size

TEST(SetSize, ErrorAndMessageAgainstTheOrderedSize) {
    struct Case {
        double w, h;
        double error;
        bool message;
    } cases[] = {{80.5, 101.5, 1.5, false}, {100, 82, 2.0, true}};
    // The sides are matched whichever way round the set lies, and the larger difference counts.
    // 80.5 x 101.5 against 100 x 80 gives 0.5 and 1.5, so 1.5 without a message, whereas 100 x 82
    // gives 0 and 2.0 and is reported.
    for (const Case& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, c.w, 0, c.h));
        SetAnalyze check;
        check.step = board.step();
        check.orderSetLength = 100;
        check.orderSetHeight = 80;
        check.StartAnalyze();
        EXPECT_NEAR(check.sizeError, c.error, 1e-9);
        // The measured width stays the profile's own width and is not swapped to suit the order.
        EXPECT_NEAR(check.setWidth, c.w, 1e-9);
        // The text gives the shorter side first for both sizes, so the order of 100 x 80 appears
        // as 80.000X100.000.
        if (c.message)
            EXPECT_EQ(check.comment, "市场尺寸：80.000X100.000，自动分析尺寸：82.000X100.000，尺寸误差为2.000;\r\n");
        else
            EXPECT_TRUE(check.comment.empty());
    }
    // A garbage profile does not overflow the message.
    TestBoard board;
    board.SetProfile(BoundBox(0, 1e9, 0, 1e9));
    SetAnalyze check;
    check.step = board.step();
    check.StartAnalyze();
    // Each side needs 14 characters at this size, and the text must still hold the number in full.
    EXPECT_NE(check.comment.find("1000000000.000"), std::string::npos);
}

TEST(SetSize, RepeatsOutsideTheProfile) {
    struct Case {
        // How far the repeated step is wider than 40 mm, and so how far it passes the right edge
        // of the set.
        double stickOut;
        bool flagged;
    } cases[] = {{0.2, true}, {0.05, false}};
    for (const Case& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 100, 0, 100));
        ZrStep* pcs = ZrStep::Create();
        pcs->SetStepName(L"pcs");
        board.job()->AppendStep(pcs);
        // Two sides are enough here, as together they span the full box of 40 + stickOut by 30 mm.
        pcs->AppendToProfile(new ZrGeoSeg(AcGePoint2d(0, 0), AcGePoint2d(40 + c.stickOut, 0)));
        pcs->AppendToProfile(new ZrGeoSeg(AcGePoint2d(40 + c.stickOut, 0), AcGePoint2d(40 + c.stickOut, 30)));
        ZrRepeat* rep = ZrRepeat::Create();
        // The repeat refers to its step by name, so this must be the name under which pcs was
        // added to the job.
        rep->SetStepName(L"pcs");
        // Placed at x = 60, the step ends at 100.2 or 100.05 on a set 100 mm wide. The first is
        // flagged and the second tolerated.
        rep->SetPosition(AcGePoint2d(60, 10));
        rep->SetRepeatCntX(1);
        rep->SetRepeatCntY(1);
        board.step()->AppendRepeat(rep);
        SetAnalyze check;
        check.step = board.step();
        check.StartAnalyze();
        // Searched for and not compared as a whole, since no ordered size is set here and the
        // comment may hold the size message too.
        EXPECT_EQ(check.comment.find("profile有异常;\r\n") != std::string::npos, c.flagged) << c.stickOut;
        EXPECT_NEAR(check.pcsWidth, 40 + c.stickOut, 1e-9);
    }
}

TEST(SetSize, VCutLayerCheck) {
    struct Case {
        const char* type;
        const char* edge;
        // Whether the step has a vcut layer. The last two cases differ in this alone, so the layer
        // is what removes the report.
        bool vcut;
        bool reported;
    } cases[] = {
        {"1x1", "3", false, true},
        {"1x1", "2", false, false},
        {"2x2", "0", false, true},
        {"2x2", "0", true, false},
    };
    for (const Case& c : cases) {
        TestBoard board;
        if (c.vcut) board.AddLayer(L"vcut", LAYER_ROUT);
        SetAnalyze check;
        check.step = board.step();
        check.setType = c.type;
        check.processEdge = c.edge;
        // Called directly and not through StartAnalyze, so the comment can hold nothing but the
        // result of this one check.
        check.VCutCheck();
        EXPECT_EQ(!check.comment.empty(), c.reported) << c.type << " " << c.edge;
    }
}

// ---------------------------------------------------------------- half holes

TEST(HalfHoles, CastellatedHolesOnTheBoardEdge) {
    struct Case {
        const char* name;
        bool bottomLayer;
        bool outlineLayer;  // else the step profile is the edge
        // Half holes are grouped by diameter: two of 1.0 and one of 0.8 make two groups with three
        // holes.
        std::size_t groups;
        std::size_t holes;
    } cases[] = {
        {"profile edge", true, false, 2, 3},
        {"outline layer edge", true, true, 2, 3},
        {"no bottom signal layer", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 50, 0, 30));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gbl = c.bottomLayer ? board.AddLayer(L"gbl", LAYER_SIGNAL) : nullptr;
        ZrLayerref* drl = board.AddDrill(L"drl");
        ZrLayerref* drl2 = board.AddDrill(L"drl2");
        ZrLayerref* gko = c.outlineLayer ? board.AddLayer(L"gko", LAYER_ROUT) : nullptr;
        if (gko) {
            Frame(board, gko, BoundBox(0, 50, 0, 30), 0.2);
            // This frame also lies on the outline layer and closely surrounds the hole at (10,
            // 15), so an inner loop must not be taken for the board edge.
            Frame(board, gko, BoundBox(9.5, 10.5, 14.5, 15.5), 0.0);  // cut-out around a hole
        }
        // Without a bottom layer the pads go on the top one, so the holes still have pads and only
        // the absence of gbl can explain the empty result.
        ZrLayerref* pads = gbl ? gbl : gtl;
        // Three half holes of two sizes on the bottom edge, each with a
        // bottom pad the edge runs through.
        ZrSymbol* big = board.Circle(drl, 1.0);
        // Holes drawn with the same symbol share a diameter, which gives one group of two and one
        // group of a single hole.
        ZrSymbol* small = board.Circle(drl, 0.8);
        for (double x : {10.0, 20.0}) {
            board.AddPad(drl, {x, 0}, big);
            board.AddRoundPad(pads, {x, 0}, 1.6);
        }
        board.AddPad(drl, {30, 0}, small);
        board.AddRoundPad(pads, {30, 0}, 1.4);
        // Not half holes: inside the board, in the cut-out, isolated pads on
        // both sides.
        board.AddHole(drl, {25, 15}, 1.0);
        board.AddRoundPad(pads, {25, 15}, 1.6);
        board.AddHole(drl, {10, 15}, 1.0);
        board.AddRoundPad(pads, {10, 15}, 1.6);
        // This hole does sit on the board edge, but its pads on the two sides are alike and
        // unconnected, so being on the edge is not enough to count.
        board.AddHole(drl, {40, 0}, 1.0);
        board.AddRoundPad(gtl, {40, 0}, 1.6);
        if (gbl) board.AddRoundPad(gbl, {40, 0}, 1.6);
        // A second drill layer with a half hole is never reached.
        board.AddHole(drl2, {45, 0}, 0.6);
        board.AddRoundPad(pads, {45, 0}, 1.2);
        board.Finish();
        if (gko) {
            AutoPCBSize finder;
            // The finder gets only the step and its result is not handed on, yet it has to come
            // first for the hole search to use gko as the edge.
            ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step())) << c.name;
            ASSERT_EQ(finder.profileLayer, gko);
        }
        DrillAnalyze drill;
        drill.step = board.step();
        // The search is repeated on the same object, and the groups of the first run must not be
        // added to those of the second.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(drill.IsHalfHole(), c.groups > 0) << c.name;
            ASSERT_EQ(drill.halfHole.halfHoles.size(), c.groups) << c.name;
            std::size_t holes = 0;
            for (HalfHoleGroup* g : drill.halfHole.halfHoles) {
                holes += g->holes.size();
                EXPECT_EQ(g->drlLayer, drl);
                EXPECT_EQ(g->signLayer, gbl);
                // The number of holes tells which group this is: the pair has the 1.0 mm holes and
                // the single one 0.8 mm.
                EXPECT_NEAR(g->dia, g->holes.size() == 2 ? 1.0 : 0.8, 1e-9);
            }
            EXPECT_EQ(holes, c.holes) << c.name;
            // At most one outline is kept, so the cut-out frame does not appear as a second edge
            // and a repeated run does not add one.
            EXPECT_LE(drill.halfHole.outlines.size(), 1u);
        }
    }
}

// The full hole analysis sets the half-hole flag from the same search, with
// the outline found by the outline finder or, without one, the profile.
TEST(HalfHoles, FullHoleAnalysisSetsTheFlag) {
    struct Case {
        const char* name;
        bool onEdge;        // the plated holes sit on the bottom board edge
        bool outlineLayer;  // else the step profile is the edge
        std::size_t holes;
    } cases[] = {
        {"edge holes, profile", true, false, 2},
        {"edge holes, outline layer", true, true, 2},
        {"inner holes only", false, true, 0},
    };
    for (const Case& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 40, 0, 25));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        if (c.outlineLayer) Frame(board, board.AddLayer(L"gko", LAYER_ROUT), BoundBox(0, 40, 0, 25), 0.2);
        // At y = 12 the same holes, pads and tracks lie well inside the board, which leaves their
        // position as the only reason for the different result.
        const double y = c.onEdge ? 0.0 : 12.0;
        for (double x : {10.0, 20.0}) {
            board.AddHole(drl, {x, y}, 0.8);
            board.AddRoundPad(gbl, {x, y}, 1.4);
            board.AddLine(gbl, {x, y}, {x, 8}, 0.3);  // the castellation's track
        }
        // Plain through holes with pads on both sides, inside the board.
        board.AddHole(drl, {30, 15}, 0.8);
        // With pads on both sides and no contact with the edge, this hole must not raise the
        // expected count in any case.
        board.AddRoundPad(gtl, {30, 15}, 1.4);
        board.AddRoundPad(gbl, {30, 15}, 1.4);
        board.Finish();
        // In the profile case the finder is left out, so the hole search has to fall back on the
        // step profile.
        if (c.outlineLayer) {
            AutoPCBSize finder;
            ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step())) << c.name;
        }
        DrillAnalyze drill;
        drill.step = board.step();
        for (int run = 0; run < 2; ++run) {  // a second run neither keeps nor doubles the groups
            drill.StartAnalyze();
            // The flag must follow each run, and it is false when the search gives no group.
            EXPECT_EQ(drill.isHalfHole, c.holes > 0) << c.name << " run " << run;
            std::size_t holes = 0;
            for (HalfHoleGroup* g : drill.halfHole.halfHoles) {
                holes += g->holes.size();
                EXPECT_EQ(g->drlLayer, drl) << c.name;
                EXPECT_EQ(g->signLayer, gbl) << c.name;
                EXPECT_NEAR(g->dia, 0.8, 1e-9) << c.name;
            }
            // The holes are totalled over the groups, so the test does not depend on how many
            // groups hold them.
            EXPECT_EQ(holes, c.holes) << c.name << " run " << run;
        }
    }
}

}  // namespace

}  // namespace outline_check
