// The hole-to-copper item: the inner-layer allowance, grading of finding
// tables per kind, non-plated holes graded once, the ungraded DIP kind, the
// interrupt, and a run of the real analyser on a builder board.
#include "deskshell/audititems/tests/hole_distance_support.h"

#include <gtest/gtest.h>

#include "auditcore/copper/PadToPadDistance.h"
#include "deskshell/audititems/ZrAuditHoleToLine.h"

using namespace padedge;
using namespace holedist;

namespace {

const QString kHoleToLine = QStringLiteral("Hole To Copper");
// The position is the kind number used by worstKind and the messages. The last one, number 5, is
// filed but has no message and no grade.
const QString kLineKinds[] = {"Hole To Line (viaOut)", "Hole To Line (plugOut)", "Hole To Line (viaIn)",
                              "Hole To Line (plugIn)", "NPTH Drl to copper",     "DIP Drl To Pad"};

// Supplies findings for GradeLists without an analyser run. The board comes first because the two
// layer members are created through it.
struct FindingTables {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* drl = board.AddDrill(L"drl");
    DistanceRecords<HoleSegDistResult> records;
    // Sets both the drill layer, which Filed looks records up by, and the signal layer, which is
    // gtl even for findings passed as inner ones: the list a finding is put in decides its kind,
    // not its layer.
    ZrAuditHoleToLine::Findings Make(const std::vector<double>& distances) {
        ZrAuditHoleToLine::Findings findings;
        for (double d : distances) {
            HoleSegDistResult* r = records.Add(d);
            r->drlLayer = drl;
            r->signLayer = gtl;
            findings.push_back(r);
        }
        return findings;
    }
};

// An item that has read the shipped limits for a board of `layers` layers.
struct LineItem {
    // Declared before item, which takes its address on construction.
    ZrAuditContext context;
    ZrAuditHoleToLine item{&context};
    explicit LineItem(int layers = 4, double copperFactor = 0.0) {
        // Layer count and copper factor have to be set before Run, because the limits are worked
        // out from them there.
        context.layerCount = layers;
        context.copperFactor = copperFactor;
        item.SetJsonObject(ShippedRule("HoleToLine"));
        item.Run();  // no step: no findings; this reads the limits
    }
};

// The allowance applies to the up and low limits of the two inner kinds; the general limit and the
// outer kinds must not move with the layer count.
TEST(HoleToLineItem, InnerAllowanceRaisesInnerUpAndLowOnly) {
    const struct {
        int layers;
        // 0.05 mm for each full pair of layers above four: 8 layers give 2 x 0.05 = 0.1, while 7
        // layers hold one full pair and give 0.05, the same as 6.
        double allowance;
    } cases[] = {{2, 0.0}, {4, 0.0}, {5, 0.0}, {6, 0.05}, {7, 0.05}, {8, 0.1}, {12, 0.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layers);
        EXPECT_NEAR(ZrAuditHoleToLine::InnerAllowance(c.layers), c.allowance, 1e-12);
        LineItem line(c.layers);
        EXPECT_NEAR(line.item.viaIn.up, 0.19 + c.allowance, 1e-9);
        EXPECT_NEAR(line.item.viaIn.low, 0.149 + c.allowance, 1e-9);
        EXPECT_NEAR(line.item.plugIn.up, 0.289999 + c.allowance, 1e-9);
        EXPECT_NEAR(line.item.plugIn.low, 0.24 + c.allowance, 1e-9);
        // These two stay at their shipped values for every layer count in the table.
        EXPECT_NEAR(line.item.viaIn.gen, 0.3048, 1e-9);
        EXPECT_NEAR(line.item.viaOut.up, 0.249, 1e-9);
    }
    // Four layers give no inner allowance, so the added 0.0508 comes from the copper factor alone.
    // It raises the non-plated limit and the general limit alike.
    LineItem heavy(4, 1.0);
    EXPECT_NEAR(heavy.item.npth.up, 0.2 + 0.0508, 1e-9);
    EXPECT_NEAR(heavy.item.viaOut.gen, 0.3556 + 0.0508, 1e-9);
}

// Grades hand-made findings per kind, at and around the limits. The inner via cases use 0.26 on
// both 4 and 8 layers: it passes against 0.19 but is a warning against 0.19 + 0.1 = 0.29.
TEST(HoleToLineItem, GradesFindingTables) {
    // Shipped: viaOut up 0.249 low 0.198; plugOut up 0.298 low 0.248; viaIn
    // up 0.19 low 0.149; plugIn up 0.289999 low 0.24; non-plated up and low
    // 0.2; general limits 0.3048 to 0.4064.
    const struct {
        const char* name;
        int layers;
        // Listed in kind order, 0 to 4, which is not the order GradeLists takes them in.
        std::vector<double> outerVia, outerPlug, innerVia, innerPlug, npth;
        int state;
        // The kind with the smallest distance. Ties do not follow the kind number: inner via (2)
        // wins over outer plug (1), and outer plug wins over non-plated (4).
        int worstKind;
        // A pass scores 0, a warning 2 and an error 5, unlike the hole-to-hole item, where an
        // error scores 3.
        int score;
        const char* value;
        const char* compare;
        // Failing kinds only, so a tie can report one kind and carry the message of another: at
        // 0.25 the inner via is reported and passes its 0.19, while the outer plug is under 0.298
        // and has the message.
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"no findings", 4, {}, {}, {}, {}, {}, 1, 0, 0, ">12mil", ">", {}},
        // The reported kind follows the tie order even in the ">" form.
        {"all beyond the largest gen", 4, {0.5}, {0.5}, {0.5}, {0.5}, {0.5}, 1, 2, 0, ">12mil", ">", {}},
        {"passing but below the largest gen", 4, {0.3}, {}, {}, {}, {}, 1, 0, 0, "11.81mil", "", {}},
        {"outer via at up passes", 4, {0.249}, {}, {}, {}, {}, 1, 0, 0, "9.80mil", "", {}},
        {"outer via below up is a warning", 4, {0.2}, {}, {}, {}, {}, 2, 0, 2, "7.87mil", "", {0}},
        {"outer plug below low is an error", 4, {}, {0.2}, {}, {}, {}, 3, 1, 5, "7.87mil", "", {1}},
        {"inner via 0.26 passes on 4 layers", 4, {}, {}, {0.26}, {}, {}, 1, 2, 0, "10.24mil", "", {}},
        {"inner via 0.26 is a warning on 8 layers", 8, {}, {}, {0.26}, {}, {}, 2, 2, 2, "10.24mil", "", {2}},
        {"inner via 0.2 is an error on 8 layers", 8, {}, {}, {0.2}, {}, {}, 3, 2, 5, "7.87mil", "", {2}},
        {"inner plug below low is an error", 4, {}, {}, {}, {0.2}, {}, 3, 3, 5, "7.87mil", "", {3}},
        {"non-plated below low is an error", 4, {}, {}, {}, {}, {0.15}, 3, 4, 5, "5.91mil", "", {4}},
        {"tie of inner via and outer plug reports inner via", 4, {}, {0.25}, {0.25}, {}, {}, 2, 2, 2, "9.84mil", "",
         {1}},
        {"tie of outer plug and non-plated reports outer plug", 4, {}, {0.21}, {}, {}, {0.21}, 3, 1, 5, "8.27mil", "",
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FindingTables t;
        LineItem line(c.layers);
        // The order is DIP, non-plated, outer via, outer plug, inner via, inner plug. The last
        // five lists share one type, so swapping two of them still compiles and only shows up as
        // wrong kinds.
        line.item.GradeLists({{}, t.Make(c.npth), t.Make(c.outerVia), t.Make(c.outerPlug), t.Make(c.innerVia),
                              t.Make(c.innerPlug)});
        EXPECT_EQ(line.item.state, c.state);
        EXPECT_EQ(line.item.GetWorstKind(), c.worstKind);
        EXPECT_EQ(line.item.GetScore(), c.score);
        EXPECT_EQ(line.item.resultValue.toString(), c.value);
        EXPECT_EQ(line.item.compareText, c.compare);
        // Five messages against six registered kinds: the DIP kind is listed but has no text.
        ASSERT_EQ(line.item.GetMessages().size(), 5);
        EXPECT_EQ(MessageKinds(line.item.GetMessages()), c.kindsWithMessage);
        EXPECT_EQ(line.context.kinds[kHoleToLine].size(), 6);
    }
}

// A non-plated hole can arrive in two lists. It must be graded by the non-plated limits only and
// leave a single record.
TEST(HoleToLineItem, NonPlatedHoleIsGradedOnceWithItsOwnTexts) {
    FindingTables t;
    LineItem line;
    const ZrAuditHoleToLine::Findings npth = t.Make({0.15});
    // 0.35 is above the outer plug limit of 0.298, so any plug message could only come from the
    // shared non-plated record.
    ZrAuditHoleToLine::Findings outerPlug = t.Make({0.35});
    // The same pointer is in both lists. Graded as a plug, its 0.15 would fall below 0.248 and add
    // an error under kind 1.
    outerPlug.push_back(npth[0]);  // the analyser lists it here too
    line.item.GradeLists({{}, npth, {}, outerPlug, {}, {}});
    EXPECT_EQ(Values(Filed(line.context, kHoleToLine, "drl", kLineKinds[4])), std::vector<double>{0.15});
    EXPECT_EQ(Values(Filed(line.context, kHoleToLine, "drl", kLineKinds[1])), std::vector<double>{0.35});
    // Only the last of the five texts is filled: 0.15 / 0.0254 = 5.91 mil.
    EXPECT_EQ(line.item.GetMessages(),
              QStringList({"", "", "", "", "Your NPTH to copper is red5.91mil, NPTH to copper red"}));
    EXPECT_EQ(line.item.GetWorstKind(), 4);
}

// The DIP finding is made far closer than the graded limits allow, so any grading of it would show
// in the state, the value or the messages.
TEST(HoleToLineItem, DipFindingsAreListedButNeverGraded) {
    FindingTables t;
    LineItem line;
    PadSpaceResult dip;
    dip.pLayer = t.drl;
    dip.pLayer2 = t.gtl;
    dip.point = AcGePoint2d(0, 0);
    // Only 0.01 mm from the first point.
    dip.point2 = AcGePoint2d(0.01, 0);
    line.item.GradeLists({{&dip}, {}, t.Make({0.3}), {}, {}, {}});
    const std::vector<ResultBase*> filed = Filed(line.context, kHoleToLine, "drl", kLineKinds[5]);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_FALSE(filed[0]->overLimit);
    EXPECT_EQ(line.item.state, 1);
    // The reported value is the outer via at 0.3 mm, not the smaller DIP distance.
    EXPECT_EQ(line.item.resultValue.toString(), "11.81mil");
    EXPECT_EQ(MessageKinds(line.item.GetMessages()), std::vector<int>{});
}

// A via 0.1 mm from a track, a component hole 0.2 mm from one, and a
// non-plated hole 0.1 mm from a track, all on the top signal layer.
struct LineBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* drl;
    LineBoard() {
        board.SetProfile(BoundBox(0, 60, 0, 60));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        // Hole types by last argument: 2 is the via, 0 the component hole and 1 the non-plated
        // hole. The three sites are 20 mm apart, so each hole meets only its own track.
        board.AddHole(drl, {10, 10}, 0.3, 2);
        board.AddLine(gtl, {5, 10.35}, {15, 10.35}, 0.2);  // edge 0.35 - 0.15 - 0.1
        board.AddHole(drl, {30, 10}, 1.0, 0);
        board.AddLine(gtl, {25, 10.8}, {35, 10.8}, 0.2);  // edge 0.8 - 0.5 - 0.1
        board.AddHole(drl, {50, 10}, 1.0, 1);
        board.AddLine(gtl, {45, 10.7}, {55, 10.7}, 0.2);  // edge 0.7 - 0.5 - 0.1
        board.Finish();
    }
};

