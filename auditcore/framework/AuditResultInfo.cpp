/*
 * Parses a stored audit result, keeps it with its job as a pointer attribute, and rebuilds result
 * records from its lists. JsonDataToResult picks a list by name, resolves the layer names of each
 * element against the step and lets MakeRecord choose the record kind from the element's type
 * number. Entities are found again by position and then confirmed by their stored geometry.
 * Members that are missing or of the wrong type read as null or 0, so malformed input costs single
 * records and not the whole list.
 */
#include "auditcore/framework/AuditResultInfo.h"

#include <cmath>
#include <cstring>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"

AuditResultInfo* AuditResultInfo::Create(ZrJob* job) { return new AuditResultInfo(job); }

// Counterpart of Create, which uses new. No pointer to the object may be used afterwards, the one
// in a job's attribute table included.
void AuditResultInfo::Release() { delete this; }

void AttachJobAuditResult(ZrJob* job, AuditResultInfo* result) {
    if (!job) return;
    // The result held so far is deleted before the new pointer is stored, so the caller must pass
    // a different object from the one the job already holds.
    ReleaseJobAuditResult(job);
    Attribute* table = job->GetObjectAttribute();
    if (!table) {
        table = Attribute::Create();
        job->SetObjectAttribute(table);
    }
    table->SetValue(kJobAuditResultKey, ZrVariant::FromPointer(result));
}

void ReleaseJobAuditResult(ZrJob* job) {
    Attribute* table = job ? job->GetObjectAttribute() : nullptr;
    _variant_t value;
    if (!table || !table->GetValue(kJobAuditResultKey, value)) return;
    // The attribute goes first, so the table never names a deleted object; value still carries the
    // pointer for the release.
    table->RemoveValue(kJobAuditResultKey);
    if (auto* held = value.GetPointerAs<AuditResultInfo>()) held->Release();
}

int AuditResultInfo::LoadAuditResult(const char* text) {
    root = Json::Value();
    if (!text || !JsonFromText(text, root)) {
        root = Json::Value();
        return 1;
    }
    return 0;
}

