/*
 * Covers the helpers shared by the single checks: the visitor that matches a shape against a
 * reference position, the visitor that decides whether a mask opening exposes a hole, and the
 * process-wide key counters. The visitor tests place one or two objects on a fresh board, prepare
 * the layer by net extraction or a refresh, run the search and read the visitor's verdict. Further
 * tests cover mark clean-up, checks that were given no step and key draws from several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/ZrInvalidVia.h"
#include "auditcore/copper/ZrWiringAngleCheck.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// The first shape of the layer's nets whose entity is the given one.
ZrGeoShape* ShapeOf(ZrLayerref* layer, ZrEntity* entity) {
    // Extraction comes first because the shapes are read from the nets it builds.
    layer->NetExtract(SingleCheck::kNetGap);
    for (ZrGeoShape* s : SingleCheck::LayerShapes(layer))
        if (s->GetSourceEntity() == entity) return s;
    return nullptr;
}

// Sizes are in mm. The reference is a square centred on (5, 5); the other shape is a disc in touch
// mode and a square otherwise.
struct PositionCase {
    const char* name;
    double refSize;
    double otherSize;
    AcGePoint2d otherCentre;
    bool centre;
    bool touch;
    bool found;
};

}  // namespace

TEST(FindsamePostionVisitor, ModesOverTableOfBoxes) {
    // The plain margin lies between 0.0025 mm, the overhang per side of the 1.005 box, and 0.003
    // mm for the 1.006 one. In touch mode the disc at 5.6 starts at 5.4, inside the reference edge
    // at 5.5, while the one at 5.8 starts at 5.6. The 1.2 opening shifted by 0.05 still covers the
    // reference, so its centre alone rules it out.
    const PositionCase cases[] = {
        {"plain: 1.005 mm box within the grown 1.000 mm box", 1.0, 1.005, {5, 5}, false, false, true},
        {"plain: 1.006 mm box reaches past the margin", 1.0, 1.006, {5, 5}, false, false, false},
        {"plain: smaller box off centre but inside", 1.0, 0.2, {5.3, 5}, false, false, true},
        {"touch: overlapping small disc beside the reference", 1.0, 0.4, {5.6, 5}, false, true, true},
        {"touch: disc 0.1 mm apart", 1.0, 0.4, {5.8, 5}, false, true, false},
        {"plain: that overlapping disc is not within", 1.0, 0.4, {5.6, 5}, false, false, false},
        {"centre: larger concentric opening", 1.0, 1.2, {5, 5}, true, false, true},
        {"centre: larger opening shifted", 1.0, 1.2, {5.05, 5}, true, false, false},
        {"centre: concentric opening much smaller", 1.0, 0.9, {5, 5}, true, false, false},
        {"centre: concentric opening 0.02 mm smaller on each side", 1.0, 0.96, {5, 5}, true, false, true},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        ZrLayerref* a = board.AddLayer(L"a", LAYER_SIGNAL);
        ZrLayerref* b = board.AddLayer(L"b", LAYER_SIGNAL);
        ZrFlash* ref = board.AddPad(a, {5, 5}, board.Rect(a, c.refSize, c.refSize));
        board.AddPad(b, c.otherCentre,
                     c.touch ? board.Circle(b, c.otherSize) : board.Rect(b, c.otherSize, c.otherSize));
        ZrGeoShape* refShape = ShapeOf(a, ref);
        // Ends this test early, as ShapeOf gives null when no net holds the entity and the visitor
        // needs a reference.
        ASSERT_NE(refShape, nullptr);
        b->NetExtract(SingleCheck::kNetGap);
        FindsamePostionVisitor visitor(refShape, c.centre, c.touch);
        b->GeoSearchDiy(FindsamePostionVisitor::SearchBox(refShape), visitor);
        EXPECT_EQ(visitor.IsFound(), c.found);
        EXPECT_EQ(visitor.GetFound() != nullptr, c.found);
    }
}

TEST(FindsamePostionVisitor, MarksAreClearedWhenItEnds) {
    TestBoard board;
    ZrLayerref* a = board.AddLayer(L"a", LAYER_SIGNAL);
    ZrFlash* ref = board.AddRoundPad(a, {1, 1}, 1.0);
    board.AddRoundPad(a, {1, 1}, 0.5);
    ZrGeoShape* refShape = ShapeOf(a, ref);
    {
        FindsamePostionVisitor visitor(refShape);
        a->GeoSearchDiy(FindsamePostionVisitor::SearchBox(refShape), visitor);
        EXPECT_TRUE(visitor.IsFound());
    }
    for (ZrGeoShape* s : SingleCheck::LayerShapes(a)) EXPECT_FALSE(s->IsSearched());
}

TEST(DrlSearchMaskExposedVisitor, PadsAndStrokePadsOpenTheHoleOthersDoNot) {
    struct Case {
        const char* name;
        int kind;  // 0 round pad, 1 region, 2 region made from strokes, 3 track
        double x;
        bool exposed;
    };
    // The hole's box spans 4.7 to 5.3. A 0.4 pad at 5.5 begins at 5.3 and touches it, which
    // counts; at 5.6 it begins at 5.4 and misses.
    const Case cases[] = {
        {"pad over the hole", 0, 5.0, true},
        {"pad whose box only touches the hole box", 0, 5.5, true},
        {"pad beside the hole", 0, 5.6, false},
        {"plain region over the hole", 1, 5.0, false},
        {"region made from strokes over the hole", 2, 5.0, true},
        {"track over the hole", 3, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        ZrLayerref* drl = board.AddDrill(L"drl");
        ZrLayerref* mask = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        ZrFlash* hole = board.AddHole(drl, {5, 5}, 0.6, 2);
        const BoundBox box(c.x - 0.2, c.x + 0.2, 4.8, 5.2);
        if (c.kind == 0) board.AddRoundPad(mask, {c.x, 5}, 0.4);
        if (c.kind == 1) board.AddRectRegion(mask, box);
        if (c.kind == 2) board.AddRectRegion(mask, box)->SetLine2PadAttri();
        if (c.kind == 3) board.AddLine(mask, {c.x - 1, 5}, {c.x + 1, 5}, 0.2);
        // The refresh follows the last object added, so that the entity search can meet it.
        TestBoard::Refresh(mask);
        DrlSearchMaskExposedVisitor visitor(hole);
        mask->EntitySearchDiy(hole->GetBoundBox(), visitor);
        EXPECT_EQ(visitor.IsExposed(), c.exposed);
    }
}

// A missing step must end a run quietly with an empty map, interrupt must be harmless when nothing
// runs, and reading a parts list must report failure.
TEST(SingleCheckFamily, ChecksWithoutAStepFindNothing) {
    ZrInvalidVia via;
    via.startCheck();
    via.interrupt();
    EXPECT_TRUE(via.mapResult.empty());
    ZrWiringAngleCheck angle;
    angle.startCheck();
    EXPECT_TRUE(angle.mapResult.empty());
    ZrPadSpecCheck bom;
    EXPECT_FALSE(bom.parseBomFile("parts.xlsx"));
}

TEST(SingleCheckFamily, RunningKeysAreDistinctAcrossThreads) {
    // The process-wide counters are drawn by several analysis threads.
    std::vector<int> keys(4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&keys, t] {
            // Each thread fills its own slice, for example thread 2 with i = 5 writes index 2005.
            // No element is shared, which leaves the counter as the one thing the threads compete
            // for.
            for (int i = 0; i < 1000; ++i) keys[t * 1000 + i] = SingleCheck::NextBlindGapKey();
        });
    for (std::thread& t : threads) t.join();
    // Sorting puts equal keys side by side, so one pass over neighbours finds any duplicate.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}