TEST(HoleToLineItem, RealAnalyserOnABuilderBoard) {
    LineBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    // Set by hand to match the two signal layers of the board.
    context.layerCount = 2;
    ZrAuditHoleToLine item(&context);
    item.SetJsonObject(ShippedRule("HoleToLine"));
    item.Run();
    DrillAnalyze* drill = context.drillAnalyze();
    ASSERT_NE(drill, nullptr);
    // The search limits for vias and component holes equal the general limits of the outer via and
    // outer plug kinds, so findings that would pass are still collected.
    EXPECT_NEAR(drill->viaHoleSegLimit, 0.3556, 1e-9);
    EXPECT_NEAR(drill->plugHoleSegLimit, 0.4064, 1e-9);
    EXPECT_NEAR(drill->npthHoleSegLimit, 0.45, 1e-9);

    const std::vector<double> vias = Values(Filed(context, kHoleToLine, "drl", kLineKinds[0]));
    // Only the first via record is checked, and the number of records is left open. The assertion
    // guards the access to vias[0].
    ASSERT_FALSE(vias.empty());
    EXPECT_NEAR(vias[0], 0.1, 1e-6);
    const std::vector<double> plugs = Values(Filed(context, kHoleToLine, "drl", kLineKinds[1]));
    ASSERT_EQ(plugs.size(), 1u);  // the non-plated hole is not among them
    EXPECT_NEAR(plugs[0], 0.2, 1e-6);
    const std::vector<double> npth = Values(Filed(context, kHoleToLine, "drl", kLineKinds[4]));
    ASSERT_EQ(npth.size(), 1u);
    EXPECT_NEAR(npth[0], 0.1, 1e-6);
    // Three kinds fail here: via 0.1 is under 0.198, plug 0.2 under 0.248 and non-plated 0.1 under
    // 0.2. The score is still 5, because errors are not added up.
    EXPECT_EQ(item.state, 3);
    EXPECT_EQ(item.GetScore(), 5);
    const std::vector<std::string> cells = LoggedValues(item);
    // Guards the fixed indexes below. Cells 1 and 3 are not compared, and the leading space in "
    // 1" is part of the expected text.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], "100");
    EXPECT_EQ(cells[2], "0.100");
    EXPECT_EQ(cells[4], " 1");
    EXPECT_EQ(cells[5], "0.100");
}

// Uses the board whose full run above ends in errors, so empty results here come from the
// interrupt and not from a lack of findings.
TEST(HoleToLineItem, InterruptedRunFilesNothing) {
    LineBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditHoleToLine item(&context);
    item.SetJsonObject(ShippedRule("HoleToLine"));
    RunInterrupted(item);
    // State 0 is neither pass, warning nor error: an interrupted item must not look like a passed
    // one.
    EXPECT_EQ(item.state, 0);
    EXPECT_TRUE(context.results.value(kHoleToLine).isEmpty());
    // The list has no entries at all, whereas a graded item returns five texts, empty ones
    // included.
    EXPECT_TRUE(item.GetMessages().isEmpty());
    EXPECT_EQ(item.GetScore(), 0);
}

}  // namespace
