/*
 * Checks result records from the factory call to the text a reader sees. A factory sets a record's
 * kind number, value and layers; ToJson() then turns it into JSON and GetValueText() into a short
 * label. Further tests cover the sort order of records, distance results that turn themselves into
 * records, and the JSON helpers that write and read the text. Whoever holds a record releases it,
 * through the Record smart pointer or by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

struct ReleaseRecord {
    // Records are given up through Release(), so the smart pointer needs this in place of its
    // default delete.
    void operator()(ResultBase* r) const {
        if (r) r->Release();
    }
};
using Record = std::unique_ptr<ResultBase, ReleaseRecord>;

// A free layer ref with a named layer, released with it.
struct NamedLayer {
    explicit NamedLayer(const wchar_t* name) : layer(ZrLayer::Create()), ref(ZrLayerref::Create()) {
        layer->SetName(name);
        ref->SetLayer(layer);
    }
    // The ref points at the layer, so it is released first.
    ~NamedLayer() {
        ref->Release();
        layer->Release();
    }
    ZrLayer* layer;
    ZrLayerref* ref;
};

TEST(ResultRecordTest, FactoriesSetKindValueAndLimit) {
    NamedLayer top(L"Top Layer");
    std::vector<ZrLayerref*> layers{top.ref};

    // The offsets 3 and 4 give the length 5, which becomes the value.
    Record seg(TransToResultSegSpirit(AcGePoint2d(0, 0), AcGePoint2d(3, 4), layers, 0.1));
    EXPECT_EQ(seg->type, 2);
    EXPECT_DOUBLE_EQ(seg->value, 5.0);
    EXPECT_DOUBLE_EQ(static_cast<ResultShowSegSpirit*>(seg.get())->limit, 0.1);

    struct BoxCase {
        BoundBox box;
        double value;
    };
    // BoundBox takes both x limits before the y limits, and the value is the shorter side: 2 by 5
    // and 5 by 2 both give 2.
    const BoxCase boxes[] = {
        {BoundBox(0, 2, 0, 5), 2.0},  // 2 wide, 5 high
        {BoundBox(0, 5, 0, 2), 2.0},
        {BoundBox(1, 4, 1, 4), 3.0},
    };
    for (const BoxCase& c : boxes) {
        Record box(TransToResultBoxSpirit(c.box, layers, 0.0508));
        EXPECT_EQ(box->type, 3);
        EXPECT_DOUBLE_EQ(box->value, c.value);
    }

    std::vector<BoundBox> three{BoundBox(0, 1, 0, 1), BoundBox(2, 3, 2, 3), BoundBox(4, 5, 4, 5)};
    Record many(TransToResultBoxSpirits(three, layers, 0.2));
    EXPECT_EQ(many->type, 4);
    // Unlike the single box, a record of several keeps the value 0 here, though each box has sides
    // of 1.
    EXPECT_EQ(many->value, 0.0);
    EXPECT_EQ(static_cast<ResultShowBoundboxSpirits*>(many.get())->boxes.size(), 3u);

    Record shown(TransToResultShowLayer(layers, top.ref));
    EXPECT_EQ(shown->type, 5);
    EXPECT_TRUE(shown->isLength);
    EXPECT_FALSE(shown->second);
    EXPECT_FALSE(shown->overLimit);
    EXPECT_EQ(shown->mark, 0);

    // Records that must hold an entity or a layer are not made without one.
    EXPECT_EQ(TransToResultShowEntity(layers, nullptr), nullptr);
    EXPECT_EQ(TransToResultShowLayer(layers, nullptr), nullptr);
}

TEST(ResultRecordTest, SegmentJsonTexts) {
    NamedLayer top(L"Top Layer");
    std::vector<ZrLayerref*> layers{top.ref};
    Record seg(TransToResultSegSpirit(AcGePoint2d(0, 0), AcGePoint2d(3, 4), layers, 0.0508));
    const Json::Value json = seg->ToJson();
    EXPECT_EQ(json["type"].asInt(), 2);
    EXPECT_EQ(json["val"].asString(), "5.000");
    EXPECT_EQ(json["layer"][0].asString(), "Top Layer");
    const Json::Value& coord = json["result"]["coord"];
    EXPECT_EQ(coord["spt"]["x"].asString(), "0.000");
    EXPECT_EQ(coord["spt"]["y"].asString(), "0.000");
    EXPECT_EQ(coord["ept"]["x"].asString(), "3.000");
    EXPECT_EQ(coord["ept"]["y"].asString(), "4.000");
    // The key is left out while the tip is empty, and appears in the next ToJson() once it is set.
    EXPECT_FALSE(json.isMember("tip"));

    seg->tip = "gap";
    EXPECT_EQ(seg->ToJson()["tip"].asString(), "gap");
}

TEST(ResultRecordTest, EmptyListsLeaveKeysOut) {
    std::vector<ZrLayerref*> none;
    Record entities(TransToResultShowEntities(none, {}));
    const Json::Value json = entities->ToJson();
    EXPECT_TRUE(json.isMember("type"));
    EXPECT_TRUE(json.isMember("val"));
    // A reader must test for these keys: an empty list gives no key at all, not an empty array.
    EXPECT_FALSE(json.isMember("layer"));
    EXPECT_FALSE(json.isMember("result"));
    EXPECT_FALSE(json.isMember("tip"));
    EXPECT_EQ(entities->GetValueText(1), L"0.00mm,0\u4e2a");

    std::vector<BoundBox> noBoxes;
    Record boxes(TransToResultBoxSpirits(noBoxes, none, 0.0508));
    EXPECT_FALSE(boxes->ToJson().isMember("result"));
}

TEST(ResultRecordTest, EntityObjectsByType) {
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(AcGePoint2d(1, 2));
    // The 3.0004 shows the rounding to three decimals: it is written as 3.000.
    seg->SetEndPoint(AcGePoint2d(3.0004, -4));
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(AcGePoint2d(1, 0));
    arc->SetEndPoint(AcGePoint2d(0, 1));
    arc->SetCenterPoint(AcGePoint2d(0, 0));
    ZrFlash* flash = ZrFlash::Create();
    flash->SetPosition(AcGePoint2d(5, 6));

    NamedLayer top(L"Top Layer");
    // The same ref twice gives two entries, so the layer list isn't stripped of duplicates.
    std::vector<ZrLayerref*> layers{top.ref, top.ref};
    Record rec(TransToResultShowEntities(layers, {seg, arc, flash}));
    const Json::Value json = rec->ToJson();
    ASSERT_EQ(json["layer"].size(), 2u);
    const Json::Value& list = json["result"];
    ASSERT_EQ(list.size(), 3u);

    EXPECT_EQ(list[0]["et"].asInt(), 0);
    EXPECT_EQ(list[0]["coord"]["sx"].asString(), "1.000");
    EXPECT_EQ(list[0]["coord"]["sy"].asString(), "2.000");
    EXPECT_EQ(list[0]["coord"]["ex"].asString(), "3.000");
    EXPECT_EQ(list[0]["coord"]["ey"].asString(), "-4.000");
    // The arc and the pad have centre keys; the segment is given by its ends alone.
    EXPECT_FALSE(list[0]["coord"].isMember("cx"));

    EXPECT_EQ(list[1]["et"].asInt(), 1);
    EXPECT_EQ(list[1]["coord"]["sx"].asString(), "1.000");
    EXPECT_EQ(list[1]["coord"]["ey"].asString(), "1.000");
    EXPECT_EQ(list[1]["coord"]["cx"].asString(), "0.000");
    EXPECT_EQ(list[1]["coord"]["cy"].asString(), "0.000");

    // A pad without symbol has the empty box; its centre is written as it
    // comes, but the pad is named by type.
    EXPECT_EQ(list[2]["et"].asInt(), 2);
    EXPECT_TRUE(list[2]["coord"].isMember("cx"));
    EXPECT_FALSE(list[2]["coord"].isMember("sx"));
    EXPECT_EQ(rec->GetValueText(1), L"0.00mm,3\u4e2a");

    // One entity is written as an object directly under "result", where the list form above writes
    // an array.
    Record one(TransToResultShowEntity(layers, seg));
    EXPECT_EQ(one->ToJson()["result"]["et"].asInt(), 0);

    seg->Release();
    arc->Release();
    flash->Release();
}

TEST(ResultRecordTest, ValueTexts) {
    NamedLayer top(L"Top Layer");
    std::vector<ZrLayerref*> layers{top.ref};
    ZrSeg* seg = ZrSeg::Create();
    Record one(TransToResultShowEntity(layers, seg));
    Record box(TransToResultBoxSpirit(BoundBox(0, 0.254, 0, 1), layers, 0.0508));
    Record gap(TransToResultSegSpirit(AcGePoint2d(0, 0), AcGePoint2d(0.254, 0), layers, 0.0508));
    Record several(TransToResultShowEntities(layers, {seg, seg}));
    // One value for all makes the texts comparable: 0.254 mm is 10 mil, since a mil is 0.0254 mm.
    for (ResultBase* r : {one.get(), box.get(), gap.get(), several.get()}) r->value = 0.254;

    struct Case {
        ResultBase* record;
        bool isLength;
        int unit;
        const wchar_t* text;
    };
    // Unit 1 gives millimetres, while 0 and 2 both give mil. With isLength off the value is
    // neither converted nor given a unit, so 0.254 prints as 0.25 even for unit 0. Records of
    // several entities add their count.
    const Case cases[] = {
        {one.get(), true, 1, L"0.25mm"},          {one.get(), true, 0, L"10.00mil"},
        {one.get(), false, 1, L"0.25"},           {box.get(), true, 1, L"0.25mm"},
        {gap.get(), true, 2, L"10.00mil"},        {gap.get(), false, 0, L"0.25"},
        {several.get(), true, 1, L"0.25mm,2\u4e2a"}, {several.get(), true, 0, L"10.00mil,2\u4e2a"},
        {several.get(), false, 0, L"0.25,2\u4e2a"},
    };
    for (const Case& c : cases) {
        c.record->isLength = c.isLength;
        EXPECT_EQ(c.record->GetValueText(c.unit), c.text) << c.record->type << " " << c.unit;
    }

    // Default boxes are enough, as the text holds only the count and ignores the unit and
    // isLength.
    std::vector<BoundBox> three(3);
    Record boxes(TransToResultBoxSpirits(three, layers, 0.0508));
    for (bool isLength : {true, false}) {
        boxes->isLength = isLength;
        EXPECT_EQ(boxes->GetValueText(1), L"3\u4e2a");
        EXPECT_EQ(boxes->GetValueText(0), L"3\u4e2a");
    }
    Record shown(TransToResultShowLayer(layers, top.ref));
    EXPECT_EQ(shown->GetValueText(0), L"Top Layer");
    EXPECT_EQ(shown->ToJson()["result"].asString(), "Top Layer");
    seg->Release();
}

TEST(ResultRecordTest, StableSortKeepsEqualValuesInOrder) {
    std::vector<ZrLayerref*> none;
    std::vector<ResultBase*> list;
    // The two equal values sit at indices 1 and 3. Sorting gives 1, 1, 2, 3 with the record from
    // index 1 still in front.
    for (double v : {3.0, 1.0, 2.0, 1.0}) {
        ResultBase* r = TransToResultShowEntities(none, {});
        r->value = v;
        list.push_back(r);
    }
    ResultBase* firstOne = list[1];
    ResultBase* secondOne = list[3];
    std::stable_sort(list.begin(), list.end(), CompareResult);
    EXPECT_EQ(list[0], firstOne);
    EXPECT_EQ(list[1], secondOne);
    EXPECT_EQ(list[2]->value, 2.0);
    EXPECT_EQ(list[3]->value, 3.0);
    // The list holds plain pointers and sorting only moved them, so each record is released once.
    for (ResultBase* r : list) r->Release();

    DistResult a, b;
    a.distance = 1;
    b.distance = 2;
    EXPECT_TRUE(CompareDistanceRst(&a, &b));
    EXPECT_FALSE(CompareDistanceRst(&b, &a));
    // Sorting needs a strict order, so an item must not come before itself.
    EXPECT_FALSE(CompareDistanceRst(&a, &a));
}

TEST(ResultRecordTest, DistanceRecordRecomputesFromPoints) {
    DistResult d;
    EXPECT_EQ(d.distance, 0.0);
    EXPECT_TRUE(d.layers.empty());
    NamedLayer top(L"Top Layer");
    d.layers.push_back(top.ref);
    // The 99 doesn't match the points, which lie 3 and 4 apart; the record shows 5, so its value
    // is worked out from the points.
    d.distance = 99.0;
    d.firstPoint = AcGePoint2d(1, 1);
    d.secondPoint = AcGePoint2d(4, 5);

    Record r(d.GetResultBase());
    ASSERT_EQ(r->type, 2);
    EXPECT_DOUBLE_EQ(r->value, 5.0);
    EXPECT_EQ(r->layers, d.layers);
    EXPECT_DOUBLE_EQ(static_cast<ResultShowSegSpirit*>(r.get())->limit, 0.0508);

    DistResult copy = d;
    // Clearing the copy's list leaves the one in d, so copies don't share it.
    copy.layers.clear();
    EXPECT_EQ(d.layers.size(), 1u);

    ZrGeoShape* shape = d.CreateGeoSpirit();
    // The type is required before the cast below, which has no check of its own.
    ASSERT_EQ(shape->GetGeoRef()->GetGeoType(), GEO_SEG);
    ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(shape->GetGeoRef());
    EXPECT_EQ(seg->GetStartPoint().x, 1.0);
    EXPECT_EQ(seg->GetEndPoint().y, 5.0);
    EXPECT_DOUBLE_EQ(seg->GetHalfWidth(), 0.0508);
    shape->Release();
}

// Names in code page 936 reach the written text byte for byte and come back
// as the same wide name.
TEST(AuditJsonTest, CodePageNamesSurviveWriting) {
    const std::wstring name = L"\u9876\u5c42";  // "top layer" in Chinese
    const std::string stored = WideToJsonText(name);
    // Two characters of two bytes each in code page 936, not the three each that UTF-8 takes.
    ASSERT_EQ(stored, std::string("\xB6\xA5\xB2\xE3"));
    NamedLayer layer(name.c_str());
    std::vector<ZrLayerref*> layers{layer.ref};
    Record shown(TransToResultShowLayer(layers, layer.ref));

    for (JsonLayout layout : {JsonLayout::Styled, JsonLayout::OneLine}) {
        const std::string text = JsonToText(shown->ToJson(), layout);
        // The stored bytes must stand in the text as they are; a name written as Unicode escapes
        // would not be found here.
        EXPECT_NE(text.find(stored), std::string::npos) << text;
        EXPECT_EQ(text.find("\\u"), std::string::npos) << text;
        Json::Value back;
        ASSERT_TRUE(JsonFromText(text, back));
        EXPECT_EQ(back["layer"][0].asString(), stored);
        EXPECT_EQ(JsonTextToWide(back["result"].asString()), name);
    }
}

TEST(AuditJsonTest, Layouts) {
    Json::Value v(Json::objectValue);
    v["a"] = 0.1;
    v["b"] = "x";
    // The one-line form ends with a newline and the styled form doesn't. In both, 0.1 is written
    // short rather than as 0.10000000000000001.
    EXPECT_EQ(JsonToText(v, JsonLayout::OneLine), "{\"a\":0.1,\"b\":\"x\"}\n");
    EXPECT_EQ(JsonToText(v, JsonLayout::Styled), "{\n   \"a\" : 0.1,\n   \"b\" : \"x\"\n}");

    Json::Value parsed;
    // Both comment styles are accepted, which standard JSON doesn't allow.
    EXPECT_TRUE(JsonFromText("// note\n{\"a\": 1 /* one */}", parsed));
    EXPECT_EQ(parsed["a"].asInt(), 1);
    // An unclosed object is reported through the return value, so callers have to test it before
    // using what was parsed.
    EXPECT_FALSE(JsonFromText("{", parsed));
}

TEST(AuditJsonTest, LeadingNumberOfText) {
    struct Case {
        const char* text;
        double value;
    };
    // Parsing skips leading spaces and stops at the first character that doesn't fit: "-3.5mm"
    // gives -3.5. Empty text and text without a number give 0, so a caller can't tell them from a
    // real 0.
    const Case cases[] = {{"0.254", 0.254}, {"-3.5mm", -3.5}, {"", 0.0}, {"abc", 0.0}, {" 12", 12.0}};
    for (const Case& c : cases) EXPECT_EQ(JsonTextToDouble(c.text), c.value) << c.text;
}

}  // namespace
