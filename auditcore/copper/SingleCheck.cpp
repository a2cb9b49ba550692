/*
 * Gives the small board checks their common helpers: listing a layer's shapes and nets, numbering
 * findings, and drawing boxes on the workspace overlay. It also holds two visitors that test the
 * items handed to Access one at a time and latch the first hit. Once latched, further Access calls
 * return at once, so a visitor object answers for one search. Both pass over an item when
 * MarkSearched returns false, so marks on the items affect what a search can find.
 */
#include "auditcore/copper/SingleCheck.h"

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

const wchar_t* const kOverlapDrlKey = L"overlap_drl（孔重叠）";
const wchar_t* const kBlindDrlDistanceKey = L"blind_drl_distance（盲埋孔距离）";
const wchar_t* const kNonMetalToCopperKey = L"NonMetalToCopper（非金属到铜）";

namespace SingleCheck {
namespace {

std::atomic<int> g_angleKey{0};
std::atomic<int> g_blindGapKey{0};

}  // namespace

int NextAngleKey() {
    // fetch_add returns the value before the increment, so the first key is 0 and concurrent
    // callers get different numbers.
    return g_angleKey.fetch_add(1);
}

int NextBlindGapKey() {
    return g_blindGapKey.fetch_add(1);
}

std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    if (!layer) return out;
    list_head* head = layer->GetGeoShapeHead();
    // The list is circular and its head carries no shape: the walk stops on coming back to the
    // head, and an empty list gives an empty vector.
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// Unlike LayerShapes, this needs a non-null layer.
NetMap NetsOf(ZrLayerref* layer) {
    NetMap nets;
    layer->GetNetShapes(nets);
    return nets;
}

bool HasSpan(ZrLayerref* layer) {
    return layer->GetLayer() && layer->GetLayer()->GetStartPos() != -1;
}

void ClearSearched(ZrLayerref* layer) {
    if (layer) layer->ClearGeoSearched();
}

void OutlineBox(ZrWorkspace* workspace, const BoundBox& box, double halfWidth) {
    ZrSpirit* spirit = workspace ? workspace->GetSpirit() : nullptr;
    if (!spirit) return;
    const AcGePoint2d corners[4] = {AcGePoint2d(box.minx, box.miny), AcGePoint2d(box.maxx, box.miny),
                                    AcGePoint2d(box.maxx, box.maxy), AcGePoint2d(box.minx, box.maxy)};
    for (int i = 0; i < 4; ++i) {
        ZrGeoSeg* seg = ZrGeoSeg::Create();
        seg->SetStartPoint(corners[i]);
        // The modulo closes the outline: for i = 3 the segment runs from corner 3 back to corner
        // 0.
        seg->SetEndPoint(corners[(i + 1) % 4]);
        seg->SetHalfWidth(halfWidth);
        spirit->AppendGeo(seg);
    }
}

void RefreshView(ZrWorkspace* workspace) {
    ZrContext* context = workspace ? workspace->GetActiveContext() : nullptr;
    if (context) context->SetViewMatrix(context->GetViewMatrix());
}

}  // namespace SingleCheck

BoundBox FindsamePostionVisitor::SearchBox(ZrGeoShape* reference) {
    BoundBox box = reference->GetBoundBox();
    box.Extend(0.00254);
    return box;
}

void FindsamePostionVisitor::Access(void* item) {
    if (m_bFound || !m_pReference) return;
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    const BoundBox ref = m_pReference->GetBoundBox();
    const BoundBox own = shape->GetBoundBox();
    bool hit = false;
    if (m_bTouch) {
        AcGePoint2d p1;
        AcGePoint2d p2;
        hit = m_pReference->GetGeoRef()->DistanceTo(shape->GetGeoRef(), p1, p2) < SingleCheck::kTouch;
    }
    // Centre mode replaces the plain test, and a touch hit skips both. Only a lower limit is set
    // on the shape's size: for a reference spanning 0 to 1, a concentric box from 0.02 to 0.98
    // grows to -0.0054 to 1.0054 and hits, as does any larger concentric one.
    if (!hit && m_bCentre) {
        BoundBox grown = own;
        grown.Extend(0.0254);
        hit = grown.Contain(ref) && own.Center() == ref.Center();
    } else if (!hit) {
        // Here the limit is an upper one: for a reference spanning 0 to 1, a box from 0.4 to 0.6
        // hits, while one reaching 1.003 passes the 1.00254 border and fails.
        BoundBox grown = ref;
        grown.Extend(0.00254);
        hit = grown.Contain(own);
    }
    if (hit) {
        m_bFound = true;
        m_pFound = shape;
    }
}

void DrlSearchMaskExposedVisitor::Access(void* item) {
    if (m_bExposed || !m_pVia) return;
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (!MarkSearched(entity)) return;
    const EntityType type = entity->GetEntityType();
    // The type is tested first, so the cast to ZrSurface is reached only for surfaces; other
    // entity types never count as an opening.
    const bool opening =
        type == ENTITY_FLASH || (type == ENTITY_SURFACE && static_cast<ZrSurface*>(entity)->IsLine2Pad());
    if (opening && entity->GetBoundBox().IsOverLap(m_pVia->GetBoundBox())) m_bExposed = true;
}

bool ZrPadSpecCheck::parseBomFile(const std::string& path) {
    (void)path;
    // The BOM reader is its own library's class, known here by name only; it
    // is not driven from this check.
    return false;
}
