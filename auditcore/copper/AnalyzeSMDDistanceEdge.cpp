/*
 * Flashes of each paste layer are measured against the outline layer, one search per pad. Both
 * entry points classify the layers, take the step's profile loop, hand it to a worker for the top
 * and then the bottom side, and release it once both are done. The workers share
 * EdgeDistanceVistor, which keeps the best outline shape for one pad. StartCheck collects pads
 * under dLimit in vecResult, while StartCheckMinDistance narrows down to one record per side,
 * using curResult as its working record.
 */
#include "auditcore/copper/AnalyzeSMDDistanceEdge.h"

#include <algorithm>
#include <cmath>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

constexpr double kTol = 1e-8;

// The comparison is exact, without kTol, so a copy shifted by the smallest amount does not have
// the same box.
bool SameBox(const BoundBox& a, const BoundBox& b) {
    return a.minx == b.minx && a.maxx == b.maxx && a.miny == b.miny && a.maxy == b.maxy;
}

std::vector<ZrGeoShape*> PadShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* s = ZrGeoShape::FromLink(p);
        if (s->GetSourceEntity() && s->GetSourceEntity()->GetEntityType() == ENTITY_FLASH) out.push_back(s);
    }
    return out;
}

}  // namespace

void EdgeDistanceVistor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->IsSearched() || !m_pPad) return;
    ZrGeo* geo = shape->GetGeoRef();
    ZrGeo* pad = m_pPad->GetGeoRef();
    if (!geo || !pad) return;
    // The flag outweighs any distance found before or after it, since both workers drop the pad
    // when they see it.
    if (geo->GetGeoType() == pad->GetGeoType() && SameBox(shape->GetBoundBox(), m_pPad->GetBoundBox())) {
        m_bDuplicate = true;
        return;
    }
    if (!shape->GetBoundBox().IsOverLap(m_searchBox)) return;
    AcGePoint2d onPad, onEdge;
    const double d = pad->DistanceTo(geo, onPad, onEdge);
    // A distance within kTol of the best still replaces it, so among equals the last shape visited
    // wins.
    if (d > m_dBest + kTol) return;
    // A pad touching the edge is accepted without the on-board test, as the point picked from it
    // may lie beyond the outline.
    if (std::fabs(d) > kTol) {
        bool onBoard = false;
        if (m_pLoop) {
            AcGePoint2d p;
            onBoard = pad->GetAnyPoint(p) && m_pLoop->IsPointIn(p);
        } else {
            onBoard = m_pOutline && m_pOutline->GetBoundBox().Contain(m_pPad->GetBoundBox());
        }
        if (!onBoard) return;
    }
    m_dBest = d;
    m_pBestPad = m_pPad;
    m_pBestEdge = shape;
    m_ptPad = onPad;
    m_ptEdge = onEdge;
}

AnalyzeSMDDistanceEdge* AnalyzeSMDDistanceEdge::Create() {
    return new AnalyzeSMDDistanceEdge;
}

void AnalyzeSMDDistanceEdge::Release() {
    delete this;
}

void AnalyzeSMDDistanceEdge::StartCheck() {
    if (!pStep) return;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if ((!layers.pTopPaste && !layers.pBotPaste) || !layers.pOutline) return;
    ZrGeoLoop* loop = pStep->GetProfileGeoLoop();
    AnalyzeDistanceToEdge(layers.pTopPaste, layers.pOutline, loop);
    AnalyzeDistanceToEdge(layers.pBotPaste, layers.pOutline, loop);
    if (loop) loop->Release();
    std::stable_sort(vecResult.begin(), vecResult.end(),
                     [](const SmdEdgeResult& a, const SmdEdgeResult& b) { return a.dDistance < b.dDistance - kTol; });
}

void AnalyzeSMDDistanceEdge::AnalyzeDistanceToEdge(ZrLayerref* pads, ZrLayerref* edge, ZrGeoLoop* loop) {
    if (!pads || !edge) return;
    pads->NetExtract(kNetGap);
    edge->NetExtract(kNetGap);
    for (ZrGeoShape* pad : PadShapes(pads)) {
        SmdEdgeResult record;
        record.pPadLayer = pads;
        record.pEdgeLayer = edge;
        record.dDistance = dLimit;
        BoundBox box = pad->GetBoundBox();
        box.Extend(dLimit);
        EdgeDistanceVistor visitor(pad, loop, edge, box);
        edge->GeoSearchDiy(box, visitor);
        if (visitor.m_bDuplicate) continue;
        // The limit itself is allowed: with dLimit 0.3, a pad at 0.3 is not recorded and one at
        // 0.2 is.
        if (visitor.m_pBestEdge && visitor.m_dBest < dLimit - kTol) {
            record.pPadShape = pad;
            record.pEdgeShape = visitor.m_pBestEdge;
            record.dDistance = visitor.m_dBest;
            record.ptPad = visitor.m_ptPad;
            record.ptEdge = visitor.m_ptEdge;
            vecResult.push_back(record);
        }
    }
}

void AnalyzeSMDDistanceEdge::StartCheckMinDistance() {
    if (!pStep) return;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if ((!layers.pTopPaste && !layers.pBotPaste) || !layers.pOutline) return;
    ZrGeoLoop* loop = pStep->GetProfileGeoLoop();
    curResult = SmdEdgeResult();
    AnalyzeMinDistanceToEdge(layers.pTopPaste, layers.pOutline, loop);
    if (curResult.pEdgeShape) topMinResult = curResult;
    // The worker returns before its own reset when the bottom layer is null, so without this line
    // the top side's record would be copied into botMinResult.
    curResult = SmdEdgeResult();
    AnalyzeMinDistanceToEdge(layers.pBotPaste, layers.pOutline, loop);
    if (curResult.pEdgeShape) botMinResult = curResult;
    if (loop) loop->Release();
}

void AnalyzeSMDDistanceEdge::AnalyzeMinDistanceToEdge(ZrLayerref* pads, ZrLayerref* edge, ZrGeoLoop* loop) {
    if (!pads || !edge) return;
    pads->NetExtract(kNetGap);
    edge->NetExtract(kNetGap);
    curResult = SmdEdgeResult();
    curResult.pPadLayer = pads;
    curResult.pEdgeLayer = edge;
    curResult.dDistance = 1000.0;
    for (ZrGeoShape* pad : PadShapes(pads)) {
        BoundBox box = pad->GetBoundBox();
        // The search box shrinks with the best distance: after a pad at 0.4, the next box is
        // extended by 0.4 instead of 1000, as shapes farther off could not win.
        box.Extend(curResult.dDistance);
        EdgeDistanceVistor visitor(pad, loop, edge, box);
        edge->GeoSearchDiy(box, visitor);
        if (visitor.m_bDuplicate) continue;
        if (visitor.m_pBestEdge && visitor.m_dBest < curResult.dDistance - kTol) {
            curResult.pPadShape = pad;
            curResult.pEdgeShape = visitor.m_pBestEdge;
            curResult.dDistance = visitor.m_dBest;
            curResult.ptPad = visitor.m_ptPad;
            curResult.ptEdge = visitor.m_ptEdge;
        }
        // A pad that touches the edge cannot be beaten by more than kTol, so the rest are skipped.
        if (curResult.dDistance < kTol) break;
    }
}
