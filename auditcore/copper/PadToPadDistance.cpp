/*
 * Measures gaps between neighbouring paste pads and sorts the findings into groups. Each paste
 * shape, or each edge of a surface, becomes a seed; a visitor searches around it and keeps the
 * smallest gap per pair of nets in a result list, with a hash table to find the pair again.
 * StartAnalyze then orders the results and classifies them twice, by the board nets of the
 * matching copper and by the net names of the netlist points. The result list owns the objects,
 * and the four group lists merely point to them. AnalyzeOneSide is independent of this and builds
 * a new layer from copper found under the pads.
 */
#include "auditcore/copper/PadToPadDistance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Tolerance for both the equal size and the alignment of two pads.
constexpr double kSameSize = 0.0254;

// The list is a ring that ends at its own head, so an empty layer gives an empty vector.
std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// A shape without geometry is reported as a surface, which Accepts turns down, so the distance
// call in Access never meets such a candidate.
GeoType KindOf(ZrGeoShape* s) {
    return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_SURFACE;
}

// The box of the shape, or of its surface when it is a surface edge.
BoundBox WholeBox(ZrGeoShape* s) {
    return s->GetParentGeoShape() ? s->GetParentGeoShape()->GetBoundBox() : s->GetBoundBox();
}

// Finds the shape of a layer whose box (of its surface for an edge) equals
// the target's within 0.01 mm; a later match replaces an earlier one.
class PadFindIpcInfoVisitor : public ZrGeoShapeVisitor {
public:
    explicit PadFindIpcInfoVisitor(ZrGeoShape* target) : m_pTarget(target) {}
    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape)) return;
        if (WholeBox(m_pTarget).isEqual(WholeBox(shape), 0.01)) m_pFound = shape;
    }
    ZrGeoShape* m_pTarget;
    ZrGeoShape* m_pFound = nullptr;
};

// Collects, once each, the pad and surface features of the shapes lying
// within the target's box; surface edges are left out.
class SearchIncludePadVisitor : public ZrGeoShapeVisitor {
public:
    SearchIncludePadVisitor(ZrGeoShape* target, std::vector<ZrEntity*>* out) : m_pTarget(target), m_pOut(out) {}
    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape) || !shape->GetGeoRef() || shape->GetGeoRef()->GetGeoType() == GEO_VERTEX) return;
        ZrEntity* e = shape->GetSourceEntity();
        if (!e || (e->GetEntityType() != ENTITY_FLASH && e->GetEntityType() != ENTITY_SURFACE)) return;
        if (!m_pTarget->GetBoundBox().Contain(shape->GetBoundBox())) return;
        // The output list is shared by the searches of many pads, so a feature lying under two of
        // them is caught here and not by the search marks.
        if (std::find(m_pOut->begin(), m_pOut->end(), e) == m_pOut->end()) m_pOut->push_back(e);
    }

private:
    ZrGeoShape* m_pTarget;
    std::vector<ZrEntity*>* m_pOut;
};

}  // namespace

// The pair has no direction: nets 3 and 8 equal nets 8 and 3 on the same pad layer. Distance,
// shapes and signal layer play no part, and null is unequal.
bool PadSpaceResult::operator==(const PadSpaceResult* other) const {
    if (!other || pLayer != other->pLayer) return false;
    return (nNetId == other->nNetId && nNetId2 == other->nNetId2) ||
           (nNetId == other->nNetId2 && nNetId2 == other->nNetId);
}

std::size_t PadToPadSpaceVisitor::PairHash::operator()(const PairKey& k) const {
    // The low id fills the upper 32 bits and the high id the lower ones; the cast to unsigned
    // keeps a negative high id from spreading its sign over the low id. Swapped ids would hash
    // differently, so callers must order them first.
    std::size_t h = std::hash<const void*>()(k.layer);
    h ^= std::hash<long long>()((static_cast<long long>(k.low) << 32) ^ static_cast<unsigned>(k.high)) + 0x9e3779b9 +
         (h << 6) + (h >> 2);
    return h;
}

