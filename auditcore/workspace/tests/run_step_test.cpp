// A DFM run's changes to the board as one undo step: the pads it made of
// strokes (recorded while the conversion runs) and the layers it added.
#include <gtest/gtest.h>

#include <algorithm>

#include "auditcore/intake/LayerLine2Pad.h"
#include "auditcore/workspace/ZrRunCommand.h"
#include "boardkit/model/Attribute.h"
#include "edit_fixture.h"

namespace {

bool Marked(ZrLayerref* layer) {
    _variant_t v;
    return layer->GetObjectAttribute() && layer->GetObjectAttribute()->GetValue("bool_Layerref_Line2Pad", v);
}

std::vector<ZrEntity*> OfType(ZrLayerref* layer, EntityType type) {
    std::vector<ZrEntity*> out;
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetEntityType() == type) out.push_back(e);
    return out;
}

bool InJob(EditBoard& b, ZrLayer* layer) {
    const std::vector<ZrLayer*> layers = b.ws->GetCurJob()->GetLayers();
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// The edit board after a run: on the work layer a pad drawn as two crossing
// strokes, turned into one region pad while recording, an unrelated track
// on the other layer, and a layer "top_pad" that the run added with one pad on it.
struct RunBoard : EditBoard {
    ZrSeg* across = nullptr;
    ZrSeg* down = nullptr;
    ZrSeg* track = nullptr;
    ZrLayerref* added = nullptr;
    ZrFlash* addedPad = nullptr;
    Line2PadChanges changes;

    RunBoard() {
        ZrSymbol* round = Round(0.25);
        across = Track(0, 0, 1, 0, round);
        down = Track(0.5, -0.5, 0.5, 0.5, round);
        track = Track(20, 20, 30, 20, Round(0.1, affected), affected);
        Update();
        {
            Line2PadRecording recording;
            MaskLayerLine2Pad converter(layer);
            converter.job = ws->GetCurJob();
            EXPECT_EQ(converter.StartLine2Pad(), 0);
            changes = recording.Take();
        }
        added = AddLayer(L"top_pad");
        addedPad = Pad(50, 50, Round(0.3, added), added);
    }
    ZrEntity* ConvertedPad() const { return changes.pads.empty() ? nullptr : changes.pads.front(); }
    void PushRunStep() { Undo()->push(new RunChangesCommand(ws, changes, {added->GetLayer()})); }
};

TEST(RunStep, UndoPutsTheBoardBackAsTheRunFoundItAndRedoMakesTheRunsChangesAgain) {
    RunBoard b;
    ASSERT_EQ(b.changes.pads.size(), 1u);
    ASSERT_EQ(b.changes.strokes.size(), 2u);
    EXPECT_EQ(b.changes.marked, std::vector<ZrLayerref*>{b.layer});
    EXPECT_TRUE(OfType(b.layer, ENTITY_SEG).empty());
    ZrEntity* pad = b.ConvertedPad();
    ZrLayer* addedLayer = b.added->GetLayer();
    b.PushRunStep();

    b.Undo()->undo();
    // The same stroke objects are back in their layer, the pad is out, the
    // layer lost its mark (the next run converts it again), the added layer
    // is out of the job and of the step.
    std::vector<ZrEntity*> segs = OfType(b.layer, ENTITY_SEG);
    std::sort(segs.begin(), segs.end());
    std::vector<ZrEntity*> expected = {b.across, b.down};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(segs, expected);
    EXPECT_TRUE(OfType(b.layer, ENTITY_SURFACE).empty());
    EXPECT_FALSE(Marked(b.layer));
    EXPECT_FALSE(InJob(b, addedLayer));
    EXPECT_EQ(b.step->GetLayerrefByLayer(addedLayer), nullptr);
    // The layer's index finds the strokes again, not the pad.
    std::vector<ZrEntity*> found = b.Found(b.layer, 0.5, 0.0);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);

    b.Undo()->redo();
    EXPECT_TRUE(OfType(b.layer, ENTITY_SEG).empty());
    EXPECT_EQ(OfType(b.layer, ENTITY_SURFACE), std::vector<ZrEntity*>{pad});
    EXPECT_TRUE(Marked(b.layer));
    EXPECT_TRUE(InJob(b, addedLayer));
    EXPECT_EQ(b.step->GetLayerrefByLayer(addedLayer), b.added);
    EXPECT_EQ(b.added->GetAllEntity(), std::vector<ZrEntity*>{b.addedPad});

    // Undone and dropped by a later edit: the step's pads and layer go with
    // it (the sanitizer build sees a leak or a double release).
    b.Undo()->undo();
    b.ws->ItemAdd(b.ws, b.layer, {b.Track(40, 0, 41, 0, b.Round(0.1))});
    EXPECT_EQ(b.Undo()->count(), 1);
}

