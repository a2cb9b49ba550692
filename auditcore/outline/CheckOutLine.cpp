/*
 * Strokes of the outline layer are grouped into nets, and each net is walked depth first by touch,
 * which yields chains with a free end and pairs of strokes where a loop closes. Loops of nets
 * other than the board net are rebuilt from the parent links and tried against the slot tool.
 * StartAnalyze runs this and turns both lists into result records. The walk keeps its state in two
 * flags on the shapes themselves, the first for strokes already queued and the second for strokes
 * on a loop, so they are cleared before and after each walk.
 */
#include "auditcore/outline/CheckOutLine.h"

#include <algorithm>
#include <cmath>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/ProfileLoop.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

namespace {

const wchar_t* const kUnnecessaryKey = L"UnnecessaryGko(多余GKO)";
const wchar_t* const kInvalidSlotKey = L"InvalidSlotPath(无效槽路径)";

bool IsStroke(ZrGeoShape* s) {
    ZrGeo* g = s ? s->GetGeoRef() : nullptr;
    return g && (g->GetGeoType() == GEO_SEG || g->GetGeoType() == GEO_ARC);
}

// Collects the strokes of one net that touch a shape.
class TouchLineVisitor : public ZrGeoShapeVisitor {
public:
    TouchLineVisitor(ZrGeoShape* shape, ZrGeoShape* parent, std::vector<ZrGeoShape*>* kept)
        : m_shape(shape), m_parent(parent), m_kept(kept), m_box(shape->GetBoundBox()) {}
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(s)) return;
        if (!IsStroke(s) || s == m_shape || s == m_parent) return;
        if (s->GetNetId() != m_shape->GetNetId()) return;
        if (!m_box.IsOverLap(s->GetBoundBox())) return;
        if (m_shape->DistanceTo(s) < 1e-8) m_kept->push_back(s);
    }

private:
    ZrGeoShape* m_shape;
    ZrGeoShape* m_parent;
    std::vector<ZrGeoShape*>* m_kept;
    BoundBox m_box;
};

void ClearShapeFlags(const std::vector<ZrGeoShape*>& net) {
    for (ZrGeoShape* s : net) {
        s->SetFlaged(false);
        s->SetFlaged2(false);
    }
}

ZrGeoShape* GetFirstLine(const std::vector<ZrGeoShape*>& net) {
    for (ZrGeoShape* s : net)
        if (IsStroke(s)) return s;
    return nullptr;
}

// Whether both ends of a stroke meet the net: a full circle, or a stroke
// whose two ends touch other strokes of the net, has no free end and so
// cannot be a dangling end.
bool HasFreeEnd(ZrGeoShape* shape, const std::vector<ZrGeoShape*>& net) {
    ZrGeo* geo = shape->GetGeoRef();
    AcGePoint2d ends[2];
    double h = 0.0;
    if (geo->GetGeoType() == GEO_SEG) {
        ZrGeoSeg* g = static_cast<ZrGeoSeg*>(geo);
        ends[0] = g->GetStartPoint();
        ends[1] = g->GetEndPoint();
        h = g->GetHalfWidth();
    } else {
        ZrGeoArc* g = static_cast<ZrGeoArc*>(geo);
        if (g->IsCircle()) return false;
        ends[0] = g->GetStartPoint();
        ends[1] = g->GetEndPoint();
        h = g->GetWidthHalf();
    }
    for (const AcGePoint2d& p : ends) {
        bool met = false;
        for (ZrGeoShape* o : net) {
            if (o == shape || !IsStroke(o)) continue;
            AcGePoint2d nearest;
            // An end is met when another stroke comes within this stroke's own half width of it,
            // so wide strokes may overlap without sharing an end point.
            if (o->GetGeoRef()->DistanceToPoint(p, nearest) <= h + 1e-8) {
                met = true;
                break;
            }
        }
        if (!met) return true;
    }
    return false;
}

ZrGeoShape* ParentOf(const std::map<ZrGeoShape*, ZrGeoShape*>& parents, ZrGeoShape* s) {
    auto it = parents.find(s);
    return it == parents.end() ? nullptr : it->second;
}

}  // namespace

CheckOutLine::~CheckOutLine() { ClearResults(); }

void CheckOutLine::ClearResults() {
    for (auto& entry : showResults)
        for (ResultBase* r : entry.second)
            if (r) r->Release();
    showResults.clear();
}

void CheckOutLine::StartAnalyze() {
    unnecessaryPaths.clear();
    invalidSlotPaths.clear();
    checkMessage.clear();
    ClearResults();
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyzeGc();
    if (layers.pOutline) AnalyzeGkoInvalidPath(layers.pOutline, unnecessaryPaths, invalidSlotPaths);
    GetShowResult();
}

