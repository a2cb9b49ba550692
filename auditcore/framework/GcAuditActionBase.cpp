/*
 * Turns loosely typed settings and order data into checked C++ values, and audit findings into the
 * JSON layouts of the result. Reading passes through At, which walks a path of member names and
 * yields null wherever the path breaks off; the Read functions then decide by the kind of the
 * value found. ReadGcOrderInfo fetches its fields through ReadText, so orders follow the same
 * rules as configuration sections. The Save functions work on their arguments alone and return the
 * JSON, leaving it to the caller to store it in `m_result`.
 */
#include "auditcore/framework/GcAuditActionBase.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

namespace {

// The article belongs to each phrase because the messages place it directly after "is".
const char* KindName(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue: return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: return "a number";
    case Json::stringValue: return "a text";
    case Json::booleanValue: return "a flag";
    case Json::arrayValue: return "an array";
    case Json::objectValue: return "an object";
    }
    return "an unknown value";
}

std::string PathText(std::initializer_list<const char*> path) {
    std::string text;
    for (const char* name : path) {
        if (!text.empty()) text += "/";
        text += name;
    }
    return text;
}

// Only prints. The calling reader must still return its own value for "missing", such as 0, false
// or an empty text.
void ReportWrongKind(std::initializer_list<const char*> path, const char* wanted, const Json::Value& found) {
    std::fprintf(stderr, "order audit: \"%s\" should be %s but is %s; read as missing\n", PathText(path).c_str(),
                 wanted, KindName(found));
}

// The null value is static because At returns a reference, which has to stay valid after the call.
const Json::Value& Missing() {
    static const Json::Value null;
    return null;
}

// The value at the path, or null. A value on the way that is not an object is
// named and reads as missing; null on the way is simply missing.
const Json::Value& At(const Json::Value& root, std::initializer_list<const char*> path) {
    // The pointer moves down one member per pass and copies nothing, so the result refers into
    // `root` and is valid only as long as `root` lives unchanged.
    const Json::Value* value = &root;
    for (const char* name : path) {
        if (value->isNull()) return Missing();
        // This test must come before the member lookup, since JsonCpp raises an error when a
        // number, text or array is indexed by name. With {"a": 5} and the path "a", "b", the first
        // pass reaches 5 and the second stops here.
        if (!value->isObject()) {
            std::fprintf(stderr, "order audit: \"%s\" is %s, not an object; \"%s\" read as missing\n",
                         PathText(path).c_str(), KindName(*value), name);
            return Missing();
        }
        value = &(*value)[name];
    }
    return *value;
}

// A real without a fraction takes the integer branch too, as JsonCpp counts 1.0 as an Int64, and
// becomes "1". ReadGcOrderInfo needs that where it compares "original" with the text "1".
std::string NumberText(const Json::Value& value) {
    if (value.isInt64()) return std::to_string(value.asInt64());
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double, so
    // 1.6 stays "1.6". That is far shorter than the buffer, and the text is not null-terminated,
    // hence the end pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value.asDouble()).ptr;
    return std::string(buffer, end);
}

// The layer name of an entity in code page 936, empty without a layer.
std::string LayerNameOf(ZrLayerref* layerref) {
    if (!layerref || !layerref->GetLayer()) return std::string();
    return WideToJsonText(layerref->GetLayer()->GetName());
}

Json::Value PointJson(double x, double y) {
    Json::Value point(Json::objectValue);
    point["x"] = DoubleToString(x, 3);
    point["y"] = DoubleToString(y, 3);
    return point;
}

Json::Value PointJson(const AcGePoint2d& p) { return PointJson(p.x, p.y); }

// The entity must not be null; GroupJson skips null entries before it calls this.
Json::Value EntityCenterJson(ZrEntity* entity) { return PointJson(entity->GetBoundBox().Center()); }

// "coord" and "layer" of one group of entities (types 0 and 1).
void GroupJson(const std::vector<ZrEntity*>& entities, Json::Value& element) {
    Json::Value coords(Json::arrayValue);
    Json::Value layers(Json::arrayValue);
    std::vector<ZrLayerref*> seen;
    // The two arrays do not run in parallel: each entity adds a point, but a layer name is added
    // once. Three entities on layers A, A and B give three points and two names. An entity without
    // a layer still adds its point.
    for (ZrEntity* entity : entities) {
        if (!entity) continue;
        coords.append(EntityCenterJson(entity));
        ZrLayerref* layerref = entity->GetOwnerLayer();
        if (!layerref || !layerref->GetLayer()) continue;
        const std::string name = LayerNameOf(layerref);
        bool known = false;
        for (Json::ArrayIndex i = 0; i < layers.size(); ++i) known = known || layers[i].asString() == name;
        if (!known) layers.append(name);
    }
    element["coord"] = coords;
    element["layer"] = layers;
}

}  // namespace

