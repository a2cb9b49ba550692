/*
 * Tests the solder mask action in two stages: the conversion of a configuration item and an order
 * into analysis parameters, and a whole run on a small board. The first stage needs no board and
 * goes through the choices the order makes: colour class, sample or not, covered vias. The second
 * checks that those parameters reach the checker and that the findings appear under "gen". In
 * both, the action borrows a pointer to the order record, so the record is declared first and
 * outlives it.
 */
#include <gtest/gtest.h>

#include "auditcore/framework/GcAuditActions.h"
#include "boardkit/model/ZrLayerref.h"
#include "order_action_support.h"

namespace {

// Bridge limits differ by colour class, so the chosen class shows in them.
const char* const kSoldMaskItem = R"({
    "missMask": {"action": 1, "blockPointLimit": "0.55"},
    "missRout": {"action": 0},
    "maskRing": {"action": 1, "limit": {"lowLimit": "1mil", "suit": "0.0762"}},
    "maskCopper": {"action": 0, "limit": "2mil"},
    "bridgeSpace": {"action": 1, "limit": {
        "blackWhite": {"space": "4mil", "missBridgeLow": "0.15", "missBridgeUp": "0.2"},
        "other": {"space": "2mil", "missBridgeLow": "0.1", "missBridgeUp": "0.25"}}}
})";

TEST(SoldMaskActionConfig, OrderDecidesColourSampleAndVias) {
    // The analysis is off when "original" is 1 and "orderType" is "样板" together; either one alone
    // leaves it on. The number 1 and the text "1" both count. Without an order record the "other"
    // colour class applies, the analysis is on and the vias count as covered.
    const struct {
        const char* order;  // nullptr: no order record
        bool blackWhite;
        bool analysis;  // bridge and coverage analysis
        bool viasCovered;
    } cases[] = {
        {R"({"oilColor": "黑色"})", true, true, false},  // a missing "oilVia" is not "过孔盖油"
        {R"({"oilColor": "哑光白", "oilVia": "过孔盖油"})", true, true, true},
        {R"({"oilColor": "绿色", "original": "1", "orderType": "样板", "oilVia": "过孔开窗"})", false, false, false},
        {R"({"oilColor": "", "original": 1, "orderType": "样板"})", false, false, false},
        {R"({"original": "0", "orderType": "样板"})", false, true, false},
        {R"({"original": "1", "orderType": "批量"})", false, true, false},
        {nullptr, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order ? c.order : "no order");
        // A new record for each case keeps fields of an earlier order from carrying over.
        GcOrderInfo order;
        if (c.order) order = OrderFrom(c.order);
        GcSoldMaskAuditAction action;
        action.m_pOrderInfo = c.order ? &order : nullptr;
        const SoldMaskAnalyzeParam p = action.ConfigTransToParam(ParseJson(kSoldMaskItem));
        // The limits written in mil are compared with a tolerance: 4mil is 0.1016 mm and 2mil is
        // 0.0508 mm. Those written as plain millimetres must match as doubles.
        EXPECT_NEAR(p.bridgeSpaceLimit, c.blackWhite ? 0.1016 : 0.0508, 1e-12);
        EXPECT_DOUBLE_EQ(p.missBridgeLowLimit, c.blackWhite ? 0.15 : 0.1);
        EXPECT_DOUBLE_EQ(p.missBridgeUpLimit, c.blackWhite ? 0.2 : 0.25);
        EXPECT_EQ(p.notSampleGerber, c.analysis);
        EXPECT_EQ(p.viasCovered, c.viasCovered);
        // The configured fields.
        EXPECT_TRUE(p.missMaskCheck && p.maskRingCheck && p.bridgeCheck);
        // Both checks have "action": 0 in the item.
        EXPECT_FALSE(p.missRoutCheck || p.coverageCheck);
        EXPECT_DOUBLE_EQ(p.blockPointLimit, 0.55);
        EXPECT_NEAR(p.ringLowLimit, 0.0254, 1e-12);
        EXPECT_DOUBLE_EQ(p.ringSuitLimit, 0.0762);
        // The limit of "maskCopper" is read although its check is switched off, so 2mil still
        // arrives as 0.0508.
        EXPECT_NEAR(p.coverageLimit, 0.0508, 1e-12);
    }
    // Every configured field is written: an empty item gives false and 0.
    GcSoldMaskAuditAction action;
    const SoldMaskAnalyzeParam p = action.ConfigTransToParam(Json::Value());
    EXPECT_FALSE(p.missMaskCheck || p.missRoutCheck || p.maskRingCheck || p.coverageCheck || p.bridgeCheck);
    // Adding the seven limits checks them in one comparison; zero is exact here, so no tolerance
    // is needed.
    EXPECT_EQ(p.blockPointLimit + p.ringLowLimit + p.ringSuitLimit + p.coverageLimit + p.bridgeSpaceLimit +
                  p.missBridgeLowLimit + p.missBridgeUpLimit,
              0.0);
}