// The results and the table are borrowed and must outlive the visitor. The table may be null, in
// which case each accepted hit becomes a result of its own.
PadToPadSpaceVisitor::PadToPadSpaceVisitor(ZrLayerref* pads, ZrLayerref* signal, double margin, double diffNet,
                                           double sameNet, double sameComp, double diffComp, ZrGeoShape* seed,
                                           std::vector<PadSpaceResult*>* results, PairTable* table)
    : m_pPads(pads),
      m_pSignal(signal),
      m_dMargin(margin),
      m_dDiffNet(diffNet),
      m_dSameNet(sameNet),
      m_dSameComp(sameComp),
      m_dDiffComp(diffComp),
      m_pSeed(seed),
      m_pResults(results),
      m_pTable(table) {}

// Cheap tests on kind, net and box, run before the exact distance is computed. They pass pads of
// the same size that stand in a row or a column with the seed.
bool PadToPadSpaceVisitor::Accepts(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!m_pSeed) return false;
    const GeoType kind = KindOf(shape);
    if (kind == GEO_SURFACE || kind == GEO_SEG || kind == GEO_ARC) return false;
    // This also excludes the seed itself, which the search finds in its own box.
    if (shape->GetNetId() == m_pSeed->GetNetId()) return false;
    const BoundBox a = m_pSeed->GetBoundBox();
    const BoundBox b = shape->GetBoundBox();
    if (a.Distance(b) > m_dMargin) return false;
    if (std::fabs(a.Width() - b.Width()) > kSameSize || std::fabs(a.Height() - b.Height()) > kSameSize) return false;
    // One shared lower or left edge is enough. Equal pads at (0, 0) and (0.5, 0) share the lower
    // edge and pass; at (0, 0) and (0.5, 0.5) they share neither and are rejected.
    return !(std::fabs(a.miny - b.miny) > kSameSize && std::fabs(a.minx - b.minx) > kSameSize);
}

void PadToPadSpaceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!m_pSeed || !MarkSearched(shape) || !Accepts(shape)) return;
    const GeoType kind = KindOf(shape);
    double local = m_dMargin;
    // Two circles get a tighter limit: a margin of 0.2 becomes 0.1492.
    if (KindOf(m_pSeed) == GEO_CIRCLE && kind == GEO_CIRCLE) local -= 0.0508;
    AcGePoint2d p1, p2;
    const double d = m_pSeed->GetGeoRef()->DistanceTo(shape->GetGeoRef(), p1, p2);
    const bool sameBoard = m_pSeed->GetBoardNetId() == shape->GetBoardNetId();
    // The net limit depends on whether the two pads share a board net.
    if (d > (sameBoard ? m_dSameNet : m_dDiffNet)) return;
    // The larger of the two component limits applies whatever the components are. With limits of
    // 0.1 and 0.18, a gap of 0.19 is dropped even if the net limit is 0.2. Gaps up to 0.00254,
    // which includes touching pads, are not reported.
    if (d > std::max(m_dSameComp, m_dDiffComp) || d > local || d <= 0.00254) return;
    // Ordering the ids makes both directions of a pair, each pad being the seed in turn, meet in
    // one entry. The layer in the key keeps top and bottom apart.
    PairKey key{m_pPads, std::min(m_pSeed->GetNetId(), shape->GetNetId()),
                std::max(m_pSeed->GetNetId(), shape->GetNetId())};
    auto it = m_pTable ? m_pTable->find(key) : PairTable::iterator();
    PadSpaceResult* found = (m_pTable && it != m_pTable->end()) ? it->second : nullptr;
    if (!found) {
        PadSpaceResult* r = new PadSpaceResult;
        r->pLayer = m_pPads;
        r->pLayer2 = m_pSignal;
        r->dDistance = d;
        r->pShape = m_pSeed;
        r->pShape2 = shape;
        r->point = p1;
        r->point2 = p2;
        r->nNetId = m_pSeed->GetNetId();
        r->nNetId2 = shape->GetNetId();
        m_pResults->push_back(r);
        if (m_pTable) m_pTable->emplace(key, r);
    } else if (d < found->dDistance) {
        // A closer hit replaces the distance, shapes and points together. The net ids keep the
        // order of the first hit, so pShape need not belong to nNetId.
        found->dDistance = d;
        found->pShape = m_pSeed;
        found->pShape2 = shape;
        found->point = p1;
        found->point2 = p2;
    }
}

