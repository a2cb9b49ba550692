// The pad size and pad spacing items: grading of findings tables, and runs
// of the real analysers on builder boards with and without a netlist.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "auditcore/copper/PadToPadDistance.h"
#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "deskshell/audititems/ZrAuditPadToPadDistance.h"
#include "deskshell/audititems/ZrAuditPadWidthAnalyze.h"
#include "platform/tests/temp_dir.h"

namespace fs = std::filesystem;
using namespace padedge;

namespace {

// Feeds hand-made findings straight into the grading methods of the two items, and separately lets
// the items run their analysers on small built boards. In the grading tests Run comes first, on a
// context without a step, so that the rule's limits are read while nothing is found; the findings
// then go to GradePads or GradePairs. The outcome is read back from the item (state, score, value,
// messages) and from the context, where records are filed by item, layer and kind. State 1 is a
// pass, 2 a warning, 3 an error, and 0 is what an interrupted run leaves.
const QString kPadSize = QStringLiteral("Min Pad");
const QString kPadSpacing = QStringLiteral("Pad To Pad");
// The position is the kind number: GetWorstKind, the message list and the `lists` array of the
// grading test count in this same order.
const QString kPadKinds[] = {"BGA Pad", "Regular Pad", "Trip Pad"};
// Kinds 0 and 1 are the net kinds, 2 and 3 the component kinds, in the order in which GradePairs
// takes its lists. The log line puts the component lists first instead.
const QString kSpacingKinds[] = {"SMD Pad To Pad Same Net", "Pad to Pad Different Net", "Same Smd", "Different Smd"};

// Pad findings made for a grading table: BGA areas whose pads have round
// symbols of the given widths (their boxes are larger squares, so that the
// value shows which width was taken), regular and trip pads of the widths.
struct PadFindings {
    TestBoard board;
    // Initialised from `board`, so it has to stay declared after it.
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    std::vector<BgaAreaInfo> bga;
    // Owns the pads that `regular` and `trip` point to. Holding them by unique_ptr keeps those
    // pointers valid when this vector grows.
    std::vector<std::unique_ptr<MinPadResult>> owned;
    std::vector<MinPadResult*> regular;
    std::vector<MinPadResult*> trip;

