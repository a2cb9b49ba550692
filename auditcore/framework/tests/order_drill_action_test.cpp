/*
 * Checks the drill action by itself, without the audit flow. The first tests turn configuration
 * JSON into a DrillAnalyzeParam and compare its switches and limits. The others build a small
 * board in memory, add holes and slots, call Finish, connect board and settings with Wire, and run
 * StartAction; they then read the problem flag, its text and the JSON tables. Finish comes after
 * the last hole or slot and before Wire in these tests.
 */
#include <gtest/gtest.h>

#include "auditcore/framework/GcAuditActions.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "order_action_support.h"

namespace {

// Plain numbers are millimetres and a mil suffix is converted: 236mil is 236 x 0.0254 = 5.9944 and
// 7mil is 0.1778. The compensation pair is picked by copper class.
const char* const kDrillItem = R"({
    "general": {"action": 1, "minHole": "0.2", "maxPth": "236mil", "maxNpth": "5.51",
                "minSlot": "0.6", "maxSlot": "6", "aspectRatio": "8"},
    "splitTool": {"action": 0, "nearLimit": "7mil"},
    "compensate": {"action": 1, "param": {"1oz": {"npth": "0.05", "pth": "0.1"},
                                          "2oz": {"npth": "0.08", "pth": "0.2"}}},
    "attriCheck": {"action": 0},
    "missHole": {"action": 0}
})";

TEST(DrillActionConfig, SwitchesAreTheIntegerOne) {
    // A switch is on when the value converts to exactly 1: true is 1 and 1.5 truncates to 1, but 2
    // is off.
    const struct {
        const char* action;
        bool on;
    } cases[] = {
        {"1", true},      {"true", true}, {"1.5", true},  // a real is truncated
        {"2", false},     {"0", false},   {"false", false}, {"null", false},
        {"\"1\"", false}, {"[1]", false}, {"{}", false},  // wrong kinds read as missing
    };
    for (const auto& c : cases) {
        GcDrillAuditAction action;
        testing::internal::CaptureStderr();
        const DrillAnalyzeParam p =
            action.ConfigTransToParam(ParseJson(std::string(R"({"general": {"action": )") + c.action + "}}"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.general, c.on) << c.action;
        // The first character tells the kind: text, array and object are reported on standard
        // error with the setting's name, while null counts as off without a message.
        const bool wrongKind = c.action[0] == '"' || c.action[0] == '[' || c.action[0] == '{';
        EXPECT_EQ(err.find("general") != std::string::npos, wrongKind) << c.action << ": " << err;
    }
}

TEST(DrillActionConfig, LimitsCopperClassAndMissingKeys) {
    // The 1oz pair still serves 1.5, and 1.6 already takes the 2oz pair; the thickness may come as
    // number or text.
    const struct {
        const char* order;
        double npth, pth;
    } classes[] = {
        {R"({"copperThick": 1.5})", 0.05, 0.1},
        {R"({"copperThick": "1.6"})", 0.08, 0.2},
        {R"({})", 0.05, 0.1},  // a missing thickness reads 0 oz
    };
    for (const auto& c : classes) {
        GcOrderInfo order = OrderFrom(c.order);
        GcDrillAuditAction action;
        // The action keeps a pointer, so the order is declared before it and outlives it.
        action.m_pOrderInfo = &order;
        const DrillAnalyzeParam p = action.ConfigTransToParam(ParseJson(kDrillItem));
        EXPECT_DOUBLE_EQ(p.npth, c.npth) << c.order;
        EXPECT_DOUBLE_EQ(p.pth, c.pth) << c.order;
        EXPECT_NEAR(p.maxPth, 5.9944, 1e-12);
        EXPECT_NEAR(p.nearLimit, 0.1778, 1e-12);
        EXPECT_DOUBLE_EQ(p.maxSlot, 6.0);
        EXPECT_TRUE(p.general && p.compensate);
        EXPECT_FALSE(p.splitTool || p.attriCheck || p.missHole);
        // Not configured: the record's own values stay.
        EXPECT_TRUE(p.flag);
        EXPECT_DOUBLE_EQ(p.value, 1.0);
        EXPECT_DOUBLE_EQ(p.boardThickness, 1.6);
    }
    // Every configured field is written: an empty item switches everything
    // off and sets every limit to 0.
    GcDrillAuditAction action;
    // Runs with a null item and without an order set; no default limit may remain in the fields
    // the configuration covers.
    const DrillAnalyzeParam p = action.ConfigTransToParam(Json::Value());
    EXPECT_FALSE(p.general || p.splitTool || p.compensate || p.attriCheck || p.missHole);
    EXPECT_EQ(p.minHole + p.maxPth + p.maxNpth + p.minSlot + p.maxSlot + p.aspectRatio + p.nearLimit + p.npth + p.pth,
              0.0);
}

// A two-sided board with "drl" holding the given holes.
struct DrillBoard {
    TestBoard board;
    ZrLayerref* drl;
    // Leaves out Finish, so that a test can still add holes or slots; the test has to call it
    // itself.
    DrillBoard() {
        board.SetProfile(BoundBox(0, 50, 0, 50));
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        drl = board.AddDrill(L"drl");
    }
};

TEST(DrillAction, LargePlatedHoleRaisesTheProblem) {
    // Kind 0 is a plated hole, 1 a non-plated one and 2 a via. 236mil is 5.9944 mm, so 6.0 is too
    // large and 5.99 is not; a limit of 6.35 lets 6.0 pass.
    const struct {
        const char* maxPth;
        double hole;
        int kind;
        bool problem;
    } cases[] = {
        {"236mil", 6.0, 0, true},   {"236mil", 6.0, 2, true},  // a via is plated
        {"236mil", 6.0, 1, false},                             // a non-plated hole may be large
        {"236mil", 5.99, 0, false},                            // below 5.9944
        {"6.35", 6.0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.maxPth) + " " + std::to_string(c.hole) + " kind " + std::to_string(c.kind));
        DrillBoard b;
        b.board.AddHole(b.drl, AcGePoint2d(10, 10), c.hole, c.kind);
        // A small via in each board settles minHole at 0.300 and, with the 1.6 mm default
        // thickness, the aspect ratio at 1.6 / 0.3 = 5.333, whatever the large hole measures.
        b.board.AddHole(b.drl, AcGePoint2d(20, 10), 0.3, 2);
        b.board.Finish();
        GcDrillAuditAction action;
        Wire(action, b.board,
             Section(std::string(R"({"general": {"action": 1, "minHole": "0.2", "maxPth": ")") + c.maxPth +
                     R"(", "maxNpth": "6.35"}})"));
        ASSERT_TRUE(action.m_bEnable);
        ASSERT_TRUE(action.StartAction());
        EXPECT_EQ(action.m_bProblem, c.problem);
        // The text ends in a comma because the flow joins the texts of several actions without
        // adding one.
        EXPECT_EQ(action.m_strProblem, c.problem ? "金属孔太大," : "");

        const Json::Value& r = action.m_result;
        ASSERT_TRUE(r.isMember("comment"));
        ASSERT_EQ(r["holeTable"].size(), 1u);
        EXPECT_EQ(r["holeTable"][0]["layer"], "drl");
        EXPECT_FALSE(r["holeTable"][0].isMember("slotTable"));
        const Json::Value& tools = r["holeTable"][0]["drlTable"];
        ASSERT_EQ(tools.size(), 2u);
        EXPECT_EQ(tools[0]["size"], "0.300");  // size-text order
        EXPECT_EQ(tools[0]["count"], 1);
        const Json::Value& gen = r["gen"];
        EXPECT_EQ(gen["holeCount"], 2);
        EXPECT_EQ(gen["slotCount"], 0);
        EXPECT_EQ(gen["minHole"], "0.300");
        EXPECT_EQ(gen["maxHole"], Json::Value(DoubleToString(c.hole, 3)));
        EXPECT_EQ(gen["aspectRatio"], "5.333");  // 1.6 mm board over the 0.3 mm hole
    }
}

