/*
 * Four checks of how holes, pads, mask and paste fit together. ZrInnerCircuitCheck compares board
 * nets and lists inner copper that no hole reaches in mapResult. The other three search one layer
 * around each shape of another with a ContainSearchVisitor and draw their findings on the
 * workspace's overlay, so they do nothing without a workspace. In each check, startCheck chooses
 * the layers and findOverlappingDrl does the comparison.
 */
#include "auditcore/copper/ZrHolePadChecks.h"

#include <algorithm>
#include <set>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

SingleCheck::NetMap Nets(ZrLayerref* layer) {
    layer->NetExtract(SingleCheck::kNetGap);
    return SingleCheck::NetsOf(layer);
}

// A box with its minimum above its maximum counts as unset; one of zero size is still valid.
bool ValidBox(const BoundBox& box) {
    return box.minx <= box.maxx && box.miny <= box.maxy;
}

void ClearAll(const std::vector<ZrLayerref*>& a, const std::vector<ZrLayerref*>& b) {
    for (ZrLayerref* layer : a) layer->ClearGeoSearched();
    for (ZrLayerref* layer : b) layer->ClearGeoSearched();
}

// The view is refreshed once after the last box, and also when there is nothing to outline.
void Outline(ZrWorkspace* workspace, const std::vector<ZrGeoShape*>& shapes) {
    for (ZrGeoShape* shape : shapes) SingleCheck::OutlineBox(workspace, shape->GetBoundBox());
    SingleCheck::RefreshView(workspace);
}

}  // namespace

void ContainSearchVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape)) return;
    const BoundBox ref = m_pReference->GetBoundBox();
    const BoundBox box = shape->GetBoundBox();
    // With kShapeInFound the found box must hold the reference box; with any other mode the found
    // box must lie within the reference box.
    bool hit = m_mode == kShapeInFound ? box.Contain(ref) : ref.Contain(box);
    // The exact distance is asked for only after the box test has passed, and only where the check
    // wants real contact.
    if (hit && m_bTouch) hit = m_pReference->DistanceTo(shape) <= SingleCheck::kTouch;
    if (!hit) return;
    m_bFound = true;
    m_found.push_back(shape);
}

// ---- Isolated inner copper ----

void ZrInnerCircuitCheck::startCheck() {
    m_inner.clear();
    m_drills.clear();
    m_drilledNets.clear();
    // Result keys start at 0 again and then run on over all inner layers.
    m_nextKey = 0;
    if (!m_pStep) return;
    m_pStep->ExtractBoardNet(SingleCheck::kNetGap);
    if (ZrWorkspace::getInterrupt()) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    pOutline = layers.pOutline;
    for (ZrLayerref* layer : m_pStep->GetAllLayerref()) {
        ZrLayer* l = layer->GetLayer();
        // Outer layers are left out, and a layer counts as negative if either the reference or the
        // layer itself says so.
        if (!l || l->GetLayerType() != LAYER_SIGNAL || layer == layers.pTopSignal || layer == layers.pBotSignal ||
            layer->IsNegtiveLayer() || l->IsNegtive())
            continue;
        m_inner.push_back(layer);
    }
    m_drills = layers.vecDrill;
    // Without a drill layer no net could be reached by a hole, and every inner net would look
    // isolated; nothing is reported then.
    if (m_inner.empty() || m_drills.empty()) return;
    // The board nets a hole reaches, gathered once for every inner net.
    for (ZrLayerref* drill : m_drills) {
        if (ZrWorkspace::getInterrupt()) return;
        // The first shape speaks for its net, as it does for the inner nets later. An id may be
        // listed more than once, which does not disturb the search.
        for (const auto& net : Nets(drill))
            if (!net.second.empty()) m_drilledNets.push_back(net.second.front()->GetBoardNetId());
    }
    std::sort(m_drilledNets.begin(), m_drilledNets.end());
    for (ZrLayerref* inner : m_inner) {
        if (ZrWorkspace::getInterrupt()) return;
        inner->NetExtract(SingleCheck::kNetGap);
        findOverlappingDrl(inner, m_drills);
    }
}

void ZrInnerCircuitCheck::PreTreatOutline(ZrLayerref* signal, ZrLayerref* outline) {
    CopperDistanceEdge edge;
    edge.PreTreatOutline(signal, outline);
}