    PadFindings(const std::vector<double>& bgaWidths, const std::vector<double>& regularWidths,
                const std::vector<double>& tripWidths) {
        // Without widths `bga` stays empty, so a "no BGA" row passes no area at all instead of an
        // area without pads.
        if (!bgaWidths.empty()) {
            BgaAreaInfo area;
            area.pSignalLayer = gtl;
            for (std::size_t i = 0; i < bgaWidths.size(); ++i) {
                // The boxes are 1.5 mm wide and start 2 mm apart, so neighbours keep a gap of 0.5
                // mm.
                const double x = 2.0 * i;
                area.vecBox.emplace_back(x, x + 1.5, 0.0, 1.5);
                // Box i and symbol i describe the same pad, so both vectors grow together. The
                // widths in the tables reach 0.9 mm at most, well under the 1.5 mm box.
                area.vecSymbol.push_back(board.Circle(gtl, bgaWidths[i]));
            }
            bga.push_back(area);
        }
        Make(regularWidths, regular);
        Make(tripWidths, trip);
    }
    void Make(const std::vector<double>& widths, std::vector<MinPadResult*>& list) {
        for (double w : widths) {
            owned.push_back(std::make_unique<MinPadResult>());
            MinPadResult* pad = owned.back().get();
            pad->dWidth = w;
            pad->pSignalLayer = gtl;
            // BoundBox takes the x range before the y range: a 0.25 mm pad gets a box 0.25 wide
            // and 0.5 high, so a value read from the height would come out doubled.
            pad->box = BoundBox(10, 10 + w, 10, 10 + 2 * w);
            list.push_back(pad);
        }
    }
};

TEST(PadWidthItem, GradesThreeKindsFromFindings) {
    const struct {
        const char* name;
        // 0 stands for 1 oz copper and 1 for 2 oz. The limit shown without findings rises from
        // 0.254 to 0.3048 mm, that is by 1.2, and a 0.3 mm regular pad turns from a pass into a
        // warning.
        double copperFactor;
        std::vector<double> bga, regular, trip;
        int state;
        // Taken from the worst grade, not summed over the kinds: the last row has two warnings and
        // one error and still scores 2, the same as a single error.
        int score;
        const char* value;
        // ">" goes with a run without findings, where the value is a limit and not a measured
        // width; a measured minimum leaves it empty.
        const char* compare;
        float number;
        // The kind holding the smallest width, where a tie goes to the later kind. It need not be
        // the kind that set the state: with BGA and regular both at 0.5 mm it is 1, although the
        // BGA pad alone gets a message. Without findings it is 0.
        int worstKind;
        // The smallest BGA width, such as 0.65 out of 0.9 and 0.65, or -1 when there is no BGA
        // pad.
        double minBgaPad;
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"no findings, shipped rule", 0.0, {}, {}, {}, 1, 0, ">0.25mm", ">", 0.254f, 0, -1.0, {}},
        {"no findings at 2 oz", 1.0, {}, {}, {}, 1, 0, ">0.30mm", ">", 0.3048f, 0, -1.0, {}},
        {"BGA pad exactly at bga_low", 0.0, {0.700001}, {}, {}, 2, 1, "0.70mm", "", 0.700001f, 0, 0.700001, {0}},
        {"BGA pad below bga_low", 0.0, {0.9, 0.65}, {}, {}, 3, 2, "0.65mm", "", 0.65f, 0, 0.65, {0}},
        {"BGA and regular minima equal", 0.0, {0.5}, {0.5}, {}, 3, 2, "0.50mm", "", 0.5f, 1, 0.5, {0}},
        {"trip equal to both", 0.0, {0.5}, {0.5}, {0.5}, 3, 2, "0.50mm", "", 0.5f, 2, 0.5, {0}},
        // Above up' and at or below the largest gen': the exact minimum.
        {"regular pad above up", 0.0, {}, {0.4}, {}, 1, 0, "0.40mm", "", 0.4f, 1, -1.0, {}},
        {"0.3 mm regular pad at 1 oz", 0.0, {}, {0.3}, {}, 1, 0, "0.30mm", "", 0.3f, 1, -1.0, {}},
        {"0.3 mm regular pad at 2 oz", 1.0, {}, {0.3}, {}, 2, 1, "0.30mm", "", 0.3f, 1, -1.0, {1}},
        {"every kind graded", 0.0, {0.75}, {0.25}, {0.15}, 3, 2, "0.15mm", "", 0.15f, 2, 0.75, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PadFindings findings(c.bga, c.regular, c.trip);
        ZrAuditContext context;
        context.copperFactor = c.copperFactor;
        ZrAuditPadWidthAnalyze item(&context);
        item.SetJsonObject(ShippedRule("PadWidth"));
        item.Run();  // no step: the analyser finds nothing; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradePads(findings.bga, findings.regular, findings.trip);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        EXPECT_FLOAT_EQ(item.resultNumber, c.number);
        EXPECT_EQ(item.GetWorstKind(), c.worstKind);
        EXPECT_DOUBLE_EQ(context.minBgaPad, c.minBgaPad);
        EXPECT_FALSE(item.isLength);
        // The three kind names are registered even in the rows without findings.
        EXPECT_EQ(context.kinds[kPadSize], QStringList({kPadKinds[0], kPadKinds[1], kPadKinds[2]}));
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(MessageKinds(messages), c.kindsWithMessage);
        const std::vector<double>* lists[] = {&c.bga, &c.regular, &c.trip};
        for (int k = 0; k < 3; ++k) {
            // Every finding is a marked box record with the pad's width.
            const std::vector<ResultBase*> filed = Filed(context, kPadSize, "gtl", kPadKinds[k]);
            // Compared exactly and in order, so the widths must reach the records unrounded and
            // unsorted. For BGA pads this also shows that the symbol's width was filed, not the
            // 1.5 mm of the box.
            EXPECT_EQ(Values(filed), *lists[k]) << k;
            for (const ResultBase* r : filed) {
                EXPECT_EQ(r->type, 3);
                EXPECT_EQ(r->mark, 1);
            }
        }
    }
}

// With two regular pads the message names the smaller, 0.25 mm, while the pass flag is set per
// record: false for 0.25 and true for 0.3.
TEST(PadWidthItem, MessageTextsAndPassFlags) {
    PadFindings findings({0.75}, {0.25, 0.3}, {0.15});
    ZrAuditContext context;
    ZrAuditPadWidthAnalyze item(&context);
    item.SetJsonObject(ShippedRule("PadWidth"));
    item.Run();
    item.GradePads(findings.bga, findings.regular, findings.trip);
    EXPECT_EQ(item.GetMessages(), QStringList({"Your min BGA Pad is yellow0.75mm, min BGA Pad yellow",
                                               "Your min pad is yellow0.25mm, min pad yellow",
                                               "Your min trip pad is red0.15mm, min trip pad red"}));
    EXPECT_EQ(PassFlags(Filed(context, kPadSize, "gtl", "Regular Pad")), (std::vector<bool>{false, true}));
}

// The board carries the same 0.25 mm pad under a mask opening that gives a warning in the
// uninterrupted run below, so the empty results here come from the interrupt and not from a board
// with nothing to find.
TEST(PadWidthItem, InterruptedRunChangesNothing) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    board.AddPad(gts, {5, 5}, board.Rect(gts, 0.35, 0.35));
    board.AddPad(gtl, {5, 5}, board.Rect(gtl, 0.25, 0.25));
    board.Finish();
    ZrAuditContext context;
    context.step = board.step();
    ZrAuditPadWidthAnalyze item(&context);
    item.SetJsonObject(ShippedRule("PadWidth"));
    RunInterrupted(item);
    EXPECT_EQ(item.state, 0);
    EXPECT_TRUE(context.results.isEmpty());
    EXPECT_TRUE(item.GetMessages().isEmpty());
    EXPECT_EQ(item.GetScore(), 0);
}