bool CheckOutLine::AnalyzeGkoInvalidPath(ZrLayerref* outline, std::vector<std::list<ZrGeoShape*>>& dangling,
                                         std::vector<std::vector<ZrGeoShape*>>& invalidSlots) {
    if (!outline) return false;
    outline->NetExtract(0.000254);
    const auto& nets = outline->GetNets();
    if (nets.empty()) return false;

    // The board outline net: the largest box, the first of equal ones.
    int boardNet = nets.begin()->first;
    double bestArea = -1.0;
    for (const auto& net : nets) {
        BoundBox box;
        for (ZrGeoShape* s : net.second) box.Combine(s->GetBoundBox());
        const double area = box.IsValid() ? box.Area() : 0.0;
        // A later net must be larger by at least 1e-8 to win, so of areas 50, 80 and 80 the second
        // net is kept. The negative start value lets the first net in even with area 0.
        if (bestArea < 0 || area - bestArea >= 1e-8) {
            bestArea = area;
            boardNet = net.first;
        }
    }
    // The list may already hold chains from the caller, so the answer is judged by growth rather
    // than by emptiness.
    const std::size_t before = dangling.size();
    for (const auto& net : nets) {
        ParentMap parents;
        LoopPairs loops;
        const int r = AnalyzeGkoByTheSameNetIDVec(outline, net.second, parents, loops, dangling);
        // A net without strokes gives -1 and is passed over. Loops in the board net are not tested
        // as slots.
        if (r == 0 && !loops.empty() && net.first != boardNet) GetInValidSlotPath(parents, loops, invalidSlots);
    }
    return dangling.size() == before;
}

void CheckOutLine::SelectTouchGeoshp(ZrLayerref* layer, ZrGeoShape* shape, ZrGeoShape* parent,
                                     std::vector<ZrGeoShape*>& fresh, std::vector<ZrGeoShape*>& reached) {
    std::vector<ZrGeoShape*> kept;
    {
        TouchLineVisitor visitor(shape, parent, &kept);
        layer->GeoSearchDiy(shape->GetBoundBox(), visitor);
    }
    for (ZrGeoShape* s : kept) {
        // A flagged stroke is already in the tree, visited or still waiting on the stack. Touching
        // it other than through the parent closes a loop, so both strokes get the second flag.
        if (s->IsFlaged()) {
            reached.push_back(s);
            s->SetFlaged2(true);
            shape->SetFlaged2(true);
        } else {
            fresh.push_back(s);
        }
    }
}

int CheckOutLine::AnalyzeGkoByTheSameNetIDVec(ZrLayerref* layer, const std::vector<ZrGeoShape*>& net,
                                              ParentMap& parents, LoopPairs& loops,
                                              std::vector<std::list<ZrGeoShape*>>& dangling) {
    ZrGeoShape* start = GetFirstLine(net);
    if (!start) return -1;
    ClearShapeFlags(net);
    std::vector<ZrGeoShape*> stack{start};
    start->SetFlaged(true);
    parents[start] = nullptr;
    std::set<ZrGeoShape*> branches;
    std::list<ZrGeoShape*> initial;
    bool initialOpen = true;

    while (!stack.empty()) {
        ZrGeoShape* shape = stack.back();
        stack.pop_back();
        ZrGeoShape* parent = ParentOf(parents, shape);
        std::vector<ZrGeoShape*> fresh, reached;
        SelectTouchGeoshp(layer, shape, parent, fresh, reached);
        bool chainCase = true;
        if (fresh.empty()) {
            // No new stroke leads on from here. The second flag means that this stroke closes a
            // loop; the pair is stored once, although it can turn up again from its other end.
            if (shape->IsFlaged2()) {
                for (ZrGeoShape* r : reached) {
                    if (r == parent) continue;
                    bool known = false;
                    for (const auto& p : loops)
                        if ((p.first == shape && p.second == r) || (p.first == r && p.second == shape)) known = true;
                    if (!known) loops.emplace_back(shape, r);
                }
                // The mark climbs to the nearest branch and includes it. If it reaches the start,
                // each later stroke that still leads on counts as a branch.
                for (ZrGeoShape* a = parent; a; a = ParentOf(parents, a)) {
                    a->SetFlaged2(true);
                    if (branches.count(a)) break;
                }
            } else if (!HasFreeEnd(shape, net)) {
                // A loop of one or two strokes closes on the parent.
                if (parent) loops.emplace_back(shape, parent);
                for (ZrGeoShape* a = parent; a; a = ParentOf(parents, a)) {
                    a->SetFlaged2(true);
                    if (branches.count(a)) break;
                }
            } else {
                std::list<ZrGeoShape*> chain;
                // The chain runs from the free end back to the last branch, which is left out. For
                // A, B and C in a row with no branch it is C, B, A.
                for (ZrGeoShape* a = shape; a && !branches.count(a); a = ParentOf(parents, a)) chain.push_back(a);
                if (!chain.empty()) dangling.push_back(chain);
            }
        } else if (!(fresh.size() == 1 && !start->IsFlaged2())) {
            chainCase = false;
            // The strokes from the start up to the first branch are a dangling chain of their own:
            // if A touches only B, and B leads to C where two ways open, A and B are reported.
            // When the start itself branches, the list is empty and nothing is added.
            if (initialOpen) {
                initialOpen = false;
                if (!initial.empty()) dangling.push_back(initial);
            }
            branches.insert(shape);
        }
        if (chainCase && initialOpen) initial.push_back(shape);
        for (ZrGeoShape* s : fresh) {
            parents[s] = shape;
            // Flagging at push time keeps a stroke from being pushed twice, so each has one parent
            // and the links form a tree.
            s->SetFlaged(true);
            stack.push_back(s);
        }
    }
    ClearShapeFlags(net);
    return 0;
}

