/*
 * Finds pads that stand alone in their net on a hole and turns them into box records for display.
 * The drill layer and each signal layer are first split into nets; a net that reduces to one pad
 * is tested shape by shape against the drill shapes found around it, and pads that pass are
 * collected per layer. Inner and outer layers share this path but differ in the hole test and in
 * which flashes are kept. SetParam has to come before StartAnalyze, while GetShowResult works only
 * on the map handed to it.
 */
#include "auditcore/copper/PadTypeAnalyze.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// The width with three decimals and a point, whatever the locale.
std::string ThreeDecimals(double width) {
    // Rounding to whole thousandths comes first, so 0.2504 becomes 250 and then "0.250", and
    // widths that agree to the thousandth get the same text.
    const long long thousandths = std::llround(width * 1000.0);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
    return text;
}

// Tests the holes met against one pad shape; see PadTypeAnalyze.
class CheckPadTypeVisitor : public ZrGeoShapeVisitor {
public:
    CheckPadTypeVisitor(ZrGeoShape* pad, bool outer) : m_pPad(pad), m_bOuter(outer) {}
    void Access(void* item) override {
        ZrGeoShape* hole = static_cast<ZrGeoShape*>(item);
        // Two counted holes already rule the pad out, so the rest of the search is passed over;
        // the mark keeps one hole from counting twice.
        if (m_nCount > 1 || !MarkSearched(hole)) return;
        const int kind = GetShapeHoleKind(hole);
        if (m_bOuter) {
            // On an outer layer a hole of another kind counts as soon as the search hands it over,
            // without a touch test. One is tolerated, the second excludes the pad.
            if (kind != 1) {
                ++m_nCount;
                return;
            }
            if (!hole->GetBoundBox().Contain(m_pPad->GetBoundBox())) return;
        }
        ZrGeo* h = hole->GetGeoRef();
        ZrGeo* p = m_pPad->GetGeoRef();
        if (!h || !p) return;
        bool touch;
        if (h->GetGeoType() == GEO_SURFACE)
            touch = p->ConnectWithSurface(static_cast<ZrGeoSurface*>(h));
        else if (p->GetGeoType() == GEO_SURFACE)
            touch = h->ConnectWithSurface(static_cast<ZrGeoSurface*>(p));
        else
            touch = hole->DistanceTo(m_pPad) < 1e-8;
        if (!touch) return;
        m_bHole = true;
        // A touching non-plated hole sets m_bHole without using up the allowance, so an inner pad
        // on one via and one non-plated hole passes, while one on two vias does not.
        if (kind != 1) ++m_nCount;
    }
    ZrGeoShape* m_pPad;
    bool m_bOuter;
    bool m_bHole = false;
    int m_nCount = 0;
};

}  // namespace

int GetShapeHoleKind(ZrGeoShape* shape) {
    ZrEntity* entity = shape ? shape->GetSourceEntity() : nullptr;
    if (!entity) return -1;
    const int attr = entity->GetDrillAttribute();
    if (attr == 0 || attr == 1 || attr == 2) return attr;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() != GEO_CIRCLE) return 1;
    // A radius of 0.25 gives 0.50 and so a via; 0.26 gives 0.52 and so a plated hole.
    return 2 * static_cast<ZrGeoCircle*>(geo)->GetRadius() >= 0.51 ? 0 : 2;
}

PadTypeAnalyze* PadTypeAnalyze::Create() {
    return new PadTypeAnalyze;
}

void PadTypeAnalyze::Release() {
    delete this;
}

void PadTypeAnalyze::SetParam(const std::vector<ZrLayerref*>& inner, const std::vector<ZrLayerref*>& outer,
                              ZrLayerref* drill) {
    vecInnerLayer = inner;
    vecOuterLayer = outer;
    pDrillLayer = drill;
}

void PadTypeAnalyze::StartAnalyze() {
    // The maps are emptied before the drill test, so a run without a drill layer leaves no pads of
    // an earlier one.
    mapInnerPad.clear();
    mapOuterPad.clear();
    if (!pDrillLayer) return;
    pDrillLayer->NetExtract(kNetGap);
    AnalyzeLayers(vecInnerLayer, false);
    AnalyzeLayers(vecOuterLayer, true);
}

