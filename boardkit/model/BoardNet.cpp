/*
 * Joins the nets of single layers into nets of the whole board and keeps the step's stored result
 * up to date. The step gathers its signal and drill layers, with positive copies in place of
 * negative signal layers, and runs the builder on them. The builder extracts the layer nets,
 * zeroes their board net ids, looks under each drill net for the copper it lands on and records
 * the landings in two relation maps. Numbering then walks those maps with a stack and takes id 0
 * as not yet reached, so the relations must be complete first. Every stage polls the job for
 * interruption, and an interrupted step stays marked dirty.
 */
#include "boardkit/model/BoardNet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/PreparedLoops.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Half side of the square searched around a drill net's centre.
constexpr double kHoleSearch = 2.54e-4;
// How far a stored layer gap may be from the requested one.
constexpr double kGapSlack = 2.54e-4;

// A loop around the centre whose edge comes closer to it than the radius.
bool LoopCloseAround(ZrGeoLoop* loop, AcGePoint2d c, double radius) {
    // Both tests are needed: a loop that passes near the centre without surrounding it does not
    // count.
    return loop->IsPointIn(c) && loop->IsNearerThan(c, radius);
}

// Missing geometry on either side, or a hole without a valid box, counts as no landing.
bool HoleLandsOn(ZrGeoShape* r, ZrGeoShape* hole, const PreparedLoops* prepared) {
    ZrGeo* geo = r->GetGeoRef();
    ZrGeo* holeGeo = hole->GetGeoRef();
    if (!geo || !holeGeo) return false;
    const BoundBox box = hole->GetBoundBox();
    if (!box.IsValid()) return false;
    const AcGePoint2d c = box.Center();
    // The shorter side gives the radius, so an oblong hole of 1.0 by 0.6 is measured against
    // clearances with 0.3.
    const double radius = std::min(box.Width(), box.Height()) / 2;
    AcGePoint2d nearest;
    if (geo->GetGeoType() == GEO_SURFACE) {
        ZrGeoSurface* surface = static_cast<ZrGeoSurface*>(geo);
        if (prepared ? prepared->IsPointIn(surface, c) : surface->IsPointIn(c)) return true;
        ZrGeoLoop* outline = surface->GetOutline();
        // With the outline alone the point test above has settled the matter; the edge tests below
        // are for a centre that lies in a cut-out of the surface.
        if (!outline || !surface->GetNextLoop(outline)) return false;  // fewer than two loops
        // A loop whose box does not hold the centre does not hold it.
        if (LoopCloseAround(outline, c, radius)) return true;
        if (!prepared) {
            for (ZrGeoLoop* h = surface->GetNextLoop(outline); h; h = surface->GetNextLoop(h))
                if (LoopCloseAround(h, c, radius)) return true;
            return false;
        }
        for (ZrGeoLoop* h : prepared->HolesAt(surface, c))
            if (LoopCloseAround(h, c, radius)) return true;
        return false;
    }
    // Only the centre of a round hole is measured, so one whose rim alone touches a pad does not
    // land on it. The 1e-8 absorbs rounding in the distance.
    if (holeGeo->GetGeoType() == GEO_CIRCLE) return geo->DistanceToPoint(c, nearest) <= 1e-8;
    AcGePoint2d p1, p2;
    return geo->DistanceTo(holeGeo, p1, p2) <= 1e-8;
}

// The signal layers in the job's stack order (its layer list), the step's
// order among layers the job does not list; without a job, as given.
std::vector<ZrLayerref*> InStackOrder(std::vector<ZrLayerref*> layers, ZrJob* job) {
    if (!job) return layers;
    const std::vector<ZrLayer*> order = job->GetLayers();
    const auto rank = [&order](ZrLayerref* ref) {
        // A layer the job does not list ranks behind all listed ones: with three job layers it
        // gets 3, after 0 to 2. Equal ranks keep their order because the sort is stable.
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), ref->GetLayer()) - order.begin());
    };
    std::stable_sort(layers.begin(), layers.end(), [&rank](ZrLayerref* a, ZrLayerref* b) { return rank(a) < rank(b); });
    return layers;
}

}  // namespace

