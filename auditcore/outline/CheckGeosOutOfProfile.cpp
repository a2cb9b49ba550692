/*
 * Reports layer content that lies outside the board profile, either as shapes per net or as whole
 * entities. The contact-based checks first try cheap tests, disjoint boxes and a sample point
 * inside the profile loop, and only then search a temporary layer for contact with the outline.
 * That layer holds the profile as lines and arcs, is kept in m_tmpLayer and is replaced by each
 * new creation. A shape that touches the outline counts as inside there. The entity check for a
 * whole step compares boxes only.
 */
#include "auditcore/outline/CheckGeosOutOfProfile.h"

#include <algorithm>
#include <cmath>

#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Tells whether any non-surface shape of the searched layer touches the
// reference shape; stops at the first.
class IsTouchVistor : public ZrGeoShapeVisitor {
public:
    explicit IsTouchVistor(ZrGeoShape* reference) : m_reference(reference) {}
    // Lets the search end as soon as one contact is known.
    bool IsInterrupt() override { return m_stop; }
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (m_stop || !MarkSearched(s)) return;
        ZrGeo* geo = s->GetGeoRef();
        ZrGeo* ref = m_reference->GetGeoRef();
        if (!geo || !ref || geo->GetGeoType() == GEO_SURFACE) return;
        AcGePoint2d p1, p2;
        // Contact is a distance below 1e-8 rather than exactly zero, which leaves room for
        // rounding where shapes just meet.
        if (ref->DistanceTo(geo, p1, p2) < 1e-8) m_stop = m_touched = true;
    }
    bool Touched() const { return m_touched; }

private:
    ZrGeoShape* m_reference;
    bool m_stop = false;
    bool m_touched = false;
};

// Null for a null layer or when the parent is not a step; callers turn this into an error code or
// skip the layer.
ZrStep* StepOf(ZrLayerref* layer) { return layer ? dynamic_cast<ZrStep*>(layer->GetParent()) : nullptr; }

bool Disjoint(const BoundBox& a, const BoundBox& b) {
    // The comparisons are strict, so boxes that share only an edge are not disjoint and go on to
    // the finer tests.
    return a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy;
}

// A reference without a layer counts as miscellaneous too, so the step functions look at board
// layers only.
bool IsMiscLayer(ZrLayerref* ref) { return !ref->GetLayer() || ref->GetLayer()->GetLayerAttr() != LAYER_ATTR_BOARD; }

// Compares the whole name and ignores the case of ASCII letters: VCut matches, vcut2 and vcu do
// not. A reference without a layer compares as an empty name and does not match.
bool IsVcut(ZrLayerref* ref) {
    const wchar_t* name = ref->GetLayer() ? ref->GetLayer()->GetName() : L"";
    const wchar_t* want = L"vcut";
    for (; *name && *want; ++name, ++want) {
        wchar_t c = *name;
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != *want) return false;
    }
    return *name == 0 && *want == 0;
}

}  // namespace

CheckGeosOutOfProfile::~CheckGeosOutOfProfile() { ReleaseTmp(); }

void CheckGeosOutOfProfile::ReleaseTmp() {
    if (m_tmpLayer) delete m_tmpLayer;
    // Reset so that a later call, from the destructor or from CreateTmpLayerref, does not delete
    // the same layer again.
    m_tmpLayer = nullptr;
}

ZrLayerref* CheckGeosOutOfProfile::CreateTmpLayerref(const std::vector<ZrGeoShape*>& profile) {
    // Only one temporary layer exists at a time; a pointer returned by an earlier call must not be
    // used from here on.
    ReleaseTmp();
    ZrLayerref* layer = ZrLayerref::Create();
    ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
    symbol->SetRadius(0.0127);
    const int maxIndex = layer->GetMaxSymbolIndex();
    // The index is at least 11 and above the current maximum: a maximum of 4 gives 11, a maximum
    // of 20 gives 21.
    symbol->SetSymbolIndex(maxIndex < 10 ? 11 : maxIndex + 1);
    layer->AppendSymbol(symbol);
    // Shapes that are neither arc nor segment yield null and are left out of the outline layer.
    for (ZrGeoShape* shape : profile)
        if (ZrEntity* e = CloneEntityForGeoShp(shape, symbol)) layer->AppendEntity(e);
    layer->Update();
    layer->NetExtract(kNetGap);
    m_tmpLayer = layer;
    return layer;
}

ZrEntity* CheckGeosOutOfProfile::CloneEntityForGeoShp(ZrGeoShape* shape, ZrSymbol* symbol) {
    ZrGeo* geo = shape ? shape->GetGeoRef() : nullptr;
    if (!geo) return nullptr;
    if (geo->GetGeoType() == GEO_ARC) {
        const ZrGeoArc* g = static_cast<ZrGeoArc*>(geo);
        ZrArc* arc = ZrArc::Create();
        arc->SetStartPoint(g->GetStartPoint());
        arc->SetEndPoint(g->GetEndPoint());
        arc->SetCenterPoint(g->GetCenterPoint());
        arc->SetCCW(g->IsCCW());
        arc->SetCircle(g->IsCircle());
        arc->SetSymbol(symbol);
        return arc;
    }
    if (geo->GetGeoType() == GEO_SEG) {
        const ZrGeoSeg* g = static_cast<ZrGeoSeg*>(geo);
        ZrSeg* seg = ZrSeg::Create();
        seg->SetStartPoint(g->GetStartPoint());
        seg->SetEndPoint(g->GetEndPoint());
        seg->SetPositive(true);
        seg->SetSymbol(symbol);
        return seg;
    }
    return nullptr;
}

