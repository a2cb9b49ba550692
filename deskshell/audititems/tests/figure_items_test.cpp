// The gold area, hole density and test-point items: their grading from one
// board-wide figure against one limit, measured on builder boards, and
// their audit-log columns.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <string>
#include <vector>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/copper/TestPoint.h"
#include "auditcore/testsupport/TestBoard.h"
#include "deskshell/audititems/ZrAuditAreaAnalyze.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditDrlDensity.h"
#include "deskshell/audititems/ZrAuditTestPoint.h"
#include "deskshell/audititems/tests/log_test_support.h"

namespace {

// A two-sided board with a 20 x 20 mm profile and its outer layers.
struct FigureBoard {
    // Declared before the layers, whose initialisers use it, and before the context, which points
    // into it and is therefore destroyed first.
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrAuditContext context;
    FigureBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        context.step = board.step();
        context.job = board.job();
    }
};

TEST(GoldAreaItem, RatioAgainstTheLimitAtItsEdges) {
    // Reaching the limit warns: 0.25 against 0.25 gives state 2, 0.2499 gives 1. The text is the
    // ratio times 100 with two decimals, so 0.31416 reads 31.42%.
    const struct {
        double ratio;
        double limit;
        int state;
        const char* text;
    } cases[] = {
        {0.25, 0.25, 2, "25.00%"},
        {0.2499, 0.25, 1, "24.99%"},
        {0.0, 0.0, 2, "0.00%"},  // a limit of 0 warns on every board
        {0.31416, 0.3, 2, "31.42%"},
    };
    for (const auto& c : cases) {
        ZrAuditContext context;
        ZrAuditAreaAnalyze item(&context);
        // The limit is set directly, without a rule or a run, so the grading step is tested alone.
        item.limit = c.limit;
        item.GradeRatio(c.ratio);
        EXPECT_EQ(item.state, c.state) << c.ratio;
        EXPECT_EQ(item.resultValue.toString(), c.text);
        EXPECT_EQ(item.compareText, c.text);
        // The score is 1 for a pass and for a warning alike, so the state has to be read to tell
        // them apart.
        EXPECT_EQ(item.GetScore(), 1);
        const QString expected = QStringLiteral("Gold Area Ratio is ") + c.text +
                                 (c.state == 2 ? QStringLiteral(", Gold Area Ratio yellow") : QString());
        EXPECT_EQ(item.resultText, expected);
        EXPECT_FLOAT_EQ(item.resultNumber, -1.0f);
        EXPECT_FALSE(item.isLength);
    }
}

TEST(GoldAreaItem, MeasuresOpenCopperOverTheProfileBox) {
    const struct {
        BoundBox opening;
        double limit;
        double ratio;
        int state;
    } cases[] = {
        // A quarter of the profile open on the top side: the share is of the
        // profile box, not of the copper's own box.
        {BoundBox(0, 10, 0, 10), 0.2, 0.25, 2},
        {BoundBox(0, 10, 0, 10), 0.3, 0.25, 1},
        {BoundBox(0, 10, 0, 4), 0.25, 0.10, 1},
    };
    for (const auto& c : cases) {
        FigureBoard b;
        // The copper covers 10 x 10 = 100 of the 400 mm² profile. Fully open that is 0.25; behind
        // the 10 x 4 opening it is 40 / 400 = 0.10.
        b.board.AddRectRegion(b.gtl, BoundBox(0, 10, 0, 10));
        b.board.AddRectRegion(b.gts, c.opening);
        // These two features must add nothing to the ratio, since gold counts where copper and a
        // mask opening overlap on the same side.
        b.board.AddRoundPad(b.gbl, {15, 15}, 1.0);  // covered by the bottom mask
        b.board.AddRoundPad(b.gbs, {2, 18}, 0.5);   // an opening without copper
        b.board.Finish();
        ZrAuditAreaAnalyze item(&b.context);
        item.SetJsonObject(QJsonObject{{"action", 1}, {"goldAreaRate", c.limit}});
        item.Run();
        // The tolerance is smaller than the gap between each expected ratio and its limit, at
        // least 0.05, so it cannot blur the state checked below.
        EXPECT_NEAR(item.area->dGoldRatio, c.ratio, 0.01);
        EXPECT_TRUE(item.area->box.isEqual(BoundBox(0, 20, 0, 20), 1e-9));
        EXPECT_EQ(item.area->pTopSignal, b.gtl);
        EXPECT_EQ(item.area->pBotMask, b.gbs);
        EXPECT_EQ(item.area->pDrillLayer, nullptr);
        EXPECT_EQ(item.state, c.state) << item.area->dGoldRatio;
        EXPECT_EQ(b.context.kinds[item.GetName()], QStringList{item.GetName()});
        // The ratio concerns the whole board, so the item registers its kind but files no record
        // on a layer.
        EXPECT_TRUE(b.context.results.isEmpty());
        EXPECT_EQ(item.GetScore(), 1);
    }
}