namespace {

// A member of an object; null for a missing key or when v is no object, so
// malformed input never reaches jsoncpp's type assertions.
const Json::Value& Member(const Json::Value& v, const char* key) {
    // Static, because the function returns a reference and the null value must outlive the call. A
    // member that is found refers into v, so v has to stay alive while the result is used.
    static const Json::Value kNull;
    if (!v.isObject()) return kNull;
    const Json::Value* m = v.find(key, key + std::strlen(key));
    return m ? *m : kNull;
}

// Stored texts that hold numbers: the leading number, 0 for anything else.
double Number(const Json::Value& v) { return v.isString() ? JsonTextToDouble(v.asString()) : 0.0; }

AcGePoint2d Point(const Json::Value& obj, const char* x, const char* y) {
    return AcGePoint2d(Number(Member(obj, x)), Number(Member(obj, y)));
}

// Each axis is compared on its own with a strict limit: 10.0004 matches 10, 10.002 does not. This
// absorbs the rounding of coordinates that were stored as text.
bool Near(const AcGePoint2d& a, const AcGePoint2d& b) {
    return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001;
}

// The order is min x, max x, min y, max y, as in the search box of FindEntity. Entries must be
// strings: ["1", "5", "2", "8"] spans 1 to 5 in x and 2 to 8 in y. Missing entries stay 0 and
// those after the fourth are ignored.
BoundBox BoxFromJson(const Json::Value& list) {
    double v[4] = {0, 0, 0, 0};
    if (list.isArray()) {
        for (Json::ArrayIndex i = 0; i < 4 && i < list.size(); ++i) v[i] = Number(list[i]);
    }
    return BoundBox(v[0], v[1], v[2], v[3]);
}

// The entity of the layer that an entity object names, or null.
ZrEntity* FindEntity(const Json::Value& obj, ZrLayerref* layer) {
    if (!obj.isObject()) return nullptr;
    const Json::Value& type = Member(obj, "et");
    const int et = type.isInt() ? type.asInt() : -1;
    const Json::Value& coord = Member(obj, "coord");
    const AcGePoint2d start = Point(coord, "sx", "sy");
    const AcGePoint2d end = Point(coord, "ex", "ey");
    const AcGePoint2d centre = Point(coord, "cx", "cy");
    // The probe must lie on the entity: the middle of a segment and the
    // start of an arc (its centre lies a radius away). A pad or region is
    // found by its box, whose centre need not lie on it (a ring, an L).
    layer->Update();
    std::vector<ZrEntity*> found;
    if (et == ENTITY_SEG) {
        // A segment from (0, 0) to (10, 0) is probed at (5, 0).
        layer->PointSearchEntity(AcGePoint2d((start.x + end.x) / 2, (start.y + end.y) / 2), 0.01, found);
    } else if (et == ENTITY_ARC) {
        layer->PointSearchEntity(start, 0.01, found);
    } else {
        layer->BoxSearchEntity(BoundBox(centre.x - 0.01, centre.x + 0.01, centre.y - 0.01, centre.y + 0.01), found);
    }
    for (ZrEntity* e : found) {
        // The searches go by position and can return neighbours of another kind. This test must
        // stay ahead of the casts below, which rely on it.
        if (e->GetEntityType() != et) continue;
        if (et == ENTITY_SEG) {
            ZrSeg* seg = static_cast<ZrSeg*>(e);
            // Ends are compared in their stored order, so a segment running the other way is no
            // match.
            if (Near(seg->GetStartPoint(), start) && Near(seg->GetEndPoint(), end)) return e;
        } else if (et == ENTITY_ARC) {
            ZrArc* arc = static_cast<ZrArc*>(e);
            // Two arcs can share both ends; the centre tells them apart.
            if (Near(arc->GetStartPoint(), start) && Near(arc->GetEndPoint(), end) &&
                Near(arc->ZrArcData::GetCenterPoint(), centre))
                return e;
        } else if (Near(e->GetBoundBox().Center(), centre)) {
            // Only the box centre is compared here, not the size, so the first hit of the right
            // type wins.
            return e;
        }
    }
    return nullptr;
}

// Needs at least one layer: entities are searched on the first one only, while the record receives
// the whole list.
ResultBase* MakeRecord(const Json::Value& item, std::vector<ZrLayerref*>& layers, ZrStep* step) {
    const Json::Value& result = Member(item, "result");
    const Json::Value& type = Member(item, "type");
    ZrLayerref* searchLayer = layers.front();
    switch (type.isInt() ? type.asInt() : -1) {
        case 0: {
            std::vector<ZrEntity*> entities;
            if (result.isArray()) {
                for (const Json::Value& obj : result) {
                    // Entities that are not found are left out, and the record is made from the
                    // rest.
                    if (ZrEntity* e = FindEntity(obj, searchLayer)) entities.push_back(e);
                }
            }
            return TransToResultShowEntities(layers, entities);
        }
        case 1:
            // FindEntity may give null here, which is passed on unchanged.
            return TransToResultShowEntity(layers, FindEntity(result, searchLayer));
        case 2: {
            const Json::Value& coord = Member(result, "coord");
            return TransToResultSegSpirit(Point(Member(coord, "spt"), "x", "y"), Point(Member(coord, "ept"), "x", "y"),
                                          layers,
                                          0.0508);
        }
        case 3:
            return TransToResultBoxSpirit(BoxFromJson(result), layers, 0.0508);
        case 4: {
            std::vector<BoundBox> boxes;
            if (result.isArray()) {
                for (const Json::Value& entry : result) boxes.push_back(BoxFromJson(entry));
            }
            return TransToResultBoxSpirits(boxes, layers, 0.0508);
        }
        case 5:
            if (!result.isString()) return nullptr;
            return TransToResultShowLayer(layers, step->GetLayerrefByName(JsonTextToWide(result.asString()).c_str()));
        default:
            return nullptr;
    }
}

}  // namespace

// True means that the list exists, not that it gave records: a value that is no array, or one
// whose elements all fail, leaves out empty.
bool JsonDataToResult(const Json::Value& root, const std::wstring& name, ZrStep* step, std::vector<ResultBase*>& out) {
    if (!root.isObject() || !step) return false;
    const std::string key = WideToJsonText(name);
    const Json::Value* list = root.find(key.data(), key.data() + key.size());
    if (!list || list->isNull()) return false;

    std::vector<ResultBase*> made;
    if (list->isArray()) {
        for (const Json::Value& item : *list) {
            if (!item.isObject()) continue;
            std::vector<ZrLayerref*> layers;
            const Json::Value& names = Member(item, "layer");
            if (names.isArray()) {
                for (const Json::Value& n : names) {
                    if (!n.isString()) continue;
                    if (ZrLayerref* ref = step->GetLayerrefByName(JsonTextToWide(n.asString()).c_str()))
                        layers.push_back(ref);
                }
            }
            // MakeRecord takes the front of this list, so an element without a known layer has to
            // stop here.
            if (layers.empty()) continue;
            ResultBase* record = MakeRecord(item, layers, step);
            if (!record) continue;
            record->value = Number(Member(item, "val"));
            const Json::Value& tip = Member(item, "tip");
            if (tip.isString()) record->tip = tip.asString();
            made.push_back(record);
        }
    }
    out = made;
    return true;
}
