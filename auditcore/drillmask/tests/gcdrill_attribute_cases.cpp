/*
 * Checks how drilled holes are compared with the copper and mask around them, and which
 * contradictions to their stated kind are reported. The first tests go through HoleAttributeCheck,
 * which files entities in one map per kind under a GBK text holding the diameter. The later ones
 * call HoleAttributeClassifier directly and read its plain lists and the layers it chose. As
 * elsewhere, the board must be finished and its step set before the check runs.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "auditcore/drillmask/HoleAttributeClassifier.h"
#include "boardkit/model/ZrFlash.h"
#include "gcdrill_fixture.h"

namespace {

using Findings = std::map<std::string, std::vector<ZrEntity*>>;

// Plated holes and vias are reported when they have no copper, non-plated holes when they have
// some. For the latter the mask picks the text: covered reads as a via, opened as a plated hole.
// At most one map is filled per row.
TEST(HoleAttribute, RuleTable) {
    struct Row {
        const char* name;
        int attr;
        bool copper, opening;
        int map;  // 0 plated, 1 non-plated, 2 via, -1 none
        const char* text;
    };
    const Row rows[] = {
        {"plated without copper", 0, false, false, 0, "孔径1.000,非金属孔识别为插件孔"},
        {"plated with copper", 0, true, true, -1, ""},
        {"non-plated under the mask", 1, true, false, 1, "孔径1.000,过孔识别为非金属孔"},
        {"non-plated exposed", 1, true, true, 1, "孔径1.000,金属孔识别为非金属孔"},
        {"non-plated without copper", 1, false, false, -1, ""},
        {"via without copper", 2, false, false, 2, "孔径1.000,非金属孔识别为过孔"},
        {"via with copper", 2, true, false, -1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GcBoard b;
        ZrFlash* hole = b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, r.attr);
        if (r.copper) b.board.AddRoundPad(b.gtl, AcGePoint2d(20, 20), 1.6);
        if (r.opening) b.board.AddRoundOpening(b.gts, AcGePoint2d(20, 20), 1.8);
        b.board.AddRoundOpening(b.gts, AcGePoint2d(80, 80), 1.0);  // the mask is never empty
        b.board.Finish();
        GcDrillAnalyze a;
        a.step = b.board.step();
        a.drillLayer = b.drl;
        a.HoleAttributeCheck(b.drl);
        const Findings* maps[] = {&a.attriPth, &a.attriNpth, &a.attriVia};
        for (int i = 0; i < 3; ++i) {
            if (i != r.map) {
                EXPECT_TRUE(maps[i]->empty()) << i;
                continue;
            }
            ASSERT_EQ(maps[i]->size(), 1u);
            EXPECT_EQ(maps[i]->begin()->first, Gbk(r.text));
            // The key carries the diameter with three decimals, and the list must hold this very
            // hole once.
            EXPECT_EQ(maps[i]->begin()->second, std::vector<ZrEntity*>{hole});
        }
    }
}

// The two 1.0 holes share a key and the 0.8 hole gets its own, hence two entries for three holes.
TEST(HoleAttribute, SameSizeAndContradictionShareOneText) {
    GcBoard b;
    ZrFlash* h1 = b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 0);
    ZrFlash* h2 = b.board.AddHole(b.drl, AcGePoint2d(40, 20), 1.0, 0);
    b.board.AddHole(b.drl, AcGePoint2d(60, 20), 0.8, 0);
    b.board.AddRoundOpening(b.gts, AcGePoint2d(80, 80), 1.0);
    b.board.AddRoundPad(b.gtl, AcGePoint2d(80, 80), 1.0);
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    a.HoleAttributeCheck(b.drl);
    ASSERT_EQ(a.attriPth.size(), 2u);
    EXPECT_EQ(a.attriPth[Gbk("孔径1.000,非金属孔识别为插件孔")], (std::vector<ZrEntity*>{h1, h2}));
}

TEST(HoleAttribute, SlotWithTwoOrThreeHoles) {
    // A slot with its two end holes is judged by the slot alone; with a
    // third hole every shape is judged. Each entity is listed once.
    for (int holes : {2, 3}) {
        SCOPED_TRACE(holes);
        GcBoard b;
        b.board.AddRoundOpening(b.gts, AcGePoint2d(80, 80), 1.0);
        b.board.AddRoundPad(b.gtl, AcGePoint2d(80, 80), 1.0);
        ZrSeg* slot = b.board.AddSlot(b.drl, AcGePoint2d(20, 20), AcGePoint2d(23, 20), 1.0, 0);
        b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 0);
        b.board.AddHole(b.drl, AcGePoint2d(23, 20), 1.0, 0);
        // Lies midway in the slot. The expected count then becomes the slot plus three holes, 4,
        // instead of the slot alone.
        if (holes == 3) b.board.AddHole(b.drl, AcGePoint2d(21.5, 20), 1.0, 0);
        b.board.Finish();
        HoleAttributeClassifier c;
        c.step = b.board.step();
        c.Classify();
        if (holes == 2)
            EXPECT_EQ(c.noCopperHoles, std::vector<ZrEntity*>{slot});
        else
            EXPECT_EQ(c.noCopperHoles.size(), 4u);
    }
}

// The opening over the hole is in the bottom mask, while the top mask is open only at (80, 80).
// Since the top mask is the one consulted, the hole counts as covered; with gbs it would be
// exposed.
TEST(HoleAttribute, BottomOnlyBoardUsesBottomLayerAndPrefersTopMask) {
    GcBoard b(false, true, true);
    b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 1);
    b.board.AddRoundPad(b.gbl, AcGePoint2d(20, 20), 1.6);
    b.board.AddRoundOpening(b.gbs, AcGePoint2d(20, 20), 1.8);
    b.board.AddRoundOpening(b.gts, AcGePoint2d(80, 80), 1.0);
    b.board.Finish();
    HoleAttributeClassifier c;
    c.step = b.board.step();
    c.Classify();
    EXPECT_EQ(c.signalLayer, b.gbl);
    EXPECT_EQ(c.maskLayer, b.gts);
    // Connected on the bottom, covered by the top mask.
    EXPECT_EQ(c.coveredHoles.size(), 1u);
    EXPECT_TRUE(c.exposedHoles.empty());
}

// A plated hole without copper would normally be listed. Here the layers are not found, so empty
// lists mean that nothing was judged, and FindLayers is what tells the difference.
TEST(HoleAttribute, MissingLayersLeaveTheListsEmpty) {
    GcBoard b(true, true, false);
    b.board.AddHole(b.drl, AcGePoint2d(20, 20), 1.0, 0);
    b.board.Finish();
    HoleAttributeClassifier c;
    c.step = b.board.step();
    c.Classify();
    EXPECT_TRUE(c.noCopperHoles.empty());
    EXPECT_FALSE(c.FindLayers());
}

}  // namespace
