/*
 * Sorts the pads of a step into SMD and plug-in lists from its paste and solder-mask layers and
 * writes their counts and centres as JSON. StartAnalyze refreshes the layer cache and then makes
 * one pass for each paste or mask layer that is needed. A pass walks the nets of the layer,
 * filters them by board profile and merged outline, and hands the remaining shapes to a
 * classifier. The order of the passes matters, because earlier results decide whether a later pass
 * takes plug-in pads. The step must be set beforehand.
 */
#include "auditcore/bomsmt/SmtAnalyze.h"

#include "auditcore/copper/NpthCheck.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Gap (mm) of the layer and board net extraction of the joint count.
constexpr double kSmtNetGap = 0.000254;
// A net reaching outside the profile by no more than this on every side
// while enclosing it is a frame around the board; its pads are judged alone.
constexpr double kFrameMargin = 1.0;

BoundBox NetBox(const std::vector<ZrGeoShape*>& shapes) {
    BoundBox box;
    for (ZrGeoShape* shape : shapes) box.Combine(shape->GetBoundBox());
    return box;
}

bool IsSourceType(ZrGeoShape* shape, EntityType type) {
    ZrEntity* entity = shape->GetSourceEntity();
    return entity && entity->GetEntityType() == type;
}

// The net encloses the profile and stays within it grown by the frame margin.
bool IsBoardFrame(const BoundBox& net, const BoundBox& profile) {
    // With a profile from 0 to 100 on both axes, a net box from -0.5 to 100.5 is a frame and one
    // from -2 to 102 is not.
    BoundBox grown = profile;
    grown.Extend(kFrameMargin);
    return net.Contain(profile) && grown.Contain(net);
}

// Drops, in list order, every shape whose box lies inside the box of another
// shape still kept; of equal boxes the later one stays.
std::vector<ZrGeoShape*> DropContainedShapes(const std::vector<ZrGeoShape*>& net) {
    std::vector<BoundBox> boxes;
    boxes.reserve(net.size());
    for (ZrGeoShape* shape : net) boxes.push_back(shape->GetBoundBox());
    std::vector<bool> dropped(net.size(), false);
    // Ignoring containers already dropped is what saves one of several equal boxes: the second
    // drops the first, then finds no kept container itself.
    for (std::size_t i = 0; i < net.size(); ++i)
        for (std::size_t j = 0; j < net.size(); ++j)
            if (j != i && !dropped[j] && boxes[j].Contain(boxes[i])) {
                dropped[i] = true;
                break;
            }
    std::vector<ZrGeoShape*> kept;
    for (std::size_t i = 0; i < net.size(); ++i)
        if (!dropped[i]) kept.push_back(net[i]);
    return kept;
}

}  // namespace

void SmtAnalyze::ClearCache() {
    topPasteList.clear();
    botPasteList.clear();
    topPlugList.clear();
    botPlugList.clear();
    // A single layer already set, by the caller or an earlier run, stops the lookup for all five.
    // They must be null again before the layers of another step can be found.
    if (drillLayer || topPasteLayer || botPasteLayer || topMaskLayer || botMaskLayer) return;
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    std::size_t most = 0;
    for (ZrLayerref* drill : layers.vecDrill) {
        const std::size_t count = drill ? drill->GetAllEntity().size() : 0;
        // The drill layer with the most entities wins; on a tie the earlier one stays, and a null
        // or empty one is not chosen.
        if (count > most) {
            most = count;
            drillLayer = drill;
        }
    }
    topPasteLayer = layers.pTopPaste;
    botPasteLayer = layers.pBotPaste;
    topMaskLayer = layers.pTopMask;
    botMaskLayer = layers.pBotMask;
}

