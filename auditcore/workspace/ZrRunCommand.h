#pragma once

#include <utility>
#include <vector>

#include "auditcore/intake/LayerLine2Pad.h"
#include "auditcore/workspace/ZrEditCommands.h"

class ZrJob;
class ZrLayer;
class ZrLayerref;

// What a DFM run changed on the board for its own measuring, as one undoable
// step: the region pads that replaced strokes (and the marks that say a layer
// was converted), and the layers the run added to the job (copies of pads,
// rout data, cutter paths), each with its layer in the work step.
//
// Undo puts the board back as the run found it: the strokes go back into
// their layers, the pads and the added layers come out (the command keeps
// them), the converted layers lose their mark so that the next run converts
// them again. Redo makes the run's changes again. The command owns what is
// out of the board: while done the strokes, while undone the pads and the
// layers; it releases them when it is destroyed.
// A list of entities that a run put into their layers or took out of them;
// undo takes them out, redo puts them back (it owns nothing itself).
class RunEntities : public ZrEntityCommand {
public:
    RunEntities(ZrWorkspace* w, std::vector<ZrEntity*> list) : ZrEntityCommand(w, std::move(list)) {}
    void undo() override;
    void redo() override;
    // Releases those out of their layers.
    void ReleaseOut() { ReleaseUnlinked(); }
};

class RunChangesCommand : public UndoCommand {
public:
    RunChangesCommand(ZrWorkspace* w, Line2PadChanges conversions, std::vector<ZrLayer*> addedLayers);
    ~RunChangesCommand() override;
    RunChangesCommand(const RunChangesCommand&) = delete;
    RunChangesCommand& operator=(const RunChangesCommand&) = delete;

    void undo() override;
    void redo() override;
    void clear() override;
    bool IsApplied() const { return applied; }
    // Whether another edit concerns what the run made: a listed entity is one
    // of its pads or lies on one of its layers.
    bool Concerns(const std::vector<ZrEntity*>& entities) const;
    // The layers the run added.
    const std::vector<ZrLayer*>& AddedLayers() const { return layers; }

private:
    void TakeLayers();
    void PutLayersBack();

    ZrWorkspace* workspace;
    RunEntities pads;     // in their layers while done
    RunEntities strokes;  // out of their layers while done
    std::vector<ZrLayerref*> marked;
    std::vector<ZrLayer*> layers;
    // The added layers' layers in the work step, kept while undone (null
    // for a layer that had none).
    std::vector<ZrLayerref*> layerrefs;
    bool applied = true;
};

// Takes every done run step of the stack back, out of order where the user's
// edits lie above it, and drops it with the undone commands (which may refer
// to what it made). False, with nothing changed, when a done edit above a
// run step concerns what that run made (or is not a feature edit): then only
// clearing the history frees the board of it.
bool takeBackRunSteps(ZrUndoStack* stack);

// Whether the job still holds every layer that the done run steps of the
// stack added (compared by address, never read): a tool that deleted one
// leaves a step that must not be undone.
bool runStepsHoldTheirLayers(ZrUndoStack* stack, ZrJob* job);

// The done commands of the stack that are the user's edits, not run steps.
int userEditCount(const ZrUndoStack* stack);
