/*
 * Isolated features are found layer by layer and gathered into one JSON object keyed by layer
 * name. For each signal layer the nets are extracted first, because the flash finder reads them;
 * then the finders fill one list, which AddToResult turns into records in mapResult. A line is
 * judged by geometry, with a probe rectangle and a search that stops at the first other copper,
 * while a flash is judged by the box of its whole net. Coordinates stay in millimetres until the
 * records are made. SaveJsonData runs last and depends on mapResult staying empty when nothing was
 * found.
 */
#include "auditcore/copper/AnalyzeAloneLineAndFlash.h"

#include <cmath>
#include <cstdio>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

namespace {

// Clears the alone flag once some other copper edge reaches into the probe
// rectangle over the track's middle; surfaces count through their edges.
class AloneGeoSegForQuadVisitor : public ZrGeoShapeVisitor {
public:
    AloneGeoSegForQuadVisitor(ZrGeoShape* track, ZrGeoShape* rect) : m_track(track), m_rect(rect) {}
    bool IsInterrupt() override { return !m_alone; }
    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape)) return;
        // The track itself crosses the rectangle, so without this test no track would count as
        // alone.
        if (shape == m_track || !shape->GetGeoRef() || shape->GetGeoRef()->GetGeoType() == GEO_SURFACE) return;
        if (!shape->GetBoundBox().IsOverLap(m_rect->GetBoundBox())) return;
        // The flag only goes from true to false, so one hit settles the answer and IsInterrupt can
        // end the search.
        if (m_rect->DistanceTo(shape) < 1e-8) m_alone = false;
    }
    bool IsAlone() const { return m_alone; }

private:
    ZrGeoShape* m_track;
    ZrGeoShape* m_rect;
    bool m_alone = true;
};

// An inch is 25.4 millimetres, so 2.54 becomes "0.10000".
std::string Inches(double mm) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", mm / 25.4);
    return text;
}

}  // namespace

AnalyzeAloneLineAndFlash::AnalyzeAloneLineAndFlash(ZrStep* step, const wchar_t* jsonPath)
    : pStep(step), strJsonPath(jsonPath ? jsonPath : L"") {}

int AnalyzeAloneLineAndFlash::StartAnalyze() {
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if (layers.pTopSignal) GetAloneGeosShp(layers.pTopSignal, true, true);
    if (layers.pBotSignal) GetAloneGeosShp(layers.pBotSignal, true, true);
    // Inner layers are searched for lines only; the flash test is kept to the two outer sides.
    for (ZrLayerref* inner : layers.vecInnerSignal) GetAloneGeosShp(inner, true, false);
    return SaveJsonData();
}

void AnalyzeAloneLineAndFlash::GetAloneGeosShp(ZrLayerref* layer, bool lines, bool flashes) {
    layer->NetExtract(dNetGap);
    std::vector<ZrGeoShape*> found;
    if (lines) GetAloneSegPlanB(layer, found);
    if (flashes) GetAloneFlash(layer, found);
    AddToResult(layer, found);
}