void SmtAnalyze::StartAnalyze() {
    if (!step) return;
    ClearCache();
    NpthCheck npth;
    npth.pStep = step;
    npth.StartAnalyze();
    const bool anyPaste = topPasteLayer || botPasteLayer;
    // If either side has paste, the mask passes take no SMD pads. Plug-in pads of both sides go to
    // topPlugList but come from one layer only: a bottom pass takes them only while the list is
    // empty, and a top mask first discards those found on paste.
    if (topPasteLayer) AnalyzeMaskLayer(topPasteLayer, topPasteList, topPlugList, true, true);
    if (botPasteLayer) AnalyzeMaskLayer(botPasteLayer, botPasteList, topPlugList, true, topPlugList.empty());
    if (topMaskLayer) {
        topPlugList.clear();
        AnalyzeMaskLayer(topMaskLayer, topPasteList, topPlugList, !anyPaste, true);
    }
    if (botMaskLayer) AnalyzeMaskLayer(botMaskLayer, botPasteList, topPlugList, !anyPaste, topPlugList.empty());
}

// The kind is judged from shape alone, while the record keeps recordShapes, which can be several
// shapes of the net. Kind 0 adds nothing.
void SmtAnalyze::ClassifyInto(ZrLayerref* layer, ZrGeoShape* shape, const std::vector<ZrGeoShape*>& recordShapes,
                              std::vector<SmtShpShow>& padList, std::vector<SmtShpShow>& plugList, bool takePads,
                              bool takePlugs) {
    if (!shape->GetSourceEntity()) return;
    const int kind = IsMaskPlugShp(layer, shape);
    if (kind == 2 && takePlugs) plugList.push_back({layer, recordShapes});
    if (kind == 1 && takePads) padList.push_back({layer, recordShapes});
}

void SmtAnalyze::AnalyzeMaskLayer(ZrLayerref* layer, std::vector<SmtShpShow>& padList,
                                  std::vector<SmtShpShow>& plugList, bool takePads, bool takePlugs) {
    // Spares the net extraction, for example on a bottom mask when paste exists and plug-in pads
    // were already found.
    if (!takePads && !takePlugs) return;
    step->ExtractBoardNet(kSmtNetGap);
    layer->NetExtract(kSmtNetGap);
    const BoundBox profile = step->GetProfBox();
    for (const auto& entry : layer->GetNets()) {
        const std::vector<ZrGeoShape*> net = entry.second;
        if (net.empty()) continue;
        if (profile.IsValid()) {
            const BoundBox box = NetBox(net);
            if (!profile.Contain(box)) {
                // A net outside or across the profile is skipped unless it is a frame. Of a frame
                // only the flashes are judged, each recorded by itself so that the frame does not
                // enter a pad's record.
                if (!IsBoardFrame(box, profile)) continue;
                for (ZrGeoShape* shape : net)
                    if (IsSourceType(shape, ENTITY_FLASH))
                        ClassifyInto(layer, shape, {shape}, padList, plugList, takePads, takePlugs);
                continue;
            }
        }
        if (net.size() == 1) {
            if (!IsSourceType(net.front(), ENTITY_ARC))
                ClassifyInto(layer, net.front(), net, padList, plugList, takePads, takePlugs);
            continue;
        }
        std::vector<ZrGeoShape*> copy = net;
        // The outline check needs the whole net, so contained shapes are dropped only afterwards.
        // Arcs that remain are not judged but stay in the recorded shapes.
        if (!CheckMaskNetVaild(copy)) continue;
        const std::vector<ZrGeoShape*> kept = DropContainedShapes(copy);
        for (ZrGeoShape* shape : kept)
            if (!IsSourceType(shape, ENTITY_ARC)) ClassifyInto(layer, shape, kept, padList, plugList, takePads, takePlugs);
    }
}