// Two pad openings 0.08 mm apart over two pads of different nets: a bridge
// finding within the black-and-white limit (4 mil) but not within the other
// limit (2 mil). The record the order decides reaches the checker whole.
TEST(SoldMaskAction, BridgeSpaceUnderGen) {
    // The third row is a white sample: the analysis flag is off, yet the bridge finding is still
    // expected.
    const struct {
        const char* order;
        const char* bridge;
        bool notSample;
    } cases[] = {
        {R"({"oilColor": "黑色"})", "0.080", true},
        {R"({"oilColor": "绿色"})", "1000.000", true},
        {R"({"oilColor": "白色", "original": "1", "orderType": "样板"})", "0.080", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        TestBoard board;
        board.SetProfile(BoundBox(0, 100, 0, 100));
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        ZrLayerref* drl = board.AddDrill(L"drl");
        board.AddHole(drl, AcGePoint2d(90, 90), 0.3, 2);
        // The openings are 1.0 wide with centres 1.08 apart, so their edges lie at 10.5 and 10.58
        // and leave the 0.08 mm bridge. The 0.9 pads below stay 0.05 mm inside them on each side.
        board.AddRectOpening(gts, AcGePoint2d(10, 10), 1.0, 1.0);
        board.AddRectOpening(gts, AcGePoint2d(11.08, 10), 1.0, 1.0);
        board.AddRectOpening(gtl, AcGePoint2d(10, 10), 0.9, 0.9);
        board.AddRectOpening(gtl, AcGePoint2d(11.08, 10), 0.9, 0.9);
        board.Finish();
        GcOrderInfo order = OrderFrom(c.order);
        GcSoldMaskAuditAction action;
        // The section holds just the bridge check, and its two classes differ in "space" alone, so
        // the colour decides whether 0.08 is a finding.
        Wire(action, board, std::string(R"({"action": 1, "item": {"bridgeSpace": {"action": 1, "limit": {
                 "blackWhite": {"space": "4mil", "missBridgeLow": "0.15", "missBridgeUp": "0.2"},
                 "other": {"space": "2mil", "missBridgeLow": "0.15", "missBridgeUp": "0.2"}}}}})"),
             &order);
        EXPECT_TRUE(action.StartAction());
        EXPECT_EQ(action.m_pCheck->param.notSampleGerber, c.notSample);
        // A bridge text beginning with '1' is "1000.000", the green row, which has the 2mil limit;
        // the other two rows begin with '0' and have 4mil.
        EXPECT_NEAR(action.m_pCheck->param.bridgeSpaceLimit, c.notSample && *c.bridge == '1' ? 0.0508 : 0.1016, 1e-12);
        const Json::Value& gen = action.m_result["gen"];
        EXPECT_EQ(gen["BridgeSpace"], c.bridge);
        // These checks are not configured, so their summaries keep the value for no finding.
        EXPECT_EQ(gen["MaskRing"], "1000.000");
        EXPECT_EQ(gen["Coverage"], "1000.000");
        EXPECT_TRUE(action.m_result["comment"].isString());
        // A bridge below the limit is reported in the result but does not raise the problem flag.
        EXPECT_FALSE(action.m_bProblem);
    }
}

}  // namespace
