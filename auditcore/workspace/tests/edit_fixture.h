/*
 * Extends the view board with a second layer marked as affected, so that tests can see whether an
 * edit and its undo reach more than the work layer. Helpers put surfaces on either layer and read
 * the result back in two ways: from the entity list directly, or by a point search after the index
 * is rebuilt. Free functions expose the corner points of a surface and the shapes of the edit
 * overlay.
 */
#pragma once

#include <vector>

#include "auditcore/workspace/ZrEditCommands.h"
#include "auditcore/workspace/ZrEditOperations.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "view_fixture.h"

// The view board with a second, affected layer and helpers for the edits.
struct EditBoard : ViewBoard {
    ZrLayerref* affected = nullptr;

    // The second layer is added and marked before the view is sized and set.
    EditBoard() : ViewBoard(200, 100) {
        affected = AddLayer(L"bottom");
        affected->SetAffect(true);
        Size();
        View(200, 100);
    }

    ZrUndoStack* Undo() { return ws->GetUndoStack(); }
    // Appends the rectangle to the given layer, or to the work layer when none is given. With x0 <
    // x1 and y0 < y1 the corners run counterclockwise from the lower left.
    ZrSurface* Rect(double x0, double y0, double x1, double y1, ZrLayerref* on = nullptr) {
        ZrSurface* s = ZrSurface::Create();
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        for (AcGePoint2d p : {AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)}) {
            ZrGeoVertex* v = ZrGeoVertex::Create();
            v->SetPositon(p);
            loop->AppendGeoVertex(v);
        }
        s->AppendLoop(loop);
        (on ? on : layer)->AppendEntity(s);
        return s;
    }
    // Rebuilds both layers' indexes, as a redraw does.
    void Update() {
        layer->Update();
        affected->Update();
    }
    static std::size_t Count(ZrLayerref* l) { return l->GetAllEntity().size(); }
    std::vector<ZrEntity*> Found(ZrLayerref* l, double x, double y) {
        // The search goes through the layer's index, so changes made since the last rebuild must
        // be brought in first.
        l->Update();
        std::vector<ZrEntity*> out;
        l->PointSearchEntity(AcGePoint2d(x, y), 0.5, out);
        return out;
    }
};

// Returns the corners of the first loop only, in their stored order; further loops are ignored.
inline std::vector<AcGePoint2d> LoopPoints(ZrSurface* s) {
    std::vector<AcGePoint2d> out;
    list_head* loops = s->GetLoopHead();
    // In an empty list the head points to itself, and FromLink would then turn the head into a
    // loop that does not exist.
    if (list_empty(loops)) return out;
    ZrGeoLoop* loop = ZrGeoLoop::FromLink(loops->next);
    list_head* head = loop->GetVertexHead();
    // The head is no vertex: the walk starts behind it and ends on reaching it again.
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoVertex::FromLink(p)->GetPosition());
    return out;
}

// The shapes of the edit overlay (previews, outlines of the edited entities).
inline std::vector<ZrGeo*> OverlayShapes(EditBoard& b) {
    std::vector<ZrGeo*> out;
    b.ws->GetSpirit()->GetGeoShps(out);
    return out;
}
