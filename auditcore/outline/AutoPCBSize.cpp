#include "auditcore/outline/AutoPCBSize.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/ProfileLoop.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kSignalGap = 0.000254;
constexpr double kOutlineGap = 0.126746;

struct NetBox {
    int netId;
    BoundBox box;
};

// Boxes and pad marks of the reference layer's entities, taken once per
// analysis and shared by every net tested against them.
struct ReferenceEntities {
    bool present = false;
    std::vector<BoundBox> boxes;
    std::vector<char> pad;
};

ReferenceEntities LoadReference(const LayerAnalyze& layers) {
    ReferenceEntities ref;
    ZrLayerref* layer = layers.pTopSignal   ? layers.pTopSignal
                        : layers.pBotSignal ? layers.pBotSignal
                        : layers.pTopMask   ? layers.pTopMask
                                            : layers.pBotMask;
    if (!layer) return ref;
    ref.present = true;
    for (ZrEntity* e : layer->GetAllEntity()) {
        ref.boxes.push_back(e->GetBoundBox());
        const EntityType t = e->GetEntityType();
        ref.pad.push_back(t == ENTITY_FLASH || t == ENTITY_SURFACE);
    }
    return ref;
}

// Whether the net's box covers most of the reference layer's features.
bool BoardNetTest(const ReferenceEntities& ref, const BoundBox& net) {
    if (!ref.present) return true;
    std::size_t inside = 0, outside = 0, padIn = 0, padOut = 0;
    for (std::size_t i = 0; i < ref.boxes.size(); ++i) {
        const BoundBox& e = ref.boxes[i];
        const bool out = net.minx > e.maxx || e.minx > net.maxx || net.miny > e.maxy || e.miny > net.maxy;
        (out ? outside : inside)++;
        if (ref.pad[i]) (out ? padOut : padIn)++;
    }
    const double all = static_cast<double>(inside + outside);
    const double pads = static_cast<double>(padIn + padOut);
    if (padOut > 10 && padOut > 0.6 * pads) return false;
    return inside > 0.6 * all || padIn > 0.6 * pads;
}

// What a loop must hold for it to be the board inside a frame: the
// reference layer's pads, all but a few isolated marks (fiducials, tooling
// pads no larger than kMarkSize) and a small share of strays. Strokes are
// not counted: film labels and drawings are often drawn on the copper
// outside the board.
constexpr double kMarkSize = 5.0;
constexpr std::size_t kMaxMarks = 8;
constexpr double kStrayShare = 0.01;
// How far a feature may stick out of a loop's box and still count as held.
constexpr double kHoldSlack = 0.01;

bool Encloses(const BoundBox& outer, const BoundBox& inner) {
    return outer.minx < inner.minx && outer.miny < inner.miny && inner.maxx < outer.maxx && inner.maxy < outer.maxy;
}

// Whether the box holds the board's copper: every reference pad but marks
// and strays lies whole inside it.
bool HoldsBoardCopper(const ReferenceEntities& ref, const BoundBox& box) {
    if (!ref.present) return false;
    std::size_t pads = 0, held = 0, marks = 0, strays = 0;
    for (std::size_t i = 0; i < ref.boxes.size(); ++i) {
        if (!ref.pad[i]) continue;
        ++pads;
        const BoundBox& e = ref.boxes[i];
        if (e.minx >= box.minx - kHoldSlack && e.maxx <= box.maxx + kHoldSlack && e.miny >= box.miny - kHoldSlack &&
            e.maxy <= box.maxy + kHoldSlack)
            ++held;
        else if (e.Width() <= kMarkSize && e.Height() <= kMarkSize)
            ++marks;
        else
            ++strays;
    }
    return held > 0 && marks <= kMaxMarks && strays <= kStrayShare * static_cast<double>(pads);
}

// The boxes of the faces the net's strokes close: the holes of the strokes
// united.
std::vector<BoundBox> ClosedFaces(const std::vector<ZrGeoShape*>& shapes) {
    std::vector<ZrGeoShape*> parts;
    for (ZrGeoShape* s : shapes) {
        ZrGeo* geo = s->GetGeoRef();
        if (!geo || (geo->GetGeoType() != GEO_SEG && geo->GetGeoType() != GEO_ARC)) continue;
        if (ZrGeoSurface* surface = geo->TransToSurface()) parts.push_back(ZrGeoShape::Create(surface));
    }
    std::vector<ZrGeoShape*> united;
    Contourize(parts, united);
    for (ZrGeoShape* p : parts) p->Release();
    std::vector<BoundBox> faces;
    for (ZrGeoShape* u : united) {
        ZrGeo* geo = u->GetGeoRef();
        if (geo && geo->GetGeoType() == GEO_SURFACE) {
            ZrGeoSurface* surface = static_cast<ZrGeoSurface*>(geo);
            ZrGeoLoop* outline = surface->GetOutline();
            for (ZrGeoLoop* hole = outline ? surface->GetNextLoop(outline) : nullptr; hole;
                 hole = surface->GetNextLoop(hole))
                faces.push_back(hole->GetBoundBox());
        }
        u->Release();
    }
    return faces;
}