TEST(DrillAction, RerunReplacesResultAndProblem) {
    DrillBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 6.0, 0);
    b.board.Finish();
    GcDrillAuditAction action;
    Wire(action, b.board, Section(R"({"general": {"action": 1, "maxPth": "236mil"}})"));
    action.StartAction();
    ASSERT_TRUE(action.m_bProblem);
    // The 6.0 hole is within 7, so the old flag and text must be cleared. The counts below stay at
    // 1, as adding to the old tables would give 2.
    action.SetConfig(ParseJson(Section(R"({"general": {"action": 1, "maxPth": "7"}})")));
    action.StartAction();
    EXPECT_FALSE(action.m_bProblem);
    EXPECT_TRUE(action.m_strProblem.empty());
    EXPECT_EQ(action.m_result["holeTable"].size(), 1u);
    EXPECT_EQ(action.m_result["gen"]["holeCount"], 1);
}

// Sizes are written only for what was measured: no drill layer, an empty one
// or one with only holes or only slots never shows a search start value.
TEST(DrillAction, SizesAbsentWhenNothingWasMeasured) {
    // None has no drill layer at all and Empty has one without holes; both must give zero counts
    // and no sizes.
    enum Drill { None, Empty, HoleOnly, SlotOnly };
    for (Drill d : {None, Empty, HoleOnly, SlotOnly}) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 50, 0, 50));
        board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        if (d != None) {
            ZrLayerref* drl = board.AddDrill(L"drl");
            if (d == HoleOnly) board.AddHole(drl, AcGePoint2d(10, 10), 0.4, 0);
            if (d == SlotOnly) board.AddSlot(drl, AcGePoint2d(20, 10), AcGePoint2d(22, 10), 0.8, 1);
        }
        board.Finish();
        GcDrillAuditAction action;
        Wire(action, board, Section(R"({"general": {"action": 1, "maxPth": "6.35"}})"));
        action.StartAction();
        const Json::Value& gen = action.m_result["gen"];
        // Compared in both directions: the member must be there with a measured hole and absent
        // otherwise, not written as 0.
        for (const char* key : {"minHole", "maxHole", "aspectRatio"})
            EXPECT_EQ(gen.isMember(key), d == HoleOnly) << key << " " << d;
        for (const char* key : {"minSlotWid", "maxSlotLen"})
            EXPECT_EQ(gen.isMember(key), d == SlotOnly) << key << " " << d;
        // Counts, unlike sizes, are written in all four cases, with 0 for nothing found.
        EXPECT_EQ(gen["holeCount"], d == HoleOnly ? 1 : 0) << d;
        EXPECT_EQ(gen["slotCount"], d == SlotOnly ? 1 : 0) << d;
        if (d == HoleOnly) {
            EXPECT_EQ(gen["minHole"], "0.400");
        }
        if (d == SlotOnly) {
            EXPECT_EQ(gen["minSlotWid"], "0.800");
        }
    }
}