TEST(PadWidthItem, RealAnalyserOnABuilderBoard) {
    // A 0.25 mm square pad under a mask opening: a regular pad in the
    // warning band of the shipped rule; a 0.6 mm pad lies above regular_gen.
    TestBoard board;
    board.SetProfile(BoundBox(0, 20, 0, 20));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    for (const auto& pad : {std::make_pair(AcGePoint2d(5, 5), 0.25), std::make_pair(AcGePoint2d(10, 5), 0.6)}) {
        // The mask opening is 0.1 mm larger than the pad in both directions, 0.05 mm on each side.
        board.AddPad(gts, pad.first, board.Rect(gts, pad.second + 0.1, pad.second + 0.1));
        board.AddPad(gtl, pad.first, board.Rect(gtl, pad.second, pad.second));
    }
    board.Finish();
    ZrAuditContext context;
    context.step = board.step();
    ZrAuditPadWidthAnalyze item(&context);
    item.SetJsonObject(ShippedRule("PadWidth"));
    item.Run();
    // At 1 oz the limits reach the analyser unscaled. They decide what it collects, before any
    // grading takes place.
    EXPECT_DOUBLE_EQ(item.analyser->regLimit, 0.508);
    EXPECT_DOUBLE_EQ(item.analyser->tripLimit, 0.254);
    EXPECT_DOUBLE_EQ(item.analyser->bgaSize, 0.900001);
    EXPECT_EQ(item.state, 2);
    EXPECT_EQ(item.resultValue.toString(), "0.25mm");
    const std::vector<ResultBase*> filed = Filed(context, kPadSize, "gtl", "Regular Pad");
    // The 0.6 mm pad is over the 0.508 mm limit, so it leaves no record, not even a passing one.
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_NEAR(filed[0]->value, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(context.minBgaPad, -1.0);
    // The log reads the analyser's first regular and trip findings and BGA pad.
    EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"0.250", "100", "100"}));
}

