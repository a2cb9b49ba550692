/*
 * Makes edits on a two-layer board, then drives the workspace's undo stack back and forth and
 * compares entity lists, search hits, geometry and stale flags. In many tests the features are
 * changed first and the matching workspace call then records the change; deleteEntitys and the
 * five-argument ItemResize also carry it out. A single undo has to reach every layer that the edit
 * touched, even though a call names at most one layer. Tests and table cases build a fresh board,
 * so the undo count starts at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "boardkit/shapes/ZrGeoBoolean.h"
#include "edit_fixture.h"
#include "workspace_env.h"

namespace {

TEST(EditCommands, UndoneAdditionLeavesBothLayersAndRedoRelinksWithNewIds) {
    EditBoard b;
    ZrSymbol* r = b.Round(0.1);
    ZrSymbol* r2 = b.Round(0.1, b.affected);
    ZrSeg* top = b.Track(0, 0, 10, 0, r);
    ZrSeg* bottom = b.Track(0, 0, 10, 0, r2, b.affected);
    // Kept from before the undo, because relinking at redo gives the feature another id; code must
    // not hold on to ids across an undo.
    const int idTop = top->GetObjectId();
    // Both tracks are already on their layers. Only the work layer is passed, yet the undo must
    // also take the bottom track off its own layer.
    b.ws->ItemAdd(b.ws, b.layer, {top, bottom});
    ASSERT_EQ(b.Undo()->count(), 1);

    b.Undo()->undo();
    EXPECT_EQ(EditBoard::Count(b.layer), 0u);
    EXPECT_EQ(EditBoard::Count(b.affected), 0u);
    // Found searches at the middle of the 10 mm track, so a stale entry in the spatial index would
    // show up even with the entity list empty.
    EXPECT_TRUE(b.Found(b.layer, 5, 0).empty());
    EXPECT_TRUE(b.Found(b.affected, 5, 0).empty());

    b.Undo()->redo();
    ASSERT_EQ(b.Found(b.layer, 5, 0), std::vector<ZrEntity*>{top});
    ASSERT_EQ(b.Found(b.affected, 5, 0), std::vector<ZrEntity*>{bottom});
    EXPECT_NE(top->GetObjectId(), idTop);
}

TEST(EditCommands, UndoneDeletionReturnsEachFeatureToItsOwnLayer) {
    EditBoard b;
    ZrFlash* p1 = b.Pad(1, 1, b.Round(0.2));
    ZrFlash* p2 = b.Pad(2, 2, b.Round(0.2, b.affected), b.affected);
    // Stays unselected, so it is the one feature left on the work layer after the deletion.
    b.Track(5, 5, 6, 6, b.Round(0.1));
    p1->SetSelected(true);
    p2->SetSelected(true);
    const int id1 = p1->GetObjectId(), id2 = p2->GetObjectId();
    // One call removes the selection from both layers as one undo step, which is why the single
    // undo below brings both pads back.
    b.ws->deleteEntitys(false);
    ASSERT_EQ(EditBoard::Count(b.layer), 1u);
    ASSERT_EQ(EditBoard::Count(b.affected), 0u);

    b.Undo()->undo();
    EXPECT_EQ(p1->GetOwnerLayer(), b.layer);
    EXPECT_EQ(p2->GetOwnerLayer(), b.affected);
    EXPECT_EQ(b.Found(b.layer, 1, 1), std::vector<ZrEntity*>{p1});
    EXPECT_EQ(b.Found(b.affected, 2, 2), std::vector<ZrEntity*>{p2});
    EXPECT_NE(p1->GetObjectId(), id1);
    EXPECT_NE(p2->GetObjectId(), id2);

    b.Undo()->redo();
    EXPECT_EQ(EditBoard::Count(b.layer), 1u);
    EXPECT_EQ(EditBoard::Count(b.affected), 0u);
    EXPECT_TRUE(b.Found(b.layer, 1, 1).empty());
}

TEST(EditCommands, MoveUndoRedoAndRotateRoundTrip) {
    EditBoard b;
    ZrFlash* p = b.Pad(1, 1, b.Round(0.2));
    // ItemMoved records the vector and does not move the pad; the Offset below does. Undo
    // subtracts (2, -1) from (3, 0) to give (1, 1), and redo adds it again.
    b.ws->ItemMoved(b.ws, b.layer, {p}, AcGeVector2d(2, -1));
    p->Offset(2, -1);
    b.Undo()->undo();
    EXPECT_NEAR(p->GetPosition().x, 1, 1e-12);
    EXPECT_NEAR(p->GetPosition().y, 1, 1e-12);
    b.Undo()->redo();
    EXPECT_NEAR(p->GetPosition().x, 3, 1e-12);
    EXPECT_NEAR(p->GetPosition().y, 0, 1e-12);

    p->Rotated(AcGePoint2d(0, 0), M_PI / 2);
    // The pad has already turned from (3, 0) to (0, 3). Undo turns it back by the same angle about
    // the same centre, with a wider tolerance because sines and cosines round.
    b.ws->ItemRotate(b.ws, b.layer, {p}, AcGePoint2d(0, 0), M_PI / 2);
    b.Undo()->undo();
    EXPECT_NEAR(p->GetPosition().x, 3, 1e-9);
    EXPECT_NEAR(p->GetPosition().y, 0, 1e-9);
}

TEST(EditCommands, MirrorCopyUndoRemovesCopiesAndRedoBringsTheSameBack) {
    EditBoard b;
    ZrFlash* p = b.Pad(1, 1, b.Round(0.2));
    // The first flag asks for a mirrored copy, which SetToMirroring puts on the layer itself.
    // Mirroring x = 1 about x = 5 gives 2 * 5 - 1 = 9.
    ZrEntity* copy = p->SetToMirroring(AcGePoint2d(5, 0), 0, true, true);
    ASSERT_NE(copy, p);
    ASSERT_EQ(EditBoard::Count(b.layer), 2u);
    // For a mirror with copies the list names the copies, not the sources: undo unlinks what is
    // listed, so listing p would take the original away.
    b.ws->ItemMirror(b.ws, b.layer, {copy}, AcGePoint2d(5, 0), 0, true, true);

    b.Undo()->undo();
    EXPECT_EQ(b.layer->GetAllEntity(), std::vector<ZrEntity*>{p});
    b.Undo()->redo();
    // Comparing pointers and order shows that redo relinks the same copy object at the end and
    // does not mirror p a second time.
    EXPECT_EQ(b.layer->GetAllEntity(), (std::vector<ZrEntity*>{p, copy}));
    EXPECT_NEAR(static_cast<ZrFlash*>(copy)->GetPosition().x, 9, 1e-12);

    // In place: undo mirrors back.
    p->SetToMirroring(AcGePoint2d(5, 0), 0, false, true);
    // With the copy flag false the list names the source itself, and undo mirrors it again: 1 to 9
    // and back to 1.
    b.ws->ItemMirror(b.ws, b.layer, {p}, AcGePoint2d(5, 0), 0, false, true);
    b.Undo()->undo();
    EXPECT_NEAR(p->GetPosition().x, 1, 1e-12);
}

TEST(EditCommands, ApertureChangeUndoneOnSharedAperture) {
    EditBoard b;
    auto* r = static_cast<ZrSymbolCircle*>(b.Round(0.2));
    ZrFlash* a = b.Pad(1, 1, r);
    ZrFlash* c = b.Pad(3, 1, r);
    r->SetRadius(0.3);
    // Takes the old and the new radius. Both pads share one aperture, so restoring it once must
    // serve the two of them.
    b.ws->dCodeModify(b.ws, {a, c}, 0.2, 0.3);
    b.Undo()->undo();
    EXPECT_DOUBLE_EQ(r->GetRadius(), 0.2);
    // A flash's box follows its aperture: radius 0.2 gives width 0.4, and radius 0.3 gives 0.6
    // after the redo.
    EXPECT_NEAR(a->GetBoundBox().Width(), 0.4, 1e-12);
    b.Undo()->redo();
    EXPECT_DOUBLE_EQ(r->GetRadius(), 0.3);
    EXPECT_NEAR(c->GetBoundBox().Width(), 0.6, 1e-12);
}

TEST(EditCommands, ItemEditsWithoutLayerOrEntitiesRecordNothing) {
    struct Case {
        const char* name;
        std::function<void(EditBoard&, std::vector<ZrEntity*>)> edit;
        // Whether the call leaves an undo step when it is given one pad. With an empty list no
        // case may leave one.
        bool recordsWithList;
    };
    const std::vector<Case> cases = {
        {"add no layer", [](EditBoard& b, auto l) { b.ws->ItemAdd(b.ws, nullptr, l); }, false},
        {"add", [](EditBoard& b, auto l) { b.ws->ItemAdd(b.ws, b.layer, l); }, true},
        {"move", [](EditBoard& b, auto l) { b.ws->ItemMoved(b.ws, b.layer, l, AcGeVector2d(1, 0)); }, true},
        {"rotate", [](EditBoard& b, auto l) { b.ws->ItemRotate(b.ws, b.layer, l, AcGePoint2d(), 1.0); }, true},
        {"resize", [](EditBoard& b, auto l) { b.ws->ItemResize(b.ws, b.layer, l, 2, 2); }, true},
        {"mirror", [](EditBoard& b, auto l) { b.ws->ItemMirror(b.ws, b.layer, l, AcGePoint2d(), 0, false, true); },
         true},
        {"copy no layer", [](EditBoard& b, auto l) { b.ws->ItemCopy(nullptr, l); }, false},
        {"delete no workspace", [](EditBoard& b, auto l) { b.ws->ItemDelete(nullptr, l); }, false},
        {"dcode", [](EditBoard& b, auto l) { b.ws->dCodeModify(b.ws, l, 0.1, 0.2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBoard b;
        ZrFlash* p = b.Pad(1, 1, b.Round(0.2));
        // The empty list goes first, while the count is still zero, so the count after the second
        // call comes from that call alone.
        c.edit(b, {});
        EXPECT_EQ(b.Undo()->count(), 0);
        c.edit(b, {p});
        EXPECT_EQ(b.Undo()->count(), c.recordsWithList ? 1 : 0);
    }
}

TEST(EditCommands, CopyRecordsWithAnyLayerAndUndoTakesTheCopiesFromTheirOwners) {
    EditBoard b;
    ZrFlash* p = b.Pad(1, 1, b.Round(0.2, b.affected), b.affected);
    ZrEntity* c = p->Clone();
    c->Offset(1, 0);
    // The copy is linked before ItemCopy is called, so the command finds its owner layer from the
    // entity and not from the layer argument.
    b.affected->AppendEntity(c);
    // The work layer is passed, the copies live on the affected layer.
    b.ws->ItemCopy(b.layer, {c});
    b.Undo()->undo();
    EXPECT_EQ(b.affected->GetAllEntity(), std::vector<ZrEntity*>{p});
    b.Undo()->redo();
    EXPECT_EQ(EditBoard::Count(b.affected), 2u);
}

TEST(EditCommands, PlainResizeResizesAndItsUndoRestoresEveryFeatureExactly) {
    EditBoard b;
    auto* r = static_cast<ZrSymbolCircle*>(b.Round(0.1));
    ZrSeg* s = b.Track(0, 0, 10, 0, r);
    ZrFlash* p = b.Pad(3, 3, b.Round(0.05));
    // The shrink of 3 mm takes 1.5 mm from each side, so this 10 x 5 area becomes about 7 x 2,
    // while the pad's radius of 0.05 cannot go below 0.
    ZrSurface* area = b.Rect(20, 0, 30, 5);
    const BoundBox areaBox = area->GetBoundBox();
    // A shrink that clamps the pad at radius 0 and takes the area's corners:
    // resizing back by the same amount would not restore them.
    b.ws->ItemResize(b.ws, b.layer, {s, p, area}, -3 * 1000 / 25.4, 2);
    // Shows that the call itself did the resize; without this the undo checks would pass on
    // features that never changed. The aperture is read through the track because a resize may
    // give the track another one.
    EXPECT_NE(static_cast<ZrSymbolCircle*>(s->GetSymbol())->GetRadius(), 0.1);
    b.Undo()->undo();
    // Exact equality, not a tolerance: the old values have to be put back, not computed by growing
    // again.
    EXPECT_EQ(static_cast<ZrSymbolCircle*>(s->GetSymbol())->GetRadius(), 0.1);
    EXPECT_EQ(static_cast<ZrSymbolCircle*>(p->GetSymbol())->GetRadius(), 0.05);
    const BoundBox back = area->GetBoundBox();
    EXPECT_EQ(back.minx, areaBox.minx);
    EXPECT_EQ(back.maxx, areaBox.maxx);
    EXPECT_EQ(back.miny, areaBox.miny);
    EXPECT_EQ(back.maxy, areaBox.maxy);
    // A second round shows that the stored state survives being used once.
    b.Undo()->redo();
    b.Undo()->undo();
    EXPECT_EQ(static_cast<ZrSymbolCircle*>(s->GetSymbol())->GetRadius(), 0.1);
    EXPECT_EQ(static_cast<ZrSymbolCircle*>(p->GetSymbol())->GetRadius(), 0.05);
}

TEST(EditCommands, ResizeWithKeptCopiesRestoresExactGeometryIntoTheSameObjects) {
    EditBoard b;
    ZrSurface* s = b.Rect(0, 0, 10, 5);
    auto* r = static_cast<ZrSymbolCircle*>(b.Round(0.1));
    ZrSeg* t = b.Track(0, 10, 10, 10, r);
    const std::vector<AcGePoint2d> before = LoopPoints(s);
    // Cloned before the resize and in the same order as the list passed to ItemResize. The test
    // does not release them after handing them over.
    std::vector<ZrEntity*> kept = {s->Clone(), t->Clone()};
    s->ResizeGlobal(2.0, kJoinRound);
    t->ResizeGlobal(2.0, kJoinRound);
    const std::vector<AcGePoint2d> grown = LoopPoints(s);
    ASSERT_GT(grown.size(), 4u);  // rounded corners
    // This form follows a resize already done by ResizeGlobal. The amount is given in thousandths
    // of an inch, so 2 mm becomes 2.0 * 1000 / 25.4, about 78.74.
    b.ws->ItemResize(b.ws, b.layer, {s, t}, 2.0 * 1000 / 25.4, kJoinRound, kept);

    b.Undo()->undo();
    ASSERT_EQ(LoopPoints(s).size(), before.size());
    // The corners must match one by one and in order, and s must still be the same object, since
    // other code may hold pointers to it.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(LoopPoints(s)[i] == before[i]);
    EXPECT_EQ(t->GetSymbol(), r);
    EXPECT_NEAR(s->GetBoundBox().Width(), 10, 1e-9);
    b.Undo()->redo();
    EXPECT_EQ(LoopPoints(s).size(), grown.size());
    // Growing by 2 mm adds 1 mm on each side, so the width goes from 10 to 12.
    EXPECT_NEAR(s->GetBoundBox().Width(), 12, 1e-5);
    // The resize gives the track another aperture and leaves r alone, so features that share r
    // keep their size; undo therefore has to restore the pointer.
    EXPECT_NE(t->GetSymbol(), r);
    b.Undo()->undo();
    EXPECT_NEAR(s->GetBoundBox().Width(), 10, 1e-9);
}

// Two 4 x 4 mm squares joined by a 0.5 mm bridge: shrinking it by 1 mm
// splits it in two.
ZrSurface* SplitDumbbell(EditBoard& b) {
    ZrSurface* s = ZrSurface::Create();
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    // The outline runs once around both squares, with the bridge between x = 4 and x = 6 from y =
    // 1.75 to y = 2.25.
    const AcGePoint2d points[] = {{0, 0}, {4, 0},  {4, 1.75}, {6, 1.75}, {6, 0},    {10, 0},
                                  {10, 4}, {6, 4}, {6, 2.25}, {4, 2.25}, {4, 4}, {0, 4}};
    for (const AcGePoint2d& p : points) {
        ZrGeoVertex* v = ZrGeoVertex::Create();
        v->SetPositon(p);
        loop->AppendGeoVertex(v);
    }
    s->AppendLoop(loop);
    b.layer->AppendEntity(s);
    return s;
}

// Undo of a resize that split a surface leaves the layer with exactly the
// entities it had; redo brings the pieces back. In both forms.
TEST(EditCommands, UndoOfASplittingResizeRemovesTheExtraPieces) {
    for (bool keptCopies : {true, false}) {
        EditBoard b;
        ZrSurface* s = SplitDumbbell(b);
        // A bystander placed after the surface, so the list comparisons also show whether undo
        // keeps the order of the layer.
        ZrFlash* p = b.Pad(20, 20, b.Round(0.2));
        const std::vector<ZrEntity*> before = b.layer->GetAllEntity();
        const double area = s->GetArea();
        std::vector<ZrEntity*> kept;
        if (keptCopies) kept.push_back(s->Clone());
        s->ResizeGlobal(-1.0, kJoinMiter);
        const std::vector<ZrEntity*> split = b.layer->GetAllEntity();
        // Two pieces and the pad. The shrink takes 0.5 mm from each side, more than half of the
        // 0.5 mm bridge, and leaves two squares of about 3 x 3.
        ASSERT_EQ(split.size(), 3u) << keptCopies;
        b.ws->ItemResize(b.ws, b.layer, {s}, -1000 / 25.4, kJoinMiter, kept);

        b.Undo()->undo();
        EXPECT_EQ(b.layer->GetAllEntity(), before) << keptCopies;
        (void)p;
        // The plain form undoes by growing the kept piece again, which gives
        // no exact shape to split again; the kept copies restore exactly.
        if (!keptCopies) continue;
        EXPECT_NEAR(s->GetArea(), area, 1e-9);
        b.Undo()->redo();
        // Redo must bring back the very same piece objects, in the same order, not newly made
        // ones.
        EXPECT_EQ(b.layer->GetAllEntity(), split);
        b.Undo()->undo();
        EXPECT_EQ(b.layer->GetAllEntity(), before);
        EXPECT_NEAR(s->GetArea(), area, 1e-9);
    }
}

TEST(EditCommands, EveryEditAndItsUndoMarksLayerNetsAndBoardNetsStale) {
    struct Case {
        const char* name;
        std::function<void(EditBoard&, ZrFlash*)> edit;
    };
    const std::vector<Case> cases = {
        {"rotate", [](EditBoard& b, ZrFlash* p) { b.ws->ItemRotate(b.ws, b.layer, {p}, AcGePoint2d(), 0.5); }},
        {"mirror",
         [](EditBoard& b, ZrFlash* p) { b.ws->ItemMirror(b.ws, b.layer, {p}, AcGePoint2d(), 0, false, true); }},
        {"resize", [](EditBoard& b, ZrFlash* p) { b.ws->ItemResize(b.ws, b.layer, {p}, 1, 2); }},
        {"dcode", [](EditBoard& b, ZrFlash* p) { b.ws->dCodeModify(b.ws, {p}, 0.2, 0.3); }},
        {"copy", [](EditBoard& b, ZrFlash* p) { b.ws->ItemCopy(b.layer, {p}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBoard b;
        // The pad is on the affected layer while the calls pass the work layer, so the flags must
        // be set on the owner of the entity.
        ZrFlash* p = b.Pad(1, 1, b.Round(0.2, b.affected), b.affected);
        auto reset = [&] {
            b.affected->Update();
            b.affected->SetNetDirty(false);
            b.step->ExtractBoardNet(0.0254);
            // A failed ASSERT leaves only this lambda and not the test, so the checks after it
            // still run.
            ASSERT_FALSE(b.step->IsBoardNetDirty());
        };
        reset();
        c.edit(b, p);
        EXPECT_TRUE(b.affected->IsNetDirty());
        EXPECT_TRUE(b.affected->IsDirty());
        EXPECT_TRUE(b.step->IsBoardNetDirty());
        // The edit has left the flags set. Without a second reset the checks after the undo would
        // pass even if undo marked nothing.
        reset();
        b.Undo()->undo();
        EXPECT_TRUE(b.affected->IsNetDirty());
        EXPECT_TRUE(b.step->IsBoardNetDirty());
    }
}

// Run under the sanitizer build: entities out of every layer are released
// exactly once whichever command owns them.
TEST(EditCommands, OwnershipOfUnlinkedEntitiesAcrossCommands) {
    // Each case is a different end state for a pad that was added and then deleted. There is
    // little to expect here: a double release or a leak is reported by the sanitizer.
    struct Case {
        const char* name;
        std::function<void(EditBoard&)> afterEdits;
    };
    const std::vector<Case> cases = {
        {"both done, cleared", [](EditBoard& b) { b.Undo()->clear(); }},
        {"delete undone, cleared",
         [](EditBoard& b) {
             // The pad is back on the layer, so the layer owns it again and clearing the stack
             // must leave it alone.
             b.Undo()->undo();
             b.Undo()->clear();
         }},
        {"both undone, cleared",
         [](EditBoard& b) {
             // With both steps undone the pad is out of the layer again, and now it is the
             // addition that has to release it.
             b.Undo()->undo();
             b.Undo()->undo();
             b.Undo()->clear();
         }},
        {"both undone, dropped by a push",
         [](EditBoard& b) {
             b.Undo()->undo();
             b.Undo()->undo();
             // The new step drops the two undone ones, so the old pad must be released while q
             // stays on the layer.
             ZrFlash* q = b.Pad(7, 7, b.layer->GetAllSymbol().front());
             b.ws->ItemAdd(b.ws, b.layer, {q});
         }},
        {"workspace destroyed with both undone",
         [](EditBoard& b) {
             // Nothing clears the stack here; the pad has to be released when the board goes out
             // of scope at the end of the loop pass.
             b.Undo()->undo();
             b.Undo()->undo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBoard b;
        ZrFlash* p = b.Pad(1, 1, b.Round(0.2));
        b.ws->ItemAdd(b.ws, b.layer, {p});
        p->SetSelected(true);
        b.ws->deleteEntitys(false);
        // Both steps must be on the stack, or the cases would undo something other than the
        // deletion and the addition.
        ASSERT_EQ(b.Undo()->count(), 2);
        c.afterEdits(b);
    }
}

}  // namespace
