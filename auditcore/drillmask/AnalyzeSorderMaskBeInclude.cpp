/*
 * Pairs mask openings with the copper feature of the same kind and size beneath them, keeps the
 * pairs that lie in copper and writes them to a JSON file. StartAnalyze takes the signal and mask
 * layers of both sides from LayerAnalyze and checks one side after the other. For an opening, a
 * visitor gathers from the signal layer both a matching feature and evidence of surrounding
 * copper; if the opening fails the copper test, the feature itself is tested. The visitor's answer
 * on copper is complete only once its search has ended. Results of both sides gather in m_results
 * before the single write.
 */
#include "auditcore/drillmask/AnalyzeSorderMaskBeInclude.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "auditcore/drillmask/CalculatRingTool.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kProbeMargin = 0.1;

// A shape without geometry is reported as a vertex, which keeps it out of the feature match in
// Access.
GeoType TypeOf(ZrGeoShape* s) { return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX; }

BoundBox Grown(BoundBox b, double d) {
    b.Extend(d);
    return b;
}

// to_chars ignores the locale, so the decimal sign is a point everywhere: 2.54 mm gives "0.10000".
std::string Inches(double mm) {
    char digits[64];
    auto r = std::to_chars(digits, digits + sizeof digits, mm / 25.4, std::chars_format::fixed, 5);
    return std::string(digits, r.ptr);
}

std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// Same kind and size: same entity type, matching symbol kinds (rectangles
// and their rounded variant count as one), the candidate inside the probe
// and the probe within the tolerance of the candidate.
bool KindAndSize(ZrEntity* probe, ZrEntity* candidate, double tolerance) {
    if (!probe || !candidate || probe->GetEntityType() != candidate->GetEntityType()) return false;
    const EntityType t = probe->GetEntityType();
    // Surfaces and texts skip the symbol comparison and are matched by entity type and box alone.
    if (t != ENTITY_SURFACE && t != ENTITY_TEXT) {
        ZrSymbol* a = probe->GetSymbol();
        ZrSymbol* b = candidate->GetSymbol();
        if (!a || !b) return false;
        const int ta = a->GetSymbolType();
        const int tb = b->GetSymbolType();
        if (!(ta == tb || (ta == 1 && tb == 6) || (ta == 6 && tb == 1))) return false;
    }
    // With a tolerance of 0.07874, a probe 1.0 wide accepts a centred candidate 0.9 wide (0.05
    // short on each side) but not one 0.8 wide (0.1 short).
    const BoundBox P = probe->GetBoundBox();
    const BoundBox C = candidate->GetBoundBox();
    return P.Contain(C) && Grown(C, tolerance).Contain(P);
}

}  // namespace

SorderMaskBeIncludeVisitor::SorderMaskBeIncludeVisitor(ZrGeoShape* probe)
    : m_probe(probe), m_box(probe->GetBoundBox()) {}

// A surface counts only if no edge of it was found crossing the probe. Surfaces and their edges
// may be visited in any order, so this can be decided only after the search.
bool SorderMaskBeIncludeVisitor::Included() const {
    if (m_included) return true;
    for (ZrGeoShape* s : m_containing)
        if (!m_crossing.count(s)) return true;
    return false;
}

// Returns true only when a single pad or stroke rings the probe. Surfaces and their edges just
// fill the two sets that Included compares later.
bool SorderMaskBeIncludeVisitor::InclusionTest(ZrGeoShape* s) {
    const GeoType t = TypeOf(s);
    if (t == GEO_SURFACE) {
        AcGePoint2d any;
        if (s->GetBoundBox().Contain(m_box) && m_probe->GetGeoRef()->GetAnyPoint(any) &&
            static_cast<ZrGeoSurface*>(s->GetGeoRef())->IsPointIn(any))
            m_containing.insert(s);
        else
            m_crossing.insert(s);
        return false;
    }
    if (t == GEO_VERTEX) {
        ZrGeoShape* parent = s->GetParentGeoShape();
        if (!parent || m_crossing.count(parent)) return false;
        AcGePoint2d a, b;
        // The box test rules out a surface with an edge lying within the probe's box, such as a
        // small cutout, whatever the distance says.
        if (m_box.Contain(s->GetBoundBox()) || s->GetGeoRef()->DistanceTo(m_probe->GetGeoRef(), a, b) < 1e-8)
            m_crossing.insert(parent);
        return false;
    }
    if (!s->GetBoundBox().Contain(m_box)) return false;
    // Surfaces have returned above, so the tool's layers, which its surface branch needs, can stay
    // unset here.
    CalculatRingTool tool;
    tool.searchLimit = 0.127;
    RingInfo info;
    return tool.CalculateRing(s, m_probe, info) == 0;
}

void SorderMaskBeIncludeVisitor::Access(void* item) {
    ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
    // In the second pass of CheckSorderMaskOpeningEX the probe is itself on the searched layer;
    // without the last test it would match or ring itself.
    if (IsInterrupt() || !MarkSearched(s) || s == m_probe) return;
    if (!m_included) m_included = InclusionTest(s);
    if (!m_matched && TypeOf(s) != GEO_VERTEX && m_box.Contain(s->GetBoundBox()) &&
        KindAndSize(m_probe->GetSourceEntity(), s->GetSourceEntity(), m_tolerance))
        m_matched = s;
}

