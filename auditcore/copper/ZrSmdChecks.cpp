/*
 * Runs three checks on the step's netlist points: pads of two-point components that join no other
 * copper or hole, gaps between points on the same layer, and gaps from drilled pins to points on
 * the opposite outer layer. The first matches points to copper pads and compares board net ids.
 * The other two share CheckGeoToGeoDistanceVisitor, which their startCheck methods set up with a
 * reference shape, a layer and a limit before a search of the point layer. The visitor leaves
 * searched marks on shapes, so its callers have to clear them.
 */
#include "auditcore/copper/ZrSmdChecks.h"

#include <algorithm>
#include <cmath>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Follows the index stored in the entity's attribute table to its netlist record. A null entity, a
// missing table or a missing index gives false, and the record is then left untouched.
bool RecordOf(ZrStep* step, ZrEntity* entity, IPC_POINT_INFORMATION_EX& record) {
    Attribute* table = entity ? entity->GetObjectAttribute() : nullptr;
    _variant_t index;
    if (!table || !table->GetValue("ptr_entity_ipc", index)) return false;
    return step->GetIPCInformationBy(static_cast<int>(index.GetInt32()), record);
}

// Resets both marks that the distance search relies on: searched, set by the visitor, and the
// second flag, set on points that have served as reference.
void ClearPointMarks(ZrLayerref* points) {
    for (ZrGeoShape* shape : SingleCheck::LayerShapes(points)) {
        shape->SetSearched(false);
        shape->SetFlaged2(false);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

const ZrSMDNotConnectLineCheck::NetIndex& ZrSMDNotConnectLineCheck::IndexOf(ZrLayerref* layer) {
    auto found = m_netIndex.find(layer);
    if (found != m_netIndex.end()) return found->second;
    NetIndex& index = m_netIndex[layer];
    for (const auto& net : layer->GetNets()) {
        if (net.second.empty()) continue;
        ZrGeoShape* first = net.second.front();
        // Several separate nets of one layer can carry the same board net id, so each id keeps a
        // list. The first shape and the shape count are all that the later test needs.
        index[first->GetBoardNetId()].emplace_back(first, net.second.size());
    }
    return index;
}

// Tells whether the layer holds anything on the pad's board net besides the pad itself. During a
// run the answer comes from the cached index, otherwise from a fresh walk over the layer's nets.
bool ZrSMDNotConnectLineCheck::anlysisCompont(ZrGeoShape* pad, ZrLayerref* layer) {
    if (!pad || !layer) return false;
    layer->NetExtract(SingleCheck::kNetGap);
    const int board = pad->GetBoardNetId();
    // A net that consists of the pad alone does not count. A pad with a trace has count 2 and
    // joins; a single hole on a drill layer with the same board net id has count 1 but is not the
    // pad, so it joins as well.
    auto joins = [pad](ZrGeoShape* first, std::size_t count) { return !(first == pad && count == 1); };
    if (!m_bRunning) {
        // Outside a run the model may have changed since the last call: no
        // index is kept.
        for (const auto& net : layer->GetNets())
            if (!net.second.empty() && net.second.front()->GetBoardNetId() == board &&
                joins(net.second.front(), net.second.size()))
                return true;
        return false;
    }
    const NetIndex& index = IndexOf(layer);
    auto found = index.find(board);
    if (found == index.end()) return false;
    for (const auto& net : found->second)
        if (joins(net.first, net.second)) return true;
    return false;
}

// Returns true when the points were gone through to the end, including when there are none. It
// returns false without a step or point layer and after an interrupt; an interrupt inside the loop
// keeps the pads found so far.
bool ZrSMDNotConnectLineCheck::startCheck() {
    if (!m_pStep || ZrWorkspace::getInterrupt()) return false;
    mapResult.clear();
    m_padLayers.clear();
    m_netIndex.clear();
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    std::vector<ZrLayerref*> connections = layers.vecInnerSignal;
    if (layers.pTopSignal) connections.push_back(layers.pTopSignal);
    if (layers.pBotSignal) connections.push_back(layers.pBotSignal);
    connections.insert(connections.end(), layers.vecDrill.begin(), layers.vecDrill.end());
    // The bottom layer is searched first, so a point that matches a pad on both sides is taken to
    // be the bottom one.
    if (layers.pBotSignal) m_padLayers.push_back(layers.pBotSignal);
    if (layers.pTopSignal) m_padLayers.push_back(layers.pTopSignal);

    ZrLayerref* points = m_pStep->GetIPCDataLayerref();
    if (!points) return false;
    points->NetExtract(SingleCheck::kNetGap);
    const std::vector<ZrGeoShape*> shapes = SingleCheck::LayerShapes(points);
    if (shapes.empty()) return true;
    const auto components = m_pStep->getSmdData();
    // From here anlysisCompont may cache nets per layer, which holds only while the model stays
    // unchanged. The flag and the index are both reset after the loop, so a later direct call sees
    // current nets.
    m_bRunning = true;
    bool complete = true;
    std::int32_t key = 0;
    for (ZrGeoShape* point : shapes) {
        if (ZrWorkspace::getInterrupt()) {
            complete = false;
            break;
        }
        IPC_POINT_INFORMATION_EX record;
        if (!RecordOf(m_pStep, point->GetSourceEntity(), record)) continue;
        auto component = components.find(record.refDes);
        // Only components with exactly two entries are judged; one with a single entry or with
        // three is passed over.
        if (component == components.end() || component->second.size() != 2) continue;
        if (record.recordKind != 2) continue;
        ZrGeoShape* pad = nullptr;
        for (ZrLayerref* layer : m_padLayers) {
            FindsamePostionVisitor finder(point);
            layer->GeoSearchDiy(FindsamePostionVisitor::SearchBox(point), finder);
            if ((pad = finder.GetFound()) != nullptr) break;
        }
        if (!pad) continue;
        bool joined = false;
        for (ZrLayerref* layer : connections)
            if ((joined = anlysisCompont(pad, layer))) break;
        // The key advances only when a pad is stored, so the keys run from 0 without gaps.
        if (!joined && pad->GetSourceEntity()) mapResult[key++] = {pad->GetSourceEntity()};
    }
    m_bRunning = false;
    m_netIndex.clear();
    return complete;
}

// ---------------------------------------------------------------------------

void CheckGeoToGeoDistanceVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (shape->IsSearched() || !pReference) return;
    // The mark is set before the filters, so rejected shapes carry it too. Listing them in marked
    // lets a caller undo exactly what this search set.
    shape->SetSearched(true);
    marked.push_back(shape);
    // Flagged shapes have already served as reference, or are the reference itself. A negative
    // excludedNet turns the net test off.
    if (shape->IsFlaged2() || (excludedNet >= 0 && shape->GetNetId() == excludedNet)) return;
    ZrEntity* entity = shape->GetSourceEntity();
    if (!entity || entity->GetEntityType() != ENTITY_FLASH) return;
    const ZrEntity::IPC_DATA data = entity->getIpcData();
    if (data.kind != 2 || !pSideLayer || !pSideLayer->GetLayer()) return;
    // Points of both sides lie on one layer, so the layer name recorded in the point's data
    // decides whether it belongs to the side being measured.
    if (data.drillLayerName != ZrWStringToString(pSideLayer->GetLayer()->GetName())) return;
    HoleSegDistResult record;
    record.dist = pReference->GetGeoRef()->DistanceTo(shape->GetGeoRef(), record.fst, record.snd);
    // The limit is exclusive, and the negated form also drops a distance that is not a number.
    if (!(record.dist < limit)) return;
    minDist = std::min(minDist, record.dist);
    record.drlLayer = pRecordLayer;
    record.signLayer = pSideLayer;
    vecAll.push_back(record);
    (data.refDes == refDes ? vecSame : vecOther).push_back(record);
}

// ---------------------------------------------------------------------------

void ZrSmdToSmdDistance::interrupt() {
    // The lock keeps the visitor alive while it is told to stop. Between searches the pointer is
    // null and the call does nothing; the loops in startCheck watch the process-wide flag instead.
    std::lock_guard<std::mutex> lock(m_visitorMutex);
    if (m_pVisitor) m_pVisitor->setIsInterrupt(true);
}

void ZrSmdToSmdDistance::startCheck() {
    if (!m_pStep) return;
    m_pStep->ExtractBoardNet(SingleCheck::kNetGap);
    if (ZrWorkspace::getInterrupt()) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    ZrLayerref* points = m_pStep->GetIPCDataLayerref();
    if (!points) return;
    ClearPointMarks(points);
    points->NetExtract(SingleCheck::kNetGap);
    std::int32_t key = 0;
    const SingleCheck::NetMap nets = SingleCheck::NetsOf(points);
    for (const auto& net : nets) {
        for (ZrGeoShape* point : net.second) {
            if (ZrWorkspace::getInterrupt()) break;
            ZrEntity* entity = point->GetSourceEntity();
            if (!entity) continue;
            const ZrEntity::IPC_DATA data = entity->getIpcData();
            if (data.kind != 2 || !data.drillLayer) continue;
            // The search reaches as far as a finite gap limit, so every gap
            // under it is offered; without one it reaches 0.0254 mm.
            BoundBox box = point->GetBoundBox();
            // A finite limit of 0.2 widens the box by 0.2, while 0.01 is raised to 0.0254. The
            // wider box only offers more candidates, as the visitor still compares each gap with
            // dLimit.
            box.Extend(std::isfinite(dLimit) ? std::max(dLimit, 0.0254) : 0.0254);
            CheckGeoToGeoDistanceVisitor visitor;
            visitor.pStep = m_pStep;
            visitor.pReference = point;
            visitor.refDes = data.refDes;
            visitor.pSideLayer = data.drillLayer;
            visitor.pRecordLayer = data.drillLayer;
            visitor.excludedNet = point->GetNetId();
            visitor.limit = dLimit;
            // The search box covers the point itself, so the flag has to be on before the search
            // or the point could be offered as its own neighbour.
            point->SetFlaged2(true);
            {
                std::lock_guard<std::mutex> lock(m_visitorMutex);
                m_pVisitor = &visitor;
            }
            points->GeoSearchDiy(box, visitor);
            {
                // The visitor is a local of this pass, so the pointer must be withdrawn before it
                // is destroyed, or interrupt() on another thread would reach a dead object.
                std::lock_guard<std::mutex> lock(m_visitorMutex);
                m_pVisitor = nullptr;
            }
            dMinDist = std::min(dMinDist, visitor.minDist);
            // Both maps draw on one counter. If the first point has gaps of both kinds, they land
            // under key 0 here and key 1 in mapSameSmd, so equal keys never link the two maps
            // within a run.
            if (!visitor.vecOther.empty()) mapOtherSmd[key++] = visitor.vecOther;
            if (!visitor.vecSame.empty()) mapSameSmd[key++] = visitor.vecSame;
        }
        // The inner break leaves only the current net. This one ends the outer loop without
        // returning, so the marks are still cleared below.
        if (ZrWorkspace::getInterrupt()) break;
    }
    // The marks only keep a point from being measured twice in this run;
    // left on, they would hide the points from every later search.
    ClearPointMarks(points);
}

// ---------------------------------------------------------------------------

void ZrDIPDrlToSmdDistance::startCheck() {
    // Clearing comes before the step test, so a call without a step leaves an empty result rather
    // than an old one.
    mapResult.clear();
    if (!m_pStep) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    ZrLayerref* points = m_pStep->GetIPCDataLayerref();
    if (!points) return;
    points->NetExtract(SingleCheck::kNetGap);
    std::int32_t key = 0;
    for (const auto& group : m_pStep->getDrlData()) {
        for (const IPC_POINT_INFORMATION_EX& record : group.second) {
            if (record.refDes == "VIA") continue;
            if (!record.hasAccess || record.accessSide != 0 || record.solderMask != 0) continue;
            if (!record.drillLayer || !record.shape) continue;
            // Any layer other than the top signal layer is given the top as its opposite. A null
            // opposite, as on a board without that outer layer, skips the pin.
            ZrLayerref* opposite = record.drillLayer == layers.pTopSignal ? layers.pBotSignal : layers.pTopSignal;
            if (!opposite) continue;
            // The surface-mount pads of the opposite side are the netlist
            // points matched on that layer; the search reaches as far as the
            // limit around the pin's pad.
            BoundBox box = record.shape->GetBoundBox();
            box.Extend(kLimit);
            CheckGeoToGeoDistanceVisitor visitor;
            visitor.pStep = m_pStep;
            visitor.pReference = record.shape;
            visitor.refDes = record.refDes;
            visitor.pSideLayer = opposite;
            visitor.pRecordLayer = record.drillLayer;
            visitor.limit = kLimit;
            points->GeoSearchDiy(box, visitor);
            // Marks are taken off after each pin, because a point close to two pins has to be
            // measured against both; left on, it would be ignored for the second.
            for (ZrGeoShape* shape : visitor.marked) shape->SetSearched(false);
            if (visitor.vecAll.empty()) continue;
            for (const HoleSegDistResult& gap : visitor.vecAll) {
                // The outline is the box spanned by the two end points of the gap. Ends at (1, 2)
                // and (1.3, 2) give a box 0.3 wide with no height.
                BoundBox outline;
                outline.Combine(gap.fst.x, gap.fst.y);
                outline.Combine(gap.snd.x, gap.snd.y);
                SingleCheck::OutlineBox(m_pWorkspace, outline);
            }
            mapResult[key++] = visitor.vecAll;
        }
    }
    SingleCheck::RefreshView(m_pWorkspace);
}
