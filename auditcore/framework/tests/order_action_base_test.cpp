/*
 * Pins down what the audit action base class and the order reader make of JSON and board objects:
 * which settings switch an action on, how values of an unexpected kind read, and how findings are
 * laid out as JSON. The action tests use a BareAction, whose overrides do next to nothing, call
 * base methods on it and compare the returned number or Json::Value. The order test at the end
 * calls ReadGcOrderInfo directly, without an action. Measures in the findings are mostly expected
 * as text with three decimals, so a change of formatting fails here just like a change of value.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/GcAuditActionBase.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSurface.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace order_action_base {

namespace {

// The smallest action: it only exposes the base.
class BareAction : public GcAuditActionBase {
public:
    bool StartAction() override { return true; }
    const char* GetActionKey() override { return "bare"; }
    // Release deletes the object, so it suits only an action made with new. The tests here keep
    // theirs on the stack and must not call it.
    void Release() override { delete this; }
    void SaveJsonData() override {}
};

// A text that does not parse is reported together with the text itself, but EXPECT does not end
// the test: the caller goes on with whatever value then holds.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(JsonFromText(text, value)) << text;
    return value;
}

// The record comes from new and is not freed here. Put it into a Records map, whose destructor
// releases it.
ResultBase* Record(double value) {
    auto* record = new ResultShowBoundboxSpirits();
    record->value = value;
    return record;
}

// Owns its records through raw pointers. The destructor also runs when an ASSERT leaves the test
// early, so nothing leaks then. A record may stand in the map only once, and the struct must not
// be copied, or Release would be called twice on the same object.
struct Records {
    std::map<std::wstring, std::vector<ResultBase*>> map;
    ~Records() {
        for (auto& entry : map)
            for (ResultBase* record : entry.second) record->Release();
    }
};

}  // namespace

TEST(OrderActionBase, ActionReadsAsTheIntegerOne) {
    // Being non-zero is not enough: 1.7 loses its fraction and counts as 1, while 2 stays off. The
    // text "1" is off too. -4294967295 is there because adding 2^32 gives 1, so a reader that
    // wrapped to 32 bits would wrongly switch the action on; 1e300 fits no integer type at all.
    struct Case {
        const char* section;
        bool enabled;
    } cases[] = {
        {R"({"action": 1})", true},     {R"({"action": true})", true},   {R"({"action": 1.7})", true},
        {R"({"action": 0})", false},    {R"({"action": false})", false}, {"{}", false},
        {"null", false},                {R"({"action": 2})", false},     {R"({"action": "1"})", false},
        {R"({"action": [1]})", false},  {R"({"action": {"a": 1}})", false},
        {R"({"action": 1e300})", false}, {R"({"action": -4294967295})", false},
    };
    for (const Case& c : cases) {
        BareAction action;
        const Json::Value section = Parse(c.section);
        // JsonCpp conversions such as asInt throw on arrays, objects and numbers out of range, so
        // SetConfig has to check the kind before it converts.
        ASSERT_NO_THROW(action.SetConfig(section)) << c.section;
        EXPECT_EQ(action.m_bEnable, c.enabled) << c.section;
        // The whole section is kept, also when the action stays disabled.
        EXPECT_EQ(action.m_config, section) << c.section;
    }
}

TEST(OrderActionBase, KindCheckedReadersNeverThrow) {
    const Json::Value root = Parse(R"({"item": {"a": {"action": true, "size": "0.5mil", "n": 3.9, "t": 0.1,
        "arr": [1], "obj": {}, "s": "x", "big": 1e40}, "flat": 5}})");
    EXPECT_TRUE(GcAuditActionBase::ReadFlag(root, {"item", "a", "action"}));
    // 3.9 is a set flag here, although SetConfig accepts only values that read as 1.
    EXPECT_TRUE(GcAuditActionBase::ReadFlag(root, {"item", "a", "n"}));
    EXPECT_FALSE(GcAuditActionBase::ReadFlag(root, {"item", "a", "s"}));       // a text is no flag
    EXPECT_FALSE(GcAuditActionBase::ReadFlag(root, {"item", "flat", "x"}));    // a number on the way
    EXPECT_FALSE(GcAuditActionBase::ReadFlag(root, {"item", "missing", "x"}));
    // The fraction is dropped, not rounded: 3.9 gives 3. A number too big for an int, such as
    // 1e40, gives 0 like a wrong kind does.
    EXPECT_EQ(GcAuditActionBase::ReadInt(root, {"item", "a", "n"}), 3);
    EXPECT_EQ(GcAuditActionBase::ReadInt(root, {"item", "a", "big"}), 0);
    EXPECT_EQ(GcAuditActionBase::ReadInt(root, {"item", "a", "arr"}), 0);
    // A number turns into its short decimal form, not the 17-digit 0.10000000000000001.
    EXPECT_EQ(GcAuditActionBase::ReadText(root, {"item", "a", "t"}), "0.1");
    EXPECT_EQ(GcAuditActionBase::ReadText(root, {"item", "a", "obj"}), "");
    EXPECT_EQ(GcAuditActionBase::ReadText(root, {"item", "a", "action"}), "true");
    // Lengths come out in millimetres. A "mil" suffix multiplies by 0.0254, so 0.5 gives 0.0127; a
    // bare number such as 0.1 is taken as it is.
    EXPECT_NEAR(GcAuditActionBase::ReadLength(root, {"item", "a", "size"}), 0.0127, 1e-12);
    EXPECT_NEAR(GcAuditActionBase::ReadLength(root, {"item", "a", "t"}), 0.1, 1e-12);
    BareAction action;
    EXPECT_NEAR(action.GetValFromString("3.5 mil"), 0.0889, 1e-12);
    EXPECT_EQ(action.GetValFromString(""), 0.0);
}

TEST(OrderActionBase, SortsRecordsAndFindsTheSmallestFirstValue) {
    BareAction action;
    Records records;
    // Inserted out of order on purpose: the JSON must list 0.100 first and 0.300 last.
    records.map[L"Gap（间距）"] = {Record(0.2), Record(0.1), Record(0.3)};
    records.map[L"Ring"] = {Record(0.5)};
    records.map[L"Empty"] = {};
    const Json::Value json = action.SaveResultBaseToJson(records.map);
    // The key is written through WideToJsonText, so the lookup has to convert it the same way; the
    // plain narrow literal may hold other bytes.
    const std::string gapKey = WideToJsonText(L"Gap（间距）");
    ASSERT_TRUE(json.isMember(gapKey));
    ASSERT_EQ(json[gapKey].size(), 3u);
    EXPECT_EQ(json[gapKey][0]["val"].asString(), "0.100");
    EXPECT_EQ(json[gapKey][2]["val"].asString(), "0.300");
    EXPECT_FALSE(json.isMember("Empty"));

    // These lookups run on the map that SaveResultBaseToJson has already worked on, so keep the
    // save first when changing this test.
    EXPECT_DOUBLE_EQ(action.GetMinValueFromKey(records.map, L"Gap（间距）"), 0.1);
    // 1000.0 stands for "nothing found", for an empty group and for an absent key alike. In a list
    // such keys do not disturb the minimum: Absent, Ring and Empty together give Ring's 0.5.
    EXPECT_DOUBLE_EQ(action.GetMinValueFromKey(records.map, L"Empty"), 1000.0);
    EXPECT_DOUBLE_EQ(action.GetMinValueFromKey(records.map, L"Absent"), 1000.0);
    EXPECT_DOUBLE_EQ(action.GetMinValueFromList(records.map, {L"Absent", L"Ring", L"Empty"}), 0.5);
    EXPECT_DOUBLE_EQ(action.GetMinValueFromList(records.map, {L"Ring", L"Gap（间距）"}), 0.1);
    EXPECT_DOUBLE_EQ(action.GetMinValueFromList(records.map, {L"Absent", L"Empty"}), 1000.0);
    EXPECT_DOUBLE_EQ(action.GetMinValueFromList(records.map, {}), 1000.0);

    std::map<std::wstring, std::vector<ResultBase*>> none;
    EXPECT_TRUE(action.SaveResultBaseToJson(none).isNull());
}

TEST(OrderActionBase, CountTableIsAnArrayInKeyOrder) {
    BareAction action;
    // The map sorts its keys as text, so "0.250" comes first although it is listed second. The
    // fixed number of decimals makes text order agree with numeric order here.
    std::map<std::string, int> counts{{"0.300", 4}, {"0.250", 7}};
    const Json::Value json = action.SaveMapStringIntValue(counts);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["size"].asString(), "0.250");
    EXPECT_EQ(json[0]["count"].asInt(), 7);
    EXPECT_EQ(json[1]["size"].asString(), "0.300");
    std::map<std::string, int> empty;
    EXPECT_TRUE(action.SaveMapStringIntValue(empty).isNull());
}

TEST(OrderActionBase, FindingLayouts) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* bot = board.AddLayer(L"gbl", LAYER_SIGNAL);
    // The box takes its x range first, then its y range: x 0 to 2 and y 0 to 1. The coordinate
    // expected below is its centre, (1.000, 0.500).
    ZrEntity* box = board.AddRectRegion(top, BoundBox(0, 2, 0, 1));
    ZrEntity* padTop = board.AddRoundPad(top, AcGePoint2d(5, 5), 1.0);
    ZrEntity* padBot = board.AddRoundPad(bot, AcGePoint2d(-1, 2), 0.5);
    BareAction action;

    std::vector<ZrEntity*> single{box};
    const Json::Value t2 = action.SaveEntitiesJson(single);
    EXPECT_EQ(t2["type"].asInt(), 2);
    ASSERT_EQ(t2["result"].size(), 1u);
    EXPECT_EQ(t2["result"][0]["val"].asString(), "2.000");
    EXPECT_EQ(t2["result"][0]["layer"].asString(), "gtl");
    EXPECT_EQ(t2["result"][0]["coord"]["x"].asString(), "1.000");
    EXPECT_EQ(t2["result"][0]["coord"]["y"].asString(), "0.500");

    // The group key is a text, but "val" must come out as a JSON double that still prints as 0.1.
    // The first group has three entities on two layers, so it gives three coordinates but only two
    // layer names.
    std::map<std::string, std::vector<ZrEntity*>> groups{{"0.1", {box, padBot, padTop}}, {"0.2", {padBot}}};
    const Json::Value t0 = action.SaveMapEntitiesJson(groups);
    EXPECT_EQ(t0["type"].asInt(), 0);
    ASSERT_EQ(t0["result"].size(), 2u);
    EXPECT_TRUE(t0["result"][0]["val"].isDouble());
    EXPECT_EQ(JsonToText(t0["result"][0]["val"], JsonLayout::OneLine), "0.1\n");
    EXPECT_EQ(JsonToText(t0["result"][1]["val"], JsonLayout::OneLine), "0.2\n");
    ASSERT_EQ(t0["result"][0]["coord"].size(), 3u);
    EXPECT_EQ(t0["result"][0]["coord"][1]["x"].asString(), "-1.000");
    EXPECT_EQ(t0["result"][0]["layer"], Parse(R"(["gtl", "gbl"])"));

    // "val" is the number of entities in the list, as an unsigned integer. The same pad given
    // twice counts as 2 while its layer is named once, and an empty list still gets an entry with
    // 0.
    std::vector<std::vector<ZrEntity*>> lists{{padTop, padTop}, {}};
    const Json::Value t1 = action.SaveVectorEntitiesJson(lists);
    EXPECT_EQ(t1["type"].asInt(), 1);
    ASSERT_EQ(t1["result"].size(), 2u);
    EXPECT_TRUE(t1["result"][0]["val"].isUInt());
    EXPECT_EQ(t1["result"][0]["val"].asUInt(), 2u);
    EXPECT_EQ(t1["result"][0]["layer"], Parse(R"(["gtl"])"));
    EXPECT_EQ(t1["result"][1]["val"].asUInt(), 0u);

    DistResult gap;
    gap.distance = 0.12345;
    gap.layers = {top, nullptr, bot};  // a finding without its second layer names the others
    gap.firstPoint = AcGePoint2d(1, 2);
    gap.secondPoint = AcGePoint2d(3.25, 4);
    std::vector<DistResult*> gaps{&gap};
    const Json::Value t4 = action.SaveDistanceJson(gaps);
    EXPECT_EQ(t4["type"].asInt(), 4);
    EXPECT_EQ(t4["result"][0]["val"].asString(), "0.123");
    EXPECT_EQ(t4["result"][0]["coord"]["spt"]["x"].asString(), "1.000");
    EXPECT_EQ(t4["result"][0]["coord"]["ept"]["x"].asString(), "3.250");
    EXPECT_EQ(t4["result"][0]["layer"], Parse(R"(["gtl", "gbl"])"));

    // Empty inputs hold only "type".
    std::vector<ZrEntity*> noEntities;
    std::map<std::string, std::vector<ZrEntity*>> noGroups;
    std::vector<std::vector<ZrEntity*>> noLists;
    std::vector<DistResult*> noGaps;
    EXPECT_EQ(action.SaveEntitiesJson(noEntities), Parse(R"({"type": 2})"));
    EXPECT_EQ(action.SaveMapEntitiesJson(noGroups), Parse(R"({"type": 0})"));
    EXPECT_EQ(action.SaveVectorEntitiesJson(noLists), Parse(R"({"type": 1})"));
    EXPECT_EQ(action.SaveDistanceJson(noGaps), Parse(R"({"type": 4})"));
}

TEST(OrderActionBase, LayerNamesAreWrittenInCodePage936) {
    TestBoard board;
    ZrLayerref* layer = board.AddLayer(L"顶层", LAYER_SIGNAL);
    ZrEntity* pad = board.AddRoundPad(layer, AcGePoint2d(0, 0), 1.0);
    BareAction action;
    std::vector<ZrEntity*> entities{pad};
    EXPECT_EQ(action.SaveEntitiesJson(entities)["result"][0]["layer"].asString(), WideToJsonText(L"顶层"));
}

TEST(OrderInfo, ReadsEveryFieldAsText) {
    // A record that was never read has these defaults. They differ from what reading an object
    // without the keys gives: SlabThick is 1.6 here but 0.0 for b below.
    const GcOrderInfo defaults;
    EXPECT_TRUE(defaults.oilVia);
    EXPECT_EQ(defaults.signLayerCount, 2);
    EXPECT_DOUBLE_EQ(defaults.SlabThick, 1.6);
    EXPECT_TRUE(defaults.original);

    const GcOrderInfo a = ReadGcOrderInfo(Parse(R"({"oilVia": "过孔盖油", "signLayerCount": 6, "oilColor": "黑色",
        "copperThick": 2, "copperThickInner": "1", "chamfered": "1", "setType": "1X1", "processEdge": 0,
        "setLength": "12.5", "setHeight": 8, "SlabThick": "2.0", "weekDate": 0, "halfHole": 1, "holeRing": "4",
        "metalHole": 6.5, "addUl": 1, "negative": "负片", "blindBuryHole": "1", "original": 1, "orderType": "样板"})"));
    EXPECT_TRUE(a.oilVia);
    EXPECT_EQ(a.signLayerCount, 6);
    EXPECT_EQ(a.oilColor, "黑色");
    EXPECT_DOUBLE_EQ(a.copperThick, 2.0);
    EXPECT_DOUBLE_EQ(a.copperThickInner, 1.0);
    EXPECT_TRUE(a.chamfered);
    EXPECT_EQ(a.setType, "1X1");
    EXPECT_EQ(a.processEdge, "0");
    // The order gives set sizes in centimetres and the record holds millimetres: "12.5" becomes
    // 125.
    EXPECT_DOUBLE_EQ(a.setLength, 125.0);
    EXPECT_DOUBLE_EQ(a.setHeight, 80.0);
    EXPECT_DOUBLE_EQ(a.SlabThick, 2.0);
    EXPECT_FALSE(a.weekDate);
    EXPECT_TRUE(a.halfHole);
    // The ring is given in mil: 4 times 0.0254 is 0.1016 mm. metalHole below is taken unscaled.
    EXPECT_NEAR(a.holeRing, 0.1016, 1e-12);
    EXPECT_DOUBLE_EQ(a.metalHole, 6.5);
    // This flag is turned round: 1 in the order reads as false, and a missing key as true, as b
    // shows.
    EXPECT_FALSE(a.addUl);
    EXPECT_TRUE(a.negative);
    EXPECT_TRUE(a.blindBuryHole);
    EXPECT_TRUE(a.original);
    EXPECT_EQ(a.orderType, "样板");

    // Reading overwrites every field: missing keys read as empty texts.
    const GcOrderInfo b = ReadGcOrderInfo(Parse(R"({"copperThick": "2", "oilVia": "过孔盖油 ", "oilColor": [1]})"));
    EXPECT_DOUBLE_EQ(b.copperThick, 2.0);
    // The text is compared exactly, so the trailing space is enough to make this false.
    EXPECT_FALSE(b.oilVia);
    EXPECT_EQ(b.oilColor, "");
    EXPECT_EQ(b.signLayerCount, 0);
    EXPECT_DOUBLE_EQ(b.SlabThick, 0.0);
    EXPECT_FALSE(b.weekDate);
    EXPECT_TRUE(b.addUl);
    EXPECT_FALSE(b.original);

    // The driver hands texts in code page 936.
    const GcOrderInfo c =
        ReadGcOrderInfo(Parse(WideToJsonText(L"{\"negative\": \"负片\", \"oilColor\": \"白色\"}")), true);
    // The flag depends on matching a Chinese text, so it holds only if the code page 936 bytes
    // were converted first, which the second argument asks for.
    EXPECT_TRUE(c.negative);
    EXPECT_EQ(c.oilColor, "白色");
}

}  // namespace order_action_base
