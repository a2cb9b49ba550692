/*
 * Checks how rout strokes become profile loops in RoutTravel and how SearchSameEntityVisitor finds
 * entities that repeat a reference one. Each test that needs strokes draws them on a small
 * TestBoard and calls Finish before anything reads them back. AnalyzeRout works on selected shapes
 * or on a whole layer, with the nets extracted first, while AnalyzeBoundboxProfile needs only
 * selected entities. Both fill profileLoops, which AddToProfile then hands to the step.
 */
#include <gtest/gtest.h>

#include "auditcore/outline/RoutTravel.h"
#include "auditcore/outline/SearchSameEntityVisitor.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Walks the layer's circular list, whose head is only a link and holds no shape, so an empty list
// ends at once. The tests index the result by the order in which they added the shapes.
std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

BoundBox LoopBox(const std::vector<AcGePoint2d>& pts) {
    BoundBox box;
    for (const AcGePoint2d& p : pts) box.Combine(p.x, p.y);
    return box;
}

// Round caps are flattened within 0.0254, so extremes may fall short a little.
void ExpectBox(const BoundBox& box, double minx, double maxx, double miny, double maxy) {
    // The limits come as the x pair and then the y pair, the order BoundBox takes them in, not as
    // two corner points.
    EXPECT_NEAR(box.minx, minx, 1e-2);
    EXPECT_NEAR(box.maxx, maxx, 1e-2);
    EXPECT_NEAR(box.miny, miny, 1e-2);
    EXPECT_NEAR(box.maxy, maxy, 1e-2);
}

TEST(RoutTravel, SelectedShapesToLoops) {
    struct Row {
        const char* name;
        std::vector<std::pair<AcGePoint2d, AcGePoint2d>> lines;
        // One width for each line, at the same index.
        std::vector<double> widths;
        double minx, maxx, miny, maxy;
    };
    // In the last row the left end belongs to the 0.2 wide line, which alone would reach x = -0.1.
    // The expected -0.2 is half of 0.4, and so shows that the larger width was used for it.
    const Row rows[] = {
        // A closed ring: the tool centre line.
        {"closed ring", {{{10, 10}, {20, 10}}, {{20, 10}, {20, 20}}, {{20, 20}, {10, 20}}, {{10, 20}, {10, 10}}},
         {0.2, 0.2, 0.2, 0.2}, 10, 20, 10, 20},
        // An open stroke: its outline, not offset.
        {"open stroke", {{{0, 0}, {10, 0}}}, {0.2}, -0.1, 10.1, -0.1, 0.1},
        // Equal counts of two widths: both drawn with the larger.
        {"equal counts", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, {0.2, 0.4}, -0.2, 10.2, -0.2, 10.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestBoard board;
        ZrLayerref* layer = board.AddLayer(L"gko", LAYER_ROUT);
        for (std::size_t i = 0; i < r.lines.size(); ++i)
            board.AddLine(layer, r.lines[i].first, r.lines[i].second, r.widths[i]);
        board.Finish();
        layer->NetExtract(2.54e-4);
        RoutTravel travel;
        travel.selectedShapes = LayerShapes(layer);
        ASSERT_TRUE(travel.AnalyzeRout());
        // Touching strokes must join into a single loop; the assertion also guards the index 0
        // below.
        ASSERT_EQ(travel.profileLoops.size(), 1u);
        ExpectBox(LoopBox(travel.profileLoops[0]), r.minx, r.maxx, r.miny, r.maxy);
        // The layer's strokes keep their widths.
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            // The cast holds because these boards contain only lines.
            ZrGeoSeg* seg = static_cast<ZrGeoSeg*>(LayerShapes(layer)[i]->GetGeoRef());
            EXPECT_DOUBLE_EQ(seg->GetHalfWidth(), r.widths[i] / 2);
        }
    }
}

TEST(RoutTravel, FlashDroppedFromSelectionAndLayerLeftUnchanged) {
    TestBoard board;
    ZrLayerref* layer = board.AddLayer(L"gko", LAYER_ROUT);
    board.AddLine(layer, AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.2);
    board.AddRoundPad(layer, AcGePoint2d(5, 0), 1.0);
    board.AddLine(layer, AcGePoint2d(0, 20), AcGePoint2d(10, 20), 0.01);  // a thin stroke
    board.Finish();
    layer->NetExtract(2.54e-4);
    RoutTravel travel;
    travel.selectedShapes = LayerShapes(layer);
    ASSERT_TRUE(travel.AnalyzeRout());
    // AnalyzeRout edits the selection itself: of the three shapes passed in, the pad goes and the
    // two lines stay.
    EXPECT_EQ(travel.selectedShapes.size(), 2u);

    // Whole-layer run: the nets keep every shape and the widths stay.
    std::map<std::int32_t, std::vector<ZrGeoShape*>> before = layer->GetNets();
    RoutTravel whole;
    // With a layer set and the selection left empty, the run takes its shapes from the layer.
    whole.layer = layer;
    ASSERT_TRUE(whole.AnalyzeRout());
    // Compares net ids and shape pointers with the copy taken before the run, so removing the pad
    // from its net would show here.
    EXPECT_EQ(layer->GetNets(), before);
    // Index 2 is the thin stroke, added third: width 0.01, half width 0.005.
    EXPECT_DOUBLE_EQ(static_cast<ZrGeoSeg*>(LayerShapes(layer)[2]->GetGeoRef())->GetHalfWidth(), 0.005);
    EXPECT_FALSE(whole.profileLoops.empty());
}

