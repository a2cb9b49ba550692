/*
 * Finds track segments on the top and bottom signal layers with an end that no other copper
 * reaches, and groups them by symbol. StartAnalyze runs the optional dead copper pass, classifies
 * the layers and builds the profile surface; Analyze then walks the shapes of a layer and Probe
 * searches around an end with a fresh visitor. Probe works on pCurLayer, which Analyze must set
 * first, and publishes its visitor in pCurSearch so that interrupt can reach it. An open segment
 * is still dropped when it lies off the profile or its net consists of many equal strokes.
 */
#include "auditcore/copper/BreakageLine.h"

#include "auditcore/copper/DeadCopper.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrMath.h"

namespace {

constexpr double kNarrowest = 0.0127;
// Serves two tests: dead copper is probed only below this half width, and IsNetCopper accepts a
// net only from this half width up.
constexpr double kDeadExamined = 0.0762;
constexpr std::size_t kHatchShapes = 102;
constexpr std::size_t kHatchStrokes = 101;

}  // namespace

void SearchBreakageLinePnt::Access(void* item) {
    if (bConnected) return;
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    // The track's own copper covers its end, so without this test no end would ever be found open.
    if (shape == pOwnShape) return;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo) return;
    if (geo->GetGeoType() == GEO_SURFACE) {
        bConnected = static_cast<ZrGeoSurface*>(geo)->IsPointIn(point);
        return;
    }
    AcGePoint2d nearest;
    if (geo->DistanceToPoint(point, nearest) < dRadius) {
        bConnected = true;
        return;
    }
    // The index offers a surface by its outline edges; an end lying inside
    // the surface of an edge it meets is joined to that copper.
    ZrGeoShape* parent = shape->GetParentGeoShape();
    if (parent && parent->GetGeoRef() && parent->GetGeoRef()->GetGeoType() == GEO_SURFACE)
        bConnected = static_cast<ZrGeoSurface*>(parent->GetGeoRef())->IsPointIn(point);
}

BreakageLine::~BreakageLine() { ReleaseProfile(); }

// The profile pointers are not copied: two objects holding one surface would both release it.
BreakageLine::BreakageLine(const BreakageLine& other)
    : pStep(other.pStep), results(other.results), bDeadCopper(other.bDeadCopper) {}

BreakageLine& BreakageLine::operator=(const BreakageLine& other) {
    if (this == &other) return *this;
    ReleaseProfile();
    pStep = other.pStep;
    results = other.results;
    bDeadCopper = other.bDeadCopper;
    pCurLayer = nullptr;
    pCurSearch = nullptr;
    return *this;
}

void BreakageLine::ReleaseProfile() {
    ZrGeo::Release(pProfileSurface);
    pProfileSurface = nullptr;
    pProfileLoop = nullptr;
}

void BreakageLine::interrupt() {
    if (pCurSearch) pCurSearch->setIsInterrupt(true);
}

void BreakageLine::StartAnalyze() {
    if (!pStep) return;
    results.clear();
    // Must come before Analyze, which reads the dead copper mark of the shapes.
    if (bDeadCopper) {
        CopperDeadAnalyze dead;
        dead.pStep = pStep;
        dead.AnalyzeAllLayers();
    }
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    ReleaseProfile();
    pProfileLoop = pStep->GetProfileGeoLoop();
    if (pProfileLoop) {
        pProfileSurface = ZrGeoSurface::Create();
        pProfileSurface->AppendLoop(pProfileLoop);
    }
    if (!ZrWorkspace::getInterrupt() && layers.pTopSignal) Analyze(layers.pTopSignal);
    if (!ZrWorkspace::getInterrupt() && layers.pBotSignal) Analyze(layers.pBotSignal);
    pCurLayer = nullptr;
}

bool BreakageLine::Probe(ZrGeoShape* shape, AcGePoint2d p, double h, bool& connected) {
    SearchBreakageLinePnt search(p, h, shape);
    pCurSearch = &search;
    pCurLayer->GeoSearchDiy(BoundBox(p.x - h, p.x + h, p.y - h, p.y + h), search);
    pCurSearch = nullptr;
    connected = search.bConnected;
    // After an interrupt the search may have stopped early, so its answer is unreliable and
    // Analyze leaves before recording anything.
    return !ZrWorkspace::getInterrupt();
}

void BreakageLine::Analyze(ZrLayerref* layer) {
    pCurLayer = layer;
    layer->NetExtract(kNetGap);
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        ZrGeo* geo = shape->GetGeoRef();
        ZrEntity* entity = shape->GetSourceEntity();
        if (!geo || geo->GetGeoType() != GEO_SEG || !entity || entity->GetEntityType() != ENTITY_SEG) continue;
        auto* seg = static_cast<ZrGeoSeg*>(geo);
        const double h = seg->GetHalfWidth();
        // Ordinary strokes are probed from half width 0.0127; a dead one of 0.08 is skipped, a
        // dead one of 0.05 is probed.
        if (h < kNarrowest || (shape->IsDeadCopper() && h >= kDeadExamined)) continue;
        bool connected = false;
        if (!Probe(shape, seg->GetStartPoint(), h, connected)) return;
        bool broken = !connected;
        // One open end is enough, so the second is probed only when the first is joined.
        if (connected) {
            if (!Probe(shape, seg->GetEndPoint(), h, connected)) return;
            broken = !connected;
        }
        if (broken && !IsOutProfile(shape) && !IsNetCopper(shape, shape->GetNetId()))
            results[entity->GetSymbol()].push_back(entity);
    }
}

bool BreakageLine::IsOutProfile(ZrGeoShape* shape) {
    return pProfileSurface && !shape->GetGeoRef()->ConnectWithSurface(pProfileSurface);
}

// Tells a net filled with strokes from a single track: at least 102 shapes, of which 101 or more
// are segments as wide as this one, itself included. A net of 150 shapes with 90 such segments
// stays a finding.
bool BreakageLine::IsNetCopper(ZrGeoShape* shape, int netId) {
    const auto& nets = pCurLayer->GetNets();
    auto it = nets.find(netId);
    if (it == nets.end() || it->second.size() < kHatchShapes) return false;
    const double h = static_cast<ZrGeoSeg*>(shape->GetGeoRef())->GetHalfWidth();
    std::size_t count = 0;
    for (ZrGeoShape* s : it->second) {
        ZrGeo* g = s->GetGeoRef();
        if (g && g->GetGeoType() == GEO_SEG &&
            ZrMath::Compare(static_cast<ZrGeoSeg*>(g)->GetHalfWidth(), h, COMPARE_EQUAL))
            ++count;
    }
    return count >= kHatchStrokes && h >= kDeadExamined;
}