// Judges a net as a whole through IsPlugPad, so apart from frames it adds at most one record per
// net, where AnalyzeMaskLayer judges shape by shape. A null step is accepted.
void SmtAnalyze::AnalyzePasteLayer(ZrLayerref* layer, std::vector<SmtShpShow>& padList,
                                   std::vector<SmtShpShow>& plugList) {
    layer->NetExtract(kSmtNetGap);
    const BoundBox profile = step ? step->GetProfBox() : BoundBox();
    const auto judge = [&](std::vector<ZrGeoShape*>& shapes) {
        const int kind = IsPlugPad(shapes);
        if (kind == 1) padList.push_back({layer, shapes});
        if (kind == 2) plugList.push_back({layer, shapes});
    };
    for (const auto& entry : layer->GetNets()) {
        std::vector<ZrGeoShape*> net = entry.second;
        if (net.empty()) continue;
        if (profile.IsValid()) {
            const BoundBox box = NetBox(net);
            if (!profile.Contain(box)) {
                if (!IsBoardFrame(box, profile)) continue;
                for (ZrGeoShape* shape : net) {
                    if (!IsSourceType(shape, ENTITY_FLASH)) continue;
                    std::vector<ZrGeoShape*> one{shape};
                    judge(one);
                }
                continue;
            }
        }
        if (net.size() < 2 || CheckMaskNetVaild(net)) judge(net);
    }
}

// Merges the surfaces of the net and accepts it when the last resulting region is a surface with
// exactly one loop. A ring, having an outer and an inner loop, fails, and so does a net without
// any shape that converts to a surface.
bool SmtAnalyze::CheckMaskNetVaild(std::vector<ZrGeoShape*>& net) {
    std::vector<ZrGeoShape*> wrapped;
    for (ZrGeoShape* shape : net) {
        ZrGeo* geo = shape->GetGeoRef();
        if (ZrGeoSurface* surface = geo ? geo->TransToSurface() : nullptr) wrapped.push_back(ZrGeoShape::Create(surface));
    }
    std::vector<ZrGeoShape*> regions;
    if (wrapped.size() > 1) Contourize(wrapped, regions);
    const std::vector<ZrGeoShape*>& result = wrapped.size() == 1 ? wrapped : regions;
    bool valid = false;
    if (!result.empty()) {
        ZrGeo* last = result.back()->GetGeoRef();
        valid = last && last->GetGeoType() == GEO_SURFACE && static_cast<ZrGeoSurface*>(last)->GetLoopCount() == 1;
    }
    // These are temporaries of this check, and last points into them, so they are released only
    // once valid is known.
    for (ZrGeoShape* shape : wrapped) shape->Release();
    for (ZrGeoShape* shape : regions) shape->Release();
    return valid;
}

// The position is the centre of the box around all shapes of a record: x spans of 1 to 2 and 3 to
// 5 give "3.000". An empty list yields count 0 and no "array" member.
Json::Value SmtAnalyze::SaveJsonData(std::vector<SmtShpShow>& list) {
    Json::Value value(Json::objectValue);
    value["count"] = Json::Value(static_cast<Json::UInt>(list.size()));
    if (list.empty()) return value;
    Json::Value array(Json::arrayValue);
    for (const SmtShpShow& record : list) {
        Json::Value item(Json::objectValue);
        const ZrLayer* layer = record.layerref ? record.layerref->GetLayer() : nullptr;
        item["layer"] = WideToJsonText(layer ? std::wstring(layer->GetName()) : std::wstring());
        const AcGePoint2d centre = NetBox(record.shapes).Center();
        Json::Value pos(Json::objectValue);
        // "%.3f" without the locale into a growing text: no coordinate is cut.
        pos["x"] = DoubleToString(centre.x, 3);
        pos["y"] = DoubleToString(centre.y, 3);
        item["pos"] = pos;
        array.append(item);
    }
    value["array"] = array;
    return value;
}

// After StartAnalyze "BotPlug" has count 0, because its passes put the plug-in pads of both sides
// into topPlugList.
void SmtAnalyze::SaveJsonResult(Json::Value& root) {
    root["TopPaste"] = SaveJsonData(topPasteList);
    root["BotPaste"] = SaveJsonData(botPasteList);
    root["TopPlug"] = SaveJsonData(topPlugList);
    root["BotPlug"] = SaveJsonData(botPlugList);
}
