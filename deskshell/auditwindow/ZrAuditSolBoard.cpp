// The result navigator on the board: marks, overlay strokes and boxes, the
// view and the layers of the results on show, and their removal.

#include <QCloseEvent>
#include <QListView>
#include <QListWidget>
#include <QTextEdit>
#include <algorithm>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/ZrResultListModel.h"
#include "platform/CodePage936.h"

namespace {

// A null workspace or one without a current job yields null, so callers can pass Workspace()
// through unchecked. ClearResultShow relies on this.
ZrStep* WorkStepOf(ZrWorkspace* ws) {
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

// Adds a stroke from `a` to `b` whose half width is `halfWidth` and grows
// the box by the stroke's box.
void AddStroke(ZrSpirit* overlay, const AcGePoint2d& a, const AcGePoint2d& b, double halfWidth, BoundBox& box) {
    // The segment is built even without an overlay, because its box is still needed. It is then
    // released here; otherwise it goes to the overlay and is not touched again.
    auto* seg = new ZrGeoSeg(a, b, halfWidth);
    box.Combine(seg->GetBoundBox());
    if (overlay)
        overlay->AppendGeo(seg);
    else
        ZrGeo::Release(seg);
}

// The four edges of a box: bottom, right, top, left.
void AddBoxEdges(ZrSpirit* overlay, const BoundBox& b, double halfWidth, BoundBox& box) {
    // An invalid box adds neither strokes nor growth.
    if (!b.IsValid()) return;
    const AcGePoint2d p0(b.minx, b.miny), p1(b.maxx, b.miny), p2(b.maxx, b.maxy), p3(b.minx, b.maxy);
    // The strokes' own boxes are collected here and dropped, so that `box` grows by `b` alone and
    // the width of the outline does not influence the view.
    BoundBox ignored;
    AddStroke(overlay, p0, p1, halfWidth, ignored);
    AddStroke(overlay, p1, p2, halfWidth, ignored);
    AddStroke(overlay, p2, p3, halfWidth, ignored);
    AddStroke(overlay, p3, p0, halfWidth, ignored);
    box.Combine(b);
}

// The geometry one record adds: marked features, strokes along its gap or
// its boxes, or the boxes of its layers; `mark` marks one feature.
template <class Mark>
void AddRecordGeometry(ResultBase* record, ZrSpirit* strokes, BoundBox& box, Mark mark) {
    // The type number picks the case and the cast confirms the class. A record whose number and
    // class disagree adds nothing instead of being read as the wrong type.
    switch (record->type) {
        case 0:
            if (auto* many = dynamic_cast<ResultShowEntities*>(record))
                for (ZrEntity* entity : many->entities) mark(entity);
            break;
        case 1:
            if (auto* one = dynamic_cast<ResultShowEntity*>(record)) mark(one->entity);
            break;
        case 2:
            if (auto* seg = dynamic_cast<ResultShowSegSpirit*>(record))
                AddStroke(strokes, seg->firstPoint, seg->secondPoint, seg->limit, box);
            break;
        case 3:
            if (auto* one = dynamic_cast<ResultShowBoundboxSpirit*>(record))
                AddBoxEdges(strokes, one->box, one->limit, box);
            break;
        case 4:
            if (auto* many = dynamic_cast<ResultShowBoundboxSpirits*>(record))
                for (const BoundBox& b : many->boxes) AddBoxEdges(strokes, b, many->limit, box);
            break;
        case 5:
            // Only the box grows here: nothing is marked or drawn, but the view can still move to
            // the layers.
            for (ZrLayerref* layer : record->layers)
                if (layer) box.Combine(layer->GetBoundBox());
            break;
        default:
            break;
    }
}

}  // namespace

ZrWorkspace* ZrAuditSol::Workspace() const { return winMsg ? winMsg->workspace : nullptr; }

// Later calls only empty the existing overlay. Without an active context none is made; ShowOnBoard
// then runs with null strokes and still collects the box.
void ZrAuditSol::PrepareOverlay(ZrWorkspace* ws) {
    if (overlay) {
        overlay->ClearGeo();
        return;
    }
    if (!ws->GetActiveContext()) return;
    overlay = ZrSpirit::CreatePtr(ws->GetActiveContext());
    // Clearing comes before the push, or the new overlay would be removed along with the old ones.
    ws->ClearAllSpirit();
    ws->PushBackSpiritPtr(overlay);
}

// The stored pointers are dereferenced here, so this must run while the marked entities still
// exist.
void ZrAuditSol::UnmarkEntities() {
    for (ZrEntity* entity : markedEntities)
        if (entity) entity->SetSelected(false);
    markedEntities.clear();
}

void ZrAuditSol::SetProfileShow(ZrWorkspace* ws, bool on) {
    if (ZrStep* step = WorkStepOf(ws)) step->SetProfileShow(on);
}

// Traces of the previous selection go first, then each record adds its geometry, tip and layers.
// View, layers and redraw follow once the whole box is known. Null records are skipped.
void ZrAuditSol::ShowOnBoard(const std::vector<ResultBase*>& results) {
    ZrWorkspace* ws = Workspace();
    if (!ws) return;
    PrepareOverlay(ws);
    UnmarkEntities();
    SetProfileShow(ws, true);
    ZrSpirit* strokes = overlay.get();
    BoundBox box;
    std::vector<ZrLayerref*> layers;
    // Marked entities are remembered so that UnmarkEntities can undo exactly these. One found in
    // two records is listed twice and merely unselected twice.
    const auto mark = [this, &box](ZrEntity* entity) {
        if (!entity) return;
        entity->SetSelected(true);
        markedEntities.push_back(entity);
        box.Combine(entity->GetBoundBox());
    };
    for (ResultBase* record : results) {
        if (!record) continue;
        AddRecordGeometry(record, strokes, box, mark);
        // setText replaces the text, so with several records the last non-empty tip remains. Tips
        // are held in code page 936 and converted, since fromStdString expects UTF-8.
        if (record->type >= 0 && record->type <= 3 && !record->tip.empty())
            label_tip->setText(QString::fromStdString(platform::Cp936ToUtf8(record->tip)));
        // Each layer is kept once, in order of first appearance. ShowRecordLayers takes the step
        // from the first one.
        for (ZrLayerref* layer : record->layers)
            if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
    }
    ZrContext* context = ws->GetActiveContext();
    // Results without any box (a feature list left empty) leave the view
    // where it is.
    if (context && box.IsValid()) {
        // Mode 0 fits the view to the box plus a margin. Mode 1 keeps the view's size and moves
        // its centre: a view from (0,0) to (10,10) and a box centred at (20,5) give an offset of
        // (15,0), so the view becomes (15,0) to (25,10). Other modes leave the view alone.
        if (viewMode == 0) {
            box.Extend(2.54);
            context->SetViewMatrix(box);
        } else if (viewMode == 1) {
            BoundBox view = context->GetViewMatrix();
            const AcGePoint2d from = view.Center();
            const AcGePoint2d to = box.Center();
            view.Offset(to.x - from.x, to.y - from.y);
            context->SetViewMatrix(view);
        }
    }
    ShowRecordLayers(ws, layers);
    ws->WorldRedraw();
}

void ZrAuditSol::ShowRecordLayers(ZrWorkspace* ws, const std::vector<ZrLayerref*>& layers) {
    ZrJob* job = ws->GetCurJob();
    if (!layers.empty() && job) {
        // The parent of the first layer decides the step for the whole list. If it is not a step,
        // the layers stay as they are.
        auto* step = dynamic_cast<ZrStep*>(layers.front()->GetParent());
        if (step) {
            job->SetWorkStep(step->GetStepName());
            // Switching off comes before switching on, or the result's own layers would vanish as
            // well.
            if (!keepLayers) step->SetAllLayerOff();
            for (ZrLayerref* layer : layers) step->SetShowLayerref(layer, true);
        }
    }
    // Sent even when no layer changed, so the layer panel is refreshed after each selection.
    if (winMsg) Q_EMIT winMsg->UpdateLP();
}

void ZrAuditSol::ClearResultShow() {
    if (overlay) overlay->ClearGeo();
    // The overlay is dropped, not just emptied, because ClearAllSpirit takes it off the workspace.
    // The next PrepareOverlay then creates and registers a new one.
    overlay.reset();
    ZrWorkspace* ws = Workspace();
    if (ws) ws->ClearAllSpirit();
    UnmarkEntities();
    // A work step implies a workspace, so `ws` needs no check of its own inside.
    if (WorkStepOf(ws)) {
        SetProfileShow(ws, false);
        ws->WorldRedraw();
    }
}

void ZrAuditSol::closeEvent(QCloseEvent* event) {
    // Clearing a list changes its selection. With the signals blocked, LayerChange and EntryChange
    // do not run on half-emptied lists.
    listWidget_layer->blockSignals(true);
    listWidget_layer->clear();
    listWidget_layer->blockSignals(false);
    listWidget_entry->blockSignals(true);
    listWidget_entry->clear();
    listWidget_entry->blockSignals(false);
    listedResults.clear();
    resultModel->Clear();
    // Unlike ClearResultShow, this empties the overlay but keeps it registered for the next
    // opening.
    if (overlay) overlay->ClearGeo();
    UnmarkEntities();
    if (reopenPreview) Q_EMIT ShowAuditPreDlg();
    ZrWorkspace* ws = Workspace();
    SetProfileShow(ws, false);
    if (ws) ws->WorldRedraw();
    event->accept();
}
