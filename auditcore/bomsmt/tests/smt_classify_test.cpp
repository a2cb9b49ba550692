/*
 * Checks how the analyser classifies single pad shapes and whole nets against the holes of a drill
 * layer. Each case builds its own small board, extracts the pad's shape with ShapeOf and hands it
 * to a private classifier through SmtAnalyzeProbe. The results are 0 for no pad, 1 for a surface
 * pad and 2 for a plug-in pad. A result of 2 also marks the hole as taken, so the order of calls
 * on one board matters.
 */
#include <gtest/gtest.h>

#include "auditcore/bomsmt/tests/smt_analyze_fixtures.h"
#include "boardkit/model/ZrFlash.h"

using namespace smt_analyze_test;

namespace {

// One pad over (or without) one hole, both centred at the origin.
struct PadCase {
    const char* what;
    bool round;
    // The diameter when the pad is round; height is then unused.
    double width;
    double height;
    double hole;  // 0: no hole under the pad
    bool npth;
    int expected;
    // Whether the hole must carry the plug-hole mark afterwards, which goes together with the
    // result 2.
    bool marked;
};

}  // namespace

TEST(SmtPadClassify, OneShapeOverHoles) {
    // The cases pin the limits from both sides. A hole of 0.52 or 3.18 makes a plug, while exactly
    // 0.51 or 3.19 does not, so both limits are exclusive. A 3.5 circle is a plug over a 2.0 hole
    // but not over 2.5, while a 3.0 circle over 2.5 is one.
    const PadCase cases[] = {
        {"rect over 1.0", false, 2, 2, 1.0, false, 2, true},
        {"rect over npth 1.0", false, 2, 2, 1.0, true, 0, false},
        {"circle 3.5 over 2.5", true, 3.5, 3.5, 2.5, false, 0, false},
        {"circle 3.5 over 2.0", true, 3.5, 3.5, 2.0, false, 2, true},
        {"circle 3.0 over 2.5", true, 3.0, 3.0, 2.5, false, 2, true},
        {"rect over a 0.3 via", false, 1, 1, 0.3, false, 1, false},
        {"circle over a 0.3 via", true, 1, 1, 0.3, false, 0, false},
        {"rect over exactly 0.51", false, 4, 4, 0.51, false, 0, false},
        {"rect over exactly 3.19", false, 4, 4, 3.19, false, 0, false},
        {"rect over 0.52", false, 4, 4, 0.52, false, 2, true},
        {"rect over 3.18", false, 4, 4, 3.18, false, 2, true},
        {"rect without a hole", false, 1, 1, 0, false, 1, false},
        {"circle 1.0 without a hole", true, 1, 1, 0, false, 0, false},
        {"circle 0.1 without a hole", true, 0.1, 0.1, 0, false, 0, false},
        {"circle 0.5 without a hole", true, 0.5, 0.5, 0, false, 1, false},
    };
    for (const PadCase& c : cases) {
        TestBoard b;
        ZrLayerref* mask = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* drill = b.AddDrill(L"drl");
        ZrFlash* pad = c.round ? b.AddRoundOpening(mask, AcGePoint2d(0, 0), c.width)
                               : b.AddRectOpening(mask, AcGePoint2d(0, 0), c.width, c.height);
        // A case without a hole still gets one, far away at (40, 40), so the drill layer is never
        // empty and the pad is judged by the search finding nothing nearby.
        ZrFlash* hole = b.AddHole(drill, c.hole > 0 ? AcGePoint2d(0, 0) : AcGePoint2d(40, 40), c.hole > 0 ? c.hole : 1.0);
        if (c.npth) Mark(hole, "bool_entity_npth");
        b.Finish();
        SmtAnalyze a;
        a.drillLayer = drill;
        a.topMaskLayer = mask;
        ZrGeoShape* shape = ShapeOf(mask, pad);
        ASSERT_NE(shape, nullptr) << c.what;
        EXPECT_EQ(SmtAnalyzeProbe::Shape(a, mask, shape), c.expected) << c.what;
        EXPECT_EQ(HasMark(hole, "bool_entity_plughole"), c.marked) << c.what;
        a.drillLayer = nullptr;
        // With no drill layer every case gives 1, even the circles and the non-plated hole that
        // gave 0 before. The mark is checked ahead of this call, so it belongs to the first one
        // alone.
        EXPECT_EQ(SmtAnalyzeProbe::Shape(a, mask, shape), 1) << c.what << " without a drill layer";
    }
}

