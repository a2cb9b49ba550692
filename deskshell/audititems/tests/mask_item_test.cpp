// The solder-mask item: grading from tables of checker records, a run of
// the real analysers on a builder board and the ownership of the checker's
// records (this program also runs under the sanitizers).
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/drillmask/MaskCheck.h"
#include "auditcore/drillmask/SoldMaskCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditMaskCheck.h"
#include "deskshell/audititems/tests/log_test_support.h"

namespace {

const QString kMask = QStringLiteral("Mask Check");
const QStringList kMaskKinds{"Solder Mask Un-opened",          "Solder Mask Coverage",
                             "Solder Mask BridgeSpace",        "Solder Mask BridgeSpaceSameNet",
                             "Solder Mask NoBridge",           "Solder Mask NoBridgeSameNet"};
const std::wstring kKeys[] = {L"Coverage（盖线）", L"BridgeSpace（桥）", L"BridgeSpaceSameNet（桥）", L"NoBridge（漏桥）",
                              L"NoBridgeSameNet（漏桥）"};

// The shipped 1 oz rule.
QJsonObject MaskRule() {
    return QJsonObject{{"action", 1},
                       {"bridgeSpace_red_up", 0.0800001},
                       {"bridgeSpace_yellow_up", 0.15},
                       {"coverage_red_up", 0.01},
                       {"coverage_yellow_up", 0.0299999},
                       {"missBridgeSpace_red_up", 0.15},
                       {"missBridgeSpace_yellow_up", 0.2}};
}

// Top mask, paste and copper layers and the records and missing openings
// made on them.
struct MaskTable {
    TestBoard board;
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);

    // Segment records of the values on the mask layer, as the checker
    // makes them.
    std::vector<ResultBase*> Records(const std::vector<double>& values) {
        std::vector<ResultBase*> records;
        for (double v : values) {
            std::vector<ZrLayerref*> layers{gts, gtl};
            records.push_back(TransToResultSegSpirit(AcGePoint2d(0, 0), AcGePoint2d(0, v), layers, 0.0508));
        }
        return records;
    }
    // Paste pads without an opening, count of them, as the opening
    // analyser finds them.
    std::vector<MaskPadMissResult*> Missing(int count) {
        board.SetProfile(BoundBox(-10, 100, -10, 100));
        board.AddRoundOpening(gts, AcGePoint2d(90, 90), 1.0);  // the mask has an opening elsewhere
        for (int i = 0; i < count; ++i) board.AddRoundPad(gtp, AcGePoint2d(5.0 * i, 0), 1.0);
        board.Finish();
        openings.step = board.step();
        openings.StartAnalyze();
        return openings.results;
    }
    MaskCheck openings;
};

