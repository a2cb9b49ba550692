/*
 * Writes the drill attribute of the hole entities in a step from several sources of evidence: a
 * layer attribute, drill-report tools, IPC test points, and finally size and copper connection.
 * Value 2 stands for a via, 1 for a hole the tool list calls non-plated, 3 for one still
 * undecided, and 0 for the other settled holes. The attribute on the entity is the only state the
 * passes share, so a later pass sees and may overwrite what an earlier one wrote. The size pass
 * leaves 0, 1 and 2 alone, so it belongs after the others, as the fallback for whatever is still
 * open.
 */
#include "auditcore/drillmask/DrillAttributeRecognizer.h"

#include <string>
#include <vector>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/copper/ZrInvalidVia.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// On false, `kind` is left unwritten, so callers must test the result before reading it.
bool LayerKind(ZrLayerref* layer, int& kind) {
    ZrLayer* l = layer ? layer->GetLayer() : nullptr;
    _variant_t value;
    if (!l || !l->GetObjectAttribute() || !l->GetObjectAttribute()->GetValue("int_DrillLayer_Attri", value))
        return false;
    kind = value.GetInt32();
    return true;
}

// Copies the links of the layer's circular list into a vector, stopping when the walk is back at
// the head, which is not a shape itself. The layer must not be null; the shapes still belong to
// it.
std::vector<ZrGeoShape*> Shapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// Keeps only the low byte of each character, so plain ASCII names survive unchanged and others may
// not match.
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(static_cast<char>(c));
    return s;
}

}  // namespace

void DrillAttributeRecognizer::ApplyLayerAttribute() {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    for (ZrLayerref* drill : layers.vecDrill) {
        int kind;
        if (!LayerKind(drill, kind)) continue;
        // Layer kind 0 becomes 3, not a final value, so its holes stay open for the later passes.
        // Any kind other than 0, 1 or 3 gives -1 and leaves the holes as they were.
        const int value = kind == 1 ? 1 : kind == 0 ? 3 : kind == 3 ? 2 : -1;
        if (value < 0) continue;
        for (ZrEntity* e : drill->GetAllEntity()) e->SetDrillAttribute(value);
    }
}

void DrillAttributeRecognizer::ApplyHoleLayerInfo() {
    if (!step || !step->GetDrrParse() || step->GetDrrParse()->GetHoleLayers().empty()) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    const std::vector<HoleLayerInfo>& records = step->GetDrrParse()->GetHoleLayers();
    for (ZrLayerref* drill : layers.vecDrill) {
        if (!drill->GetLayer()) continue;
        const std::string name = Narrow(drill->GetLayer()->GetOldName());
        const HoleLayerInfo* record = nullptr;
        // The search does not stop at a match, so when several records list the same file the last
        // one wins. Among the tools below, the first match wins.
        for (const HoleLayerInfo& r : records)
            for (const std::string& f : r.files)
                if (f == name) record = &r;
        if (!record) continue;
        for (ZrEntity* e : drill->GetAllEntity()) {
            ZrSymbol* symbol = e->GetSymbol();
            if (!symbol) continue;
            const HoleInfo* tool = nullptr;
            for (const HoleInfo& t : record->tools)
                if (t.toolNumber == symbol->GetSymbolIndex()) {
                    tool = &t;
                    break;
                }
            if (!tool) continue;
            // The non-plated flag overrides any earlier value, while a plated tool leaves a
            // settled 0 or 2 alone.
            if (tool->nonPlated == 1) {
                e->SetDrillAttribute(1);
            } else if (e->GetDrillAttribute() != 0 && e->GetDrillAttribute() != 2) {
                // The 3 is written first because ClassifyByPastePad may return without deciding. A
                // hole marked 1 by its layer but plated by its tool thus ends as 0 or 2, or as 3
                // when no layer pair is available.
                e->SetDrillAttribute(3);
                ClassifyByPastePad(e, layers);
            }
        }
    }
}

void DrillAttributeRecognizer::ClassifyByPastePad(ZrEntity* hole) {
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    ClassifyByPastePad(hole, layers);
}

// Judges the hole by one board side only: the top if it has both layers, else the bottom. With
// neither pair complete the attribute stays untouched.
void DrillAttributeRecognizer::ClassifyByPastePad(ZrEntity* hole, const LayerAnalyze& layers) {
    ZrLayerref* paste = nullptr;
    ZrLayerref* marks = nullptr;
    if (layers.pTopPaste && layers.pGpt) {
        paste = layers.pTopPaste;
        marks = layers.pGpt;
    } else if (layers.pBotPaste && layers.pGpb) {
        paste = layers.pBotPaste;
        marks = layers.pGpb;
    } else {
        return;
    }
    paste->Update();
    marks->Update();
    const AcGePoint2d c = hole->GetBoundBox().Center();
    std::vector<ZrEntity*> onPaste, onMarks;
    paste->PointSearchEntity(c, 0.1, onPaste);
    marks->PointSearchEntity(c, 0.1, onMarks);
    // Only a hole with something on the marks layer and nothing on the paste layer gets 0. Paste
    // at the centre, or nothing on either layer, makes it 2.
    if (!onPaste.empty() || onMarks.empty())
        hole->SetDrillAttribute(2);
    else
        hole->SetDrillAttribute(0);
}