void PadTypeAnalyze::AnalyzeLayers(const std::vector<ZrLayerref*>& layers, bool outer) {
    for (ZrLayerref* layer : layers) {
        if (!layer) continue;
        layer->NetExtract(kNetGap);
        for (const auto& net : layer->GetNets()) {
            std::vector<ZrEntity*> flashes;
            ZrEntity* pad = IsAlonePad(net.second, flashes);
            if (!pad) continue;
            for (ZrGeoShape* shape : net.second) {
                CheckPadTypeVisitor visitor(shape, outer);
                pDrillLayer->GeoSearchDiy(shape->GetBoundBox(), visitor);
                if (!visitor.m_bHole || visitor.m_nCount >= 2) continue;
                std::vector<ZrEntity*>& list = (outer ? mapOuterPad : mapInnerPad)[layer];
                // An outer layer keeps the whole stack of concentric flashes, an inner layer only
                // the largest. The first shape that passes ends the net, so a net is recorded
                // once.
                if (outer)
                    list.insert(list.end(), flashes.begin(), flashes.end());
                else
                    list.push_back(pad);
                break;
            }
        }
    }
}

ZrEntity* PadTypeAnalyze::IsAlonePad(const std::vector<ZrGeoShape*>& net, std::vector<ZrEntity*>& flashes) {
    if (net.empty()) return nullptr;
    ZrEntity* first = net[0]->GetSourceEntity();
    if (!first || first->GetEntityType() != ENTITY_FLASH) return nullptr;
    flashes.push_back(first);
    ZrGeo* geo = net[0]->GetGeoRef();
    if (geo && geo->GetGeoType() == GEO_CIRCLE) {
        ZrGeoCircle* largest = static_cast<ZrGeoCircle*>(geo);
        ZrEntity* answer = first;
        for (std::size_t i = 1; i < net.size(); ++i) {
            ZrEntity* e = net[i]->GetSourceEntity();
            ZrGeo* g = net[i]->GetGeoRef();
            if (!e || e->GetEntityType() != ENTITY_FLASH || !g || g->GetGeoType() != GEO_CIRCLE) return nullptr;
            ZrGeoCircle* c = static_cast<ZrGeoCircle*>(g);
            if (!(c->GetCenterPoint() == largest->GetCenterPoint())) return nullptr;
            flashes.push_back(e);
            // The comparison is strict, so of equal radii the earlier one stays: 0.2, 0.3, 0.3
            // answers the second flash.
            if (c->GetRadius() > largest->GetRadius()) {
                largest = c;
                answer = e;
            }
        }
        return answer;
    }
    // When the first shape is not round, the net counts as one pad only if every shape comes from
    // the same flash.
    for (std::size_t i = 1; i < net.size(); ++i)
        if (net[i]->GetSourceEntity() != first) return nullptr;
    return first;
}

void PadTypeAnalyze::GetShowResult(std::vector<ResultBase*>& out,
                                   const std::map<ZrLayerref*, std::vector<ZrEntity*>>& pads) {
    for (const auto& entry : pads) {
        std::map<std::string, std::vector<ZrEntity*>> groups;
        for (ZrEntity* e : entry.second) {
            ZrSymbol* symbol = e->GetSymbol();
            const double width = symbol ? symbol->GetBoundBox().Width() : 0.0;
            // The text keys sort as text, so "10.000" comes before "2.000"; pads without a symbol
            // gather under "0.000".
            groups[ThreeDecimals(width)].push_back(e);
        }
        for (const auto& group : groups) {
            std::vector<BoundBox> boxes;
            for (ZrEntity* e : group.second) {
                BoundBox b = e->GetBoundBox();
                b.Extend(0.1016);
                boxes.push_back(b);
            }
            if (boxes.empty()) continue;
            std::vector<ZrLayerref*> layers{entry.first};
            ResultShowBoundboxSpirits* r = TransToResultBoxSpirits(boxes, layers, 0.0508);
            if (!r) continue;
            r->value = boxes[0].Width();
            out.push_back(r);
        }
    }
}