// Pad pairs made for a grading table: each gap is a pair of points on "gtp"
// that far apart.
struct PairFindings {
    TestBoard board;
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    // Collects the pairs of all Make calls, so the lists from earlier calls stay valid while later
    // ones are built. The object must outlive the lists.
    std::vector<std::unique_ptr<PadSpaceResult>> owned;
    ZrAuditPadToPadDistance::Pairs Make(const std::vector<double>& gaps) {
        ZrAuditPadToPadDistance::Pairs list;
        for (double gap : gaps) {
            owned.push_back(std::make_unique<PadSpaceResult>());
            PadSpaceResult* pair = owned.back().get();
            pair->pLayer = gtp;
            pair->dDistance = gap;
            pair->point = AcGePoint2d(3.0, 4.0);
            // Shifted along x alone, so the distance between the two points agrees with dDistance
            // up to rounding.
            pair->point2 = AcGePoint2d(3.0 + gap, 4.0);
            list.push_back(pair);
        }
        return list;
    }
};

// Gaps are given in mm but shown in mil: 0.12 / 0.0254 gives 4.72mil. The smallest gap over all
// four kinds supplies the value, and the worst grade supplies state and score, so 0.16 mm between
// nets and 0.1 mm between components give 3.94mil, state 3 and score 5.
TEST(PadToPadItem, GradesFourKindsFromFindings) {
    const struct {
        const char* name;
        std::vector<double> sameNet, diffNet, sameComponent, diffComponent;
        int state;
        int score;
        const char* value;
        const char* compare;
        float number;
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"0.12 mm different-net gap", {}, {0.12}, {}, {}, 3, 5, "4.72mil", "", 0.12f, {1}},
        {"0.2 mm same-net gap passes", {0.2}, {}, {}, {}, 1, 0, "7.87mil", "", 0.2f, {}},
        {"no findings", {}, {}, {}, {}, 1, 0, ">10mil", ">", 0.254f, {}},
        {"same-component warning", {}, {}, {0.17}, {}, 2, 2, "6.69mil", "", 0.17f, {2}},
        {"net warning, component error", {0.16}, {0.3}, {}, {0.1}, 3, 5, "3.94mil", "", 0.1f, {0, 3}},
        {"gap exactly at low is a warning", {}, {0.148}, {}, {}, 2, 2, "5.83mil", "", 0.148f, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PairFindings make;
        ZrAuditContext context;
        ZrAuditPadToPadDistance item(&context);
        item.SetJsonObject(ShippedRule("PadToPadDistance"));
        item.Run();
        item.GradePairs(make.Make(c.sameNet), make.Make(c.diffNet), make.Make(c.sameComponent),
                        make.Make(c.diffComponent));

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        EXPECT_FLOAT_EQ(item.resultNumber, c.number);
        EXPECT_EQ(context.kinds[kPadSpacing],
                  QStringList({kSpacingKinds[0], kSpacingKinds[1], kSpacingKinds[2], kSpacingKinds[3]}));
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 4);
        EXPECT_EQ(MessageKinds(messages), c.kindsWithMessage);
        const std::vector<double>* lists[] = {&c.sameNet, &c.diffNet, &c.sameComponent, &c.diffComponent};
        for (int k = 0; k < 4; ++k) {
            const std::vector<ResultBase*> filed = Filed(context, kPadSpacing, "gtp", kSpacingKinds[k]);
            ASSERT_EQ(filed.size(), lists[k]->size()) << k;
            for (std::size_t i = 0; i < filed.size(); ++i) {
                EXPECT_EQ(filed[i]->type, 2);
                // A tolerance is needed because 3.0 + gap - 3.0 need not give back exactly the
                // same double.
                EXPECT_NEAR(filed[i]->value, (*lists[k])[i], 1e-12);
                // Despite its name the flag is true for a gap that passes. 0.2 mm lies above the
                // 0.198 mm limit and passes; 0.17 mm does not.
                EXPECT_EQ(filed[i]->overLimit, filed[i]->value > 0.198);
            }
        }
    }
}

