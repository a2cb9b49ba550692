/*
 * Pairs the two layer lists by index and, for each pair, looks up every positive pad of the source
 * on the target through a search visitor. The net ids of a matched pad go into four maps, source
 * to target and back, by layer net and by board net. A key that has collected two or more values
 * marks a split: forwards it suggests an open, backwards a short. The board maps decide whether a
 * direction is examined at all, the layer maps then supply the findings. The layers, the profile
 * and bDetail must be set before StartAnalyze.
 */
#include "auditcore/copper/NetAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

bool Same(const AcGePoint2d& a, const AcGePoint2d& b) {
    return std::fabs(a.x - b.x) <= 1e-8 && std::fabs(a.y - b.y) <= 1e-8;
}

bool IsPadSurface(ZrEntity* e) {
    return e->GetEntityType() == ENTITY_SURFACE && static_cast<ZrSurface*>(e)->IsLine2Pad();
}

// Cuts the name at its last caret, so "a^b^c" becomes "a^b"; a name without one is kept whole, and
// a null symbol gives an empty name.
std::wstring BaseName(ZrSymbol* symbol) {
    std::wstring name = symbol ? symbol->GetName() : L"";
    const std::size_t cut = name.rfind(L'^');
    return cut == std::wstring::npos ? name : name.substr(0, cut);
}

// Without a profile each point counts as inside.
bool Inside(ZrGeoLoop* profile, const AcGePoint2d& p) {
    return !profile || profile->IsPointIn(p);
}