void PlatedHoleVisitor::Access(void* item) {
    // Items handed over after a hit are ignored, so the first shape found stays and its net id is
    // the one the relation records.
    if (m_bFound) return;
    ZrGeoShape* r = static_cast<ZrGeoShape*>(item);
    if (!MarkSearched(r)) return;
    for (ZrGeoShape* hole : m_holes) {
        if (HoleLandsOn(r, hole, m_pPrepared)) {
            m_bFound = true;
            m_pFound = r;
            return;
        }
    }
}

bool IsNonPlatedDrillLayer(const ZrLayer* layer) {
    const Attribute* a = layer ? layer->GetObjectAttribute() : nullptr;
    _variant_t value;
    // Only the value 1 counts. A missing layer, table or key, and the other kinds, all answer
    // false.
    return a && a->GetValue("int_DrillLayer_Attri", value) && value.GetInt32() == 1;
}

void SetDrillLayerKind(ZrLayer* layer, int kind) {
    if (!layer) return;
    // An existing table is changed in place, so the layer's other attributes stay.
    Attribute* attribute = layer->GetObjectAttribute();
    if (!attribute) {
        attribute = Attribute::Create();
        layer->SetObjectAttribute(attribute);
    }
    attribute->SetValue("int_DrillLayer_Attri", _variant_t::FromInt(kind));
}

// Either source is enough and both pointers may be null: without a drill layer the entity decides,
// and without a source entity the layer does.
bool IsNonPlatedHole(const ZrLayerref* drill, const ZrGeoShape* hole) {
    if (drill && IsNonPlatedDrillLayer(drill->GetLayer())) return true;
    const ZrEntity* e = hole ? hole->GetSourceEntity() : nullptr;
    return e && e->GetDrillAttribute() == 1;
}

// The first shape stands for the whole net, because ids are written net by net through
// SetBoardNetId. The 0 for an unknown net equals the 0 of a net not yet numbered, so callers
// cannot tell the two apart.
int GetBoardNetIdOfNet(ZrLayerref* layerref, int netId) {
    if (!layerref) return 0;
    const auto& nets = layerref->GetNets();
    auto it = nets.find(netId);
    if (it == nets.end() || it->second.empty()) return 0;
    return it->second.front()->GetBoardNetId();
}

// ------------------------------------------------------------------ builder

bool BoardNet::IsInterrupted() const {
    return job && job->getIsInterrupt();
}

void BoardNet::ExtractBoardNet() {
    if (IsInterrupted()) return;
    GetRelationShipOfLayers();
    // Numbering on half-built relations would split nets that holes join, so an interrupted first
    // stage must not reach it.
    if (IsInterrupted()) return;
    SearchBoardNet();
}

// A drill without a layer goes through everything. When the job or the signal's layer is missing
// the span cannot be looked up, and only a drill with no start and no end position (both 0 or
// less) counts as going through. A builder without a job falls back on the drill's own.
bool BoardNet::DrillThrough(ZrLayerref* drill, ZrLayerref* signal) const {
    const ZrLayer* d = drill->GetLayer();
    if (!d) return true;
    const bool spanless = d->GetStartPos() <= 0 && d->GetEndPos() <= 0;
    ZrJob* owner = job ? job : drill->GetJob();
    if (!owner || !signal->GetLayer()) return spanless;
    return owner->DrillThroughSignal(d, signal->GetLayer());
}