void DrillAttributeRecognizer::ApplyIpcNetlist() {
    ZrLayerref* points = step ? step->GetIPCDataLayerref() : nullptr;
    if (!points) return;
    points->NetExtract(kNetGap);
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    for (ZrLayerref* drill : layers.vecDrill) drill->NetExtract(kNetGap);
    for (ZrGeoShape* point : Shapes(points)) {
        ZrEntity* source = point->GetSourceEntity();
        Attribute* table = source ? source->GetObjectAttribute() : nullptr;
        _variant_t index;
        if (!table || !table->GetValue("ptr_entity_ipc", index)) continue;
        IPC_POINT_INFORMATION_EX record;
        if (!step->GetIPCInformationBy(index.GetInt32(), record)) continue;
        if (record.recordKind == 2) continue;  // surface-mount test point
        ZrGeoShape* hole = nullptr;
        for (ZrLayerref* drill : layers.vecDrill) {
            FindsamePostionVisitor visitor(point);
            drill->GeoSearchDiy(FindsamePostionVisitor::SearchBox(point), visitor);
            // The first drill layer with a hole at the point wins; later layers are not searched.
            if ((hole = visitor.GetFound()) != nullptr) break;
        }
        ZrEntity* entity = hole ? hole->GetSourceEntity() : nullptr;
        if (!entity) continue;
        // The tests run in order, so a record named VIA gives 2 whatever its access side. A record
        // meeting none of them leaves the attribute unchanged.
        if (record.refDes == "VIA")
            entity->SetDrillAttribute(2);
        else if (record.hasAccess && record.accessSide == 0)
            entity->SetDrillAttribute(0);
        else if (record.plated && !record.plated2)
            entity->SetDrillAttribute(1);
    }
}

void DrillAttributeRecognizer::ClassifyBySize() {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    std::unique_ptr<std::set<int>> trackNets;
    for (ZrLayerref* drill : layers.vecDrill) {
        drill->NetExtract(kNetGap);
        for (ZrGeoShape* shape : Shapes(drill)) {
            ZrEntity* e = shape->GetSourceEntity();
            if (!e || !e->GetSymbol()) continue;
            const int kind = e->GetDrillAttribute();
            // Settled holes are skipped; 3 and any other value go on to be classified.
            if (kind == 0 || kind == 1 || kind == 2) continue;
            if (e->GetSymbol()->GetSymbolType() != SYMBOL_CIRCLE) {
                e->SetDrillAttribute(0);
                continue;
            }
            const double d = e->GetSymbol()->GetBoundBox().Width();
            // A 0.3 circle becomes 2, a 0.8 one is decided by its copper connection, and one of
            // exactly 1.0 gets 0.
            if (d < 0.51)
                e->SetDrillAttribute(2);
            else if (d < 1.0)
                e->SetDrillAttribute(ClassifyByConnection(shape, layers, trackNets));
            else
                e->SetDrillAttribute(0);
        }
    }
}

int DrillAttributeRecognizer::ClassifyByConnection(ZrGeoShape* hole) {
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    std::unique_ptr<std::set<int>> trackNets;
    return ClassifyByConnection(hole, layers, trackNets);
}

// Collects the board net ids of the signal layers whose nets do not start with a flash or text.
// Only the first shape of each net is examined, and one without a source entity counts as track.
std::set<int> DrillAttributeRecognizer::TrackBoardNets(const LayerAnalyze& layers) {
    std::vector<ZrLayerref*> signals = layers.vecInnerSignal;
    if (layers.pTopSignal) signals.push_back(layers.pTopSignal);
    if (layers.pBotSignal) signals.push_back(layers.pBotSignal);
    std::set<int> ids;
    for (ZrLayerref* signal : signals) {
        signal->NetExtract(kNetGap);
        for (const auto& net : signal->GetNets()) {
            if (net.second.empty()) continue;
            ZrGeoShape* first = net.second.front();
            ZrEntity* source = first->GetSourceEntity();
            if (source && (source->GetEntityType() == ENTITY_FLASH || source->GetEntityType() == ENTITY_TEXT)) continue;
            ids.insert(first->GetBoardNetId());
        }
    }
    return ids;
}

int DrillAttributeRecognizer::ClassifyByConnection(ZrGeoShape* hole, const LayerAnalyze& layers,
                                                   std::unique_ptr<std::set<int>>& trackNets) {
    ZrEntity* entity = hole->GetSourceEntity();
    ZrInvalidVia masks;
    masks.pTopMask = layers.pTopMask;
    masks.pBotMask = layers.pBotMask;
    // A hole that fails the solder check is taken as a via before any net is looked up.
    if (!entity || !masks.checkIsSolder(entity)) return 2;
    // Holes are classified one after another on unchanged copper, so the
    // nets are walked once, not once per hole.
    if (!trackNets) trackNets = std::make_unique<std::set<int>>(TrackBoardNets(layers));
    return trackNets->count(hole->GetBoardNetId()) ? 0 : 1;
}