// The derived shape of the largest box area (the first of equals).
ZrGeoShape* LargestShape(ZrEntity* e) {
    ZrGeoShape* best = nullptr;
    // Starting below zero lets a shape with an invalid box, counted as area 0, still be chosen;
    // null comes back only when there are no derived shapes.
    double most = -1;
    for (ZrGeoShape* s : e->GetDerivedShapes()) {
        const BoundBox b = s->GetBoundBox();
        const double area = b.IsValid() ? b.Area() : 0;
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best;
}

// Finds the counterpart of a source pad on the target layer.
class EditStepEntityVisitor : public ZrEntityVisitor {
public:
    EditStepEntityVisitor(ZrEntity* source, ZrGeoLoop* profile) : m_profile(profile) {
        m_box = source->GetBoundBox();
        if (source->GetEntityType() == ENTITY_FLASH) {
            m_flash = true;
            m_position = static_cast<ZrFlash*>(source)->GetPosition();
            m_angle = static_cast<ZrFlash*>(source)->GetAngle();
            // A flash without a symbol is compared as a circle.
            m_symbolType = source->GetSymbol() ? source->GetSymbol()->GetSymbolType() : SYMBOL_CIRCLE;
            m_baseName = BaseName(source->GetSymbol());
        } else {
            // With m_flash left false, Access skips the symbol and angle tests, so a surface pad
            // can match any flash at its centre whose box passes the size test.
            m_position = source->GetCenterPoint();
        }
    }

    void Access(void* item) override {
        ZrEntity* e = static_cast<ZrEntity*>(item);
        // The first entity accepted settles the result; later candidates are ignored.
        if (m_found || !MarkSearched(e) || !e->IsPositive()) return;
        const bool flash = e->GetEntityType() == ENTITY_FLASH;
        if (flash) {
            ZrFlash* f = static_cast<ZrFlash*>(e);
            if (!Same(f->GetPosition(), m_position)) return;
            if (m_flash) {
                ZrSymbol* symbol = f->GetSymbol();
                if (!symbol || symbol->GetSymbolType() != m_symbolType) return;
                if (std::fabs(f->GetAngle() - m_angle) > 1e-8) return;
                // User-made symbols must also agree in name up to the last caret, so a differing
                // suffix does not prevent a match. Other symbol types are told apart by type and
                // box.
                if ((m_symbolType == SYMBOL_DIY || m_symbolType == SYMBOL_USER) && BaseName(symbol) != m_baseName)
                    return;
            }
        } else if (IsPadSurface(e)) {
            if (!Same(e->GetCenterPoint(), m_position)) return;
        } else {
            return;
        }
        const BoundBox box = e->GetBoundBox();
        const double dw = m_box.Width() - box.Width();
        const double dh = m_box.Height() - box.Height();
        // Allows a pad that grew or shrank evenly: 1.0 x 1.0 against 1.2 x 1.2 changes by 0.2 both
        // ways and passes, while 1.2 x 1.0 changes by 0.2 and 0 and is rejected.
        if (std::fabs(std::fabs(dh) - std::fabs(dw)) >= 0.1) return;
        ZrGeoShape* chosen = nullptr;
        AcGePoint2d point;
        if (flash) {
            ZrGeoShape* s = LargestShape(e);
            if (s && s->GetGeoRef() && s->GetGeoRef()->GetAnyPoint(point) && Inside(m_profile, point)) chosen = s;
        } else {
            // A surface may have several derived shapes; the first with a point inside the profile
            // supplies the nets.
            for (ZrGeoShape* s : e->GetDerivedShapes())
                if (s->GetGeoRef() && s->GetGeoRef()->GetAnyPoint(point) && Inside(m_profile, point)) {
                    chosen = s;
                    break;
                }
        }
        // m_found stays false here, so another entity at the same place can still match.
        if (!chosen) return;
        m_found = true;
        m_layerNet = chosen->GetNetId();
        m_boardNet = chosen->GetBoardNetId();
    }

    bool IsInterrupt() override { return m_found; }
    bool Found() const { return m_found; }
    int LayerNet() const { return m_layerNet; }
    int BoardNet() const { return m_boardNet; }

private:
    ZrGeoLoop* m_profile;
    BoundBox m_box;
    bool m_flash = false;
    AcGePoint2d m_position;
    double m_angle = 0;
    SymbolType m_symbolType = SYMBOL_CIRCLE;
    std::wstring m_baseName;
    bool m_found = false;
    int m_layerNet = 0;
    int m_boardNet = 0;
};

// Keeps values distinct, so that the list size counts different nets, and in order of first sight,
// which decides the net that mapOpen reports.
void AddOnce(std::map<int, std::vector<int>>& map, int key, int value) {
    std::vector<int>& list = map[key];
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

bool AnySplit(const std::map<int, std::vector<int>>& map) {
    for (const auto& entry : map)
        if (entry.second.size() >= 2) return true;
    return false;
}

}  // namespace

void NetAnalyzer::SetParam(const std::vector<ZrLayerref*>& sources, const std::vector<ZrLayerref*>& targets) {
    vecSource = sources;
    vecTarget = targets;
}

// Writes the two ids only on success; a false result leaves them untouched.
bool NetAnalyzer::GetEntId(ZrEntity* entity, int& boardNet, int& layerNet) {
    ZrGeoShape* s = LargestShape(entity);
    AcGePoint2d point;
    if (!s || !s->GetGeoRef() || !s->GetGeoRef()->GetAnyPoint(point) || !Inside(pProfile, point)) return false;
    boardNet = s->GetBoardNetId();
    layerNet = s->GetNetId();
    return true;
}

// The first shape of a net speaks for its board net. Nets 4 and 9 with board ids 2 and 2 give
// true, with 2 and 3 false. A net that is missing or has no shapes also gives false, so the split
// is reported.
bool NetAnalyzer::IsSameBoardId(ZrLayerref* layer, const std::vector<int>& nets) {
    const auto& all = layer->GetNets();
    int board = 0;
    bool first = true;
    for (int net : nets) {
        auto it = all.find(net);
        if (it == all.end() || it->second.empty()) return false;
        const int id = it->second.front()->GetBoardNetId();
        if (!first && id != board) return false;
        board = id;
        first = false;
    }
    return true;
}

BoundBox NetAnalyzer::GetNetIdBox(ZrLayerref* layer, int net) {
    BoundBox box;
    auto it = layer->GetNets().find(net);
    if (it != layer->GetNets().end())
        for (ZrGeoShape* s : it->second) box.Combine(s->GetBoundBox());
    return box;
}

// Takes the target from m_pCurTarget, which AnalyzePair must have set. The box layer must be the
// one that the listed nets belong to.
NetAnalyzer::Detail NetAnalyzer::MakeDetail(ZrLayerref* boxLayer, ZrLayerref* source, int net,
                                            const std::vector<int>& nets) {
    Detail d;
    d.pTarget = m_pCurTarget;
    d.pSource = source;
    d.nNetId = net;
    for (int id : nets) d.vecNet.emplace_back(GetNetIdBox(boxLayer, id), id);
    // Invalid boxes count as area 0 and come first; equal areas keep their order.
    std::stable_sort(d.vecNet.begin(), d.vecNet.end(), [](const auto& a, const auto& b) {
        return (a.first.IsValid() ? a.first.Area() : 0) < (b.first.IsValid() ? b.first.Area() : 0);
    });
    return d;
}

void NetAnalyzer::StartAnalyze() {
    mapOpen.clear();
    mapShort.clear();
    mapUnmatchedPad.clear();
    mapOpenDetail.clear();
    mapShortDetail.clear();
    // Surplus layers of the longer list have no partner and are not compared.
    const std::size_t n = std::min(vecSource.size(), vecTarget.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!vecSource[i] || !vecTarget[i]) continue;
        if (!AnalyzePair(vecSource[i], vecTarget[i])) return;
    }
}