// How far drawing strokes joined to the board's loop (dimension and
// extension lines, a frame drawn a drawing's margin away) reach beyond it,
// and how far a stroke may stand out of the board's face (its width).
constexpr double kDrawingReach = 15.0;
constexpr double kFaceSlack = 0.5;

bool Reaches(const BoundBox& outer, const BoundBox& inner, double reach) {
    return inner.minx - outer.minx <= reach && inner.miny - outer.miny <= reach && outer.maxx - inner.maxx <= reach &&
           outer.maxy - inner.maxy <= reach;
}

// The outer loop of the net's strokes, made tight to the board: dimension
// and extension lines drawn from the board's edge close faces beside it, so
// the smallest face the strokes close that holds the board's copper is the
// board when the outer loop reaches no farther than a drawing's margin
// beyond it; its loop is traced from the strokes lying on that face.
bool TraceBoardLoop(std::vector<ZrGeoShape*> shapes, const ReferenceEntities& ref, std::vector<AcGePoint2d>& points) {
    if (!CallProfileInterface(shapes, points)) return false;
    if (!ref.present) return true;
    const BoundBox traced = PointsBox(points);
    BoundBox best;
    for (const BoundBox& face : ClosedFaces(shapes))
        if (HoldsBoardCopper(ref, face) && (!best.IsValid() || face.Area() < best.Area())) best = face;
    if (!best.IsValid()) return true;
    best.Extend(kFaceSlack);
    if (best.Contain(traced) || !Reaches(traced, best, kDrawingReach)) return true;
    std::vector<ZrGeoShape*> onFace;
    for (ZrGeoShape* s : shapes)
        if (best.Contain(s->GetBoundBox())) onFace.push_back(s);
    std::vector<AcGePoint2d> tight;
    if (CallProfileInterface(onFace, tight)) points = tight;
    return true;
}

// A frame or drawing border around the board: while a smaller net inside the
// chosen one holds the board's copper and traces a closed loop, that inner
// loop is the board. The nets come largest first; the outer loop is kept
// when none qualifies.
bool InnermostBoardLoop(const std::vector<NetBox>& boxes, const NetBox* chosen, const ReferenceEntities& ref,
                        const std::map<std::int32_t, std::vector<ZrGeoShape*>>& nets,
                        std::vector<AcGePoint2d>& points) {
    bool found = false;
    for (const NetBox& candidate : boxes) {
        const NetBox* inner = &candidate;
        if (inner == chosen || !Encloses(chosen->box, inner->box) || !HoldsBoardCopper(ref, inner->box)) continue;
        auto it = nets.find(inner->netId);
        if (it == nets.end()) continue;
        std::vector<AcGePoint2d> loop;
        if (!TraceBoardLoop(it->second, ref, loop)) continue;
        points = loop;
        chosen = inner;
        found = true;
    }
    return found;
}

// The boxes of the layer's nets (extracted with the gap of the layer's
// kind), largest first.
std::vector<NetBox> SortedNetBoxes(ZrLayerref* layer) {
    const LayerType type = layer->GetLayer()->GetLayerType();
    layer->NetExtract(type == LAYER_SIGNAL ? kSignalGap : kOutlineGap);
    std::vector<NetBox> boxes;
    for (const auto& net : layer->GetNets()) {
        NetBox nb{net.first, BoundBox()};
        for (ZrGeoShape* s : net.second) nb.box.Combine(s->GetBoundBox());
        boxes.push_back(nb);
    }
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const NetBox& a, const NetBox& b) { return a.box.Area() > b.box.Area(); });
    return boxes;
}

bool SearchLayer(ZrLayerref* layer, const ReferenceEntities& ref, std::vector<AcGePoint2d>& points) {
    const std::vector<NetBox> boxes = SortedNetBoxes(layer);
    const auto& nets = layer->GetNets();
    std::vector<const NetBox*> accepted;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (BoardNetTest(ref, boxes[i].box)) {
            accepted.push_back(&boxes[i]);
        } else if (i < 3 && accepted.empty()) {
            continue;
        } else {
            break;
        }
    }
    if (accepted.empty()) return false;
    const NetBox* chosen = accepted[0];
    for (std::size_t i = 1; i < accepted.size(); ++i)
        if (accepted[0]->box.Area() > 3.0 * accepted[i]->box.Area()) {
            chosen = accepted[i];
            break;
        }
    auto it = nets.find(chosen->netId);
    if (it == nets.end()) return false;
    if (!TraceBoardLoop(it->second, ref, points)) return false;
    InnermostBoardLoop(boxes, chosen, ref, nets, points);
    return true;
}

// A frame drawn on one layer and the board's loop on another: the nets of
// `layer` inside the box of the loop found so far that hold the board's
// copper and trace a closed loop; the largest one (then any loop inside it,
// as on a single layer) is the board.
bool BoardLoopInside(ZrLayerref* layer, const BoundBox& outer, const ReferenceEntities& ref,
                     std::vector<AcGePoint2d>& points) {
    const std::vector<NetBox> boxes = SortedNetBoxes(layer);
    const auto& nets = layer->GetNets();
    for (const NetBox& candidate : boxes) {
        if (!Encloses(outer, candidate.box) || !HoldsBoardCopper(ref, candidate.box)) continue;
        if (!TraceBoardLoop(nets.at(candidate.netId), ref, points)) continue;
        InnermostBoardLoop(boxes, &candidate, ref, nets, points);
        return true;
    }
    return false;
}

