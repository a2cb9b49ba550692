/*
 * Runs the order-driven audit actions on small built boards: line-to-pad conversion, outline,
 * silk, board and set checks, along with the registry that creates them. A board test adds its
 * layers and shapes, calls Finish, hands section, job, step and order to the action through Wire,
 * and calls StartAction; it then reads m_result, the check object in m_pCheck or the board itself.
 * Tests of settings call ConfigTransToParam alone and look at the returned parameters. Chinese
 * texts in results are compared through Gbk, because they are not held in the encoding of the
 * source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "auditcore/framework/GcAuditActionRegistry.h"
#include "auditcore/framework/GcAuditActions.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "order_action_support.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace order_actions {

namespace {

void Frame(TestBoard& board, ZrLayerref* layer, const BoundBox& box, double width) {
    const std::vector<AcGePoint2d> c = RectPoints(box);
    // The modulo closes the outline: with four corners, i = 3 joins the last corner to the first.
    for (std::size_t i = 0; i < c.size(); ++i) board.AddLine(layer, c[i], c[(i + 1) % c.size()], width);
}

// Only the presence of the attribute counts; its value in v is not looked at. A layer without an
// attribute object counts as not converted, and the null check must stay in front of the call.
bool Converted(ZrLayerref* layer) {
    ZrVariant v;
    return layer->GetObjectAttribute() && layer->GetObjectAttribute()->GetValue("bool_Layerref_Line2Pad", v);
}

// ---------------------------------------------------------------- registry

TEST(OrderActions, RegistryMakesTheActionsInAuditOrder) {
    const std::vector<std::string> mine = {"line2Pad", "drill", "rout", "soldMask", "silk", "board", "set"};
    std::vector<GcAuditActionBase*> actions = CreateGcAuditActions();
    std::vector<std::string> keys;
    for (GcAuditActionBase* a : actions) {
        keys.push_back(a->GetActionKey());
        // A fresh action is off and has no result until SetConfig and StartAction have run.
        EXPECT_FALSE(a->m_bEnable);
        EXPECT_TRUE(a->m_result.isNull());
    }
    // Other actions may stand between them; these keep their order.
    std::vector<std::string> found;
    for (const std::string& k : keys)
        if (std::find(mine.begin(), mine.end(), k) != mine.end()) found.push_back(k);
    // Filtering keeps the order and any repeats, so this fails on a missing or doubled key as well
    // as on a wrong order.
    EXPECT_EQ(found, mine);
    // The caller owns what the registry hands out, so every action is released, not just the seven
    // looked for.
    for (GcAuditActionBase* a : actions) a->Release();
}

// ---------------------------------------------------------------- line2Pad

TEST(Line2PadAction, ConvertsOnlyTheSideThatHasAMask) {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    // Only the bottom side gets a mask. The lines on gbs and gbl are therefore converted, while
    // the one on gtl must stay a segment.
    ZrLayerref* gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
    board.AddLine(gtl, AcGePoint2d(0, 0), AcGePoint2d(1, 0), 1.0);
    board.AddLine(gbs, AcGePoint2d(0, 0), AcGePoint2d(1, 0), 1.0);
    board.AddLine(gbl, AcGePoint2d(0, 0), AcGePoint2d(1, 0), 0.8);
    board.Finish();
    GcLine2PadAction action;
    Wire(action, board, R"({"action": 1})");
    ASSERT_TRUE(action.m_bEnable);
    EXPECT_TRUE(action.StartAction());
    EXPECT_TRUE(Converted(gbs));
    EXPECT_TRUE(Converted(gbl));
    EXPECT_FALSE(Converted(gtl));
    EXPECT_EQ(TestBoard::Entities(gtl)[0]->GetEntityType(), ENTITY_SEG);
    EXPECT_EQ(TestBoard::Entities(gbs)[0]->GetEntityType(), ENTITY_SURFACE);
    EXPECT_TRUE(action.m_result.isNull());
}

// ---------------------------------------------------------------- rout

TEST(OutlineAction, ParametersAndRoutToDrillSize) {
    // Each size is a piece of JSON spliced into the section below, so the inner quotes decide
    // whether a text or a number is read. "0.5mil" gives 0.5 times 0.0254, or 0.0127 mm; "0.5" and
    // 0.78 are millimetres already; null and an array give 0.
    const struct {
        const char* size;
        double mm;
    } sizes[] = {{R"("0.5mil")", 0.0127}, {R"("0.5")", 0.5}, {"0.78", 0.78}, {"null", 0.0}, {"[0.5]", 0.0}};
    for (const auto& c : sizes) {
        GcOutlineAuditAction action;
        // Settings of a wrong kind are reported on stderr, which would clutter the test output.
        // GoogleTest allows one stderr capture at a time, so each pass has to end its own before
        // the next begins.
        testing::internal::CaptureStderr();
        const OutlineParam p = action.ConfigTransToParam(
            ParseJson(std::string(R"({"missRout": {"action": true}, "toDrill": {"action": 1, "size": )") + c.size +
                      R"(}, "illegalGko": {"action": 0}})"));
        testing::internal::GetCapturedStderr();
        EXPECT_NEAR(p.toDrillSize, c.mm, 1e-12) << c.size;
        EXPECT_TRUE(p.missRout);
        EXPECT_TRUE(p.toDrill);
        // A check missing from the section is on here; illegalGko is off because its action is an
        // explicit 0.
        EXPECT_TRUE(p.fourth);  // not configured
        EXPECT_FALSE(p.illegalGko);
    }
}

TEST(OutlineAction, WritesItsFindingsLikeTheOtherChecks) {
    TestBoard board;
    ZrLayerref* gko = board.AddLayer(L"gko", LAYER_ROUT);
    Frame(board, gko, BoundBox(0, 100, 0, 50), 0.2);
    // Starts on the lower edge of the frame, y = 0, and ends 3 mm outside it. This is the one
    // finding expected below.
    board.AddLine(gko, {50, 0}, {50, -3}, 0.2);  // a stroke leading nowhere
    board.Finish();
    GcOutlineAuditAction action;
    Wire(action, board, Section(R"({"missRout": {"action": 1}, "toDrill": {"action": 1, "size": "0.8"}})"));
    EXPECT_TRUE(action.StartAction());
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(action.m_pCheck, nullptr);
    EXPECT_NEAR(action.m_pCheck->param.toDrillSize, 0.8, 1e-12);
    // The const reference matters: on a const Json::Value, looking up an absent key adds nothing
    // and yields null, whose size is 0. The zero below therefore holds for an absent key as well
    // as for an empty array.
    const Json::Value& r = action.m_result;
    EXPECT_EQ(r[Gbk("UnnecessaryGko(多余GKO)")].size(), 1u);
    EXPECT_EQ(r[Gbk("InvalidSlotPath(无效槽路径)")].size(), 0u);
    EXPECT_EQ(r["comment"], Gbk("多余线段;\r\n"));
}

// ---------------------------------------------------------------- silk

TEST(SilkAction, LimitsAndTheUlMarkFromTheOrder) {
    // The two limits differ in shape: one text for silkToMask, an object with width and height for
    // silkSize. 5mil becomes 0.127 mm, while "0.7" has no unit and stays 0.7.
    const char* item = R"({"silkToMask": {"action": 1, "limit": "3.5mil"},
                           "silkSize": {"action": 1, "limit": {"width": "5mil", "height": "0.7"}}})";
    const struct {
        const char* order;  // nullptr: no order record
        bool ul;
    } cases[] = {
        {R"({"addUl": 1})", false},
        {R"({"addUl": "1"})", false},
        {R"({"addUl": 0})", true},
        {R"({})", true},
        {nullptr, true},
    };
    for (const auto& c : cases) {
        GcOrderInfo order;
        if (c.order) order = OrderFrom(c.order);
        GcSilkAuditAction action;
        // Without an order the action gets a null pointer, not a default record, so this row tests
        // the null path. The UL check is then on, as it is for an order without addUl; only 1, as
        // number or text, turns it off.
        action.m_pOrderInfo = c.order ? &order : nullptr;
        const SilkCheckParam p = action.ConfigTransToParam(ParseJson(item));
        EXPECT_EQ(p.bULCheck, c.ul) << (c.order ? c.order : "no order");
        EXPECT_NEAR(p.dSilkToMaskLimit, 0.0889, 1e-12);
        EXPECT_NEAR(p.dMinLineWidth, 0.127, 1e-12);
        EXPECT_DOUBLE_EQ(p.dMinHeight, 0.7);
        EXPECT_TRUE(p.bSilkToMask && p.bSilkSize);
    }
}

TEST(SilkAction, NearestSilkToMaskUnderGen) {
    // A vertical silk stroke of width 0.1 whose edge lies `gap` right of a
    // 1 mm opening: found within the 3.5 mil limit, else "1000.000".
    const struct {
        double gap;
        const char* maskDist;
    } cases[] = {{0.05, "0.050"}, {0.2, "1000.000"}};
    // Everything is rebuilt on each pass, so no board, order or result carries over from one gap
    // to the next.
    for (const auto& c : cases) {
        TestBoard board;
        board.SetProfile(BoundBox(0, 50, 0, 50));
        ZrLayerref* gto = board.AddLayer(L"gto", LAYER_SILK_SCREEN);
        ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        board.AddRoundOpening(gts, AcGePoint2d(10, 10), 1.0);
        // The opening's edge is at 10 + 0.5, and half the stroke width is 0.05. For a gap of 0.05
        // the centre line lies at x = 10.6 and the stroke's near edge at 10.55. The stroke runs
        // from y = 9 to 11, past the opening's centre at y = 10, so the shortest distance is
        // exactly the gap. The limit is 3.5 times 0.0254, or 0.0889 mm: 0.05 is within it, 0.2 is
        // not.
        const double x = 10.5 + c.gap + 0.05;
        board.AddLine(gto, AcGePoint2d(x, 9), AcGePoint2d(x, 11), 0.1);
        board.Finish();
        // With addUl at 1 the UL check is off and leaves the silk-to-mask distance as the subject.
        GcOrderInfo order = OrderFrom(R"({"addUl": 1})");
        GcSilkAuditAction action;
        Wire(action, board, Section(R"({"silkToMask": {"action": 1, "limit": "3.5mil"}})"), &order);
        EXPECT_TRUE(action.StartAction());
        EXPECT_EQ(action.m_result["gen"]["MaskDist"], c.maskDist) << c.gap;
        EXPECT_TRUE(action.m_result["comment"].isString());
    }
}

// ---------------------------------------------------------------- board

TEST(BoardAction, SwitchesAndFindings) {
    // These switches are bare values, not objects with an "action" inside. A missing one is off,
    // unlike the unconfigured outline check above.
    const struct {
        const char* item;
        bool outProf, deleteProf;
    } cases[] = {
        {R"({"outProf": 1, "deleteProf": true})", true, true},
        {R"({"outProf": 0})", false, false},
        {R"({"outProf": "1", "deleteProf": {"action": 1}})", false, false},  // wrong kinds
    };
    for (const auto& c : cases) {
        GcBoardAuditAction action;
        testing::internal::CaptureStderr();
        const BoardParam p = action.ConfigTransToParam(ParseJson(c.item));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.outProf, c.outProf) << c.item;
        EXPECT_EQ(p.deleteProf, c.deleteProf) << c.item;
    }

    TestBoard board;
    board.SetProfile(BoundBox(0, 100, 0, 50));
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    board.AddRoundPad(gtl, {50, 25}, 1);
    // The pad is 1 mm wide and its centre lies 2.5 mm past the edge at x = 100, so it is wholly
    // outside; the pad at x = 50 is inside and must not be counted.
    board.AddRoundPad(gtl, {102.5, 25}, 1);  // beyond the profile
    board.Finish();
    GcBoardAuditAction action;
    Wire(action, board, Section(R"({"outProf": 1, "deleteProf": 1})"));
    EXPECT_TRUE(action.StartAction());
    EXPECT_EQ(action.m_result["OutProfile"].size(), 1u);
    // The first line counts the one positive feature outside the profile. The second appears
    // because the board has only gtl and no gko layer.
    EXPECT_EQ(action.m_result["comment"], Gbk("板外有正性图形1个,负性图像0个,清查看;\r\n没有gko层;\r\n"));
}

// ---------------------------------------------------------------- set

TEST(SetAction, SetStepElseEditStepAndTheOrderedSize) {
    TestBoard board;  // its step is the edit step: 100 x 50
    board.SetProfile(BoundBox(0, 100, 0, 50));
    board.Finish();
    TestBoard panel;  // its step stands in for the set step: 40 x 30
    panel.SetProfile(BoundBox(0, 40, 0, 30));
    panel.Finish();
    // Ordered sizes are multiplied by 10 before they are compared: 12 cm is 120 mm against a step
    // 100 mm wide, an error of 20.000. In the last row 100 mm is ordered but the set step measures
    // 40, which gives 60.000. The other rows match exactly and must leave the comment empty.
    const struct {
        const char* order;  // sizes in cm
        bool withSetStep;
        const char* width;
        const char* height;
        const char* comment;  // a fragment of the comment; "" for none
    } cases[] = {
        {R"({"setLength": "10", "setHeight": "5"})", false, "100.000", "50.000", ""},
        {R"({"setLength": 12, "setHeight": 5})", false, "100.000", "50.000", "尺寸误差为20.000"},
        {R"({"setLength": "4", "setHeight": "3"})", true, "40.000", "30.000", ""},
        {R"({"setLength": "10", "setHeight": "5"})", true, "40.000", "30.000", "尺寸误差为60.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + (c.withSetStep ? " with set step" : ""));
        GcOrderInfo order = OrderFrom(c.order);
        GcSetAuditAction action;
        Wire(action, board, R"({"action": 1})", &order);
        // A null set step makes the action fall back to the edit step given by Wire.
        action.m_pSetStep = c.withSetStep ? panel.step() : nullptr;
        EXPECT_TRUE(action.StartAction());
        EXPECT_EQ(action.m_pCheck->step, c.withSetStep ? panel.step() : board.step());
        const Json::Value& r = action.m_result;
        EXPECT_EQ(r["pcsWidth"], c.width);
        EXPECT_EQ(r["pcsHeight"], c.height);
        EXPECT_EQ(r["setWidth"], c.width);
        EXPECT_EQ(r["setHeight"], c.height);
        const std::string comment = r["comment"].asString();
        // An empty fragment demands an empty comment. Otherwise only the fragment has to occur, so
        // the wording around it is free to change.
        if (*c.comment)
            EXPECT_NE(comment.find(Gbk(c.comment)), std::string::npos) << comment;
        else
            EXPECT_EQ(comment, "");
    }
}

// ---------------------------------------------------------------- wrong kinds

TEST(OrderActions, WrongKindsReadAsMissingAndAreNamed) {
    const struct {
        const char* item;
        const char* named;
    } cases[] = {
        {R"({"silkToMask": "on"})", "silkToMask"},                    // a text where an object is walked
        {R"({"silkToMask": {"action": 1, "limit": [3]}})", "limit"},  // an array where a text is read
        {R"({"silkSize": {"action": {"on": 1}}})", "action"},         // an object where a flag is read
    };
    for (const auto& c : cases) {
        GcSilkAuditAction action;
        testing::internal::CaptureStderr();
        const SilkCheckParam p = action.ConfigTransToParam(ParseJson(c.item));
        const std::string err = testing::internal::GetCapturedStderr();
        // The message must contain the offending key, so that a faulty configuration can be
        // traced.
        EXPECT_NE(err.find(c.named), std::string::npos) << c.item << ": " << err;
        // The second row does switch the check on and only its limit is unreadable, so the flag
        // alone may be true; what must not happen is an active check with a positive limit.
        EXPECT_FALSE(p.bSilkToMask && p.dSilkToMaskLimit > 0) << c.item;
        EXPECT_FALSE(p.bSilkSize) << c.item;
    }
    // A section that is no object at all disables the action and runs it
    // with every setting missing.
    TestBoard board;
    board.Finish();
    GcSilkAuditAction action;
    testing::internal::CaptureStderr();
    // The switch is the text "1", which is no flag. StartAction still returns true, so it does not
    // refuse to run when m_bEnable is false; whoever runs the actions has to look at that flag.
    Wire(action, board, R"({"action": "1", "item": 5})");
    EXPECT_FALSE(action.m_bEnable);
    EXPECT_TRUE(action.StartAction());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(action.m_pCheck->bSilkToMask);
}

}  // namespace

}  // namespace order_actions