// Lists the nets of one inner layer whose board net has no hole. The step must be set, since its
// profile is read without a test.
void ZrInnerCircuitCheck::findOverlappingDrl(ZrLayerref* inner, const std::vector<ZrLayerref*>& drills) {
    if (pOutline) PreTreatOutline(inner, pOutline);
    // startCheck has normally filled the list already; this serves a direct call, or drill layers
    // on which no net holds a shape.
    if (m_drilledNets.empty())
        for (ZrLayerref* drill : drills)
            for (const auto& net : Nets(drill))
                if (!net.second.empty()) m_drilledNets.push_back(net.second.front()->GetBoardNetId());
    // binary_search below needs sorted ids, also when they were gathered just above.
    std::sort(m_drilledNets.begin(), m_drilledNets.end());
    const BoundBox prof = m_pStep->GetProfBox();
    for (const auto& net : Nets(inner)) {
        if (ZrWorkspace::getInterrupt()) return;
        if (net.second.empty()) continue;
        ZrGeoShape* first = net.second.front();
        ZrEntity* entity = first->GetSourceEntity();
        // Polarity, type, profile and board net are judged on the first shape alone.
        if (!first->IsPositive()) continue;
        if (entity && (entity->GetEntityType() == ENTITY_FLASH || entity->GetEntityType() == ENTITY_TEXT)) continue;
        if (ValidBox(prof) && !prof.Contain(first->GetBoundBox())) continue;
        // Unlike the tests before it, this one looks at the whole net: a single flagged shape
        // takes the net out.
        if (std::any_of(net.second.begin(), net.second.end(), [](ZrGeoShape* s) { return s->IsFlaged2(); })) continue;
        if (std::binary_search(m_drilledNets.begin(), m_drilledNets.end(), first->GetBoardNetId())) continue;
        std::vector<ZrEntity*> entities;
        for (ZrGeoShape* shape : net.second)
            if (shape->GetSourceEntity()) entities.push_back(shape->GetSourceEntity());
        // One entry per isolated net. If the first layer gives keys 0 to 2, the next one goes on
        // at 3. An entity that gave several shapes is listed once for each, and shapes without an
        // entity add nothing.
        mapResult[m_nextKey++] = entities;
    }
}

// ---- Pad no larger than its hole ----

void ZrPadSizeCheck::startCheck() {
    if (!m_pStep || !m_pWorkspace) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    m_layersA.clear();
    m_layersB.clear();
    if (layers.pBotSignal) m_layersA.push_back(layers.pBotSignal);
    if (layers.pTopSignal) m_layersA.push_back(layers.pTopSignal);
    if (layers.pMainDrill) m_layersB.push_back(layers.pMainDrill);
    if (m_layersA.empty() || m_layersB.empty()) return;
    ClearAll(m_layersA, m_layersB);
    for (ZrLayerref* signal : m_layersA) {
        findOverlappingDrl(signal, layers.pMainDrill);
        m_pWorkspace->ZoomHome();
    }
}

void ZrPadSizeCheck::findOverlappingDrl(ZrLayerref* signal, ZrLayerref* drill) {
    drill->NetExtract(SingleCheck::kNetGap);
    // Per net of the signal layer, the holes found for any of its shapes.
    std::map<int, std::vector<ZrGeoShape*>> found;
    for (const auto& net : Nets(signal)) {
        // Keeps a hole met by several shapes of one net from being outlined twice for that net.
        std::set<ZrGeoShape*> seen;
        for (ZrGeoShape* shape : net.second) {
            PadSizeCheckVisitor visitor(shape, ContainSearchVisitor::kShapeInFound, true);
            drill->GeoSearchDiy(shape->GetBoundBox(), visitor);
            for (ZrGeoShape* hole : visitor.m_found)
                if (seen.insert(hole).second) found[net.first].push_back(hole);
        }
    }
    // Drawing waits until the whole layer has been searched; the view is refreshed once per net.
    for (const auto& entry : found) Outline(m_pWorkspace, entry.second);
}

// ---- Plated hole without a pad ----