void AnalyzeAloneLineAndFlash::GetAloneSegPlanB(ZrLayerref* layer, std::vector<ZrGeoShape*>& out) {
    const double f = static_cast<double>(0.15f);
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        if (shape->IsBeInclude()) continue;
        ZrEntity* entity = shape->GetSourceEntity();
        if (!entity || entity->GetEntityType() != ENTITY_SEG) continue;
        ZrSymbol* symbol = entity->GetSymbol();
        if (!symbol || symbol->GetSymbolType() != SYMBOL_CIRCLE) continue;
        const double r = static_cast<ZrSymbolCircle*>(symbol)->GetRadius();
        ZrSeg* seg = static_cast<ZrSeg*>(entity);
        const AcGePoint2d s = seg->GetStartPoint();
        const AcGePoint2d e = seg->GetEndPoint();
        const double len = s.distanceTo(e);
        // The length must exceed 2 mm and the radius may reach 0.1778 mm, a track 0.3556 mm wide.
        // This also keeps a zero length away from the divisions below, and the negated form
        // rejects NaN as well.
        if (!(len - 2 >= 1e-8) || !(r - 0.1778 <= 1e-8)) continue;
        const double ux = (e.x - s.x) / len, uy = (e.y - s.y) / len;
        const double vx = -uy, vy = ux;
        // The rectangle leaves out 15% of the length at each end, so that copper met only near the
        // ends does not count, and reaches 1 mm past the track's edge on both sides. For a track
        // from (0,0) to (10,0) with r = 0.1, a is 1.5, b is 7 and w is 1.1, giving corners
        // (1.5,-1.1), (8.5,-1.1), (8.5,1.1) and (1.5,1.1).
        const double a = f * len, b = (1 - 2 * f) * len, w = r + 1;
        const AcGePoint2d c0(s.x + a * ux - w * vx, s.y + a * uy - w * vy);
        const AcGePoint2d c1(c0.x + b * ux, c0.y + b * uy);
        const AcGePoint2d c3(s.x + a * ux + w * vx, s.y + a * uy + w * vy);
        const AcGePoint2d c2(c3.x + b * ux, c3.y + b * uy);
        ZrGeoQuad* quad = ZrGeoQuad::Create();
        quad->m_points = {c0, c1, c2, c3};
        ZrGeoShape* rect = ZrGeoShape::Create(quad);
        bool alone = true;
        {
            AloneGeoSegForQuadVisitor visitor(shape, rect);
            layer->GeoSearchDiy(rect->GetBoundBox(), visitor);
            alone = visitor.IsAlone();
        }
        // The visitor keeps a raw pointer to the rectangle, so its scope is closed before this
        // release.
        rect->Release();
        if (alone) out.push_back(shape);
    }
}

// The box spans every shape of a net, and both its sides must be at most dFlashNetSize. With the
// default of 1.0, a pad joined to a 5 mm track is passed over with its whole net, while two pads
// in a net of 0.8 by 0.6 are both listed.
void AnalyzeAloneLineAndFlash::GetAloneFlash(ZrLayerref* layer, std::vector<ZrGeoShape*>& out) {
    for (const auto& net : layer->GetNets()) {
        BoundBox box;
        for (ZrGeoShape* shape : net.second) box.Combine(shape->GetBoundBox());
        if (!box.IsValid() || box.Width() - dFlashNetSize > 1e-8 || box.Height() - dFlashNetSize > 1e-8) continue;
        for (ZrGeoShape* shape : net.second)
            if (shape->GetSourceEntity() && shape->GetSourceEntity()->GetEntityType() == ENTITY_FLASH)
                out.push_back(shape);
    }
}

void AnalyzeAloneLineAndFlash::AddToResult(ZrLayerref* layer, const std::vector<ZrGeoShape*>& shapes) {
    // Returning before mapResult[key] matters: the lookup would create an empty entry, and
    // SaveJsonData would then write a file although nothing was found.
    if (shapes.empty()) return;
    const std::string key = layer->GetLayer() ? WideToJsonText(layer->GetLayer()->GetName()) : std::string();
    std::vector<Result>& records = mapResult[key];
    for (ZrGeoShape* shape : shapes) {
        ZrEntity* entity = shape->GetSourceEntity();
        if (!entity) continue;
        Result r;
        r.layer = key;
        const bool line = entity->GetEntityType() == ENTITY_SEG;
        r.type = line ? 1 : 0;
        r.entitytype = line ? "line" : "pad";
        r.symboltype = entity->GetSymbol() ? WideToJsonText(entity->GetSymbol()->GetName()) : std::string();
        const AcGePoint2d centre = shape->GetBoundBox().Center();
        r.posx = Inches(centre.x);
        r.posy = Inches(centre.y);
        records.push_back(r);
    }
}

int AnalyzeAloneLineAndFlash::SaveJsonData() {
    if (mapResult.empty()) return -1;
    Json::Value root(Json::objectValue);
    for (const auto& layer : mapResult) {
        Json::Value list(Json::arrayValue);
        for (const Result& r : layer.second) {
            Json::Value item(Json::objectValue);
            item["type"] = r.type;
            item["posx"] = r.posx;
            item["posy"] = r.posy;
            item["symboltype"] = r.symboltype;
            item["entitytype"] = r.entitytype;
            list.append(item);
        }
        root[layer.first] = list;
    }
    const std::string text = JsonToText(root, JsonLayout::Styled);
    const std::string path = StandardPathPos(ZrWStringToString(strJsonPath).c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts as well as
    // that of fwrite.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : -1;
}