// Supplies the sample point for the inside test. The centre point can lie off an arc or a hollow
// surface, so it is only the fallback.
AcGePoint2d CheckGeosOutOfProfile::GetEntityAnyPoint(ZrEntity* entity) {
    switch (entity->GetEntityType()) {
        case ENTITY_SEG:
            return static_cast<ZrSeg*>(entity)->GetStartPoint();
        case ENTITY_ARC:
            return static_cast<ZrArc*>(entity)->GetStartPoint();
        case ENTITY_FLASH:
            return static_cast<ZrFlash*>(entity)->GetPosition();
        case ENTITY_SURFACE: {
            list_head* loops = static_cast<ZrSurface*>(entity)->GetLoopHead();
            // A head whose next link is itself marks an empty list, so a surface without loops or
            // vertices falls back to the centre point.
            if (loops->next != loops) {
                ZrGeoLoop* loop = ZrGeoLoop::FromLink(loops->next);
                list_head* vs = loop->GetVertexHead();
                if (vs->next != vs) return ZrGeoVertex::FromLink(vs->next)->GetPosition();
            }
            break;
        }
        default:
            break;
    }
    return entity->GetCenterPoint();
}

// The box search narrows the candidates and the visitor then measures exact distances. A null
// layer or shape counts as no contact.
bool CheckGeosOutOfProfile::SeedSearch(ZrLayerref* layer, ZrGeoShape* shape) {
    if (!layer || !shape) return false;
    IsTouchVistor visitor(shape);
    layer->GeoSearchDiy(shape->GetBoundBox(), visitor);
    return visitor.Touched();
}

// Reports an entity as soon as its box leaves the profile box widened by margin, even when part of
// it lies on the board. Returns -3 without a valid profile box.
int CheckGeosOutOfProfile::DoCheckOutProfileBoxEntityForLrf(ZrLayerref* layer, ZrLayerref*,
                                                            std::vector<ZrEntity*>& out) {
    ZrStep* step = StepOf(layer);
    BoundBox box = step ? step->GetProfBox() : BoundBox();
    if (!box.IsValid()) return -3;
    box.Extend(margin);
    for (ZrEntity* e : layer->GetAllEntity()) {
        const BoundBox b = e->GetBoundBox();
        if (!(b.minx >= box.minx && b.maxx <= box.maxx && b.miny >= box.miny && b.maxy <= box.maxy)) out.push_back(e);
    }
    return 0;
}

int CheckGeosOutOfProfile::DoCheckOutProfileEntityForStep(ZrStep* step, std::vector<OutProfileAndLrfMap>& out) {
    if (!step) return -1;
    ZrLayerref* tmp = CreateTmpLayerref(step->GetAllProfileGeoShape());
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        if (IsMiscLayer(ref) || IsVcut(ref)) continue;
        OutProfileAndLrfMap rec;
        rec.layer = ref;
        // The return code can be ignored: on failure the list stays empty and the layer gets no
        // record.
        DoCheckOutProfileBoxEntityForLrf(ref, tmp, rec.entities);
        if (!rec.entities.empty()) out.push_back(rec);
    }
    ReleaseTmp();
    return 0;
}

int CheckGeosOutOfProfile::DoCheckForLrf(ZrLayerref* layer, std::vector<std::vector<ZrGeoShape*>>& out) {
    ZrStep* step = StepOf(layer);
    if (!step) return -1;
    ZrLayerref* tmp = CreateTmpLayerref(step->GetAllProfileGeoShape());
    // The temporary layer stays alive after the return, until the next creation or the destructor.
    // The results do not depend on it, as they point to shapes of the checked layer.
    return DoCheckForLrf(layer, tmp, out);
}