void ZrPTHLackPadCheck::startCheck() {
    if (!m_pStep || !m_pWorkspace) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    m_layersA.clear();
    m_layersB.clear();
    if (layers.pTopSignal) m_layersA.push_back(layers.pTopSignal);
    if (layers.pBotSignal) m_layersA.push_back(layers.pBotSignal);
    if (layers.pMainDrill) m_layersB.push_back(layers.pMainDrill);
    if (m_layersA.empty() || m_layersB.empty()) return;
    // Each side is judged by itself, so a hole with a pad on top but none at the bottom is
    // outlined for the bottom.
    for (ZrLayerref* signal : m_layersA) {
        findOverlappingDrl(signal, layers.pMainDrill);
        m_pWorkspace->ZoomHome();
    }
}

void ZrPTHLackPadCheck::findOverlappingDrl(ZrLayerref* signal, ZrLayerref* drill) {
    signal->NetExtract(SingleCheck::kNetGap);
    std::vector<ZrGeoShape*> findings;
    for (const auto& net : Nets(drill)) {
        for (ZrGeoShape* hole : net.second) {
            ZrEntity* entity = hole->GetSourceEntity();
            // A hole without a source entity is treated as plated and checked.
            if (entity && entity->GetDrillAttribute() == 1) continue;
            // One large shape can surround many holes. A mark left by the previous hole would hide
            // it from this search, and the hole would be reported as lacking a pad.
            ClearAll(m_layersA, m_layersB);
            PTHLackPadCheckVisitor visitor(hole, ContainSearchVisitor::kShapeInFound, false);
            signal->GeoSearchDiy(hole->GetBoundBox(), visitor);
            // Holding the hole's box is enough, with no distance test: a pad of 1.6 around a hole
            // of 1.0 is found, one of 0.9 is not.
            if (!visitor.m_bFound) findings.push_back(hole);
        }
    }
    Outline(m_pWorkspace, findings);
}

// ---- Mask opening without paste ----

void ZrPTHisContainSolderPasteCheck::startCheck() {
    if (!m_pStep || !m_pWorkspace) return;
    LayerAnalyze layers;
    layers.pStep = m_pStep;
    layers.StartAnalyze();
    m_layersA.clear();
    m_layersB.clear();
    // The lists serve to clear the search marks; the comparisons go by the pairs below.
    if (layers.pBotMask) m_layersA.push_back(layers.pBotMask);
    if (layers.pTopMask) m_layersA.push_back(layers.pTopMask);
    if (layers.pTopPaste) m_layersB.push_back(layers.pTopPaste);
    if (layers.pBotPaste) m_layersB.push_back(layers.pBotPaste);
    // A mask is compared only with the paste of its own side. A side that lacks either layer is
    // skipped, so a missing paste layer does not make every opening a finding.
    const std::pair<ZrLayerref*, ZrLayerref*> pairs[] = {{layers.pBotMask, layers.pBotPaste},
                                                         {layers.pTopMask, layers.pTopPaste}};
    for (const auto& pair : pairs) {
        if (!pair.first || !pair.second) continue;
        findOverlappingDrl(pair.first, pair.second);
        m_pWorkspace->ZoomHome();
    }
}

void ZrPTHisContainSolderPasteCheck::findOverlappingDrl(ZrLayerref* mask, ZrLayerref* paste) {
    paste->NetExtract(SingleCheck::kNetGap);
    std::vector<ZrGeoShape*> findings;
    for (const auto& net : Nets(mask)) {
        for (ZrGeoShape* opening : net.second) {
            bool found = false;
            {
                // In this mode the paste must lie within the opening's box: paste of 0.9 in an
                // opening of 1.0 counts, paste of 1.2 does not. The block ends the visitor's life
                // before the marks are cleared below, which is why the answer is copied out.
                PTHisContainSolderPasteCheckVisitor visitor(opening, ContainSearchVisitor::kFoundHoldsShape, false);
                paste->GeoSearchDiy(opening->GetBoundBox(), visitor);
                found = visitor.m_bFound;
            }
            // The next opening has to see the full paste layer again, including shapes this search
            // has marked.
            ClearAll(m_layersA, m_layersB);
            if (!found) findings.push_back(opening);
        }
    }
    Outline(m_pWorkspace, findings);
}