PadToPadDistance::~PadToPadDistance() {
    // The group lists hold the same pointers, so freeing them there as well would delete the
    // results twice.
    for (PadSpaceResult* r : vecResult) delete r;
}

// False means that there is no step or no netlist data. In the second case the results and the two
// board net lists are filled all the same.
bool PadToPadDistance::StartAnalyze() {
    for (PadSpaceResult* r : vecResult) delete r;
    vecResult.clear();
    vecSameBoardNet.clear();
    vecDiffBoardNet.clear();
    vecSameIpcNet.clear();
    vecDiffIpcNet.clear();
    // The table points into the results just deleted, so it has to be emptied along with them.
    m_pairs.clear();
    if (!pStep) return false;
    pStep->ExtractBoardNet(kNetGap);
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if (layers.pTopPaste && layers.pTopSignal) AnalyzePad2Pad1(layers.pTopPaste, layers.pTopSignal);
    if (layers.pBotPaste && layers.pBotSignal) AnalyzePad2Pad1(layers.pBotPaste, layers.pBotSignal);
    // Sorting comes before the grouping, so the four lists inherit the order of ascending
    // distance.
    std::stable_sort(vecResult.begin(), vecResult.end(),
                     [](const PadSpaceResult* a, const PadSpaceResult* b) { return a->dDistance < b->dDistance; });
    for (PadSpaceResult* r : vecResult) {
        ZrGeoShape* c1 = getLinnerFromPadGeo(r->pShape, r->pLayer2);
        ZrGeoShape* c2 = getLinnerFromPadGeo(r->pShape2, r->pLayer2);
        // A result goes into a board net list only if both pads have copper with a matching box;
        // otherwise it stays in vecResult alone.
        if (!c1 || !c2) continue;
        (c1->GetBoardNetId() == c2->GetBoardNetId() ? vecSameBoardNet : vecDiffBoardNet).push_back(r);
    }
    ZrLayerref* ipc = pStep->GetIPCParseDeviceByCurStep() ? pStep->GetIPCDataLayerref() : nullptr;
    if (!ipc) return false;
    ipc->NetExtract(kNetGap);
    ipc->ClearGeoSearched();
    for (PadSpaceResult* r : vecResult) {
        IPC_POINT_INFORMATION_EX a, b;
        // Likewise, both pads need a netlist point before their net names can be compared.
        if (!getIPCDataFromPadGeo(r->pShape, a) || !getIPCDataFromPadGeo(r->pShape2, b)) continue;
        (a.netName == b.netName ? vecSameIpcNet : vecDiffIpcNet).push_back(r);
    }
    return true;
}

void PadToPadDistance::AnalyzePad2Pad1(ZrLayerref* pads, ZrLayerref* signal) {
    if (!pads || !pStep) return;
    // Board nets cover only the signal and drill layers; the paste layer's
    // shapes are made here. Any layer's net extraction marks the step's board
    // nets stale, and stale board nets make the step rebuild its netlist layer
    // on the next look-up, which the step's map from netlist pads to netlist
    // points does not follow: so the paste nets come first and the board nets
    // are brought up to date after them.
    pads->NetExtract(kNetGap);
    pStep->ExtractBoardNet(kNetGap);
    const BoundBox profile = pStep->GetProfBox();
    for (ZrGeoShape* shape : Shapes(pads)) {
        // A shape that crosses the edge of the profile box is skipped too; an invalid profile box
        // lets all shapes through.
        if (profile.IsValid() && !profile.Contain(shape->GetBoundBox())) continue;
        if (KindOf(shape) != GEO_SURFACE) {
            SeedSearch1(pads, signal, shape);
            continue;
        }
        std::vector<ZrGeoShape*> edges;
        // A whole surface would find partners only by its overall box, so its edges serve as seeds
        // one by one.
        static_cast<ZrGeoSurface*>(shape->GetGeoRef())->CallSubShapes(edges);
        for (ZrGeoShape* e : edges) SeedSearch1(pads, signal, e);
    }
}