TEST(PadToPadItem, MessageTexts) {
    PairFindings make;
    ZrAuditContext context;
    ZrAuditPadToPadDistance item(&context);
    item.SetJsonObject(ShippedRule("PadToPadDistance"));
    item.Run();
    item.GradePairs(make.Make({0.17}), make.Make({0.12}), make.Make({0.18}), {});
    // Shared by kinds 0 and 2. Their endings differ by the space before ">=8 mil", which is why
    // the ending is added at each use. Kind 1 has a text of its own.
    const QString tail =
        "which will cause lower efficiency and higher defect rate in production, and also the rist of short circuit "
        "during soldering, we recommend \"Min. SMD Pad to SMD Pad Spacing\" to be";
    EXPECT_EQ(item.GetMessages(),
              QStringList({"Your \"Min.SMD Pad to SMD Pad Spacing\" is 6.69mil" + tail + ">=8 mil",
                           "The minimum control ability of \"SMD Pad to SMD Pad Spacing\" in most factories is 3~6 "
                           "mil, in production less than 6 mil will cause higher difficulty and lower efficiency; "
                           "yours is4.72mil,we recommend \"Min.SMD Pad to SMD Pad Spacing\" to be >= 8 mil.",
                           "Your \"Min.SMD Pad to SMD Pad Spacing\" is 7.09mil" + tail + " >=8 mil", QString()}));
}

// The flag is already set when GradePairs starts, yet both net kinds are graded and filed: the
// interrupt takes effect between the net and the component kinds. The 0.12 mm gap would give state
// 3 and score 5 in a full run, but here both end at 0.
TEST(PadToPadItem, InterruptAfterTheNetKindsEndsTheRunInterrupted) {
    PairFindings make;
    ZrAuditContext context;
    ZrAuditPadToPadDistance item(&context);
    item.SetJsonObject(ShippedRule("PadToPadDistance"));
    item.Run();
    {
        // Lives in its own block so that the process-wide flag is cleared before the checks and
        // cannot reach later tests.
        ScopedInterrupt stop;
        item.GradePairs(make.Make({0.2}), make.Make({0.12}), make.Make({0.1}), make.Make({0.1}));
    }
    EXPECT_EQ(item.state, 0);
    EXPECT_EQ(item.GetScore(), 0);
    // The kinds graded before the interrupt stay filed; the others are not.
    EXPECT_EQ(Filed(context, kPadSpacing, "gtp", kSpacingKinds[0]).size(), 1u);
    EXPECT_EQ(Filed(context, kPadSpacing, "gtp", kSpacingKinds[1]).size(), 1u);
    EXPECT_TRUE(Filed(context, kPadSpacing, "gtp", kSpacingKinds[2]).empty());
    EXPECT_TRUE(Filed(context, kPadSpacing, "gtp", kSpacingKinds[3]).empty());
}

// Two 0.3 x 0.5 mm SMD pads 0.12 mm apart on top copper and paste, on
// different nets.
struct SmdPairBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gtp;
    // Leaves the board unfinished; the test calls Finish itself before it attaches a netlist or
    // runs the item.
    SmdPairBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        // The centres are 0.42 mm apart; less the pad width of 0.3 mm this leaves the 0.12 mm gap.
        // The netlist below repeats these centres as X+005150 and X+005570 in units of 0.001 mm,
        // so the two must change together.
        for (double x : {5.15, 5.57}) {
            board.AddPad(gtl, {x, 5.25}, board.Rect(gtl, 0.3, 0.5));
            board.AddPad(gtp, {x, 5.25}, board.Rect(gtp, 0.3, 0.5));
        }
    }
};

