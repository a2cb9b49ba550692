/*
 * Turns the findings of an analysis into JSON for the report and into short texts for display. A
 * Trans factory makes a record and sets the type number that fits its kind; the number goes out as
 * "type" and tells a reader which form "result" has. Each ToJson starts from BaseJson and adds its
 * own "result", with lengths written through LengthToJson. Lengths for display go through
 * LengthText instead, with two decimals and a unit. Layers and entities are read through plain
 * pointers at conversion time, so the job must still be open then.
 */
#include "auditcore/framework/ResultBase.h"

#include "auditcore/framework/AuditJson.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

const wchar_t kPieces[] = L"\u4e2a";  // the count word after a number of items

// A null reference, or one without a layer, gives an empty name, so the list in BaseJson keeps one
// entry for each layer of the record.
std::wstring LayerName(ZrLayerref* layer) {
    if (!layer || !layer->GetLayer()) return std::wstring();
    return layer->GetLayer()->GetName();
}

// The order is both x limits, then both y limits: a box with x from 1 to 29 and y from 1 to 19
// gives "1.000", "29.000", "1.000", "19.000".
Json::Value BoxToJson(const BoundBox& box) {
    Json::Value out(Json::arrayValue);
    out.append(LengthToJson(box.minx));
    out.append(LengthToJson(box.maxx));
    out.append(LengthToJson(box.miny));
    out.append(LengthToJson(box.maxy));
    return out;
}

Json::Value PointToJson(const AcGePoint2d& p) {
    Json::Value out(Json::objectValue);
    out["x"] = LengthToJson(p.x);
    out["y"] = LengthToJson(p.y);
    return out;
}

}  // namespace

// The number becomes a JSON string, which fixes its three decimals; 0.1016 is stored as "0.102".
Json::Value LengthToJson(double value) { return Json::Value(DoubleToString(value, 3)); }

// The entity type selects both the cast and the keys under "coord", so the type must agree with
// the real class of the object. A null entity gives an empty object without "et".
Json::Value EntityToJson(ZrEntity* entity) {
    Json::Value out(Json::objectValue);
    if (!entity) return out;
    const EntityType type = entity->GetEntityType();
    out["et"] = static_cast<int>(type);
    Json::Value coord(Json::objectValue);
    if (type == ENTITY_SEG) {
        ZrSeg* seg = static_cast<ZrSeg*>(entity);
        coord["sx"] = LengthToJson(seg->GetStartPoint().x);
        coord["sy"] = LengthToJson(seg->GetStartPoint().y);
        coord["ex"] = LengthToJson(seg->GetEndPoint().x);
        coord["ey"] = LengthToJson(seg->GetEndPoint().y);
    } else if (type == ENTITY_ARC) {
        ZrArc* arc = static_cast<ZrArc*>(entity);
        coord["sx"] = LengthToJson(arc->GetStartPoint().x);
        coord["sy"] = LengthToJson(arc->GetStartPoint().y);
        coord["ex"] = LengthToJson(arc->GetEndPoint().x);
        coord["ey"] = LengthToJson(arc->GetEndPoint().y);
        // The qualified call takes exactly the ZrArcData version of the centre, without virtual
        // dispatch.
        coord["cx"] = LengthToJson(arc->ZrArcData::GetCenterPoint().x);
        coord["cy"] = LengthToJson(arc->ZrArcData::GetCenterPoint().y);
    } else {
        // Other kinds are placed by the middle of their bounding box; x from 2 to 4 gives cx
        // "3.000".
        const AcGePoint2d c = entity->GetBoundBox().Center();
        coord["cx"] = LengthToJson(c.x);
        coord["cy"] = LengthToJson(c.y);
    }
    out["coord"] = coord;
    return out;
}

// Empty layers and an empty tip leave their keys out. "val" has three decimals even when the value
// is a plain number. Layer names are converted from wide text, while the tip is already in report
// bytes and goes in unchanged.
Json::Value ResultBase::BaseJson() const {
    Json::Value out(Json::objectValue);
    out["type"] = type;
    out["val"] = LengthToJson(value);
    if (!layers.empty()) {
        Json::Value names(Json::arrayValue);
        for (ZrLayerref* layer : layers) names.append(WideToJsonText(LayerName(layer)));
        out["layer"] = names;
    }
    if (!tip.empty()) out["tip"] = tip;
    return out;
}

// 25.4 mm are 1000 mil, so 0.1016 gives 0.1016 * 1000 / 25.4 = "4.00mil", or "0.10mm" for unit 1.
// A plain number ignores the unit.
std::wstring ResultBase::LengthText(int unit) const {
    if (!isLength) return WidenAscii(DoubleToString(value, 2));
    if (unit == 1) return WidenAscii(DoubleToString(value, 2)) + L"mm";
    return WidenAscii(DoubleToString(value * 1000.0 / 25.4, 2)) + L"mil";
}

Json::Value ResultShowEntities::ToJson() {
    Json::Value out = BaseJson();
    if (!entities.empty()) {
        Json::Value list(Json::arrayValue);
        // A null entity stays in the list as an empty object, so positions in "result" match those
        // in entities.
        for (ZrEntity* entity : entities) list.append(EntityToJson(entity));
        out["result"] = list;
    }
    return out;
}

