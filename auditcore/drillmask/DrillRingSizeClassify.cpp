/*
 * Measures the copper ring around each round hole of one drill layer and writes the narrow ones to
 * a JSON file. The drill layer and the outer signal layers have their nets extracted first, since
 * the visitor then compares board net ids. For each hole and layer the visitor gathers the
 * enclosing shapes, the ring tool turns them into one width, and the narrowest width decides
 * whether the hole is recorded. Records collect in `rings` and still point at layer shapes, which
 * SaveJson reads for position and size.
 */
#include "auditcore/drillmask/DrillRingSizeClassify.h"

#include <cstdio>
#include <limits>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kTol = 1e-8;

// The list is circular and its head is no shape, so the walk stops on returning to the head and an
// empty layer gives an empty vector.
std::vector<ZrGeoShape*> ShapeList(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

}  // namespace

void DrillBeIncludeGeoVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(shape) || !hole || !candidates) return;
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() == GEO_VERTEX) return;
    if (shape->GetBoardNetId() != hole->GetBoardNetId()) return;
    const BoundBox own = shape->GetBoundBox();
    const BoundBox h = hole->GetBoundBox();
    if (!(own.minx <= h.minx && own.miny <= h.miny && own.maxx >= h.maxx && own.maxy >= h.maxy)) return;
    // The box of an L-shaped surface can span a hole that lies outside its copper, so a surface
    // must also hold the hole's centre.
    if (geo->GetGeoType() == GEO_SURFACE && !static_cast<ZrGeoSurface*>(geo)->IsPointIn(h.Center())) return;
    candidates->push_back(shape);
}

// The early returns happen before SaveJson, so they leave a file from an earlier run as it was.
bool DrillRingSizeClassify::StartAnalyze() {
    rings.clear();
    if (!step) return false;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    if (analyze.vecDrill.empty()) return false;
    ZrLayerref* drill = nullptr;
    for (ZrLayerref* d : analyze.vecDrill) {
        if (d && d->GetLayer() && std::wstring(d->GetLayer()->GetName()) == L"drl") {
            drill = d;
            break;
        }
    }
    if (!drill) return false;
    std::vector<ZrLayerref*> outers;
    if (analyze.pTopSignal) outers.push_back(analyze.pTopSignal);
    if (analyze.pBotSignal) outers.push_back(analyze.pBotSignal);
    drill->NetExtract(kNetGap);
    for (ZrLayerref* layer : outers) layer->NetExtract(kNetGap);
    std::vector<RingInfo> found;
    AnalyzeDrillRing(drill, outers, found);
    const std::string name = ZrWStringToUTF8(drill->GetLayer()->GetName());
    // The map key is made only when there is something to list; otherwise the file holds an empty
    // object.
    if (!found.empty()) {
        std::vector<RingInfo>& entry = rings[name];
        entry.insert(entry.end(), found.begin(), found.end());
    }
    return SaveJson();
}

void DrillRingSizeClassify::AnalyzeDrillRing(ZrLayerref* drill, const std::vector<ZrLayerref*>& outers,
                                             std::vector<RingInfo>& out) {
    for (ZrGeoShape* hole : ShapeList(drill)) {
        if (!hole->GetGeoRef() || hole->GetGeoRef()->GetGeoType() != GEO_CIRCLE) continue;
        double best = std::numeric_limits<double>::max();
        RingInfo bestInfo;
        for (ZrLayerref* layer : outers) {
            std::vector<ZrGeoShape*> candidates;
            {
                DrillBeIncludeGeoVisitor visitor(hole, &candidates);
                layer->GeoSearchDiy(hole->GetBoundBox(), visitor);
            }
            ringTool.firstLayer = layer;
            ringTool.secondLayer = drill;
            ringTool.searchLimit = ringLimit;
            RingInfo layerInfo;
            layerInfo.outerLayer = layer;
            layerInfo.innerLayer = drill;
            // A pad whose outline lies beyond the limit all round (-2) leaves
            // a ring wider than the limit on this layer, whatever track ends
            // on it.
            const double ringL = ringTool.WidestRing(candidates, hole, layerInfo) == 0 ? layerInfo.ring : -kTol;
            // Keeps the minimum over the layers: 0.15 on top and 0.10 on the bottom give 0.10. A
            // failed measurement arrives as -kTol and drops out here. On a tie the later layer
            // replaces the earlier one.
            if (ringL >= kTol && best - ringL > -kTol) {
                best = ringL;
                bestInfo = layerInfo;
            }
        }
        // A hole that no layer could measure still has the huge start value and is skipped.
        if (best < kTol || best - 1000 > -kTol) continue;
        if (best - ringLimit <= kTol) out.push_back(bestInfo);
    }
}

bool DrillRingSizeClassify::SaveJson() {
    Json::Value root(Json::objectValue);
    for (const auto& entry : rings) {
        Json::Value list(Json::arrayValue);
        for (const RingInfo& info : entry.second) {
            ZrEntity* source = info.innerShape ? info.innerShape->GetSourceEntity() : nullptr;
            const BoundBox box =
                source ? source->GetBoundBox() : (info.innerShape ? info.innerShape->GetBoundBox() : BoundBox());
            Json::Value item(Json::objectValue);
            item["posx"] = DoubleToString(box.Center().x, 5);
            item["posy"] = DoubleToString(box.Center().y, 5);
            // Adds 0.2032 on both sides, so a 0.3 wide box is written as "0.70640".
            item["boxw"] = DoubleToString(box.Width() + 2 * 0.2032, 5);
            item["boxl"] = DoubleToString(box.Height() + 2 * 0.2032, 5);
            list.append(item);
        }
        root[entry.first] = list;
    }
    const std::string text = JsonToText(root, JsonLayout::Styled);
    std::FILE* file = std::fopen(ZrWStringToUTF8(jsonPath.c_str()).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes buffered bytes and can fail by itself, so both results count.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