bool IsOutlineName(const wchar_t* name) {
    return LayerNameEquals(name, ZrLayer::GetLayerStandard(STD_OUTLINE)) || LayerNameEquals(name, L"gko");
}

}  // namespace

bool AutoPCBSize::AutoPCBSizeAnalyze(ZrStep* step) {
    if (!step) return false;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();

    std::vector<ZrLayerref*> candidates;
    auto add = [&](ZrLayerref* l) {
        if (l && l->GetLayer() && std::find(candidates.begin(), candidates.end(), l) == candidates.end())
            candidates.push_back(l);
    };
    add(layers.pOutline);
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref->GetLayer() && ref->GetLayer()->GetLayerType() == LAYER_ROUT) add(ref);
    add(layers.pTopMask);
    add(layers.pBotMask);
    add(layers.pTopPaste);
    add(layers.pBotPaste);
    add(layers.pTopSilk);
    add(layers.pBotSilk);
    add(layers.pMaskLayer);

    const ReferenceEntities ref = LoadReference(layers);
    for (ZrLayerref* found : candidates) {
        std::vector<AcGePoint2d> points;
        if (!SearchLayer(found, ref, points)) continue;
        // A frame is no board: a rout layer holding the board's loop inside
        // the loop found gives the board.
        ZrLayerref* candidate = found;
        for (ZrLayerref* other : candidates) {
            if (other == found || other->GetLayer()->GetLayerType() != LAYER_ROUT) continue;
            std::vector<AcGePoint2d> inner;
            if (!BoardLoopInside(other, PointsBox(points), ref, inner)) continue;
            points = inner;
            candidate = other;
        }
        profilePoints = points;
        innerLoops.clear();
        boardOrSet = false;
        ZrLayer* layer = candidate->GetLayer();
        const LayerType type = layer->GetLayerType();
        if (type == LAYER_ROUT) {
            profileLayer = candidate;
            if (!IsOutlineName(layer->GetName())) {
                layer->SetOldName(layer->GetName());
                layer->SetName(ZrLayer::GetLayerStandard(STD_OUTLINE).c_str());
            }
        }
        if (profileLayer) {
            Attribute* table = step->GetObjectAttribute();
            if (!table) {
                table = Attribute::Create();
                step->SetObjectAttribute(table);
            }
            table->SetValue("ptr_Step_profileGko", _variant_t::FromPointer(profileLayer));
        }
        checkProfile = (type == LAYER_SILK_SCREEN || type == LAYER_MASK);
        AddToProfile(step);
        return true;
    }
    return false;
}

void AutoPCBSize::AddToProfile(ZrStep* step) const {
    if (!step) return;
    step->ClearProfileData();
    const std::size_t n = profilePoints.size();
    for (std::size_t i = 0; i < n; ++i) {
        ZrGeoSeg* seg = ZrGeoSeg::Create();
        seg->SetStartPoint(profilePoints[i]);
        seg->SetEndPoint(profilePoints[(i + 1) % n]);
        seg->SetHalfWidth(0.0);
        step->AppendToProfile(seg);
    }
}

bool AutoPCBSize::BoardBox(ZrStep* step, BoundBox& box) {
    if (!step) return false;
    // The finder replaces the profile with what it finds: the job's own is
    // read first.
    const BoundBox profile = step->GetProfBox();
    AutoPCBSize finder;
    if (finder.AutoPCBSizeAnalyze(step)) {
        box = finder.GetPCBSize();
        return true;
    }
    if (profile.minx > profile.maxx || profile.miny > profile.maxy) return false;
    box = profile;
    return true;
}

BoundBox AutoPCBSize::GetPCBSize() const {
    return PointsBox(profilePoints);
}

double AutoPCBSize::GetAreaBoundboxRate() const {
    const double area = PolygonArea(profilePoints);
    if (area < 1e-8) return 0.0;
    const BoundBox box = GetPCBSize();
    return area / ((box.maxx - box.minx) * (box.maxy - box.miny));
}

namespace {
double Perimeter(const std::vector<AcGePoint2d>& pts) {
    double total = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) total += pts[i].distanceTo(pts[(i + 1) % pts.size()]);
    return total;
}
}  // namespace

void AutoPCBSize::GetRoutTravelResult(double& length, double& perArea, int& loops) const {
    double total = Perimeter(profilePoints);
    for (const auto& loop : innerLoops) total += Perimeter(loop);
    const BoundBox box = GetPCBSize();
    length = total / 1000.0;
    perArea = 1e6 / ((box.maxx + 0.8 - (box.minx - 0.8)) * (box.maxy + 0.8 - (box.miny - 0.8))) * total / 1000.0;
    loops = static_cast<int>(innerLoops.size()) + 1;
}