TEST(RunStep, RunStepsAreTakenBackUnderTheUsersEditsWhichStayUndoable) {
    RunBoard b;
    ZrSeg* before = b.Track(60, 0, 61, 0, b.Round(0.1));
    b.ws->ItemAdd(b.ws, b.layer, {before});
    b.PushRunStep();
    // An edit after the run that leaves what the run made alone.
    b.track->Offset(0, 5);
    b.ws->ItemMoved(b.ws, b.affected, {b.track}, AcGeVector2d(0, 5));
    ASSERT_EQ(b.Undo()->count(), 3);

    // Taking the step back releases the layer it added: only its address is
    // looked for afterwards.
    ZrLayer* addedLayer = b.added->GetLayer();
    ASSERT_TRUE(takeBackRunSteps(b.Undo()));
    EXPECT_EQ(b.Undo()->count(), 2);
    EXPECT_EQ(b.Undo()->index(), 2);
    EXPECT_EQ(OfType(b.layer, ENTITY_SEG).size(), 3u);
    EXPECT_TRUE(OfType(b.layer, ENTITY_SURFACE).empty());
    EXPECT_FALSE(InJob(b, addedLayer));
    // The user's two edits are still there to undo, the last first.
    b.Undo()->undo();
    EXPECT_NEAR(b.track->GetStartPoint().y, 20.0, 1e-9);
    b.Undo()->undo();
    EXPECT_EQ(OfType(b.layer, ENTITY_SEG).size(), 2u);
}

TEST(RunStep, AnEditOfWhatTheRunMadeKeepsItsStep) {
    const struct {
        const char* name;
        bool onAddedLayer;
    } cases[] = {{"the converted pad moved", false}, {"a pad of the added layer moved", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBoard b;
        b.PushRunStep();
        ZrEntity* moved = c.onAddedLayer ? static_cast<ZrEntity*>(b.addedPad) : b.ConvertedPad();
        b.ws->ItemMoved(b.ws, moved->GetOwnerLayer(), {moved}, AcGeVector2d(1, 0));
        EXPECT_FALSE(takeBackRunSteps(b.Undo()));
        EXPECT_EQ(b.Undo()->count(), 2);
        EXPECT_EQ(OfType(b.layer, ENTITY_SURFACE).size(), 1u);
        EXPECT_TRUE(InJob(b, b.added->GetLayer()));
    }
}

TEST(RunStep, ALayerDeletedByAToolLeavesAStepThatMustNotBeUndone) {
    RunBoard b;
    b.PushRunStep();
    EXPECT_TRUE(runStepsHoldTheirLayers(b.Undo(), b.ws->GetCurJob()));
    b.ws->GetCurJob()->DeleteLayer(b.added->GetLayer());
    EXPECT_FALSE(runStepsHoldTheirLayers(b.Undo(), b.ws->GetCurJob()));
    // Cleared while done: the strokes the step kept are released.
    b.Undo()->clear();
}

TEST(RunStep, StrokesOfARecordingNobodyTookAreReleased) {
    EditBoard b;
    ZrSymbol* round = b.Round(0.25);
    b.Track(0, 0, 1, 0, round);
    b.Update();
    Line2PadRecording recording;
    MaskLayerLine2Pad converter(b.layer);
    converter.job = b.ws->GetCurJob();
    EXPECT_EQ(converter.StartLine2Pad(), 0);
    EXPECT_EQ(Line2PadRecording::Current(), &recording);
    EXPECT_EQ(recording.Changes().strokes.size(), 1u);
    EXPECT_TRUE(OfType(b.layer, ENTITY_SEG).empty());
}

}  // namespace
