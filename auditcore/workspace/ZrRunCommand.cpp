/*
 * Undoes and redoes a run's changes by moving the same objects in and out of the board, without
 * copying them. The applied flag of RunChangesCommand tells which objects are out and so belong to
 * the command. RunEntities unlinks on undo and links on redo, so pads and strokes are driven in
 * opposite directions. The functions at the end find run steps among the done commands of an undo
 * stack by dynamic_cast.
 */
#include "auditcore/workspace/ZrRunCommand.h"

#include <algorithm>
#include <utility>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

ZrStep* WorkStepOf(ZrWorkspace* w) {
    ZrJob* job = w ? w->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

bool HoldsLayer(ZrJob* job, const ZrLayer* layer) {
    const std::vector<ZrLayer*> current = job->GetLayers();
    return std::find(current.begin(), current.end(), layer) != current.end();
}

}  // namespace

// The size of layerrefs comes from the member layers, since addedLayers is already moved from;
// this needs layers to be declared before layerrefs.
RunChangesCommand::RunChangesCommand(ZrWorkspace* w, Line2PadChanges conversions, std::vector<ZrLayer*> addedLayers)
    : workspace(w),
      pads(w, std::move(conversions.pads)),
      strokes(w, std::move(conversions.strokes)),
      marked(std::move(conversions.marked)),
      layers(std::move(addedLayers)),
      layerrefs(layers.size(), nullptr) {}

void RunEntities::undo() {
    Unlink();
    Refresh();
}

void RunEntities::redo() {
    Relink();
    Refresh();
}

RunChangesCommand::~RunChangesCommand() {
    // Only what is out of the board is released: the strokes while done, otherwise the pads and
    // added layers.
    if (applied) {
        strokes.ReleaseOut();
        return;
    }
    pads.ReleaseOut();
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layerrefs[i]) layerrefs[i]->Release();
        layers[i]->Release();
    }
}

void RunChangesCommand::TakeLayers() {
    ZrStep* step = WorkStepOf(workspace);
    ZrJob* job = workspace ? workspace->GetCurJob() : nullptr;
    for (size_t i = 0; i < layers.size(); ++i) {
        ZrLayerref* ref = step ? step->GetLayerrefByLayer(layers[i]) : nullptr;
        if (ref) {
            step->SetSnapLayerref(ref, false);
            // Out of the step, not released.
            RemoveSubObject(step, ref);
            step->SetNetDirty();
        }
        layerrefs[i] = ref;
        // Membership is tested by address first, so a layer no longer in the job is not unlinked
        // again.
        if (job && HoldsLayer(job, layers[i])) list_del(layers[i]->GetLink());
    }
}

void RunChangesCommand::PutLayersBack() {
    ZrStep* step = WorkStepOf(workspace);
    ZrJob* job = workspace ? workspace->GetCurJob() : nullptr;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (job) job->AppendLayer(layers[i]);
        if (step && layerrefs[i]) step->AppendLayerref(layerrefs[i]);
        layerrefs[i] = nullptr;
    }
}

void RunChangesCommand::undo() {
    // A second undo would find no layers in the step and overwrite the kept layerrefs with null.
    if (!applied) return;
    pads.undo();
    strokes.redo();
    for (ZrLayerref* ref : marked) unmarkLine2Pad(ref);
    TakeLayers();
    applied = false;
    // TakeLayers marks the nets only when it removes a layer, but the pad and stroke swap changes
    // them too.
    if (ZrStep* step = WorkStepOf(workspace)) step->SetNetDirty();
}

void RunChangesCommand::redo() {
    if (applied) return;
    // The steps of undo in exact reverse order.
    PutLayersBack();
    for (ZrLayerref* ref : marked) markLine2Pad(ref);
    strokes.undo();
    pads.redo();
    applied = true;
}

void RunChangesCommand::clear() {
    if (applied) strokes.ReleaseOut();
}

bool RunChangesCommand::Concerns(const std::vector<ZrEntity*>& entities) const {
    const std::vector<ZrEntity*>& made = pads.GetEntities();
    for (ZrEntity* e : entities) {
        if (std::find(made.begin(), made.end(), e) != made.end()) return true;
        ZrLayerref* owner = e ? e->GetOwnerLayer() : nullptr;
        if (owner && std::find(layers.begin(), layers.end(), owner->GetLayer()) != layers.end()) return true;
    }
    return false;
}

namespace {

// Whether the done commands above `at` leave the run step there alone.
bool EditsAboveLeaveAlone(ZrUndoStack* stack, int at, const RunChangesCommand* run) {
    // index() counts the done commands: with the run step at 0 and index() 3, commands 1 and 2 are
    // checked. One that is not a ZrEntityCommand counts as a conflict.
    for (int k = at + 1; k < stack->index(); ++k) {
        auto* edit = dynamic_cast<ZrEntityCommand*>(stack->command(k));
        if (!edit || run->Concerns(edit->GetEntities())) return false;
    }
    return true;
}

}  // namespace

bool takeBackRunSteps(ZrUndoStack* stack) {
    std::vector<int> done;
    for (int k = 0; k < stack->index(); ++k) {
        auto* run = dynamic_cast<RunChangesCommand*>(stack->command(k));
        if (!run) continue;
        // All run steps are checked before the first is taken back, so a refusal leaves the stack
        // unchanged.
        if (!EditsAboveLeaveAlone(stack, k, run)) return false;
        done.push_back(k);
    }
    // Last first, so that each step finds the board as it left it.
    for (auto k = done.rbegin(); k != done.rend(); ++k) stack->takeBack(*k);
    return true;
}

bool runStepsHoldTheirLayers(ZrUndoStack* stack, ZrJob* job) {
    if (!stack || !job) return true;
    for (int k = 0; k < stack->index(); ++k) {
        auto* run = dynamic_cast<RunChangesCommand*>(stack->command(k));
        if (!run) continue;
        for (ZrLayer* layer : run->AddedLayers())
            if (!HoldsLayer(job, layer)) return false;
    }
    return true;
}

int userEditCount(const ZrUndoStack* stack) {
    int count = 0;
    // A null stack counts as 0; three done commands with one run step give 2.
    for (int k = 0; stack && k < stack->index(); ++k)
        if (!dynamic_cast<RunChangesCommand*>(stack->command(k))) ++count;
    return count;
}