TEST(MaskCheckItem, GradesKindsFromTablesOfRecords) {
    const struct {
        const char* name;
        int missing;
        std::vector<double> values[5];  // per checker kind
        int state;
        int score;
        std::vector<const char*> messages;  // six
    } cases[] = {
        {"no findings", 0, {}, 1, 0, {"", "", "", "", "", ""}},
        {"one missing opening", 1, {}, 3, 4, {"The mask may missed", "", "", "", "", ""}},
        {"two missing openings score once", 2, {}, 3, 4, {"The mask may missed", "", "", "", "", ""}},
        {"coverage exactly at the red bound", 0, {{0.05, 0.01}}, 3, 2,
         {"", "Your Coverage is red0.39mil, Coverage warning", "", "", "", ""}},
        {"coverage 0.02 is a warning", 0, {{0.02}}, 2, 1,
         {"", "Your Coverage is yellow0.79mil, Coverage hint", "", "", "", ""}},
        {"coverage 0.05 adds no band", 0, {{0.05, 0.06}}, 1, 0, {"", "", "", "", "", ""}},
        {"bridge-space errors in both kinds", 0, {{}, {0.05}, {0.08}}, 3, 2,
         {"", "", "Your BridgeSpace is red1.97mil, BridgeSpace warning",
          "Your BridgeSpace is red3.15mil, BridgeSpace warning", "", ""}},
        {"bridge-space warnings cost nothing", 0, {{}, {0.1}, {0.15}}, 2, 0,
         {"", "", "Your BridgeSpace is yellow3.94mil, BridgeSpace hint",
          "Your BridgeSpace is yellow5.91mil, BridgeSpace hint", "", ""}},
        {"missing-bridge messages carry no number", 0, {{}, {}, {}, {0.1}, {0.18}}, 3, 1,
         {"", "", "", "", "Your mask maybe miss Bridge is red", "Your mask maybe miss Bridge is yellow"}},
        {"every kind at its worst", 1, {{0.005}, {0.01}, {0.01}, {0.01}, {0.01}}, 3, 10,
         {"The mask may missed", "Your Coverage is red0.20mil, Coverage warning",
          "Your BridgeSpace is red0.39mil, BridgeSpace warning", "Your BridgeSpace is red0.39mil, BridgeSpace warning",
          "Your mask maybe miss Bridge is red", "Your mask maybe miss Bridge is red"}},
    };
    const double yellow[] = {0.0299999, 0.15, 0.15, 0.2, 0.2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MaskTable t;
        ZrAuditMaskCheck::CheckerResults results;
        for (int k = 0; k < 5; ++k) results[kKeys[k]] = t.Records(c.values[k]);
        const std::vector<MaskPadMissResult*> missing = t.Missing(c.missing);
        ZrAuditContext context;
        ZrAuditMaskCheck item(&context);
        item.SetJsonObject(MaskRule());
        item.GradeFindings(missing, results);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        QStringList expected;
        for (const char* m : c.messages) expected.append(m);
        EXPECT_EQ(item.GetMessages(), expected);
        const char* summary = c.state == 1 ? "Normal" : "SoldMask Abnormal";
        EXPECT_EQ(item.resultValue.toString(), summary);
        EXPECT_EQ(item.compareText, summary);
        EXPECT_FLOAT_EQ(item.resultNumber, -1.0f);

        // The missing openings are box records under the mask layer; every
        // checker record is filed under its first layer, taken out of the
        // checker's lists, and passes when clearly above its yellow bound.
        const std::vector<ResultBase*>& unopened = context.results[kMask]["gts"][kMaskKinds[0]];
        ASSERT_EQ(unopened.size(), static_cast<std::size_t>(c.missing));
        for (ResultBase* r : unopened) {
            EXPECT_EQ(r->type, 3);
            EXPECT_EQ(r->mark, 1);
            EXPECT_EQ(r->layers, (std::vector<ZrLayerref*>{t.gts, t.gtp}));
            EXPECT_FALSE(r->overLimit);
        }
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(results[kKeys[k]].empty()) << k;
            EXPECT_EQ(item.logCounts[k + 1], static_cast<int>(c.values[k].size())) << k;
            const std::vector<ResultBase*>& filed = context.results[kMask]["gts"][kMaskKinds[k + 1]];
            ASSERT_EQ(filed.size(), c.values[k].size()) << k;
            for (std::size_t i = 0; i < filed.size(); ++i) {
                EXPECT_NEAR(filed[i]->value, c.values[k][i], 1e-12);
                EXPECT_EQ(filed[i]->overLimit, c.values[k][i] - yellow[k] > 1e-8) << k << " " << i;
            }
        }
    }
}

TEST(MaskCheckItem, BoundsComeFromTheRuleWithTheAllowance) {
    // Just above the yellow bound by less than the allowance is still a
    // warning, and no pass.
    MaskTable t;
    ZrAuditMaskCheck::CheckerResults results;
    results[kKeys[0]] = t.Records({0.0299999 + 5e-9});
    ZrAuditContext context;
    ZrAuditMaskCheck item(&context);
    item.SetJsonObject(MaskRule());
    item.GradeFindings({}, results);
    EXPECT_EQ(item.state, 2);
    EXPECT_FALSE(context.results[kMask]["gts"][kMaskKinds[1]].at(0)->overLimit);
}