TEST(GoldAreaItem, BusiestDrillLayerAndThicknessGoToTheAnalyser) {
    FigureBoard b;
    ZrLayerref* sparse = b.board.AddDrill(L"sparse");
    ZrLayerref* busy = b.board.AddDrill(L"busy");
    // Ties with the layer added before it at two holes. The order of these additions decides the
    // expected result.
    ZrLayerref* tied = b.board.AddDrill(L"tied");
    b.board.AddHole(sparse, {5, 5}, 0.3);
    for (double x : {2.0, 4.0}) {
        b.board.AddHole(busy, {x, 15}, 0.3);
        b.board.AddHole(tied, {x, 10}, 0.3);
    }
    b.board.Finish();
    // Differs from the context's default of 1.6, so the check below shows that the value was
    // really passed on.
    b.context.boardThickness = 0.8;
    ZrAuditAreaAnalyze item(&b.context);
    item.SetJsonObject(QJsonObject{{"goldAreaRate", 0.25}});
    item.Run();
    EXPECT_EQ(item.area->pDrillLayer, busy);  // the first of the two busiest
    EXPECT_DOUBLE_EQ(item.area->dThickness, 0.8);
    // No copper or mask opening was drawn, so the ratio stays under 0.25 and the item passes.
    EXPECT_EQ(item.state, 1);
}

TEST(GoldAreaItem, LogsTheRatioUnderItsHeader) {
    LogFolder log;
    ZrAuditContext context;
    ZrAuditAreaAnalyze item(&context);
    // Sets the analyser's result by hand, so the log line is checked without measuring a board.
    item.area->dGoldRatio = 0.12345;
    const std::vector<std::string> lines = ItemLogLines(item, log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsv(lines[1]).size(), 3u);
    EXPECT_EQ(SplitCsv(lines[1])[0], "/jobs/board");
    // The log takes the plain fraction with three decimals, not the percentage shown in the result
    // text.
    EXPECT_EQ(SplitCsv(lines[1])[1], "0.123");
}

TEST(HoleDensityItem, DensityAgainstTheLimitAtItsEdges) {
    const QString unit = QStringLiteral("Ten thousand per square meter");
    // Here a density equal to the limit passes and one above it warns, unlike the gold ratio,
    // which warns on equality. The text divides by 10000 and keeps two decimals, so 120001 still
    // reads 12.00 although its state is 2.
    const struct {
        int count;
        int density;
        int limit;
        int state;
        const char* densityText;
    } cases[] = {
        {1200, 120000, 120000, 1, "12.00"},
        {1201, 120001, 120000, 2, "12.00"},
        {7, 0, 0, 1, "0.00"},
        {3, 12345, 0, 2, "1.23"},
    };
    for (const auto& c : cases) {
        ZrAuditContext context;
        ZrAuditDrlDensity item(&context);
        item.limit = c.limit;
        item.GradeDensity(c.count, c.density);
        const QString count = QString::number(c.count);
        const QString density = QLatin1String(c.densityText) + unit;
        EXPECT_EQ(item.state, c.state) << c.density;
        EXPECT_EQ(item.resultValue.toString(), count + ";" + density);
        EXPECT_EQ(item.compareText, count + "PCS;" + density);
        QString text = "Pcs/SET drl count is:" + count + "pcs;Hole density is " + density;
        if (c.state == 2) text += "hole density yellow";
        EXPECT_EQ(item.resultText, text);
        // Grading also writes the count to the context, where it outlives the item.
        EXPECT_EQ(context.holeCount, c.count);
        EXPECT_EQ(item.GetScore(), 1);
    }
}