void BoardNet::GetRelationShipOfLayers() {
    if (signalLayers.empty() && drillLayers.empty()) return;
    for (ZrLayerref* s : signalLayers) {
        if (IsInterrupted()) return;
        s->setJob(job);
        s->NetExtract(gap);
        // Ids of an earlier run have to go, since the numbering takes any id other than 0 as done
        // and would skip the net.
        s->ClearBoradNetId();
    }
    for (ZrLayerref* d : drillLayers) {
        if (IsInterrupted()) return;
        d->NetExtract(gap);
        d->ClearBoradNetId();
    }
    if (drillLayers.empty()) return;
    // Every hole tests the surfaces under its centre on every layer it goes
    // through; a plane of thousands of edges would otherwise be walked
    // whole for each of them.
    std::vector<std::unique_ptr<PreparedLoops>> prepared;
    std::map<ZrLayerref*, const PreparedLoops*> preparedOf;
    const std::vector<ZrLayerref*> stack = InStackOrder(signalLayers, job);
    // The loops are prepared after NetExtract, so they belong to the shapes the searches below
    // meet. The vector owns them until the function ends; the map only borrows them.
    for (ZrLayerref* s : signalLayers) {
        prepared.push_back(std::make_unique<PreparedLoops>(s));
        preparedOf[s] = prepared.back().get();
    }
    for (ZrLayerref* d : drillLayers) {
        if (IsInterrupted()) return;
        const bool layerNonPlated = IsNonPlatedDrillLayer(d->GetLayer());
        // A drill net counts as non-plated only when every hole in it does, so a single plated
        // hole lets it join layers.
        for (const auto& net : d->GetNets()) {
            // A non-plated hole takes the net of the first copper it lands
            // on (it touches copper) but joins no two nets through the board.
            const bool nonPlated =
                layerNonPlated || std::all_of(net.second.begin(), net.second.end(),
                                              [d](const ZrGeoShape* s) { return IsNonPlatedHole(d, s); });
            BoundBox box;
            for (ZrGeoShape* s : net.second) box.Combine(s->GetBoundBox());
            if (!box.IsValid()) continue;
            const AcGePoint2d c = box.Center();
            // The window only gathers candidates and HoleLandsOn decides. Around a centre at x =
            // 10 it runs from 9.999746 to 10.000254.
            const BoundBox search(c.x - kHoleSearch, c.x + kHoleSearch, c.y - kHoleSearch, c.y + kHoleSearch);
            std::vector<NetKey> landed;
            // From the top down, whatever order the step lists its layers
            // in: the copper a non-plated hole lands on first gives its net.
            for (ZrLayerref* s : stack) {
                if (IsInterrupted()) return;
                if (!DrillThrough(d, s) || !s->GetGeoSpaceIndex()) continue;
                PlatedHoleVisitor visitor;
                visitor.SetHoles(net.second);
                visitor.SetPrepared(preparedOf[s]);
                s->GetGeoSpaceIndex()->SearchData(search, &visitor);
                if (!visitor.IsFound()) continue;
                const NetKey signalNet(s, visitor.GetFoundShape()->GetNetId());
                landed.push_back(signalNet);
                // Both maps have to describe the same landings: numbering steps from a signal net
                // to its drills by this one and back to copper by drillRelations.
                signalRelations[signalNet].push_back(NetKey(d, net.first));
                // This leaves a single entry in landed, so the walk through a non-plated hole
                // leads back to the same signal net and nowhere else.
                if (nonPlated) break;
            }
            if (!landed.empty()) drillRelations[NetKey(d, net.first)] = std::move(landed);
        }
    }
}