// Returns -1 without touching an existing output file when the step is null or no pair was found.
int AnalyzeSorderMaskBeInclude::StartAnalyze() {
    m_results.clear();
    if (!m_step) return -1;
    LayerAnalyze layers;
    layers.pStep = m_step;
    layers.StartAnalyze();
    CheckSorderMaskOpeningEX(layers.pTopSignal, layers.pTopMask);
    CheckSorderMaskOpeningEX(layers.pBotSignal, layers.pBotMask);
    return SaveJsonData();
}

void AnalyzeSorderMaskBeInclude::CheckSorderMaskOpening(ZrLayerref* signal, ZrLayerref* mask) {
    if (!signal || !mask) return;
    signal->NetExtract(kNetGap);
    mask->NetExtract(kNetGap);
    Pairs pairs;
    for (ZrGeoShape* m : LayerShapes(mask)) {
        SorderMaskBeIncludeVisitor visitor(m);
        signal->GeoSearchDiy(Grown(m->GetBoundBox(), kProbeMargin), visitor);
        if (visitor.Matched() && visitor.Included()) pairs.emplace_back(m, visitor.Matched());
    }
    AddToJsonResult(signal, mask, pairs);
}

void AnalyzeSorderMaskBeInclude::CheckSorderMaskOpeningEX(ZrLayerref* signal, ZrLayerref* mask) {
    if (!signal || !mask) return;
    signal->NetExtract(kNetGap);
    mask->NetExtract(kNetGap);
    Pairs pairs;
    for (ZrGeoShape* m : LayerShapes(mask)) {
        ZrGeoShape* feature = nullptr;
        bool included = false;
        {
            SorderMaskBeIncludeVisitor visitor(m);
            signal->GeoSearchDiy(Grown(m->GetBoundBox(), kProbeMargin), visitor);
            feature = visitor.Matched();
            included = visitor.Included();
        }
        if (!feature) continue;
        // An opening may reach slightly past its feature, and so past the copper around it. The
        // pair still counts if the feature itself lies in copper.
        if (!included) {
            SorderMaskBeIncludeVisitor second(feature);
            signal->GeoSearchDiy(Grown(feature->GetBoundBox(), kProbeMargin), second);
            included = second.Included();
        }
        if (included) pairs.emplace_back(m, feature);
    }
    AddToJsonResult(signal, mask, pairs);
}

void AnalyzeSorderMaskBeInclude::AddToJsonResult(ZrLayerref* signal, ZrLayerref* mask, const Pairs& pairs) {
    for (const auto& p : pairs) {
        SorderMaskBeIncludeResult r;
        r.mask = TransformToJsonData(mask, p.first, true);
        r.signal = TransformToJsonData(signal, p.second, false);
        m_results.push_back(r);
    }
}

GENESIS_ENTITY_DATA AnalyzeSorderMaskBeInclude::TransformToJsonData(ZrLayerref* layer, ZrGeoShape* shape,
                                                                    bool isOpening) {
    GENESIS_ENTITY_DATA d;
    if (layer && layer->GetLayer()) d.layerName = ZrWStringToUTF8(layer->GetLayer()->GetName());
    // Centre and size come from the axis-parallel box, so a rotated shape reports its extents and
    // not its own sides.
    const BoundBox box = shape->GetBoundBox();
    d.centreX = Inches(box.Center().x);
    d.centreY = Inches(box.Center().y);
    ZrEntity* e = shape->GetSourceEntity();
    if (e && e->GetSymbol()) d.symbolName = ZrWStringToUTF8(e->GetSymbol()->GetName());
    if (isOpening) {
        d.kind = "surface";
    } else {
        const int t = e ? e->GetEntityType() : -1;
        // Whatever is neither a flash nor a surface becomes "line", including a shape without a
        // source entity.
        d.kind = t == ENTITY_FLASH ? "pad" : t == ENTITY_SURFACE ? "surface" : "line";
    }
    d.height = Inches(box.Height());
    d.width = Inches(box.Width());
    return d;
}

int AnalyzeSorderMaskBeInclude::SaveJsonData() {
    if (m_results.empty()) return -1;
    Json::Value root(Json::objectValue);
    Json::Value& list = root["result"];
    list = Json::Value(Json::arrayValue);
    // Only position and box size reach the file; layer, symbol and kind are available through
    // Results() alone.
    auto shape = [](const GENESIS_ENTITY_DATA& d) {
        Json::Value v(Json::objectValue);
        v["posx"] = d.centreX;
        v["posy"] = d.centreY;
        v["boxw"] = d.width;
        v["boxh"] = d.height;
        return v;
    };
    for (const SorderMaskBeIncludeResult& r : m_results) {
        Json::Value item(Json::objectValue);
        item[r.firstName] = shape(r.mask);
        item[r.secondName] = shape(r.signal);
        list.append(item);
    }
    const std::string text = JsonToText(root, JsonLayout::Styled);
    const std::filesystem::path path = std::filesystem::u8path(ZrWStringToUTF8(m_path.c_str()));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return 0;
}