int CheckGeosOutOfProfile::DoCheckForLrf(ZrLayerref* layer, ZrLayerref* profileLayer,
                                         std::vector<std::vector<ZrGeoShape*>>& out) {
    ZrStep* step = StepOf(layer);
    if (!step) return -1;
    // Results are grouped by net, so the nets of the checked layer are extracted first.
    layer->NetExtract(kNetGap);
    const BoundBox profBox = step->GetProfBox();
    if (!profBox.IsValid()) return -3;
    // Released just before the final return; a new return added in between must release it too.
    ZrGeoLoop* loop = step->GetProfileGeoLoop();
    if (!loop) return -3;
    if (!profileLayer) profileLayer = CreateTmpLayerref(step->GetAllProfileGeoShape());
    for (const auto& net : layer->GetNets()) {
        std::vector<ZrGeoShape*> outside;
        for (ZrGeoShape* s : net.second) {
            ZrGeo* geo = s->GetGeoRef();
            if (!geo) continue;
            bool inside;
            AcGePoint2d any;
            // Inside means at least partly on the board: one sample point within the loop is
            // enough, so a shape that only sticks out over the edge is not reported.
            if (Disjoint(s->GetBoundBox(), profBox)) {
                inside = false;
            } else if (geo->GetAnyPoint(any) && loop->IsPointIn(any)) {
                inside = true;
            } else if (geo->GetGeoType() == GEO_SURFACE) {
                std::vector<ZrGeoShape*> edges;
                static_cast<ZrGeoSurface*>(geo)->CallSubShapes(edges);
                inside = false;
                // The surface is tested through its sub-shapes, and the first contact settles the
                // matter.
                for (ZrGeoShape* edge : edges)
                    if (SeedSearch(profileLayer, edge)) {
                        inside = true;
                        break;
                    }
            } else {
                inside = SeedSearch(profileLayer, s);
            }
            if (!inside) outside.push_back(s);
        }
        // One list per net; a net with nothing outside leaves no entry.
        if (!outside.empty()) out.push_back(outside);
    }
    loop->Release();
    return 0;
}

int CheckGeosOutOfProfile::DoCheckForStep(ZrStep* step, std::vector<ResultsAndLrfMap>& out) {
    if (!step) return -1;
    ZrLayerref* tmp = CreateTmpLayerref(step->GetAllProfileGeoShape());
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        // Vcut layers are checked here, unlike in DoCheckOutProfileEntityForStep.
        if (IsMiscLayer(ref)) continue;
        ResultsAndLrfMap rec;
        rec.layer = ref;
        // One temporary layer serves the whole loop, since all these layers share the profile of
        // the step.
        DoCheckForLrf(ref, tmp, rec.shapes);
        if (!rec.shapes.empty()) out.push_back(rec);
    }
    ReleaseTmp();
    return 0;
}

int CheckGeosOutOfProfile::DoCheckForLrfs(std::vector<ZrLayerref*>& layers, std::vector<ResultsAndLrfMap>& out) {
    for (ZrLayerref* ref : layers) {
        ZrStep* step = StepOf(ref);
        if (!step) continue;
        // The layers may belong to different steps, so the outline is rebuilt for each. This ends
        // the previous one, and the last stays until the next creation or the destructor.
        ZrLayerref* tmp = CreateTmpLayerref(step->GetAllProfileGeoShape());
        ResultsAndLrfMap rec;
        rec.layer = ref;
        DoCheckForLrf(ref, tmp, rec.shapes);
        if (!rec.shapes.empty()) out.push_back(rec);
    }
    return 0;
}

// Reports an entity whose box misses the board, or whose sample point is outside while one of its
// shapes has no contact with the outline. With a null profileLayer no contact is found.
int CheckGeosOutOfProfile::DoCheckOutProfileEntityForLrf(ZrLayerref* layer, ZrLayerref* profileLayer,
                                                         std::vector<ZrEntity*>& out) {
    ZrStep* step = StepOf(layer);
    const BoundBox profBox = step ? step->GetProfBox() : BoundBox();
    if (!profBox.IsValid()) return -3;
    ZrGeoLoop* loop = step->GetProfileGeoLoop();
    if (!loop) return -3;
    const double profArea = profBox.Area();
    for (ZrEntity* e : layer->GetAllEntity()) {
        const BoundBox b = e->GetBoundBox();
        // Entities whose box area is within 20 percent of the profile's are skipped wherever they
        // lie, such as a frame of board size. For a board of 100 by 80, areas from 6400 to 9600
        // are passed over.
        if (profArea > 0 && std::fabs(b.Area() / profArea - 1.0) <= 0.2 + 1e-8) continue;
        if (Disjoint(b, profBox)) {
            out.push_back(e);
            continue;
        }
        if (loop->IsPointIn(GetEntityAnyPoint(e))) continue;
        std::vector<ZrGeoShape*> shapes;
        e->TransToGeoShapes(shapes);
        bool outside = false;
        for (ZrGeoShape* s : shapes) {
            ZrGeo* geo = s->GetGeoRef();
            bool touches = false;
            if (geo && geo->GetGeoType() == GEO_SURFACE) {
                std::vector<ZrGeoShape*> edges;
                static_cast<ZrGeoSurface*>(geo)->CallSubShapes(edges);
                for (ZrGeoShape* edge : edges)
                    if (SeedSearch(profileLayer, edge)) touches = true;
            } else {
                touches = SeedSearch(profileLayer, s);
            }
            if (!touches) {
                // One shape without contact is enough to report the entity, so the remaining
                // shapes need no test.
                outside = true;
                break;
            }
        }
        // The converted shapes are released here, after the loop, so that the early stop above
        // also frees the untested ones.
        for (ZrGeoShape* s : shapes) ZrGeoShape::Release(s);
        if (outside) out.push_back(e);
    }
    loop->Release();
    return 0;
}
