/*
 * Checks how copper shapes are sorted into groups with bounding boxes, and how a visitor collects
 * the shapes adjoining a start shape. Both tests draw on a small board and call NetExtract before
 * reading shapes, because the helpers find shapes by walking the layer's net map. The second test
 * feeds each visitor result back into the search until nothing new turns up, then checks that no
 * search mark is left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "auditcore/copper/ShapeGroups.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

std::vector<ZrGeoShape*> ShapesOf(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    for (auto& net : layer->GetNets())
        for (ZrGeoShape* s : net.second) out.push_back(s);
    return out;
}

ZrGeoShape* ShapeOf(ZrLayerref* layer, ZrEntity* entity) {
    for (ZrGeoShape* s : ShapesOf(layer))
        if (s->GetSourceEntity() == entity) return s;
    return nullptr;
}

TEST(GroupShapesWithBoxes, StrokesBySymbolAndEverythingElseUnderZero) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"top", LAYER_SIGNAL);
    ZrSymbol* thin = board.Circle(top, 0.1);
    ZrSymbol* wide = board.Circle(top, 0.3);
    board.AddLine(top, {0, 0}, {1, 0}, thin);
    board.AddLine(top, {0, 5}, {2, 5}, thin);
    board.AddLine(top, {10, 0}, {10, 3}, wide);
    board.AddRoundPad(top, {20, 20}, 1.0);
    top->NetExtract(2.54e-4);

    std::map<int, BoundBox> boxes;
    std::map<int, std::vector<ZrGeoShape*>> groups;
    GroupShapesWithBoxes(ShapesOf(top), boxes, groups);
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(boxes.size(), 3u);
    // Strokes are keyed by the index of their symbol. Zero is the key for everything else, so a
    // stroke symbol with index 0 would fall in with the pads; the two assertions below rule that
    // out.
    const int thinKey = thin->GetSymbolIndex();
    const int wideKey = wide->GetSymbolIndex();
    ASSERT_NE(thinKey, 0);
    ASSERT_NE(wideKey, 0);
    EXPECT_EQ(groups[thinKey].size(), 2u);
    EXPECT_EQ(groups[wideKey].size(), 1u);
    EXPECT_EQ(groups[0].size(), 1u);
    // The box covers the copper, not the centre lines: the 0.1 strokes reach 0.05 beyond x 0 to 2
    // and y 0 to 5, giving -0.05 to 2.05 and -0.05 to 5.05.
    EXPECT_NEAR(boxes[thinKey].minx, -0.05, 1e-9);
    EXPECT_NEAR(boxes[thinKey].maxx, 2.05, 1e-9);
    EXPECT_NEAR(boxes[thinKey].miny, -0.05, 1e-9);
    EXPECT_NEAR(boxes[thinKey].maxy, 5.05, 1e-9);
    EXPECT_NEAR(boxes[0].minx, 19.5, 1e-9);
    EXPECT_NEAR(boxes[0].maxy, 20.5, 1e-9);
    // Ascending keys, whatever the input order.
    std::vector<ZrGeoShape*> reversed = ShapesOf(top);
    std::reverse(reversed.begin(), reversed.end());
    std::map<int, BoundBox> boxes2;
    std::map<int, std::vector<ZrGeoShape*>> groups2;
    GroupShapesWithBoxes(reversed, boxes2, groups2);
    EXPECT_EQ(groups2.begin()->first, 0);
    EXPECT_NEAR(boxes2[thinKey].maxx, boxes[thinKey].maxx, 0);
}

TEST(AdjoinGeoshapeSearchVisitor, ChainIsFoundWholeAndNullStartCollectsNothing) {
    TestBoard board;
    ZrLayerref* top = board.AddLayer(L"top", LAYER_SIGNAL);
    // A runs along x; B continues from A's end upwards; C continues from B's
    // end back down into A's box without touching A's ends.
    ZrEntity* a = board.AddLine(top, {0, 0}, {4, 0}, 0.2);
    ZrEntity* b = board.AddLine(top, {4, 0}, {4, 2}, 0.2);
    ZrEntity* c = board.AddLine(top, {4, 2}, {2, 0.05}, 0.2);
    board.AddLine(top, {30, 30}, {31, 30}, 0.2);
    top->NetExtract(2.54e-4);
    ZrGeoShape* sa = ShapeOf(top, a);
    ZrGeoShape* sb = ShapeOf(top, b);
    ZrGeoShape* sc = ShapeOf(top, c);
    ASSERT_TRUE(sa && sb && sc);

    std::vector<ZrGeoShape*> chain{sa};
    // The list grows while it is walked, so the loop uses an index and reads the size afresh;
    // push_back could invalidate an iterator.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        std::vector<ZrGeoShape*> found;
        {
            AdjoinGeoshapeSearchVisitor visitor(chain[i], &found);
            BoundBox box = chain[i]->GetBoundBox();
            top->GeoSearchDiy(box, visitor);
        }
        for (ZrGeoShape* s : found)
            if (std::find(chain.begin(), chain.end(), s) == chain.end()) chain.push_back(s);
    }
    EXPECT_EQ(chain.size(), 3u);
    EXPECT_NE(std::find(chain.begin(), chain.end(), sc), chain.end());
    for (ZrGeoShape* s : ShapesOf(top)) EXPECT_FALSE(s->IsSearched());

    std::vector<ZrGeoShape*> none;
    {
        AdjoinGeoshapeSearchVisitor visitor(nullptr, &none);
        // The box covers the whole drawing, so an empty result comes from the null start shape and
        // not from a search that missed the copper.
        top->GeoSearchDiy(BoundBox(-100, 100, -100, 100), visitor);
    }
    EXPECT_TRUE(none.empty());
}

}  // namespace
