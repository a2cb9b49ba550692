/*
 * Builds the layer's shapes with LayerNetExtractor, groups them by net id in m_nets, and writes
 * board net ids onto them. m_nets stores plain pointers to shapes linked in m_shapes, so both are
 * rebuilt together. SetBoardNetId looks shapes up in m_nets and does nothing for an absent id, so
 * extraction has to come first.
 */
#include <cmath>

#include "boardkit/model/LayerNetExtractor.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

void ZrLayerref::NetExtract(double gap) {
    // An entity index built before the last entity changes would miss new
    // negatives or hand out released entities: bring it up to date first
    // (which also marks the nets dirty).
    if (m_bDirty) Update();
    // Clean nets are reused only for the same gap, within 1e-8; another gap rebuilds everything.
    if (!m_bNetDirty && std::fabs(gap - m_netGap) < 1e-8) return;
    ClearAllGeoShape();
    {
        LayerNetExtractor extractor(m_pJob, this, gap);
        extractor.Extract();
    }
    m_nets.clear();
    GroupNet();
    // An interrupted extraction leaves the nets dirty, so the next call runs again even with an
    // unchanged gap.
    m_bNetDirty = m_pJob && m_pJob->getIsInterrupt();
    m_netGap = gap;
    if (ZrStep* step = dynamic_cast<ZrStep*>(GetParent())) step->SetNetDirty();
}

// Appends without clearing: m_nets must be empty beforehand, or shapes would be listed twice.
void ZrLayerref::GroupNet() {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        m_nets[shape->GetNetId()].push_back(shape);
    }
}

void ZrLayerref::GetNetShapes(std::map<std::int32_t, std::vector<ZrGeoShape*>>& nets) const {
    nets = m_nets;
}

void ZrLayerref::SetBoardNetId(std::int32_t netId, std::int32_t boardNetId) {
    auto it = m_nets.find(netId);
    if (it == m_nets.end()) return;
    std::vector<ZrGeoShape*> subs;
    for (ZrGeoShape* shape : it->second) {
        shape->SetBoardNetId(boardNetId);
        ZrGeo* geo = shape->GetGeoRef();
        if (geo && geo->GetGeoType() == GEO_SURFACE) {
            static_cast<ZrGeoSurface*>(geo)->CallSubShapes(subs);
            for (ZrGeoShape* sub : subs) sub->SetBoardNetId(boardNetId);
        }
    }
}

void ZrLayerref::ClearBoradNetId() {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) ZrGeoShape::FromLink(p)->SetBoardNetId(0);
}