// Each unnumbered signal net roots a board net, and the stack carries its number through the
// holes. Say net 1 on top meets drill net 1, which also lands on net 4 at the bottom: top 1 gets
// 1, the drill net gets 1, net 4 is pushed and gets 1 when it comes off. The next root still at 0
// starts 2.
void BoardNet::SearchBoardNet() {
    int counter = 1;
    std::vector<NetKey> stack;
    // The drill nets handled for the current board net.
    std::set<NetKey> handled;
    for (ZrLayerref* s : signalLayers) {
        if (IsInterrupted()) return;
        for (const auto& net : s->GetNets()) {
            if (IsInterrupted()) return;
            // A net reached from an earlier root already has its board net and uses up no number.
            if (net.second.empty() || net.second.front()->GetBoardNetId() != 0) continue;
            stack.push_back(NetKey(s, net.first));
            handled.clear();
            while (!stack.empty()) {
                if (IsInterrupted()) return;
                const NetKey top = stack.back();
                stack.pop_back();
                // A net pushed again before it was numbered has been
                // numbered and followed when it came off first.
                if (GetBoardNetIdOfNet(top.first, top.second) == counter) continue;
                top.first->SetBoardNetId(top.second, counter);
                auto rel = signalRelations.find(top);
                if (rel == signalRelations.end()) continue;
                for (const NetKey& drillNet : rel->second) {
                    if (IsInterrupted()) return;
                    if (GetBoardNetIdOfNet(drillNet.first, drillNet.second) != 0 || handled.count(drillNet)) continue;
                    // The hole is numbered before its landings are followed, so coming back to it
                    // from another layer finds it done and the walk ends.
                    drillNet.first->SetBoardNetId(drillNet.second, counter);
                    auto lands = drillRelations.find(drillNet);
                    if (lands != drillRelations.end()) {
                        for (const NetKey& signalNet : lands->second)
                            if (GetBoardNetIdOfNet(signalNet.first, signalNet.second) == 0) stack.push_back(signalNet);
                    }
                    handled.insert(drillNet);
                }
            }
            ++counter;
        }
    }
    // Drill nets that no signal net reached get numbers of their own. The counter also rises for
    // nets that already have one: from 5, with three nets of which the second is numbered, the
    // first gets 5 and the third 7.
    for (ZrLayerref* d : drillLayers) {
        for (const auto& net : d->GetNets()) {
            if (IsInterrupted()) return;
            if (net.second.empty()) continue;
            if (net.second.front()->GetBoardNetId() <= 0) d->SetBoardNetId(net.first, counter);
            ++counter;
        }
    }
}

// ------------------------------------------------------------------ step

bool ZrStep::NeedBoardNet(double gap) const {
    if (m_bBoardNetDirty) return true;
    for (ZrLayerref* lr : GetAllLayerref()) {
        const ZrLayer* layer = lr->GetLayer();
        if (!layer) continue;
        const LayerType type = layer->GetLayerType();
        if (type != LAYER_SIGNAL && type != LAYER_DRILL) continue;
        // A negative signal layer has its board nets on its inverse copy, so its own gap and dirty
        // mark are not consulted.
        if (lr->IsNegtiveLayer() || layer->IsNegtive()) continue;
        // A stored gap of 0.1000 still serves a request for 0.1002, but not one for 0.1003.
        if (std::fabs(lr->GetNetGap() - gap) > kGapSlack || lr->IsNetDirty()) return true;
    }
    return false;
}

void ZrStep::ExtractBoardNet(double gap) {
    if (!NeedBoardNet(gap)) return;
    ZrJob* job = GetJob();
    auto interrupted = [job] { return job && job->getIsInterrupt(); };
    if (interrupted()) {
        // With the flag set, NeedBoardNet answers true on the next call even if every layer looks
        // up to date.
        m_bBoardNetDirty = true;
        return;
    }
    BoardNet builder;
    builder.gap = gap;
    builder.job = job;
    for (ZrLayerref* lr : GetAllLayerref()) {
        if (interrupted()) {
            m_bBoardNetDirty = true;
            return;
        }
        const ZrLayer* layer = lr->GetLayer();
        if (!layer) continue;
        if (layer->GetLayerType() == LAYER_SIGNAL) {
            if (lr->IsNegtiveLayer() || layer->IsNegtive()) {
                // A copy from an earlier run is used again. If none can be made, the layer is left
                // out of the board nets.
                ZrLayerref* inverse = lr->GetInversePolar();
                if (!inverse) {
                    inverse = lr->TransPolar();
                    // The layer owns its copy, so none outlives the step.
                    if (inverse) lr->AdoptInversePolar(inverse);
                }
                if (inverse) builder.signalLayers.push_back(inverse);
            } else {
                builder.signalLayers.push_back(lr);
            }
        } else if (layer->GetLayerType() == LAYER_DRILL) {
            builder.drillLayers.push_back(lr);
        }
    }
    builder.ExtractBoardNet();
    if (interrupted()) {
        m_bBoardNetDirty = true;
        // These layers may hold the nets of a broken-off extraction, so they are marked as well,
        // inverse copies included.
        for (ZrLayerref* s : builder.signalLayers) s->SetDirty(true);
    } else {
        m_bBoardNetDirty = false;
    }
}