// The 0.5 mm dot on paste is no pad when its mask opening is 1.1 wide, but is one at 0.9. On the
// mask layer itself there is no other opening to compare with, and the dot counts.
TEST(SmtPadClassify, PasteDotAgainstItsMaskOpening) {
    const struct {
        double opening;  // 0: the dot is judged on the mask layer itself
        int expected;
    } cases[] = {{1.1, 0}, {0.9, 1}, {0, 1}};
    for (const auto& c : cases) {
        TestBoard b;
        ZrLayerref* paste = b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        ZrLayerref* mask = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* drill = b.AddDrill(L"drl");
        ZrLayerref* dotLayer = c.opening > 0 ? paste : mask;
        ZrFlash* dot = b.AddRoundOpening(dotLayer, AcGePoint2d(5, 5), 0.5);
        if (c.opening > 0) b.AddRoundOpening(mask, AcGePoint2d(5, 5), c.opening);
        // The hole lies out of reach of the dot, but the drill layer has to be there: without one
        // every shape is a surface pad and the mask opening would not matter.
        b.AddHole(drill, AcGePoint2d(30, 30), 1.0);
        b.Finish();
        SmtAnalyze a;
        a.drillLayer = drill;
        a.topPasteLayer = paste;
        a.topMaskLayer = mask;
        EXPECT_EQ(SmtAnalyzeProbe::Shape(a, dotLayer, ShapeOf(dotLayer, dot)), c.expected) << c.opening;
    }
}

TEST(SmtPadClassify, HolesNearButNotNested) {
    // A hole beside the pad is found by the search but does not nest.
    const struct {
        bool round;
        double size;
        int expected;
    } cases[] = {{false, 2, 1}, {true, 0.5, 1}, {true, 1.0, 0}, {true, 0.15, 0}};
    for (const auto& c : cases) {
        TestBoard b;
        ZrLayerref* paste = b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        ZrLayerref* mask = b.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrLayerref* drill = b.AddDrill(L"drl");
        ZrFlash* pad = c.round ? b.AddRoundOpening(paste, AcGePoint2d(0, 0), c.size)
                               : b.AddRectOpening(paste, AcGePoint2d(0, 0), c.size, c.size);
        // A mask opening that would make a round dot no pad: not consulted.
        b.AddRoundOpening(mask, AcGePoint2d(0, 0), 3.0);
        // The hole just touches the pad's edge. For size 2 it has diameter 1.0 around x = 1.5 and
        // so spans 1.0 to 2.0, while the pad ends at 1.0.
        b.AddHole(drill, AcGePoint2d(c.size * 0.75, 0), c.size * 0.5);
        b.Finish();
        SmtAnalyze a;
        a.drillLayer = drill;
        a.topPasteLayer = paste;
        a.topMaskLayer = mask;
        EXPECT_EQ(SmtAnalyzeProbe::Shape(a, paste, ShapeOf(paste, pad)), c.expected) << c.round << " " << c.size;
    }
}

TEST(SmtPadClassify, NetsOverHoles) {
    TestBoard b;
    ZrLayerref* paste = b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* drill = b.AddDrill(L"drl");
    ZrFlash* left = b.AddRectOpening(paste, AcGePoint2d(0, 0), 2, 2);
    ZrFlash* right = b.AddRectOpening(paste, AcGePoint2d(3, 0), 2, 2);
    ZrFlash* lone = b.AddRectOpening(paste, AcGePoint2d(20, 0), 2, 2);
    ZrFlash* smd = b.AddRectOpening(paste, AcGePoint2d(40, 0), 2, 2);
    ZrFlash* h1 = b.AddHole(drill, AcGePoint2d(0, 0), 1.0);
    ZrFlash* h2 = b.AddHole(drill, AcGePoint2d(3, 0), 1.0);
    ZrFlash* h3 = b.AddHole(drill, AcGePoint2d(20, 0), 1.0);
    b.AddHole(drill, AcGePoint2d(40, 0), 0.3);  // a via: filtered out
    b.Finish();
    SmtAnalyze a;
    a.drillLayer = drill;
    // Both pointers are used until the end of the test, so the later ShapeOf calls, which extract
    // the layer's nets again, must leave these shapes in place.
    ZrGeoShape* l = ShapeOf(paste, left);
    ZrGeoShape* r = ShapeOf(paste, right);
    EXPECT_EQ(SmtAnalyzeProbe::Net(a, {l, r}), 1);  // two holes in two shapes
    // With two candidate holes the net is no plug, and neither hole may be marked as taken.
    EXPECT_FALSE(HasMark(h1, "bool_entity_plughole"));
    EXPECT_EQ(SmtAnalyzeProbe::Net(a, {ShapeOf(paste, smd)}), 1);
    EXPECT_EQ(SmtAnalyzeProbe::Net(a, {ShapeOf(paste, lone)}), 2);
    EXPECT_TRUE(HasMark(h3, "bool_entity_plughole"));
    EXPECT_EQ(SmtAnalyzeProbe::Net(a, {ShapeOf(paste, lone)}), 1);  // its hole is taken now
    // Marking h2 by hand takes it out of the search, so the net that gave 1 above now has h1 alone
    // and becomes a plug.
    Mark(h2, "bool_entity_plughole");
    EXPECT_EQ(SmtAnalyzeProbe::Net(a, {l, r}), 2);  // one hole left: the first remaining one is marked
    EXPECT_TRUE(HasMark(h1, "bool_entity_plughole"));
    a.drillLayer = nullptr;
    EXPECT_EQ(SmtAnalyzeProbe::Net(a, {l, r}), 1);
}