TEST(RoutTravel, NothingSelectedWithoutLayer) {
    RoutTravel travel;
    EXPECT_FALSE(travel.AnalyzeRout());
    EXPECT_TRUE(travel.profileLoops.empty());
}

TEST(RoutTravel, BoundingBoxOfAnArcAndEmptyProfile) {
    TestBoard board;
    ZrLayerref* layer = board.AddLayer(L"gko", LAYER_ROUT);
    // A half circle of radius 10 over the x axis. Its expected box, -10..10 by 0..10, leaves out
    // the stroke: half the width, 0.1, would exceed the tolerance of ExpectBox.
    ZrArc* arc = board.AddArc(layer, AcGePoint2d(10, 0), AcGePoint2d(-10, 0), AcGePoint2d(0, 0), true, 0.2);
    board.Finish();
    RoutTravel travel;
    travel.selectedEntities = {arc};
    travel.AnalyzeBoundboxProfile();
    ASSERT_EQ(travel.profileLoops.size(), 1u);
    ExpectBox(LoopBox(travel.profileLoops[0]), -10, 10, 0, 10);
    travel.AddToProfile(board.step());
    // The box loop has four sides, and each becomes one profile shape.
    EXPECT_EQ(board.step()->GetAllProfileGeoShape().size(), 4u);

    RoutTravel none;
    // A profile is set first so that the empty result proves AddToProfile clears the old one even
    // when there are no loops to add.
    board.SetProfile(BoundBox(0, 5, 0, 5));
    none.AddToProfile(board.step());
    EXPECT_TRUE(board.step()->GetAllProfileGeoShape().empty());
}

TEST(SameEntity, LinesAndArcsAgainstTheOutline) {
    struct Row {
        const char* name;
        // Also picks the kind of the reference, so lines are compared with lines and arcs with
        // arcs.
        bool arc;
        AcGePoint2d s, e, c;
        // Decides the two parallel rows, which both lie 0.5 from the reference of half width 0.1:
        // half widths 0.05 and 0.1 leave a gap, while 0.4 and 0.1 just bridge it.
        double width;
        bool same;
    };
    // Reference line (0, 0)-(10, 0) and reference arc (10, 0)-(0, 10) about (0, 0).
    const Row rows[] = {{"reversed line", false, {10, 0}, {0, 0}, {}, 0.1, true},
                        {"shorter piece", false, {2, 0}, {6, 0}, {}, 0.1, true},
                        {"parallel beside, thin", false, {0, 0.5}, {10, 0.5}, {}, 0.1, false},
                        {"parallel beside, wide", false, {0, 0.5}, {10, 0.5}, {}, 0.8, true},
                        {"arc of another centre", true, {10, 0}, {0, 10}, {10, 10}, 0.1, false},
                        {"same arc", true, {10, 0}, {0, 10}, {0, 0}, 0.1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestBoard board;
        ZrLayerref* outline = board.AddLayer(L"gko", LAYER_ROUT);
        // The candidates lie on a layer of their own, so the search cannot return the reference
        // itself.
        ZrLayerref* drawing = board.AddLayer(L"gdd+1", LAYER_OTHER);
        ZrEntity* reference = r.arc ? static_cast<ZrEntity*>(board.AddArc(outline, AcGePoint2d(10, 0), AcGePoint2d(0, 10),
                                                                          AcGePoint2d(0, 0), true, 0.2))
                                    : board.AddLine(outline, AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.2);
        ZrEntity* other = r.arc ? static_cast<ZrEntity*>(board.AddArc(drawing, r.s, r.e, r.c, true, r.width))
                                : board.AddLine(drawing, r.s, r.e, r.width);
        board.Finish();
        std::vector<ZrEntity*> found;
        {
            // The block ends the visitor's life before the checks, so IsSearched is read after its
            // destructor has run.
            SearchSameEntityVisitor visitor(&found, reference);
            // The box reaches the entity of every row, so an empty result comes from the visitor's
            // comparison and not from the search area.
            drawing->EntitySearchDiy(BoundBox(-1, 11, -1, 11), visitor);
        }
        EXPECT_EQ(found.size(), r.same ? 1u : 0u);
        // Holds for rejected entities as well as found ones: no search mark may stay behind.
        EXPECT_FALSE(other->IsSearched());
    }
}

}  // namespace