// A netlist that names the two pads as pins of one component on two nets.
const char* const kPairNetlist =
    "C  Two pads of U1, 0.3 x 0.5 mm, 0.12 mm apart, on two nets.\n"
    "C  Written for the pad spacing item.\n"
    "C  Units of 0.001 mm.\n"
    "P  JOB   PADSPACE\n"
    "P  UNITS CUST 1\n"
    "327NETA             U1    -1          A01X+005150Y+005250X0300Y0500\n"
    "327NETB             U1    -2          A01X+005570Y+005250X0300Y0500\n"
    "327NETC             R9    -1          A01X+015000Y+015000X0300Y0500\n"
    "327NETC             R9    -2          A01X+016000Y+015000X0300Y0500\n"
    "999\n";

// Runs the same board twice. The net kinds come out alike in both rounds; the netlist adds the
// component kinds.
TEST(PadToPadItem, RealAnalyserWithAndWithoutANetlist) {
    for (const bool withNetlist : {false, true}) {
        SCOPED_TRACE(withNetlist ? "netlist" : "no netlist");
        SmdPairBoard b;
        b.board.Finish();
        TempDir dir;
        if (withNetlist) {
            const std::string path = dir.Path("pair.ipc");
            WriteAll(path, kPairNetlist);
            b.board.step()->setDefaultPathAndAnalysis(path);
            // Makes sure the netlist was really read. Otherwise a failed load would show up
            // further down as a puzzling mismatch in the component kinds.
            ASSERT_NE(b.board.step()->GetIPCDataLayerref(), nullptr);
        }
        ZrAuditContext context;
        context.step = b.board.step();
        ZrAuditPadToPadDistance item(&context);
        item.SetJsonObject(ShippedRule("PadToPadDistance"));
        item.Run();

        EXPECT_EQ(item.hasNetlist, withNetlist);
        // Without a netlist the different-net error still shows.
        EXPECT_EQ(item.state, 3);
        EXPECT_EQ(item.GetScore(), 5);
        EXPECT_EQ(item.resultValue.toString(), "4.72mil");
        // Gathered over all layers, so the test does not depend on whether the pair is filed under
        // copper or paste.
        const std::vector<ResultBase*> diffNet = FiledInKind(context, kPadSpacing, kSpacingKinds[1]);
        ASSERT_EQ(diffNet.size(), 1u);
        EXPECT_NEAR(diffNet[0]->value, 0.12, 1e-6);
        EXPECT_FALSE(diffNet[0]->overLimit);
        EXPECT_TRUE(FiledInKind(context, kPadSpacing, kSpacingKinds[2]).empty());
        // With the netlist the pair is filed a second time, under the fourth kind. The third stays
        // empty although both pins belong to U1.
        EXPECT_EQ(FiledInKind(context, kPadSpacing, kSpacingKinds[3]).size(), withNetlist ? 1u : 0u);
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 4);
        EXPECT_EQ(MessageKinds(messages), (withNetlist ? std::vector<int>{1, 3} : std::vector<int>{1}));
        // The log: first gaps of the component and net lists, then their sizes.
        const std::string component = withNetlist ? "4.724" : "100";
        const std::string count = withNetlist ? "1" : "0";
        // Four smallest gaps in mil, then four counts, both in the order same component, different
        // component, same net, different net. An empty list logs 100 as its gap and 0 as its
        // count.
        EXPECT_EQ(LoggedValues(item),
                  (std::vector<std::string>{"100", component, "100", "4.724", "0", count, "0", "1"}));
    }
}

}  // namespace