bool NetAnalyzer::AnalyzePair(ZrLayerref* source, ZrLayerref* target) {
    // Net ids have meaning only within one pair, so nothing may carry over from the previous one.
    m_srcToTgtBoard.clear();
    m_tgtToSrcBoard.clear();
    m_srcToTgtLayer.clear();
    m_tgtToSrcLayer.clear();
    m_pCurTarget = target;
    for (ZrEntity* e : source->GetAllEntity()) {
        if (e->GetDerivedShapes().empty() || !e->IsPositive()) continue;
        if (e->GetEntityType() != ENTITY_FLASH && !IsPadSurface(e)) continue;
        int tgtBoard = 0, tgtLayer = 0;
        bool found = false;
        {
            // A new visitor is needed for each pad because its found state is never reset.
            EditStepEntityVisitor visitor(e, pProfile);
            target->EntitySearchDiy(e->GetBoundBox(), visitor);
            found = visitor.Found();
            tgtBoard = visitor.BoardNet();
            tgtLayer = visitor.LayerNet();
        }
        if (!found) {
            // Filed under the source layer, whereas opens and shorts are filed under the target.
            mapUnmatchedPad[source].push_back(e);
            continue;
        }
        int srcBoard = 0, srcLayer = 0;
        if (!GetEntId(e, srcBoard, srcLayer)) continue;
        AddOnce(m_srcToTgtBoard, srcBoard, tgtBoard);
        AddOnce(m_tgtToSrcBoard, tgtBoard, srcBoard);
        AddOnce(m_srcToTgtLayer, srcLayer, tgtLayer);
        AddOnce(m_tgtToSrcLayer, tgtLayer, srcLayer);
    }
    if (AnySplit(m_srcToTgtBoard)) {
        for (const auto& entry : m_srcToTgtLayer) {
            // Target nets separate on this layer may still be joined through other layers; a
            // shared board net id shows that, and it is no open.
            if (entry.second.size() < 2 || IsSameBoardId(target, entry.second)) continue;
            mapOpen[target].push_back(entry.second.front());
            // Without details one finding is enough: the run ends here, before the shorts of this
            // pair or any later pair are examined.
            if (!bDetail) return false;
            mapOpenDetail[target].push_back(MakeDetail(target, source, entry.first, entry.second));
        }
    }
    if (AnySplit(m_tgtToSrcBoard)) {
        for (const auto& entry : m_tgtToSrcLayer) {
            if (entry.second.size() < 2 || IsSameBoardId(source, entry.second)) continue;
            mapShort[target].push_back(entry.first);
            if (!bDetail) return false;
            // The key is a target net but the listed nets are source nets, so their boxes are
            // measured on the source.
            mapShortDetail[target].push_back(MakeDetail(source, source, entry.first, entry.second));
        }
    }
    return true;
}