// A paste pad without a mask opening, a pad under a matching opening and a
// track 0.02 mm under the mask next to that opening.
struct MaskBoard {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* drl = board.AddDrill(L"drl");
    MaskBoard() {
        board.SetProfile(BoundBox(0, 100, 0, 100));
        board.AddRoundPad(gtp, AcGePoint2d(5, 5), 1.0);
        board.AddHole(drl, AcGePoint2d(80, 80), 0.3, 2);
        board.AddRoundOpening(gts, AcGePoint2d(60, 60), 1.0);
        board.AddRoundPad(gtl, AcGePoint2d(60, 60), 0.8);
        board.AddLine(gtl, AcGePoint2d(60.57, 55), AcGePoint2d(60.57, 65), 0.1);
        board.Finish();
    }
};

TEST(MaskCheckItem, RealAnalysersOnABuilderBoard) {
    LogFolder log;
    MaskBoard b;
    auto context = std::make_unique<ZrAuditContext>();
    context->job = b.board.job();
    context->step = b.board.step();
    auto item = std::make_unique<ZrAuditMaskCheck>(context.get());
    item->SetJsonObject(MaskRule());
    item->SetFilePath("/in");
    item->Run();

    // The checker runs the coverage pass only, with the yellow bounds.
    const SoldMaskAnalyzeParam& param = item->checker->param;
    EXPECT_FALSE(param.missMaskCheck);
    EXPECT_FALSE(param.bridgeCheck);
    EXPECT_TRUE(param.coverageCheck);
    EXPECT_DOUBLE_EQ(param.coverageLimit, 0.0299999);
    EXPECT_DOUBLE_EQ(param.bridgeSpaceLimit, 0.15);
    EXPECT_DOUBLE_EQ(param.missBridgeLowLimit, 0.2);
    EXPECT_DOUBLE_EQ(param.missBridgeUpLimit, 0.0);
    EXPECT_FALSE(item->checker->gcLayerAnalyze);

    EXPECT_EQ(item->state, 3);
    EXPECT_EQ(item->GetScore(), 5);  // missing opening 4, coverage warning 1
    EXPECT_EQ(context->kinds[kMask], kMaskKinds);
    EXPECT_EQ(context->results[kMask]["gts"][kMaskKinds[0]].size(), 1u);
    const std::vector<ResultBase*>& coverage = context->results[kMask]["gts"][kMaskKinds[1]];
    ASSERT_EQ(coverage.size(), 1u);
    EXPECT_NEAR(coverage[0]->value, 0.02, 1e-6);
    const QStringList messages = item->GetMessages();
    ASSERT_EQ(messages.size(), 6);
    EXPECT_EQ(messages[0], "The mask may missed");
    EXPECT_EQ(messages[1], "Your Coverage is yellow0.79mil, Coverage hint");

    // The log has the counts and first values the run left, count first.
    item->writeAuditLog();
    const std::vector<std::string> lines = log.Lines("Mask Check");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsv(lines[0]).at(1), "missSMDPad size");
    const std::vector<std::string> cells = SplitCsv(lines[1]);
    ASSERT_EQ(cells.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end() - 1),
              (std::vector<std::string>{"/in", "0", "100", "1", "0.787", "0", "100", "0", "100", "0", "100", "0",
                                        "100"}));

    // Item first, then context: each record is freed once (the sanitized
    // run reports a second release).
    item.reset();
    context.reset();
}

TEST(MaskCheckItem, NoStepFindsNothing) {
    ZrAuditContext context;
    ZrAuditMaskCheck item(&context);
    item.SetJsonObject(MaskRule());
    item.Run();
    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.GetScore(), 0);
    EXPECT_EQ(item.GetMessages(), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(item.resultValue.toString(), "Normal");
}

}  // namespace