GcOrderInfo ReadGcOrderInfo(const Json::Value& order, bool cp936) {
    // Every value as text first: a number is its decimal text, a missing key
    // (or an order that is no object) an empty text.
    auto text = [&](const char* key) -> std::string {
        // Conversion has to happen before any comparison, because the Chinese literals below are
        // matched byte by byte against UTF-8 text.
        std::string value = GcAuditActionBase::ReadText(order, {key});
        return cp936 ? platform::Cp936ToUtf8(value) : value;
    };
    auto number = [&](const char* key) { return JsonTextToDouble(text(key)); };

    // The defaults of the record do not survive this function, as each field is assigned. A
    // missing "signLayerCount", for example, gives 0 and not 2, because atoi returns 0 for an
    // empty text.
    GcOrderInfo info;
    info.oilVia = text("oilVia") == "过孔盖油";
    info.signLayerCount = std::atoi(text("signLayerCount").c_str());
    info.oilColor = text("oilColor");
    info.copperThick = number("copperThick");
    info.copperThickInner = number("copperThickInner");
    info.chamfered = std::atoi(text("chamfered").c_str()) == 1;
    info.setType = text("setType");
    info.processEdge = text("processEdge");
    info.setLength = number("setLength") * 10.0;
    info.setHeight = number("setHeight") * 10.0;
    info.SlabThick = number("SlabThick");
    info.weekDate = std::atoi(text("weekDate").c_str()) == 1;
    info.halfHole = std::atoi(text("halfHole").c_str()) == 1;
    // One mil is 0.0254 mm, so an order text of "6" becomes 0.1524.
    info.holeRing = number("holeRing") * 25.4 / 1000.0;
    info.metalHole = number("metalHole");
    // Tested against 0, unlike the other flags, so a missing key also sets this one to true.
    info.addUl = std::atoi(text("addUl").c_str()) == 0;
    info.negative = text("negative") == "负片";
    info.blindBuryHole = std::atoi(text("blindBuryHole").c_str()) == 1;
    info.original = text("original") == "1";
    info.orderType = text("orderType");
    return info;
}

GcAuditActionBase::~GcAuditActionBase() = default;

void GcAuditActionBase::SetConfig(const Json::Value& config) {
    m_config = config;
    // A section without "action", or a null section, reads as 0 and leaves the action disabled.
    m_bEnable = ReadInt(config, {"action"}) == 1;
}

// The leading :: selects the free function; without it the member would call itself without end.
double GcAuditActionBase::GetValFromString(const std::string& text) { return ::GetValFromString(text); }

Json::Value GcAuditActionBase::SaveResultBaseToJson(std::map<std::wstring, std::vector<ResultBase*>>& results) {
    // Starts as null and becomes an object at the first record stored, so a key whose list holds
    // no records does not appear in the output.
    Json::Value out;
    for (auto& [key, list] : results) {
        // The caller's lists are reordered here, which also brings the smallest record to the
        // front, where the GetMinValue functions look.
        std::stable_sort(list.begin(), list.end(), CompareResult);
        for (ResultBase* record : list)
            if (record) out[WideToJsonText(key)].append(record->ToJson());
    }
    return out;
}

// Looks at the first record alone and does not search, so the result is the minimum only if the
// list is already sorted ascending, as SaveResultBaseToJson leaves it.
double GcAuditActionBase::GetMinValueFromKey(std::map<std::wstring, std::vector<ResultBase*>>& results,
                                             const std::wstring& key) {
    const auto it = results.find(key);
    if (it == results.end() || it->second.empty() || !it->second.front()) return 1000.0;
    return it->second.front()->value;
}

double GcAuditActionBase::GetMinValueFromList(std::map<std::wstring, std::vector<ResultBase*>>& results,
                                              const std::vector<std::wstring>& keys) {
    double best = 1000.0;
    // Tells a real value from the starting 1000, so that larger values count as well: first
    // records of 1500 and 1200 give 1200, not 1000.
    bool found = false;
    for (const std::wstring& key : keys) {
        const auto it = results.find(key);
        if (it == results.end() || it->second.empty() || !it->second.front()) continue;
        const double value = it->second.front()->value;
        if (!found || value < best) best = value;
        found = true;
    }
    return found ? best : 1000.0;
}

Json::Value GcAuditActionBase::SaveMapStringIntValue(std::map<std::string, int>& values) {
    Json::Value out;
    // Keys are ordered as text, so "10" comes before "9".
    for (const auto& [size, count] : values) {
        Json::Value element(Json::objectValue);
        element["size"] = size;
        element["count"] = count;
        out.append(element);
    }
    return out;
}

Json::Value GcAuditActionBase::SaveEntitiesJson(std::vector<ZrEntity*>& entities) {
    Json::Value out(Json::objectValue);
    out["type"] = 2;
    if (entities.empty()) return out;
    // `list` refers to the array inside `out`, so appending fills the result directly. If the
    // input holds nothing but null pointers, "result" is present as an empty array.
    Json::Value& list = out["result"] = Json::Value(Json::arrayValue);
    for (ZrEntity* entity : entities) {
        if (!entity) continue;
        Json::Value element(Json::objectValue);
        const BoundBox box = entity->GetBoundBox();
        element["val"] = DoubleToString(box.Width(), 3);
        element["layer"] = LayerNameOf(entity->GetOwnerLayer());
        element["coord"] = PointJson(box.Center());
        list.append(element);
    }
    return out;
}