void CheckOutLine::GetInValidSlotPath(const ParentMap& parents, const LoopPairs& loops,
                                      std::vector<std::vector<ZrGeoShape*>>& invalid) {
    for (const auto& pair : loops) {
        std::vector<ZrGeoShape*> loop;
        ZrGeoShape* bParent = ParentOf(parents, pair.second);
        ZrGeoShape* cur = pair.first;
        // Each step moves one shape up the tree, so the walk ends within the
        // size of the parent map.
        for (std::size_t guard = 0; cur && guard <= parents.size(); ++guard) {
            loop.push_back(cur);
            ZrGeoShape* p = ParentOf(parents, cur);
            // The walk stops below the parent of the other stroke and adds both. Example: from A
            // the walk queues B and F, follows F, E, D, C, and C touches B. The pair is (C, B),
            // the parent of B is A, and the loop becomes C, D, E, F, A, B.
            if (p && p == bParent) {
                loop.push_back(p);
                loop.push_back(pair.second);
                break;
            }
            if (!parents.count(cur) || !p) break;
            cur = p;
        }
        if (!IsSurroundLoopValid(loop, slotToolWidth)) invalid.push_back(loop);
    }
}

bool CheckOutLine::IsSurroundLoopValid(std::vector<ZrGeoShape*>& shapes, double width) {
    std::vector<AcGePoint2d> traced;
    // A loop that cannot be traced counts as valid, so it is not reported.
    if (!CallProfileInterface(shapes, traced) || traced.size() < 3) return true;
    std::vector<std::vector<AcGePoint2d>> shrunk, restored;
    ClosedPolygonOffset(traced, -width / 2, kJoinSquare, shrunk);
    // With the default width of 0.8 the loop shrinks by 0.4 on each side. A slot 0.7 wide
    // vanishes, and one with a narrow neck falls into two parts; both give a count other than 1.
    if (shrunk.size() != 1) return false;
    ClosedPolygonOffset(shrunk[0], width / 2, kJoinSquare, restored);
    if (restored.size() != 1) return false;
    const double area = PolygonArea(traced);
    if (area < 1e-8) return false;
    // Parts too narrow for the tool do not grow back. From an area of 10, a restored 9.6 is off by
    // 0.04 and passes, while 9.4 is off by 0.06 and fails.
    return std::fabs(1.0 - PolygonArea(restored[0]) / area) <= 0.05 + 1e-8;
}

void CheckOutLine::GetShowResult() {
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyzeGc();
    ClearResults();
    std::vector<ZrLayerref*> layerList;
    if (layers.pOutline) layerList.push_back(layers.pOutline);
    std::vector<ResultBase*> danglingRecords, slotRecords;
    auto entitiesOf = [](auto& shapes) {
        std::vector<ZrEntity*> out;
        for (ZrGeoShape* s : shapes)
            if (s->GetSourceEntity()) out.push_back(s->GetSourceEntity());
        return out;
    };
    for (auto& chain : unnecessaryPaths)
        if (ResultBase* r = TransToResultShowEntities(layerList, entitiesOf(chain))) danglingRecords.push_back(r);
    for (auto& loop : invalidSlotPaths)
        if (ResultBase* r = TransToResultShowEntities(layerList, entitiesOf(loop))) slotRecords.push_back(r);
    // Both keys are set even when there are no records. The map now owns the records, and
    // ClearResults releases them.
    showResults[kUnnecessaryKey] = danglingRecords;
    showResults[kInvalidSlotKey] = slotRecords;
    if (!unnecessaryPaths.empty()) checkMessage += L"多余线段;\r\n";
    if (!invalidSlotPaths.empty()) checkMessage += L"无效内槽;\r\n";
}