void PadToPadDistance::SeedSearch1(ZrLayerref* pads, ZrLayerref* signal, ZrGeoShape* seed) {
    if (!pads || !seed || !seed->GetGeoRef()) return;
    // The widest of the four limits sets the search range, so that no pair a single limit would
    // allow is missed: 0.2, 0.15, 0.1 and 0.18 give 0.2 on each side of the seed box.
    const double margin = std::max(std::max(dDiffNetLimit, dSameNetLimit), std::max(dSameCompLimit, dDiffCompLimit));
    BoundBox box = seed->GetBoundBox();
    box.Extend(margin);
    PadToPadSpaceVisitor visitor(pads, signal, margin, dDiffNetLimit, dSameNetLimit, dSameCompLimit, dDiffCompLimit,
                                 seed, &vecResult, &m_pairs);
    pads->GeoSearchDiy(box, visitor);
}

void PadToPadDistance::SeedSearch(ZrLayerref* pads, ZrLayerref* signal, ZrGeoShape* seed) {
    SeedSearch1(pads, signal, seed);
}

void PadToPadDistance::AnalyzePad2Pad(ZrLayerref* pads, ZrLayerref* signal) {
    AnalyzePad2Pad1(pads, signal);
}

// Copies the pad and surface features of the signal layer that lie within the boxes of the given
// pads into a new layer, which is added to the step and, if there is one, to its job. Each call
// adds another layer without looking for one of the same name.
void PadToPadDistance::AnalyzeOneSide(ZrLayerref* pads, ZrLayerref* signal) {
    if (!pads || !signal || !pStep || !pads->GetLayer()) return;
    pads->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    std::vector<ZrEntity*> found;
    for (const auto& net : pads->GetNets())
        for (ZrGeoShape* shape : net.second) {
            ZrEntity* e = shape->GetSourceEntity();
            if (!e || (e->GetEntityType() != ENTITY_FLASH && e->GetEntityType() != ENTITY_SURFACE)) continue;
            SearchIncludePadVisitor visitor(shape, &found);
            signal->GeoSearchDiy(shape->GetBoundBox(), visitor);
        }
    ZrLayerref* copy = ZrLayerref::Create();
    // Clones are appended, so the signal layer keeps its own features.
    for (ZrEntity* e : found) copy->AppendEntity(e->Clone());
    copy->UpDateLayerSymbol();
    copy->Update();
    ZrLayer* layer = ZrLayer::Create();
    // A layer named "paste" yields "paste_pad".
    const std::wstring name = std::wstring(pads->GetLayer()->GetName()) + L"_pad";
    layer->SetName(name.c_str());
    layer->SetOldName(name.c_str());
    layer->SetColor(65280);
    copy->SetLayer(layer);
    copy->setJob(pStep->GetJob());
    pStep->AppendLayerref(copy);
    if (pStep->GetJob()) pStep->GetJob()->AppendLayer(layer);
}

ZrGeoShape* PadToPadDistance::getLinnerFromPadGeo(ZrGeoShape* pad, ZrLayerref* layer) {
    if (!layer || !pad) return nullptr;
    BoundBox box = pad->GetBoundBox();
    // The search reaches further than the 0.01 by which the visitor lets boxes differ, so a
    // slightly shifted counterpart is still within range.
    box.Extend(0.0254);
    PadFindIpcInfoVisitor visitor(pad);
    layer->GeoSearchDiy(box, visitor);
    return visitor.m_pFound;
}

// Goes from the pad to the netlist shape with the same box, then from that shape's feature to its
// record. The output is written only on success.
bool PadToPadDistance::getIPCDataFromPadGeo(ZrGeoShape* pad, IPC_POINT_INFORMATION_EX& point) {
    ZrLayerref* ipc = (pStep && pStep->GetIPCParseDeviceByCurStep()) ? pStep->GetIPCDataLayerref() : nullptr;
    if (!ipc || !pad) return false;
    ZrGeoShape* found = getLinnerFromPadGeo(pad, ipc);
    if (!found) return false;
    const auto& info = pStep->getSmdInfo();
    auto it = info.find(found->GetSourceEntity());
    const IPC_POINT_INFORMATION_EX p = it == info.end() ? IPC_POINT_INFORMATION_EX() : it->second;
    // Other kinds of record are refused even when the boxes match; a feature missing from the map
    // faces the same test with a default record.
    if (p.recordKind != 2) return false;
    point = p;
    return true;
}
