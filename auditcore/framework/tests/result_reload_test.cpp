/*
 * Checks that audit records written as JSON text can be read back into equal records on the same
 * board. The fixture builds a small board and one record of each type; WriteList turns records
 * into text, Parse turns text into a JSON value, and JsonDataToResult finds the layers and
 * entities again through board.step(). Other tests feed hand-written text to the reader to pin
 * down its matching distance, its handling of malformed elements and its return value. Layers that
 * receive entities are refreshed before the reader searches them. The test owns the records it
 * builds and those it reads, and gives them back with Release.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"

namespace {

// Emptying the list as well lets the same vector be passed to a second read without holding
// released pointers.
void Free(std::vector<ResultBase*>& list) {
    for (ResultBase* r : list) r->Release();
    list.clear();
}

// EXPECT_TRUE does not stop the test, so after a parse failure the caller still gets root and
// carries on with it.
Json::Value Parse(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(JsonFromText(text, root)) << text;
    return root;
}

// A board with every kind of entity on a copper layer whose name is Chinese,
// and the records of all six kinds over them.
class ReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        top = board.AddLayer(L"\u9876\u5c42", LAYER_SIGNAL);  // written in code page 936
        bottom = board.AddLayer(L"Bot Layer", LAYER_SIGNAL);
        seg = board.AddLine(top, AcGePoint2d(1.25, 2), AcGePoint2d(4.5, 2), 0.2);
        arc = board.AddArc(top, AcGePoint2d(15, 0), AcGePoint2d(10, 5), AcGePoint2d(10, 0), true, 0.1);
        // At three decimals, as in the hand-written lists further down, -3.3333 becomes -3.333, so
        // finding this pad again has to bridge a difference of 0.0003.
        pad = board.AddRoundPad(top, AcGePoint2d(-3.3333, 7.0004), 1.0);
        // An L whose box centre (21, 21) lies outside it.
        region = board.AddRegion(top, {{AcGePoint2d(20, 20), AcGePoint2d(22, 20), AcGePoint2d(22, 20.5),
                                         AcGePoint2d(20.5, 20.5), AcGePoint2d(20.5, 22), AcGePoint2d(20, 22)}});
        TestBoard::Refresh(top);
    }

    // The list is stored under listName converted to JSON text, while the reader is given the wide
    // name; both must name the same key or the list is not found.
    std::string WriteList(const std::vector<ResultBase*>& records, JsonLayout layout = JsonLayout::Styled) {
        Json::Value root(Json::objectValue);
        Json::Value list(Json::arrayValue);
        for (ResultBase* r : records) list.append(r->ToJson());
        root[WideToJsonText(listName)] = list;
        return JsonToText(root, layout);
    }

    // The tests cast these records to their concrete types by index, so the order of the list must
    // not change without them. The caller has to free the records.
    std::vector<ResultBase*> AllKinds() {
        std::vector<ZrLayerref*> layers{top, bottom};
        std::vector<ZrLayerref*> one{top};
        // BoundBox takes minx, maxx, miny, maxy: the second box spans x from -1 to 0 and y from -2
        // to 0.5.
        std::vector<BoundBox> boxes{BoundBox(0, 1, 2, 3), BoundBox(-1, 0, -2, 0.5)};
        std::vector<ResultBase*> out{
            TransToResultShowEntities(layers, {seg, arc, pad, region}),
            TransToResultShowEntity(one, arc),
            TransToResultSegSpirit(AcGePoint2d(0, 0), AcGePoint2d(3, 4), one, 0.0508),
            TransToResultBoxSpirit(BoundBox(1, 3, 2, 5), one, 0.0508),
            TransToResultBoxSpirits(boxes, one, 0.0508),
            TransToResultShowLayer(one, bottom),
        };
        out[4]->value = 7.25;
        out[1]->tip = "\xB6\xA5";  // code-page bytes kept as they are
        return out;
    }

    const std::wstring listName = L"\u7ebf\u5bbd";  // "track width"
    TestBoard board;
    ZrLayerref* top = nullptr;
    ZrLayerref* bottom = nullptr;
    ZrSeg* seg = nullptr;
    ZrArc* arc = nullptr;
    ZrFlash* pad = nullptr;
    ZrSurface* region = nullptr;
};

TEST_F(ReloadTest, RoundTripFindsTheSameEntities) {
    std::vector<ResultBase*> written = AllKinds();
    const std::string text = WriteList(written);
    std::vector<ResultBase*> read;
    ASSERT_TRUE(JsonDataToResult(Parse(text), listName, board.step(), read));
    // Stops on a count mismatch, because the loop below uses the positions of read to index
    // written.
    ASSERT_EQ(read.size(), written.size());

    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->type, written[i]->type);
        EXPECT_EQ(read[i]->layers, written[i]->layers) << i;
        // 0.0005 is half a unit of the third decimal, the largest error that rounding to three
        // decimals can bring.
        EXPECT_NEAR(read[i]->value, written[i]->value, 0.0005) << i;
        EXPECT_EQ(read[i]->tip, written[i]->tip) << i;
    }
    const auto* ents = static_cast<ResultShowEntities*>(read[0]);
    // Compares pointers, not geometry: the reader must find the very entities of the board, in the
    // order they were written.
    EXPECT_EQ(ents->entities, (std::vector<ZrEntity*>{seg, arc, pad, region}));
    EXPECT_EQ(static_cast<ResultShowEntity*>(read[1])->entity, arc);
    const auto* gap = static_cast<ResultShowSegSpirit*>(read[2]);
    EXPECT_EQ(gap->secondPoint.x, 3.0);
    EXPECT_EQ(gap->secondPoint.y, 4.0);
    const auto* box = static_cast<ResultShowBoundboxSpirit*>(read[3]);
    EXPECT_EQ(box->box.minx, 1.0);
    EXPECT_EQ(box->box.maxy, 5.0);
    const auto* boxes = static_cast<ResultShowBoundboxSpirits*>(read[4]);
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(boxes->boxes[1].miny, -2.0);
    EXPECT_EQ(boxes->boxes[1].maxy, 0.5);
    EXPECT_EQ(static_cast<ResultShowLayer*>(read[5])->layer, bottom);

    // Written again, the reloaded records give the same text.
    EXPECT_EQ(WriteList(read), text);
    Free(read);
    Free(written);
}

// The same text under a comma-decimal and a Turkish locale.
TEST_F(ReloadTest, LocaleDoesNotChangeTheText) {
    std::vector<ResultBase*> written = AllKinds();
    // Taken before the locale changes, so it can serve as the reference. Locale-dependent
    // formatting would turn 7.25 into 7,25 and break the comparison.
    const std::string expected = WriteList(written, JsonLayout::OneLine);
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char* name) {
        EXPECT_EQ(WriteList(written, JsonLayout::OneLine), expected) << name;
        std::vector<ResultBase*> read;
        // A failing ASSERT returns from the lambda only; the test body still runs on to free the
        // written records.
        ASSERT_TRUE(JsonDataToResult(Parse(expected), listName, board.step(), read));
        ASSERT_EQ(read.size(), written.size());
        EXPECT_EQ(static_cast<ResultShowEntities*>(read[0])->entities.size(), 4u) << name;
        EXPECT_EQ(WriteList(read, JsonLayout::OneLine), expected) << name;
        Free(read);
    });
    Free(written);
    // With no locale tried, none of the comparisons ran and a pass would say nothing, so the test
    // reports itself as skipped.
    if (tried == 0) GTEST_SKIP() << "neither de_DE.UTF-8 nor tr_TR.UTF-8 is available";
}

TEST_F(ReloadTest, SegmentsMatchWithinATolerance) {
    ZrLayerref* inner = board.AddLayer(L"Inner1", LAYER_SIGNAL);
    // This start lies 0.0005 from the one in the text and must match, while the 0.002 used for
    // Inner2 must not; the reader's tolerance lies between the two.
    ZrSeg* near = board.AddLine(inner, AcGePoint2d(0, 0.0005), AcGePoint2d(2, 0), 0.1);
    TestBoard::Refresh(inner);
    const char* text = R"({"L": [
        {"type": 1, "val": "0.100", "layer": ["Inner1"],
         "result": {"et": 0, "coord": {"sx": "0.000", "sy": "0.000", "ex": "2.000", "ey": "0.000"}}},
        {"type": 1, "val": "0.100", "layer": ["Inner1"],
         "result": {"et": 1, "coord": {"sx": "0.000", "sy": "0.000", "ex": "2.000", "ey": "0.000"}}}]})";
    std::vector<ResultBase*> read;
    ASSERT_TRUE(JsonDataToResult(Parse(text), L"L", board.step(), read));
    // The type must agree too: the second element names an arc.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(static_cast<ResultShowEntity*>(read[0])->entity, near);
    Free(read);

    ZrLayerref* other = board.AddLayer(L"Inner2", LAYER_SIGNAL);
    board.AddLine(other, AcGePoint2d(0, 0.002), AcGePoint2d(2, 0), 0.1);
    TestBoard::Refresh(other);
    // A type 0 record survives without a match and has an empty entity list, whereas the type 1
    // record above is dropped when its entity is not found.
    const char* far = R"({"L": [{"type": 0, "val": "1", "layer": ["Inner2"],
        "result": [{"et": 0, "coord": {"sx": "0.000", "sy": "0.000", "ex": "2.000", "ey": "0.000"}}]}]})";
    ASSERT_TRUE(JsonDataToResult(Parse(far), L"L", board.step(), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(static_cast<ResultShowEntities*>(read[0])->entities.empty());
    Free(read);
}

// The shared centre cannot tell the two pads apart, so the one element in the text must give one
// of them, and which one is left open.
TEST_F(ReloadTest, StackedPadsGiveOneEntity) {
    ZrLayerref* mask = board.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    ZrFlash* a = board.AddRoundPad(mask, AcGePoint2d(5, 5), 1.0);
    ZrFlash* b = board.AddRoundPad(mask, AcGePoint2d(5, 5), 1.0);
    TestBoard::Refresh(mask);
    const char* text = R"({"L": [{"type": 0, "val": "0", "layer": ["Top Solder"],
        "result": [{"et": 2, "coord": {"cx": "5.000", "cy": "5.000"}}]}]})";
    std::vector<ResultBase*> read;
    ASSERT_TRUE(JsonDataToResult(Parse(text), L"L", board.step(), read));
    ASSERT_EQ(read.size(), 1u);
    const auto& found = static_cast<ResultShowEntities*>(read[0])->entities;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0] == a || found[0] == b);
    Free(read);
}

// Elements that make no record, and the fields that are read or ignored.
TEST_F(ReloadTest, ElementsAndFields) {
    // The first element has no known layer and is dropped, while the second keeps Bot Layer and
    // loses Nowhere. Type 6, the pad not found at (50, 50), the layer Missing, the huge et and the
    // last three values make no record either. The second, sixth, seventh and ninth elements
    // remain as read[0] to read[3].
    const char* text = R"({"L": [
        {"type": 3, "val": "9.5", "layer": ["Nowhere"], "result": ["1", "3", "2", "5"]},
        {"type": 3, "val": "9.5", "layer": ["Nowhere", "Bot Layer"], "tip": 12, "result": ["1", "3", "2", "5"]},
        {"type": 6, "val": "1", "layer": ["Bot Layer"]},
        {"type": 1, "val": "1", "layer": ["Bot Layer"], "result": {"et": 2, "coord": {"cx": "50", "cy": "50"}}},
        {"type": 5, "val": "1", "layer": ["Bot Layer"], "result": "Missing"},
        {"type": 0, "layer": ["Bot Layer"]},
        {"type": 2, "val": "x", "layer": ["Bot Layer"], "result": "not an object"},
        {"type": 1, "val": "1", "layer": ["Bot Layer"], "result": {"et": 99999999999, "coord": "0"}},
        {"type": 4, "val": "2", "layer": ["Bot Layer"], "result": [["1"], 7, ["a", "b", "c", "d", "e"]]},
        "stray", 5, {"type": "3", "layer": 4}
    ]})";
    std::vector<ResultBase*> read;
    ASSERT_TRUE(JsonDataToResult(Parse(text), L"L", board.step(), read));
    ASSERT_EQ(read.size(), 4u);

    EXPECT_EQ(read[0]->type, 3);
    EXPECT_EQ(read[0]->layers, std::vector<ZrLayerref*>{bottom});
    EXPECT_EQ(read[0]->value, 9.5);
    // The tip in the text is the number 12, and a tip that is not a string is ignored.
    EXPECT_TRUE(read[0]->tip.empty());
    const BoundBox box = static_cast<ResultShowBoundboxSpirit*>(read[0])->box;
    EXPECT_EQ(box.minx, 1.0);
    EXPECT_EQ(box.maxx, 3.0);
    EXPECT_EQ(box.miny, 2.0);
    EXPECT_EQ(box.maxy, 5.0);
    // The text carries no limit, so this value comes from the reader itself.
    EXPECT_DOUBLE_EQ(static_cast<ResultShowBoundboxSpirit*>(read[0])->limit, 0.0508);

    EXPECT_EQ(read[1]->type, 0);
    // A missing val reads as 0 here, and so does the unreadable "x" of read[2]; neither costs the
    // record.
    EXPECT_EQ(read[1]->value, 0.0);
    EXPECT_TRUE(static_cast<ResultShowEntities*>(read[1])->entities.empty());
    EXPECT_EQ(read[2]->type, 2);
    EXPECT_EQ(read[2]->value, 0.0);
    EXPECT_EQ(read[3]->type, 4);
    // Malformed entries still count as boxes, so the list keeps the length it has in the text.
    EXPECT_EQ(static_cast<ResultShowBoundboxSpirits*>(read[3])->boxes.size(), 3u);
    for (ResultBase* r : read) {
        EXPECT_TRUE(r->isLength);
        EXPECT_FALSE(r->overLimit);
    }
    Free(read);
}

// The return value tells a missing list from an empty one. On false, out keeps its content; on
// true it is emptied first, so old records do not mix with new ones. An empty object passes as an
// empty list, but null counts as missing.
TEST_F(ReloadTest, MissingListLeavesOutAlone) {
    std::vector<ZrLayerref*> none;
    ResultBase* kept = TransToResultShowLayer(none, top);
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"other": []})", false}, {R"({"L": null})", false}, {"[1, 2]", false},
        {R"({"L": []})", true},      {R"({"L": {}})", true},
    };
    for (const Case& c : cases) {
        std::vector<ResultBase*> out{kept};
        EXPECT_EQ(JsonDataToResult(Parse(c.text), L"L", board.step(), out), c.ok) << c.text;
        EXPECT_EQ(out.size(), c.ok ? 0u : 1u) << c.text;
    }
    // The vectors in the loop only borrowed kept, so its one reference is given up here.
    kept->Release();
}

// LoadAuditResult returns 0 on success and 1 on failure.
TEST(AuditResultInfoTest, Load) {
    TestBoard board;
    AuditResultInfo* info = AuditResultInfo::Create(board.job());
    EXPECT_EQ(info->job, board.job());
    EXPECT_TRUE(info->root.isNull());

    EXPECT_EQ(info->LoadAuditResult("{}"), 0);
    EXPECT_TRUE(info->root.isObject());
    EXPECT_EQ(info->root.size(), 0u);

    EXPECT_EQ(info->LoadAuditResult("// stored\n{\"a\": [1, 2] /* two */}"), 0);
    EXPECT_EQ(info->root["a"].size(), 2u);
    AuditResultInfo copy = *info;
    EXPECT_EQ(copy.root["a"][1].asInt(), 2);

    // root still holds the list from the good load when the first bad text arrives, so the null
    // check shows that a failed load drops the old content.
    for (const char* bad : {"{", "{\"a\": [1, 2}", "", "nonsense"}) {
        EXPECT_EQ(info->LoadAuditResult(bad), 1) << bad;
        EXPECT_TRUE(info->root.isNull()) << bad;
    }
    EXPECT_EQ(info->LoadAuditResult(nullptr), 1);
    info->Release();
}

}  // namespace