TEST(HoleDensityItem, CountsHolesOverTheProfileArea) {
    const struct {
        int holes;
        QJsonObject rule;
        int state;
    } cases[] = {
        {12, QJsonObject{{"density", 120000}}, 1},  // 12 holes on 100 mm² = 120000 per m²
        {13, QJsonObject{{"density", 120000}}, 2},
        // Without "density" the built-in 120000 applies.
        {13, QJsonObject{{"action", 1}}, 2},
        {12, QJsonObject{{"action", 1}}, 1},
    };
    for (const auto& c : cases) {
        TestBoard board;
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.SetProfile(BoundBox(0, 10, 0, 10));
        // Places four holes per row at a pitch of 2.5 mm. The thirteenth lands at (1, 8.5), still
        // inside the 10 x 10 profile.
        for (int i = 0; i < c.holes; ++i) board.AddHole(drl, {1.0 + (i % 4) * 2.5, 1.0 + (i / 4) * 2.5}, 0.4);
        board.Finish();
        ZrAuditContext context;
        context.step = board.step();
        {
            // The inner block destroys the item before the context is checked, because the shared
            // analyser is released when the item goes away.
            ZrAuditDrlDensity item(&context);
            item.SetJsonObject(c.rule);
            item.Run();
            // The rule's value and the built-in one are both 120000, so this holds for rows with
            // and without the field.
            EXPECT_EQ(item.limit, 120000);
            EXPECT_EQ(item.state, c.state) << c.holes;
            EXPECT_EQ(context.holeCount, c.holes);
            EXPECT_EQ(item.resultValue.toString().section(';', 0, 0), QString::number(c.holes));
            EXPECT_TRUE(context.results.isEmpty());
            EXPECT_EQ(context.kinds[item.GetName()], QStringList{item.GetName()});

            LogFolder log;
            const std::vector<std::string> lines = ItemLogLines(item, log);
            ASSERT_EQ(lines.size(), 2u);
            const std::vector<std::string> cells = SplitCsv(lines[1]);
            ASSERT_EQ(cells.size(), 4u);
            EXPECT_EQ(cells[1], std::to_string(c.holes));
            // The profile is 100 mm², or 0.0001 m², so one hole counts as 10000 per square meter
            // and 13 holes as 130000.
            EXPECT_EQ(cells[2], std::to_string(c.holes * 10000));
        }
        // The item shared the context's hole analyser and released it.
        EXPECT_EQ(context.drillAnalyze(), nullptr);
    }
}

TEST(TestPointItem, CountAgainstTheLimitAtItsEdges) {
    // A count equal to the limit warns, so a limit of 0 warns even on a board without test points.
    const struct {
        int count;
        int limit;
        int state;
    } cases[] = {{9999, 9999, 2}, {9998, 9999, 1}, {0, 0, 2}, {0, 1, 1}};
    for (const auto& c : cases) {
        ZrAuditContext context;
        ZrAuditTestPoint item(&context);
        item.limit = c.limit;
        item.GradeCount(c.count);
        const QString count = QString::number(c.count);
        EXPECT_EQ(item.state, c.state) << c.count;
        EXPECT_EQ(item.resultValue.toString(), count);
        EXPECT_EQ(item.compareText, count);
        EXPECT_EQ(item.resultText, "Test Point is " + count + (c.state == 2 ? "Test Point yellow" : ""));
        EXPECT_EQ(item.GetScore(), 1);
    }
}

TEST(TestPointItem, CountsOpeningsOfBothSidesAndLogsWithoutHeader) {
    FigureBoard b;
    // Three open pads on top and two on the bottom give the expected total of 5. Each opening is
    // slightly wider than its pad, 1.1 against 1.0.
    for (double x : {3.0, 6.0, 9.0}) {
        b.board.AddRoundPad(b.gtl, {x, 5}, 1.0);
        b.board.AddRoundOpening(b.gts, {x, 5}, 1.1);
    }
    for (double x : {3.0, 6.0}) {
        b.board.AddRoundPad(b.gbl, {x, 15}, 1.0);
        b.board.AddRoundOpening(b.gbs, {x, 15}, 1.1);
    }
    b.board.AddRoundOpening(b.gts, {15, 5}, 0.15);  // too small to probe
    b.board.AddRoundOpening(b.gts, {25, 5}, 1.1);   // off the board
    b.board.Finish();
    // The same board is graded on both sides of the edge: with 5 points, a limit of 5 warns and a
    // limit of 6 passes.
    for (const int limit : {5, 6}) {
        ZrAuditTestPoint item(&b.context);
        item.SetJsonObject(QJsonObject{{"testPointCount", limit}});
        item.Run();
        EXPECT_EQ(item.testPoint->nTestPointCount, 5);
        EXPECT_EQ(item.state, limit == 5 ? 2 : 1);
        EXPECT_EQ(item.resultValue.toString(), "5");

        LogFolder log;
        const std::vector<std::string> lines = ItemLogLines(item, log);
        ASSERT_EQ(lines.size(), 1u);  // no header
        const std::vector<std::string> cells = SplitCsv(lines[0]);
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[1], "5");
    }
}

TEST(FigureItems, WithoutStepTheyRegisterTheirKindOnly) {
    ZrAuditContext context;
    ZrAuditAreaAnalyze gold(&context);
    ZrAuditDrlDensity density(&context);
    ZrAuditTestPoint points(&context);
    for (ZrAuditItem* item : std::vector<ZrAuditItem*>{&gold, &density, &points}) {
        item->Run();
        // State 0 means that nothing was graded, which also keeps the score at 0 where a graded
        // item of these types scores 1. The kind is registered all the same, so the item still has
        // its entry in the kind list.
        EXPECT_EQ(item->state, 0);
        EXPECT_EQ(item->GetScore(), 0);
        EXPECT_EQ(context.kinds[item->GetName()], QStringList{item->GetName()});
    }
}

}  // namespace