std::wstring ResultShowEntities::GetValueText(int unit) {
    return LengthText(unit) + L"," + std::to_wstring(entities.size()) + kPieces;
}

Json::Value ResultShowEntity::ToJson() {
    Json::Value out = BaseJson();
    if (entity) out["result"] = EntityToJson(entity);
    return out;
}

std::wstring ResultShowEntity::GetValueText(int unit) { return LengthText(unit); }

Json::Value ResultShowSegSpirit::ToJson() {
    Json::Value out = BaseJson();
    Json::Value coord(Json::objectValue);
    coord["spt"] = PointToJson(firstPoint);
    coord["ept"] = PointToJson(secondPoint);
    out["result"]["coord"] = coord;
    return out;
}

std::wstring ResultShowSegSpirit::GetValueText(int unit) { return LengthText(unit); }

Json::Value ResultShowBoundboxSpirit::ToJson() {
    Json::Value out = BaseJson();
    out["result"] = BoxToJson(box);
    return out;
}

std::wstring ResultShowBoundboxSpirit::GetValueText(int unit) { return LengthText(unit); }

Json::Value ResultShowBoundboxSpirits::ToJson() {
    Json::Value out = BaseJson();
    if (!boxes.empty()) {
        Json::Value list(Json::arrayValue);
        for (const BoundBox& box : boxes) list.append(BoxToJson(box));
        out["result"] = list;
    }
    return out;
}

// The factory leaves the value of this kind at 0, so the text gives the number of boxes instead.
std::wstring ResultShowBoundboxSpirits::GetValueText(int) { return std::to_wstring(boxes.size()) + kPieces; }

Json::Value ResultShowLayer::ToJson() {
    Json::Value out = BaseJson();
    if (layer) out["result"] = WideToJsonText(LayerName(layer));
    return out;
}

std::wstring ResultShowLayer::GetValueText(int) { return LayerName(layer); }

// The value is left at 0 here; until the caller sets it, the display text for three entities in
// millimetres starts with "0.00mm" before the count.
ResultShowEntities* TransToResultShowEntities(std::vector<ZrLayerref*>& layers,
                                              const std::vector<ZrEntity*>& entities) {
    ResultShowEntities* r = new ResultShowEntities;
    r->type = 0;
    r->layers = layers;
    r->entities = entities;
    return r;
}

ResultShowEntity* TransToResultShowEntity(std::vector<ZrLayerref*>& layers, ZrEntity* entity) {
    if (!entity) return nullptr;
    ResultShowEntity* r = new ResultShowEntity;
    r->type = 1;
    r->layers = layers;
    r->entity = entity;
    return r;
}

ResultShowSegSpirit* TransToResultSegSpirit(AcGePoint2d first, AcGePoint2d second, std::vector<ZrLayerref*>& layers,
                                            double limit) {
    ResultShowSegSpirit* r = new ResultShowSegSpirit;
    r->type = 2;
    r->layers = layers;
    r->firstPoint = first;
    r->secondPoint = second;
    r->value = first.distanceTo(second);
    r->limit = limit;
    return r;
}

ResultShowBoundboxSpirit* TransToResultBoxSpirit(BoundBox box, std::vector<ZrLayerref*>& layers, double limit) {
    ResultShowBoundboxSpirit* r = new ResultShowBoundboxSpirit;
    r->type = 3;
    r->layers = layers;
    r->box = box;
    r->value = box.Height() <= box.Width() ? box.Height() : box.Width();
    r->limit = limit;
    return r;
}

ResultShowBoundboxSpirits* TransToResultBoxSpirits(std::vector<BoundBox>& boxes, std::vector<ZrLayerref*>& layers,
                                                   double limit) {
    ResultShowBoundboxSpirits* r = new ResultShowBoundboxSpirits;
    r->type = 4;
    r->layers = layers;
    r->boxes = boxes;
    r->limit = limit;
    return r;
}

ResultShowLayer* TransToResultShowLayer(std::vector<ZrLayerref*>& layers, ZrLayerref* layer) {
    if (!layer) return nullptr;
    ResultShowLayer* r = new ResultShowLayer;
    r->type = 5;
    r->layers = layers;
    r->layer = layer;
    return r;
}

ResultBase* DistResult::GetResultBase() { return TransToResultSegSpirit(firstPoint, secondPoint, layers, 0.0508); }

ZrGeoShape* DistResult::CreateGeoSpirit() {
    ZrGeoSeg* seg = ZrGeoSeg::Create();
    seg->SetStartPoint(firstPoint);
    seg->SetEndPoint(secondPoint);
    seg->SetHalfWidth(0.0508);
    return ZrGeoShape::Create(seg);
}

// Equal values compare false both ways, as the standard sorts require; a stable sort then keeps
// equal findings in the order they were found.
bool CompareResult(ResultBase* a, ResultBase* b) { return a->value < b->value; }

bool CompareDistanceRst(DistResult* a, DistResult* b) { return a->distance < b->distance; }

// The record type is only declared in this unit, so the width is read as the double at the
// record's address and must stay its first member.
bool CompareMinLineWidthResult(MinLineWidthResult* a, MinLineWidthResult* b) {
    return *reinterpret_cast<const double*>(a) < *reinterpret_cast<const double*>(b);
}
