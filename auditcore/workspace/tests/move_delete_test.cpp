/*
 * Exercises moving, copying and deleting entities on the work layer and an affected layer
 * together. A move takes the selected entities of each layer, or the whole layer where nothing is
 * selected, and outlines their common box in the overlay. The first click sets the base point; the
 * second applies the difference to all of them as one undo step and returns to single select.
 * Deleting chooses in the same way, but takes unselected layers only when asked to.
 */
#include <gtest/gtest.h>

#include "edit_fixture.h"
#include "workspace_env.h"

namespace {

// The box spanned by the overlay's outline segments.
BoundBox OutlineBox(EditBoard& b) {
    // Only end points are combined, so line widths don't enlarge the box. The cast is unchecked
    // and relies on the overlay holding nothing but segments.
    BoundBox box;
    for (ZrGeo* g : OverlayShapes(b)) {
        auto* s = static_cast<ZrGeoSeg*>(g);
        box.Combine(s->GetStartPoint().x, s->GetStartPoint().y);
        box.Combine(s->GetEndPoint().x, s->GetEndPoint().y);
    }
    return box;
}

// Gives null when the current operation is not a move. The second click replaces the operation, so
// tests ask again each time and don't keep the pointer.
ZrMoveOperation* Move(EditBoard& b) {
    return dynamic_cast<ZrMoveOperation*>(b.ws->getOperation());
}

TEST(MoveOperation, NothingSelectedTakesWholeLayersAndOutlinesTheirBox) {
    EditBoard b;
    ZrSymbol* r = b.Round(0.5);
    b.Pad(10, 10, r);
    b.Pad(20, 30, r);
    b.Pad(40, 5, b.Round(0.5, b.affected), b.affected);
    b.target.Clear();
    b.ws->SetMoveOperation(false);
    ASSERT_NE(Move(b), nullptr);
    EXPECT_EQ(b.target.Codes(), (Codes{1189, 1186}));
    EXPECT_EQ(Move(b)->moveEntities.size(), 3u);
    ASSERT_EQ(OverlayShapes(b).size(), 4u);
    const BoundBox box = OutlineBox(b);
    // The bounds are given as x from and to, then y from and to. Pads of radius 0.5 with centres
    // from 10 to 40 in x and 5 to 30 in y span 9.5 to 40.5 and 4.5 to 30.5.
    EXPECT_TRUE(box.isEqual(BoundBox(9.5, 40.5, 4.5, 30.5), 1e-9));

    std::vector<ZrEntity*> same;
    // The vectors are compared whole, so the entities must also come in the same order as the move
    // took them.
    b.ws->GetOperationEntity(same);
    EXPECT_EQ(same, Move(b)->moveEntities);

    // Before the first click the pointer moves nothing.
    Move(b)->OnMouseMove(AcGePoint2d(100, 100));
    EXPECT_TRUE(OutlineBox(b).isEqual(box, 1e-9));
    Move(b)->OnLButtonDown(AcGePoint2d(0, 0));
    // The base point is (0, 0), so the outline shifts by (1, 2): 9.5 becomes 10.5 and 30.5 becomes
    // 32.5.
    Move(b)->OnMouseMove(AcGePoint2d(1, 2));
    EXPECT_TRUE(OutlineBox(b).isEqual(BoundBox(10.5, 41.5, 6.5, 32.5), 1e-9));
}

TEST(MoveOperation, SelectionPerLayerAndSharedSourceCountsOnce) {
    EditBoard b;
    ZrSymbol* r = b.Round(0.5);
    ZrFlash* pad = b.Pad(10, 10, r);
    b.Pad(20, 20, r);
    ZrSymbol* ra = b.Round(0.5, b.affected);
    b.Pad(1, 1, ra, b.affected);
    b.Pad(2, 2, ra, b.affected);
    pad->SetSelected(true);
    // Extraction creates the shapes that the loop below walks, so it must come before it.
    b.layer->NetExtract(0.0254);
    // The pad's own shape is selected as well.
    list_head* shapes = b.layer->GetGeoShapeHead();
    for (list_head* p = shapes->next; p != shapes; p = p->next)
        if (ZrGeoShape::FromLink(p)->GetSourceEntity() == pad) ZrGeoShape::FromLink(p)->SetSelected(true);

    std::vector<ZrEntity*> taken;
    b.ws->GetOperationEntity(taken);
    // The selected pad is taken once, although its shape is selected too. The other pad of that
    // layer is left out, while both pads of the affected layer count because nothing is selected
    // there.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0], pad);
    EXPECT_EQ(taken[1]->GetOwnerLayer(), b.affected);

    // With true the call returns the box and draws its outline; with false, further down, it takes
    // the outline away. The box runs from 1 - 0.5 to 10 + 0.5 in both directions.
    const BoundBox box = b.ws->getSelectEntity(true);
    EXPECT_TRUE(box.isEqual(BoundBox(0.5, 10.5, 0.5, 10.5), 1e-9));
    EXPECT_EQ(OverlayShapes(b).size(), 4u);
    EXPECT_TRUE(b.ws->isFindSelectEntity());
    b.ws->getSelectEntity(false);
    EXPECT_TRUE(OverlayShapes(b).empty());
}

TEST(MoveOperation, TwoClicksMoveEverythingAndOneUndoRestores) {
    EditBoard b;
    ZrFlash* a = b.Pad(10, 10, b.Round(0.5));
    ZrSeg* t = b.Track(0, 0, 5, 0, b.Round(0.1, b.affected), b.affected);
    b.ws->SetMoveOperation(false);
    b.target.Clear();
    Move(b)->OnLButtonDown(AcGePoint2d(1, 1));
    // The clicks differ by (2, -1), which takes the pad from (10, 10) to (12, 9) and the track's
    // end from (5, 0) to (7, -1).
    Move(b)->OnLButtonDown(AcGePoint2d(3, 0));
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    // The recorded move is a change of the board (1192), then the tool goes.
    EXPECT_EQ(b.target.Codes(), (Codes{1192, 1189, 1186}));
    EXPECT_TRUE(a->GetPosition() == AcGePoint2d(12, 9));
    EXPECT_TRUE(t->GetEndPoint() == AcGePoint2d(7, -1));
    // The pad must also be found at its new place, so the layer's lookup has to follow the move.
    EXPECT_EQ(b.Found(b.layer, 12, 9), std::vector<ZrEntity*>{a});

    // A single undo restores both layers, since the move is recorded as one step.
    b.Undo()->undo();
    EXPECT_TRUE(a->GetPosition() == AcGePoint2d(10, 10));
    EXPECT_TRUE(t->GetStartPoint() == AcGePoint2d(0, 0));
    b.Undo()->redo();
    EXPECT_TRUE(a->GetPosition() == AcGePoint2d(12, 9));
}

TEST(MoveOperation, CopyModeAddsOffsetClonesToTheOwnerLayers) {
    EditBoard b;
    ZrFlash* a = b.Pad(10, 10, b.Round(0.5));
    ZrFlash* c = b.Pad(1, 1, b.Round(0.5, b.affected), b.affected);
    b.ws->SetMoveOperation(true);
    Move(b)->OnLButtonDown(AcGePoint2d(0, 0));
    Move(b)->OnLButtonDown(AcGePoint2d(5, 0));
    EXPECT_TRUE(a->GetPosition() == AcGePoint2d(10, 10));
    ASSERT_EQ(EditBoard::Count(b.layer), 2u);
    ASSERT_EQ(EditBoard::Count(b.affected), 2u);
    // Each clone stands after its original in the entity list, hence index 1. The offset (5, 0)
    // turns 10 into 15 here and 1 into 6 on the affected layer.
    EXPECT_TRUE(static_cast<ZrFlash*>(b.layer->GetAllEntity()[1])->GetPosition() == AcGePoint2d(15, 10));
    EXPECT_TRUE(static_cast<ZrFlash*>(b.affected->GetAllEntity()[1])->GetPosition() == AcGePoint2d(6, 1));
    b.Undo()->undo();
    EXPECT_EQ(b.affected->GetAllEntity(), std::vector<ZrEntity*>{c});
    EXPECT_EQ(EditBoard::Count(b.layer), 1u);
}

TEST(MoveOperation, ClickWithoutWorkLayerIsIgnoredAndUndoEndsTheMove) {
    EditBoard b;
    ZrFlash* a = b.Pad(10, 10, b.Round(0.5));
    b.ws->SetMoveOperation(false);
    b.layer->SetWork(false);
    Move(b)->OnLButtonDown(AcGePoint2d(0, 0));
    EXPECT_FALSE(Move(b)->basePlaced);
    b.step->SetWorkLayerref(b.layer, true);

    // The model changes under the move: its features may be gone.
    b.ws->ItemMoved(b.ws, b.layer, {a}, AcGeVector2d(1, 0));
    b.Undo()->undo();
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
}

TEST(DeleteEntities, SelectionOrWholeLayersAsOneUndoStep) {
    // The work layer starts with two pads and the affected layer with one. With whole layers and
    // the pad selected, the work layer loses just that pad, leaving 1, while the affected layer
    // has no selection and is emptied.
    struct Case {
        const char* name;
        bool wholeLayer;
        bool selectPad;
        std::size_t workLeft, affectedLeft;
        int steps;
    };
    const std::vector<Case> cases = {
        {"nothing selected", false, false, 2, 1, 0},
        {"pad selected", false, true, 1, 1, 1},
        {"whole layers with pad", true, true, 1, 0, 1},
        {"whole layers, nothing selected", true, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBoard b;
        ZrFlash* pad = b.Pad(10, 10, b.Round(0.5));
        b.Pad(20, 20, b.layer->GetAllSymbol().front());
        b.Pad(1, 1, b.Round(0.5, b.affected), b.affected);
        pad->SetSelected(true);
        b.layer->NetExtract(0.0254);
        // The pad's shape too: still deleted once.
        list_head* shapes = b.layer->GetGeoShapeHead();
        for (list_head* p = shapes->next; p != shapes; p = p->next)
            if (ZrGeoShape::FromLink(p)->GetSourceEntity() == pad) ZrGeoShape::FromLink(p)->SetSelected(c.selectPad);
        // The pad was marked before the extraction in every case; its own flag is now set to what
        // the case asks for, as its shape's flag was in the loop above.
        pad->SetSelected(c.selectPad);
        b.ws->deleteEntitys(c.wholeLayer);
        EXPECT_EQ(EditBoard::Count(b.layer), c.workLeft);
        EXPECT_EQ(EditBoard::Count(b.affected), c.affectedLeft);
        EXPECT_EQ(b.Undo()->count(), c.steps);
        // In the case that deletes nothing there is no step to undo.
        if (c.steps) {
            b.Undo()->undo();
            EXPECT_EQ(EditBoard::Count(b.layer), 2u);
            EXPECT_EQ(EditBoard::Count(b.affected), 1u);
        }
    }
}

TEST(DeleteEntities, PictureViewAndNoSelectableLayerChangeNothing) {
    EditBoard b;
    ZrFlash* pad = b.Pad(10, 10, b.Round(0.5));
    pad->SetSelected(true);
    // While the picture is shown, even a selected pad on the work layer is not deleted.
    b.Ctx()->SetShowImage(true);
    b.ws->deleteEntitys(true);
    EXPECT_EQ(EditBoard::Count(b.layer), 1u);
    b.Ctx()->SetShowImage(false);

    // The pad stays selected, but with neither a work nor an affected layer its selection no
    // longer counts: no deletion, no undo step and no valid box.
    b.layer->SetWork(false);
    b.affected->SetAffect(false);
    b.ws->deleteEntitys(true);
    EXPECT_EQ(EditBoard::Count(b.layer), 1u);
    EXPECT_EQ(b.Undo()->count(), 0);
    EXPECT_FALSE(b.ws->getSelectEntity(true).IsValid());
    EXPECT_FALSE(b.ws->isFindSelectEntity());
}

}  // namespace
