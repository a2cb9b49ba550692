// The hole size item: grading of hole-size tables, the shared hole
// analyser's table reused, and a run of the real analyser on a builder board.
#include "deskshell/audititems/tests/pad_edge_hole_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "deskshell/audititems/ZrAuditAperture.h"

using namespace padedge;

namespace {

const QString kHoles = QStringLiteral("Hole Size");
const QString kHoleKinds[] = {"Min Drilled Hole", "Max Drilled Hole", "Thickness Ratio"};

// Hole-size tables made for a grading table: one table per diameter on a
// through drill layer "drl" or, for a negative entry, on the spanned layer
// "blind" with the diameter's magnitude. Each table holds one hole.
struct HoleTables {
    TestBoard board;
    ZrLayerref* drl = board.AddDrill(L"drl");
    ZrLayerref* blind = board.AddDrill(L"blind", 1, 2);
    std::vector<std::unique_ptr<DrlTable>> owned;
    ZrAuditAperture::Tables tables;
    explicit HoleTables(const std::vector<double>& diameters) {
        double x = 1.0;
        for (double d : diameters) {
            owned.push_back(std::make_unique<DrlTable>());
            DrlTable* table = owned.back().get();
            table->layer = d < 0 ? blind : drl;
            table->dia = d < 0 ? -d : d;
            table->holes.push_back(board.AddHole(table->layer, {x += 10.0, 5.0}, std::max(table->dia, 0.01)));
            tables.push_back(table);
        }
    }
};

TEST(ApertureItem, GradesHoleSizeTables) {
    const QJsonObject noSmallHoles{{"min_gen", 0.1}};
    const struct {
        const char* name;
        QJsonObject changes;
        std::vector<double> diameters;
        int state;
        int worstKind;
        int score;
        const char* value;
        const char* compare;
        float number;
        std::vector<std::size_t> filed;  // records per kind
        double largestRatio;
        std::vector<int> kindsWithMessage;
    } cases[] = {
        {"empty table", {}, {}, 1, 0, 0, ">0.99mm", ">", 0.9906f, {0, 0, 0}, 0.0, {}},
        // Spanned holes: only the small-hole kind sees them.
        {"0.5 mm hole passes", {}, {-0.5}, 1, 0, 0, "0.50mm", "", 0.5f, {1, 0, 0}, 0.0, {}},
        {"0.25 mm hole is a warning", {}, {-0.25}, 2, 0, 1, "0.25mm", "", 0.25f, {1, 0, 0}, 0.0, {0}},
        {"0.15 mm hole is an error", {}, {-0.5, -0.25, -0.15}, 3, 0, 2, "0.15mm", "", 0.15f, {3, 0, 0}, 0.0, {0}},
        {"6 mm hole is a warning only", {}, {6.0}, 2, 1, 1, "6.00mm", "", 6.0f, {0, 1, 0}, 0.0, {1}},
        {"ratio 8.89 is a warning", noSmallHoles, {0.18}, 2, 2, 1, "8.89", "", 8.8888889f, {0, 0, 1}, 1.6 / 0.18, {2}},
        {"ratio 10.67 is an error", noSmallHoles, {0.18, 0.15}, 3, 2, 1, "10.67", "", 10.666667f, {0, 0, 2},
         1.6 / 0.15, {2}},
        {"spanned hole is not rated", noSmallHoles, {-0.15}, 1, 0, 0, ">0.10mm", ">", 0.1f, {0, 0, 0}, 0.0, {}},
        {"zero diameter: small hole, no ratio", {}, {0.0}, 3, 0, 2, "0.00mm", "", 0.0f, {1, 0, 0}, 0.0, {0}},
        {"large hole and ratio tie: large reported", noSmallHoles, {0.18, 6.0}, 2, 1, 2, "6.00mm", "", 6.0f,
         {0, 1, 1}, 1.6 / 0.18, {1, 2}},
        {"small hole and ratio tie: small reported", {}, {0.19}, 2, 0, 2, "0.19mm", "", 0.19f, {1, 0, 1}, 1.6 / 0.19,
         {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoleTables holes(c.diameters);
        ZrAuditContext context;
        ZrAuditAperture item(&context);
        item.SetJsonObject(RuleWith("Aperture", c.changes));
        item.Run();  // no step: the table stays empty; this reads the limits
        ASSERT_EQ(item.state, 1);
        item.GradeTables(holes.tables);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetWorstKind(), c.worstKind);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        EXPECT_FLOAT_EQ(item.resultNumber, c.number);
        EXPECT_NEAR(item.largestRatio, c.largestRatio, 1e-12);
        EXPECT_EQ(context.kinds[kHoles], QStringList({kHoleKinds[0], kHoleKinds[1], kHoleKinds[2]}));
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(MessageKinds(messages), c.kindsWithMessage);
        for (int k = 0; k < 3; ++k) {
            const std::vector<ResultBase*> filed = FiledInKind(context, kHoles, kHoleKinds[k]);
            EXPECT_EQ(filed.size(), c.filed[k]) << k;
            for (const ResultBase* r : filed) {
                EXPECT_EQ(r->type, 0);
                // Diameters are lengths and marked; ratios are plain numbers.
                EXPECT_EQ(r->isLength, k != 2);
                EXPECT_EQ(r->mark, k != 2 ? 1 : 0);
                if (k != 0) {
                    EXPECT_FALSE(r->overLimit);
                }
            }
        }
    }
}

TEST(ApertureItem, PassFlagsAndMessageTexts) {
    HoleTables holes({-0.5, -0.25, 0.15, 6.0});
    ZrAuditContext context;
    ZrAuditAperture item(&context);
    item.SetJsonObject(ShippedRule("Aperture"));
    item.Run();
    item.GradeTables(holes.tables);
    // Filed in table order per layer: "blind" (0.5, 0.25), then "drl" (0.15).
    EXPECT_EQ(Values(Filed(context, kHoles, "blind", kHoleKinds[0])), (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(PassFlags(Filed(context, kHoles, "blind", kHoleKinds[0])), (std::vector<bool>{true, false}));
    EXPECT_EQ(PassFlags(Filed(context, kHoles, "drl", kHoleKinds[0])), std::vector<bool>{false});
    EXPECT_EQ(item.GetMessages(), QStringList({"Your min hole is red0.15mm, min hole red",
                                               "Your max metal hole is yellow6.00mmmax metal hole yellow",
                                               "Your thickness hole rate is red10.67thickness hole rate red"}));
    EXPECT_EQ(item.GetScore(), 2 + 1 + 1);
}

// Drill layers with 0.25, 0.5 and 6 mm through holes and a 0.15 mm hole on
// a spanned layer.
struct DrillBoard {
    TestBoard board;
    ZrLayerref* drl;
    ZrLayerref* blind;
    DrillBoard() {
        board.SetProfile(BoundBox(0, 100, 0, 100));
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
        blind = board.AddDrill(L"blind", 1, 2);
        board.AddHole(drl, {10, 10}, 0.25);
        board.AddHole(drl, {20, 10}, 0.5);
        board.AddHole(drl, {40, 40}, 6.0);
        board.AddHole(blind, {60, 10}, 0.15);
        board.Finish();
    }
};

TEST(ApertureItem, RealAnalyserOnABuilderBoard) {
    DrillBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditAperture item(&context);
    item.SetJsonObject(ShippedRule("Aperture"));
    item.Run();
    DrillAnalyze* drill = context.drillAnalyze();
    ASSERT_NE(drill, nullptr);
    ASSERT_EQ(drill->drlTables.size(), 4u);
    EXPECT_NEAR(drill->drlTables.front()->dia, 0.15, 1e-9);
    EXPECT_NEAR(drill->drlTables.back()->dia, 6.0, 1e-9);

    const std::vector<ResultBase*> spanned = Filed(context, kHoles, "blind", kHoleKinds[0]);
    ASSERT_EQ(spanned.size(), 1u);
    EXPECT_NEAR(spanned[0]->value, 0.15, 1e-9);
    const std::vector<ResultBase*> small = Filed(context, kHoles, "drl", kHoleKinds[0]);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_NEAR(small[0]->value, 0.25, 1e-9);
    EXPECT_FALSE(small[0]->overLimit);
    EXPECT_TRUE(small[1]->overLimit);
    EXPECT_EQ(Filed(context, kHoles, "drl", kHoleKinds[1]).size(), 1u);
    // The 0.15 mm hole would rate 10.67, but its layer spans part of the
    // stack only; the through holes stay below the ratio limit.
    EXPECT_TRUE(FiledInKind(context, kHoles, kHoleKinds[2]).empty());
    EXPECT_EQ(item.state, 3);
    EXPECT_EQ(item.GetWorstKind(), 0);
    EXPECT_EQ(item.resultValue.toString(), "0.15mm");
    EXPECT_EQ(item.GetScore(), 3);
    EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"0.150", "6.000", "0.000"}));
}

// A board without holes (no drill layer, or an empty one) has no smallest
// hole: the item passes against its limit and neither its summary nor its
// log shows a search's start value as a diameter.
TEST(ApertureItem, NoHolesGiveNoDiameter) {
    for (const bool emptyDrill : {false, true}) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 50, 0, 50));
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        if (emptyDrill) board.AddDrill(L"drl");
        board.Finish();
        ZrAuditContext context;
        context.step = board.step();
        ZrAuditAperture item(&context);
        item.SetJsonObject(ShippedRule("Aperture"));
        item.Run();
        EXPECT_EQ(item.state, 1) << emptyDrill;
        EXPECT_EQ(item.resultValue.toString(), ">0.99mm") << emptyDrill;
        EXPECT_TRUE(context.results.isEmpty()) << emptyDrill;
        EXPECT_EQ(LoggedValues(item), (std::vector<std::string>{"100", "-1", "0.000"})) << emptyDrill;
    }
}

TEST(ApertureItem, TableOfAnEarlierHoleItemIsReused) {
    DrillBoard b;
    ZrAuditContext context;
    context.step = b.board.step();
    ZrAuditAperture first(&context);
    first.SetJsonObject(ShippedRule("Aperture"));
    first.Run();
    DrillAnalyze* drill = context.drillAnalyze();
    // A marker table in the shared analyser: a new analysis would rebuild the
    // tables from the board and drop it.
    DrlTable* marker = new DrlTable;
    marker->layer = b.drl;
    marker->dia = 0.3;
    drill->drlTables.push_back(marker);

    ZrAuditAperture second(&context);
    second.SetJsonObject(ShippedRule("Aperture"));
    second.Run();
    EXPECT_EQ(context.drillAnalyze(), drill);
    ASSERT_EQ(drill->drlTables.size(), 5u);
    EXPECT_EQ(drill->drlTables.back(), marker);
    EXPECT_EQ(Values(Filed(context, kHoles, "drl", kHoleKinds[0])), (std::vector<double>{0.25, 0.5, 0.25, 0.5, 0.3}));
}

}  // namespace