Json::Value GcAuditActionBase::SaveMapEntitiesJson(std::map<std::string, std::vector<ZrEntity*>>& entities) {
    Json::Value out(Json::objectValue);
    out["type"] = 0;
    if (entities.empty()) return out;
    Json::Value& list = out["result"] = Json::Value(Json::arrayValue);
    for (const auto& [key, group] : entities) {
        Json::Value element(Json::objectValue);
        // Written as a JSON number, whereas types 2 and 4 write "val" as text.
        element["val"] = JsonTextToDouble(key);
        GroupJson(group, element);
        list.append(element);
    }
    return out;
}

Json::Value GcAuditActionBase::SaveVectorEntitiesJson(std::vector<std::vector<ZrEntity*>>& groups) {
    Json::Value out(Json::objectValue);
    out["type"] = 1;
    if (groups.empty()) return out;
    Json::Value& list = out["result"] = Json::Value(Json::arrayValue);
    for (const std::vector<ZrEntity*>& group : groups) {
        Json::Value element(Json::objectValue);
        // The cast picks one definite JsonCpp constructor, since size_t does not match one exactly
        // on every platform.
        element["val"] = static_cast<Json::UInt>(group.size());
        GroupJson(group, element);
        list.append(element);
    }
    return out;
}

Json::Value GcAuditActionBase::SaveDistanceJson(std::vector<DistResult*>& distances) {
    Json::Value out(Json::objectValue);
    out["type"] = 4;
    if (distances.empty()) return out;
    Json::Value& list = out["result"] = Json::Value(Json::arrayValue);
    for (DistResult* finding : distances) {
        if (!finding) continue;
        Json::Value element(Json::objectValue);
        Json::Value coord(Json::objectValue);
        coord["spt"] = PointJson(finding->firstPoint);
        coord["ept"] = PointJson(finding->secondPoint);
        element["coord"] = coord;
        element["val"] = DoubleToString(finding->distance, 3);
        Json::Value layers(Json::arrayValue);
        // Names are not merged here, unlike in GroupJson: two references to the same layer give
        // its name twice.
        for (ZrLayerref* layerref : finding->layers)
            if (layerref && layerref->GetLayer()) layers.append(LayerNameOf(layerref));
        element["layer"] = layers;
        list.append(element);
    }
    return out;
}

bool GcAuditActionBase::ReadFlag(const Json::Value& root, std::initializer_list<const char*> path) {
    const Json::Value& value = At(root, path);
    if (value.isNull()) return false;
    if (value.isBool()) return value.asBool();
    // 0.5 therefore reads as true, while the text "1" is not converted: it is reported and reads
    // as false.
    if (value.isNumeric()) return value.asDouble() != 0.0;
    ReportWrongKind(path, "a flag", value);
    return false;
}

int GcAuditActionBase::ReadInt(const Json::Value& root, std::initializer_list<const char*> path) {
    const Json::Value& value = At(root, path);
    if (value.isNull()) return 0;
    if (value.isBool()) return value.asBool() ? 1 : 0;
    // Whole reals such as 3.0 are taken here as well; what remains below are fractions and values
    // beyond int.
    if (value.isInt()) return value.asInt();
    if (value.isNumeric()) {
        const double real = value.asDouble();
        // Casting a double outside the int range is undefined, so the range is checked first. The
        // bounds are one wider on each side because the cast drops the fraction: 2147483647.9
        // still gives 2147483647, while 4000000000 is reported and gives 0.
        if (std::isfinite(real) && real > static_cast<double>(INT_MIN) - 1.0 && real < static_cast<double>(INT_MAX) + 1.0)
            return static_cast<int>(real);
        std::fprintf(stderr, "order audit: \"%s\" is out of the integer range; read as missing\n",
                     PathText(path).c_str());
        return 0;
    }
    ReportWrongKind(path, "an integer", value);
    return 0;
}

std::string GcAuditActionBase::ReadText(const Json::Value& root, std::initializer_list<const char*> path) {
    const Json::Value& value = At(root, path);
    if (value.isNull()) return std::string();
    if (value.isString()) return value.asString();
    if (value.isBool()) return value.asBool() ? "true" : "false";
    if (value.isNumeric()) return NumberText(value);
    ReportWrongKind(path, "a text", value);
    return std::string();
}

double GcAuditActionBase::ReadLength(const Json::Value& root, std::initializer_list<const char*> path) {
    // Going through text lets a setting be the number 0.1 or the text "0.1" with the same result.
    return ::GetValFromString(ReadText(root, path));
}
