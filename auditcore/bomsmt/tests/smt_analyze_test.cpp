/*
 * Builds small boards in memory, runs the SMT analyser over them and checks which openings end up
 * as surface pads and which as plug-in pads. JointBoard sets up the profile and layers, the tests
 * add openings and holes, and Run finishes the board before the analyser walks it. Results are
 * read from the analyser's public lists and from the JSON made out of them. Some tests bypass Run
 * and either reach single steps through SmtAnalyzeProbe or set the analyser's fields by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "auditcore/bomsmt/tests/smt_analyze_fixtures.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/shapes/ZrGeo.h"

using namespace smt_analyze_test;

namespace {

// A board with a 50 x 50 profile, the named layers and a drill layer.
struct JointBoard {
    // Hands out the layer pointers below, so a JointBoard has to stay alive while the analyser and
    // its records are in use.
    TestBoard b;
    // A layer pointer stays null when the constructor was not asked for that layer. ThroughHole
    // skips nulls, so a test can pass layers that may be absent.
    ZrLayerref* gtp = nullptr;
    ZrLayerref* gbp = nullptr;
    ZrLayerref* gts = nullptr;
    ZrLayerref* gbs = nullptr;
    ZrLayerref* drill = nullptr;

    JointBoard(bool topPaste, bool botPaste, bool topMask, bool botMask, bool withDrill = true) {
        b.SetProfile(BoundBox(0, 50, 0, 50));
        if (topPaste) gtp = b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        if (botPaste) gbp = b.AddLayer(L"gbp", LAYER_SOLDER_PASTE);
        if (topMask) gts = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
        if (botMask) gbs = b.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        if (withDrill) drill = b.AddDrill(L"drl");
    }
    // A 2 x 2 mm pad on each given layer over one 1.0 mm hole.
    void ThroughHole(AcGePoint2d at, std::initializer_list<ZrLayerref*> layers) {
        for (ZrLayerref* layer : layers)
            if (layer) b.AddRectOpening(layer, at, 2, 2);
        if (drill) b.AddHole(drill, at, 1.0);
    }
    // Finish comes first because net extraction needs a finished board, and step is set before
    // StartAnalyze because the layers are found through it. The caller ends the use of the
    // returned analyser with Release.
    SmtAnalyze* Run() {
        b.Finish();
        SmtAnalyze* a = SmtAnalyze::Create();
        a->step = b.step();
        a->StartAnalyze();
        return a;
    }
};

const wchar_t* LayerName(const SmtShpShow& record) { return record.layerref->GetLayer()->GetName(); }

}  // namespace

TEST(SmtJoints, PasteOnBothSides) {
    JointBoard j(true, true, true, true);
    // Paste and mask get the same two openings, yet each pad must be listed once, from the paste
    // layer.
    for (ZrLayerref* layer : {j.gtp, j.gts}) {
        j.b.AddRectOpening(layer, AcGePoint2d(10, 10), 1, 0.6);
        j.b.AddRectOpening(layer, AcGePoint2d(12, 10), 1, 0.6);
    }
    j.b.AddRectOpening(j.gts, AcGePoint2d(20, 10), 1, 0.6);  // mask only: no SMD pad with paste present
    j.b.AddRectOpening(j.gbp, AcGePoint2d(10, 20), 1, 0.6);
    j.b.AddRectOpening(j.gbs, AcGePoint2d(10, 20), 1, 0.6);
    // A through-hole pad with paste on top: counted once, from the top mask.
    j.ThroughHole(AcGePoint2d(30, 30), {j.gtp, j.gts, j.gbs});
    SmtAnalyze* a = j.Run();
    EXPECT_EQ(a->topPasteList.size(), 2u);
    EXPECT_EQ(a->botPasteList.size(), 1u);
    ASSERT_EQ(a->topPlugList.size(), 1u);
    EXPECT_STREQ(LayerName(a->topPlugList[0]), L"gts");
    // The through-hole pad also opens the bottom mask, but it must not be listed a second time for
    // that side.
    EXPECT_TRUE(a->botPlugList.empty());
    for (const SmtShpShow& r : a->topPasteList) EXPECT_STREQ(LayerName(r), L"gtp");
    EXPECT_STREQ(LayerName(a->botPasteList[0]), L"gbp");
    // Run sets nothing but step, so this shows that the analyser found the drill layer itself.
    EXPECT_EQ(a->drillLayer, j.drill);
    a->Release();
}

TEST(SmtJoints, MaskLayersWithoutPaste) {
    {
        JointBoard j(false, false, true, true);
        j.b.AddRectOpening(j.gts, AcGePoint2d(10, 10), 1, 0.6);
        j.b.AddRectOpening(j.gts, AcGePoint2d(12, 10), 1, 0.6);
        j.b.AddRectOpening(j.gbs, AcGePoint2d(10, 20), 1, 0.6);
        j.ThroughHole(AcGePoint2d(30, 30), {j.gts, j.gbs});
        SmtAnalyze* a = j.Run();
        // With no paste layer the mask openings take over as the source of surface pads: two on
        // top, one on the bottom, and the through-hole pad in neither list.
        EXPECT_EQ(a->topPasteList.size(), 2u);
        EXPECT_EQ(a->botPasteList.size(), 1u);
        ASSERT_EQ(a->topPlugList.size(), 1u);
        EXPECT_STREQ(LayerName(a->topPlugList[0]), L"gts");
        a->Release();
    }
    {
        // No top mask: the bottom mask gives the plug-in pads.
        JointBoard j(false, false, false, true);
        j.ThroughHole(AcGePoint2d(30, 30), {j.gbs});
        SmtAnalyze* a = j.Run();
        // The pad goes into the top plug list although its record names the bottom mask; the list
        // alone does not tell the side.
        ASSERT_EQ(a->topPlugList.size(), 1u);
        EXPECT_STREQ(LayerName(a->topPlugList[0]), L"gbs");
        a->Release();
    }
    {
        // No drill layer: every classified pad is an SMD pad.
        JointBoard j(false, false, true, true, false);
        j.ThroughHole(AcGePoint2d(30, 30), {j.gts, j.gbs});
        SmtAnalyze* a = j.Run();
        // The same 2 x 2 mm pad that is one plug with a drill layer now counts once on each side.
        EXPECT_EQ(a->topPasteList.size(), 1u);
        EXPECT_EQ(a->botPasteList.size(), 1u);
        EXPECT_TRUE(a->topPlugList.empty());
        a->Release();
    }
    {
        // Nothing to walk.
        JointBoard j(false, false, false, false);
        j.b.AddHole(j.drill, AcGePoint2d(5, 5), 1.0);
        SmtAnalyze* a = j.Run();
        EXPECT_TRUE(a->topPasteList.empty() && a->botPasteList.empty() && a->topPlugList.empty());
        a->Release();
    }
}

TEST(SmtJoints, NonPlatedHolesAreNoPlugs) {
    JointBoard j(false, false, true, false);
    ZrLayerref* gtl = j.b.AddLayer(L"gtl", LAYER_SIGNAL);
    j.ThroughHole(AcGePoint2d(10, 10), {j.gts, gtl});  // copper around: plated
    j.ThroughHole(AcGePoint2d(30, 30), {j.gts});       // no copper: non-plated
    SmtAnalyze* a = j.Run();
    ASSERT_EQ(a->topPlugList.size(), 1u);
    // Both pads have the same size and hole, so the centre at x = 10 is what proves that the pad
    // with copper survived.
    EXPECT_NEAR(a->topPlugList[0].shapes[0]->GetBoundBox().Center().x, 10.0, 1e-9);
    a->Release();
}

TEST(SmtJoints, NetsAgainstTheProfile) {
    // Each frame is drawn on the paste layer over the same three openings. Up to 1 mm beyond the
    // 50 x 50 profile the frame is ignored and the openings count. At 2 mm, or for a box reaching
    // x = 55, nothing is listed, because the frame takes the openings it covers with it.
    const struct {
        const char* what;
        BoundBox frame;
        std::size_t expected;
    } cases[] = {
        {"frame 0.5 mm outside", BoundBox(-0.5, 50.5, -0.5, 50.5), 3},
        {"frame exactly 1 mm outside", BoundBox(-1, 51, -1, 51), 3},
        {"frame 2 mm outside", BoundBox(-2, 52, -2, 52), 0},
        {"partly outside", BoundBox(40, 55, 10, 20), 0},
    };
    for (const auto& c : cases) {
        JointBoard j(true, false, false, false);
        j.b.AddRectRegion(j.gtp, c.frame);
        // The openings are 1 mm wide and 2 mm apart, which leaves 1 mm gaps, so nothing but the
        // frame can join them into one net.
        for (double x : {42.0, 44.0, 46.0}) j.b.AddRectOpening(j.gtp, AcGePoint2d(x, 15), 1, 0.6);
        SmtAnalyze* a = j.Run();
        EXPECT_EQ(a->topPasteList.size(), c.expected) << c.what;
        // One shape per record shows that the ignored frame neither joined the openings nor stayed
        // in their records.
        for (const SmtShpShow& r : a->topPasteList) EXPECT_EQ(r.shapes.size(), 1u) << c.what;
        a->Release();
    }
}

TEST(SmtJoints, MultiShapeNets) {
    // The four bars below enclose x 0 to 10 and y 2 to 12 and leave the middle, x 1 to 9 and y 3
    // to 11, open.
    JointBoard j(false, false, true, false);
    // A ring of four openings: skipped.
    j.b.AddRectOpening(j.gts, AcGePoint2d(5, 0.5 + 2), 10, 1);
    j.b.AddRectOpening(j.gts, AcGePoint2d(5, 9.5 + 2), 10, 1);
    j.b.AddRectOpening(j.gts, AcGePoint2d(0.5, 5 + 2), 1, 10);
    j.b.AddRectOpening(j.gts, AcGePoint2d(9.5, 5 + 2), 1, 10);
    // Three overlapping openings of one net: three records at one position.
    for (double x : {20.0, 21.5, 23.0}) j.b.AddRectOpening(j.gts, AcGePoint2d(x, 30), 2, 1);
    // Two openings with identical boxes: the first is dropped.
    ZrFlash* first = j.b.AddRectOpening(j.gts, AcGePoint2d(40, 40), 2, 1);
    ZrFlash* second = j.b.AddRectOpening(j.gts, AcGePoint2d(40, 40), 2, 1);
    SmtAnalyze* a = j.Run();
    ASSERT_EQ(a->topPasteList.size(), 4u);
    // Each record of the net carries all three shapes, not just its own one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->topPasteList[i].shapes.size(), 3u);
    const SmtShpShow& lone = a->topPasteList[3];
    ASSERT_EQ(lone.shapes.size(), 1u);
    // The boxes are equal, so position cannot tell the two apart; the shape pointers show that the
    // later opening is the one kept.
    EXPECT_EQ(lone.shapes[0], second->GetDerivedShapes().front());
    EXPECT_NE(lone.shapes[0], first->GetDerivedShapes().front());

    Json::Value root;
    // A member set beforehand shows that SaveJsonResult adds to the given object instead of
    // replacing it.
    root["kept"] = 1;
    a->SaveJsonResult(root);
    EXPECT_EQ(root["kept"].asInt(), 1);
    const Json::Value& top = root["TopPaste"];
    EXPECT_EQ(top["count"].asUInt(), 4u);
    ASSERT_EQ(top["array"].size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(top["array"][i]["layer"].asString(), "gts");
        // The position is the centre of the whole net: the boxes run 19 to 21, 20.5 to 22.5 and 22
        // to 24, so the net spans 19 to 24 and its middle is 21.5 for every record.
        EXPECT_EQ(top["array"][i]["pos"]["x"].asString(), "21.500");
        EXPECT_EQ(top["array"][i]["pos"]["y"].asString(), "30.000");
    }
    for (const char* empty : {"BotPaste", "TopPlug", "BotPlug"}) {
        EXPECT_EQ(root[empty]["count"].asUInt(), 0u) << empty;
        // An empty list writes its count but no array, so a consumer has to check the count or the
        // member first.
        EXPECT_FALSE(root[empty].isMember("array")) << empty;
    }
    a->Release();
}

TEST(SmtJoints, CheckMaskNetValidity) {
    TestBoard b;
    ZrLayerref* gts = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
    // A ring opening: an outline with a hole.
    b.AddRegion(gts, {RectPoints(BoundBox(0, 10, 0, 10)), RectPoints(BoundBox(2, 8, 2, 8))});
    ZrFlash* a1 = b.AddRectOpening(gts, AcGePoint2d(30, 30), 2, 1);
    ZrFlash* a2 = b.AddRectOpening(gts, AcGePoint2d(31, 30), 2, 1);
    b.Finish();
    SmtAnalyze a;
    // The openings cover x 29 to 31 and 30 to 32; overlapping without enclosing a gap keeps the
    // net valid.
    EXPECT_TRUE(SmtAnalyzeProbe::Valid(a, {ShapeOf(gts, a1), ShapeOf(gts, a2)}));
    EXPECT_TRUE(SmtAnalyzeProbe::Valid(a, {ShapeOf(gts, a1)}));
    EXPECT_FALSE(SmtAnalyzeProbe::Valid(a, {}));
    // The ring's shapes are gathered from the layer's entities. This works here because the
    // ShapeOf calls above have already extracted the nets of gts.
    std::vector<ZrGeoShape*> ringShapes;
    for (ZrEntity* e : TestBoard::Entities(gts))
        if (e->GetEntityType() == ENTITY_SURFACE)
            for (ZrGeoShape* s : e->GetDerivedShapes()) ringShapes.push_back(s);
    // An empty net is refused too, as checked above, so without this guard the last check could
    // pass without ever testing the ring.
    ASSERT_FALSE(ringShapes.empty());
    EXPECT_FALSE(SmtAnalyzeProbe::Valid(a, ringShapes));
}

TEST(SmtJoints, RunsAgainAndWithoutStep) {
    JointBoard j(true, false, false, false);
    j.b.AddRectOpening(j.gtp, AcGePoint2d(10, 10), 1, 0.6);
    SmtAnalyze* a = j.Run();
    ASSERT_EQ(a->topPasteList.size(), 1u);
    a->StartAnalyze();  // the cached layers, fresh lists
    EXPECT_EQ(a->topPasteList.size(), 1u);
    SmtAnalyze copy(*a);
    EXPECT_EQ(copy.topPasteList.size(), 1u);
    a->step = nullptr;
    a->StartAnalyze();
    // Without a step StartAnalyze returns with the previous results in place; it does not empty
    // the lists first.
    EXPECT_EQ(a->topPasteList.size(), 1u);  // unchanged
    a->ClearCache();
    EXPECT_TRUE(a->topPasteList.empty());
    // ClearCache drops the results but keeps the layers that were found.
    EXPECT_EQ(a->topPasteLayer, j.gtp);
    a->Release();
}

TEST(SmtJoints, PasteNetWalk) {
    JointBoard j(true, false, false, false);
    j.ThroughHole(AcGePoint2d(30, 30), {j.gtp});
    j.b.AddRectOpening(j.gtp, AcGePoint2d(10, 10), 1, 0.6);
    // The board is finished here directly because Run would start the full analysis; the walk then
    // needs step and drillLayer set by hand.
    j.b.Finish();
    SmtAnalyze a;
    a.step = j.b.step();
    a.drillLayer = j.drill;
    std::vector<SmtShpShow> pads, plugs;
    SmtAnalyzeProbe::PasteWalk(a, j.gtp, pads, plugs);
    EXPECT_EQ(pads.size(), 1u);
    // The walk by itself does report the through-hole pad on paste as a plug. In the full run with
    // mask layers that pad is listed from the mask instead.
    EXPECT_EQ(plugs.size(), 1u);
}

TEST(SmtJoints, JsonKeepsLargeCoordinates) {
    TestBoard b;
    ZrLayerref* gtp = b.AddLayer(L"顶层锡膏", LAYER_SOLDER_PASTE);
    b.AddRectOpening(gtp, AcGePoint2d(123456789.125, -98765432.5), 1, 1);
    b.Finish();
    SmtAnalyze a;
    a.step = b.step();
    a.topPasteLayer = gtp;
    a.StartAnalyze();
    ASSERT_EQ(a.topPasteList.size(), 1u);
    const Json::Value value = a.SaveJsonData(a.topPasteList);
    // The fractions .125 and .5 are exact in binary, so comparing texts does not depend on
    // rounding; the output has three decimals and no exponent.
    EXPECT_EQ(value["array"][0]["pos"]["x"].asString(), "123456789.125");
    EXPECT_EQ(value["array"][0]["pos"]["y"].asString(), "-98765432.500");
    // Only the presence of the non-ASCII layer name is checked, not its encoding.
    EXPECT_FALSE(value["array"][0]["layer"].asString().empty());
    std::vector<SmtShpShow> none;
    EXPECT_EQ(a.SaveJsonData(none).getMemberNames(), std::vector<std::string>{"count"});
}