TEST(DrillAction, SecondDrillLayerAndGeneralOff) {
    DrillBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.5, 0);
    b.board.AddSlot(b.drl, AcGePoint2d(20, 10), AcGePoint2d(22, 10), 0.8, 1);
    ZrLayerref* drl2 = b.board.AddDrill(L"drl2");
    b.board.AddHole(drl2, AcGePoint2d(30, 30), 0.25, 2);
    b.board.Finish();

    GcDrillAuditAction on;
    Wire(on, b.board, Section(R"({"general": {"action": 1, "maxPth": "6.35"}})"));
    on.StartAction();
    const Json::Value& table = on.m_result["holeTable"];
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0]["layer"], "drl");
    EXPECT_EQ(table[0]["drlTable"].size(), 1u);
    ASSERT_EQ(table[0]["slotTable"].size(), 1u);
    EXPECT_EQ(table[0]["slotTable"][0]["size"], "0.800");
    EXPECT_EQ(table[1]["layer"], "drl2");
    EXPECT_EQ(table[1]["drlTable"][0]["size"], "0.250");
    EXPECT_FALSE(table[1].isMember("slotTable"));
    EXPECT_EQ(on.m_result["gen"]["slotCount"], 1);
    // Length includes the round ends: 2 mm between the end points plus the 0.8 width makes 2.800.
    EXPECT_EQ(on.m_result["gen"]["maxSlotLen"], "2.800");
    EXPECT_EQ(on.m_result["gen"]["minSlotWid"], "0.800");

    GcDrillAuditAction off;
    Wire(off, b.board, Section(R"({"general": {"action": 0}})"));
    off.StartAction();
    // Switched off, the action drops the hole table but still writes gen, with 0 holes although
    // the board has two.
    EXPECT_FALSE(off.m_result.isMember("holeTable"));
    ASSERT_TRUE(off.m_result.isMember("gen"));
    EXPECT_EQ(off.m_result["gen"]["holeCount"], 0);
}

TEST(DrillAction, WithoutDrlTheCheckFindsNothing) {
    TestBoard board;
    board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* other = board.AddDrill(L"drill");  // not the name the audit reads
    // At 7.0 this hole would exceed the limit of 6 if the layer were read.
    board.AddHole(other, AcGePoint2d(1, 1), 7.0, 0);
    board.Finish();
    GcDrillAuditAction action;
    Wire(action, board, Section(R"({"general": {"action": 1, "maxPth": "6"}})"));
    EXPECT_TRUE(action.StartAction());
    EXPECT_FALSE(action.m_bProblem);
    EXPECT_EQ(action.m_result["gen"]["holeCount"], 0);
    EXPECT_EQ(action.m_result["holeTable"].size(), 1u);
    EXPECT_EQ(action.m_result["holeTable"][0].size(), 1u);  // the layer name alone
}

// Settings and result texts do not follow the process locale: a decimal
// comma locale reads "0.35" as 0.35 and writes "0.350".
TEST(DrillAction, NumbersIgnoreTheProcessLocale) {
    DrillBoard b;
    b.board.AddHole(b.drl, AcGePoint2d(10, 10), 0.35, 0);
    b.board.Finish();
    auto check = [&b](const char* name) {
        SCOPED_TRACE(name);
        GcDrillAuditAction action;
        // The problem flag alone proves little here: a comma locale that stopped at the point
        // would read 0.3 as 0, and 0.35 exceeds that too. So the parsed limits are checked
        // directly.
        Wire(action, b.board, Section(R"({"general": {"action": 1, "maxPth": "0.3", "minHole": "0.25"}})"));
        action.StartAction();
        EXPECT_DOUBLE_EQ(action.m_pCheck->maxPth, 0.3);
        EXPECT_DOUBLE_EQ(action.m_pCheck->minHole, 0.25);
        EXPECT_TRUE(action.m_bProblem);  // 0.35 is larger than 0.3, not than 0
        EXPECT_EQ(action.m_result["gen"]["minHole"], "0.350");
        EXPECT_EQ(action.m_result["holeTable"][0]["drlTable"][0]["size"], "0.350");
    };
    // The name is only a label here: this call runs in the locale the process already has, so the
    // numbers get checked even when no test locale is found and the test ends as skipped.
    check("C");
    if (ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, check) == 0) GTEST_SKIP() << "no test locale";
}

}  // namespace
