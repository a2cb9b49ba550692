// Bridge and coverage passes of the solder-mask check.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "auditcore/drillmask/SoldMaskCheck.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kWirePadMargin = 0.1524;

// The list head is a sentinel and not a shape, so the walk starts behind it and ends on coming
// back to it; an empty layer gives an empty vector.
std::vector<ZrGeoShape*> LayerShapes(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> out;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

// A shape without a source entity is neither pad nor surface, which keeps it out of the passes
// that filter with this test.
bool IsPadOrSurface(ZrGeoShape* s) {
    ZrEntity* e = s->GetSourceEntity();
    return e && (e->GetEntityType() == ENTITY_FLASH || e->GetEntityType() == ENTITY_SURFACE);
}

bool IsPad(ZrGeoShape* s) {
    ZrEntity* e = s->GetSourceEntity();
    return e && e->GetEntityType() == ENTITY_FLASH;
}

// A shape without geometry answers GEO_VERTEX like an outline piece does, which spares the callers
// a null test before they ask for the type.
GeoType TypeOf(ZrGeoShape* s) { return s->GetGeoRef() ? s->GetGeoRef()->GetGeoType() : GEO_VERTEX; }

// Leads from an outline piece to the shape it belongs to, so that net, flags and box can be read
// from the whole shape while the distance is still measured to the piece. A piece without a parent
// stands for itself.
ZrGeoShape* Whole(ZrGeoShape* s) {
    return TypeOf(s) == GEO_VERTEX && s->GetParentGeoShape() ? s->GetParentGeoShape() : s;
}

BoundBox Grown(BoundBox b, double d) {
    b.Extend(d);
    return b;
}

// Distance from an opening to a shape with the nearest points; a surface
// opening is measured over its outline edges near the shape.
double OpeningDistance(ZrGeoShape* opening, ZrGeoShape* other, double margin, AcGePoint2d& onOpening,
                       AcGePoint2d& onOther) {
    // When no edge of a surface opening has its grown box over the other shape, the result is
    // HUGE_VAL and both points stay as they came in. That value fails the limit tests of the
    // visitors, so the points are not used.
    ZrGeo* geo = opening->GetGeoRef();
    if (geo->GetGeoType() != GEO_SURFACE) return geo->DistanceTo(other->GetGeoRef(), onOpening, onOther);
    std::vector<ZrGeoShape*> edges;
    static_cast<ZrGeoSurface*>(geo)->CallSubShapes(edges);
    const BoundBox ob = other->GetBoundBox();
    double best = HUGE_VAL;
    for (ZrGeoShape* edge : edges) {
        if (!Grown(edge->GetBoundBox(), margin).IsOverLap(ob)) continue;
        AcGePoint2d a, b;
        const double d = edge->GetGeoRef()->DistanceTo(other->GetGeoRef(), a, b);
        if (d < best) {
            best = d;
            onOpening = a;
            onOther = b;
        }
        // Nothing can be nearer than touching, so the remaining edges need no measuring.
        if (best < 1e-8) break;
    }
    return best;
}

// Replaces whatever the net held by a zero distance. KeepNearest then cannot overwrite it, because
// a later distance would have to be below 0 - 1e-8, and the bridge pass drops it when it collects
// records above 1e-8.
void TouchRecord(std::map<int, SolderMaskToWireResult>& records, int net) {
    SolderMaskToWireResult& r = records[net];
    r = SolderMaskToWireResult();
    r.distance = 0.0;
    r.signalNetId = net;
}

// Marks the signal shapes that a pad or surface opening exposes.
class HasSoldMaskOnWirePadVistor : public ZrGeoShapeVisitor {
public:
    explicit HasSoldMaskOnWirePadVistor(BoundBox box) : m_box(Grown(box, kWirePadMargin)) {}
    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        // Outline pieces are passed over here, so a surface is judged by its whole box and not
        // edge by edge.
        if (TypeOf(s) == GEO_VERTEX || !MarkSearched(s)) return;
        // The flag is set but not taken back here; AnalyzeWirePads clears it on the whole layer
        // before the first search.
        if (m_box.Contain(s->GetBoundBox())) s->SetOpenPad(true);
    }

private:
    BoundBox m_box;
};

// What the opening visitors share: the opening with its layers, and per
// signal net the nearest copper found within the limit.
class OpeningNearestVisitor : public ZrGeoShapeVisitor {
public:
    std::map<int, SolderMaskToWireResult> records;

protected:
    OpeningNearestVisitor(ZrGeoShape* opening, double limit, ZrLayerref* mask, ZrLayerref* signal)
        : m_opening(opening), m_box(opening->GetBoundBox()), m_limit(limit), m_mask(mask), m_signal(signal) {}

    // The copper shape h at distance d becomes the net's record when it is
    // nearer than the one held, or when the net has none and d is within the
    // limit; the record holds the distance given as kept.
    void KeepNearest(int net, ZrGeoShape* h, AcGePoint2d po, AcGePoint2d ps, double d, double kept) {
        // The limit decides just on the first record of a net; later shapes have to beat the
        // stored distance, which is the kept value and not d. With a limit of 0.1, a shape at d
        // 0.05 kept as 1e-8 opens the record, and a later one at 0.02 fails 0.02 < 0, so the net
        // stays at 1e-8.
        auto it = records.find(net);
        if (it != records.end()) {
            // The tolerance lets the first of two equally near shapes stay, so rounding noise does
            // not swap the points.
            if (d < it->second.distance - 1e-8)
                FillMaskToWireRecord(it->second, m_mask, m_signal, m_opening, h, po, ps, kept);
        } else if (d <= m_limit) {
            FillMaskToWireRecord(records[net], m_mask, m_signal, m_opening, h, po, ps, kept);
        }
    }

    // Whether a point of the opening lies in the copper surface.
    bool OpeningInSurface(ZrGeoShape* surface) const {
        // One point stands for the whole opening. The cast is unchecked, so callers first make
        // sure that the shape is a GEO_SURFACE.
        AcGePoint2d any;
        return m_opening->GetGeoRef()->GetAnyPoint(any) &&
               static_cast<ZrGeoSurface*>(surface->GetGeoRef())->IsPointIn(any);
    }

    ZrGeoShape* m_opening;
    // The box as it is, not grown: containment is tested against it, while the nearness tests grow
    // a copy.
    BoundBox m_box;
    double m_limit;

private:
    ZrLayerref* m_mask;
    ZrLayerref* m_signal;
};

// Around one opening: the signal nets touching or inside it, its exposed
// pads, whether it holds a whole signal shape, and per other net the nearest
// copper within the coverage limit.
class SolderMaskNetIDVisitor : public OpeningNearestVisitor {
public:
    // Two distances are at work: margin bounds the copper that gets measured, coverageLimit the
    // copper that gets a record. With 0.2 and 0.1, a trace at 0.15 is measured but leaves no
    // record. The openings are held by reference and have to outlive the visitor.
    SolderMaskNetIDVisitor(ZrGeoShape* opening, const std::vector<ZrGeoShape*>& netOpenings, double margin,
                           double coverageLimit, ZrLayerref* mask, ZrLayerref* signal)
        : OpeningNearestVisitor(opening, coverageLimit, mask, signal), m_netOpenings(netOpenings), m_margin(margin) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        // The surface body is skipped because its copper is judged through the outline pieces,
        // which Whole leads back to it.
        if (TypeOf(s) == GEO_SURFACE || !MarkSearched(s)) return;
        // A net known to touch has nothing more to add to the records, but its pads still have to
        // be seen, since the missing-bridge test needs the exposed ones.
        if (!IsPad(s) && touching.count(s->GetNetId())) return;
        ZrGeoShape* h = Whole(s);
        // The other outline pieces of a pad that is already noted would give the same answer
        // again.
        if (TypeOf(h) == GEO_SURFACE && pads.count(h)) return;
        const BoundBox hb = h->GetBoundBox();
        const int net = h->GetNetId();
        // Copper whose box lies in the opening's box counts as fully exposed without a distance
        // being measured. Via pads and via block pads count as touching too, but stay off the
        // exposed list, so no bridge is asked for between them and their neighbours.
        if (m_box.Contain(hb)) {
            touching.insert(net);
            TouchRecord(records, net);
            if (IsPad(h)) {
                pads.insert(h);
                if (!h->IsViaPad() && !h->IsViaBlockPad() &&
                    std::find(exposedPads.begin(), exposedPads.end(), h) == exposedPads.end())
                    exposedPads.push_back(h);
            }
            holdsWhole = true;
            return;
        }
        if (!hb.IsOverLap(Grown(m_box, m_margin))) return;
        AcGePoint2d po, ps;
        // The piece is measured and not the whole shape, so the distance to a copper surface is
        // the distance to its outline.
        const double d = OpeningDistance(m_opening, s, m_margin, po, ps);
        if (d < 1e-8) {
            touching.insert(net);
            TouchRecord(records, net);
            // A pad that is touched but not contained goes into pads and not into exposedPads, so
            // it takes no part in the missing-bridge test.
            if (IsPad(h)) pads.insert(h);
            return;
        }
        // Signal copper already marked as exposed by an opening, or as lying inside another shape,
        // is not measured for coverage. Both flags have to be set on the signal layer before the
        // search.
        if (h->IsOpenPad() || h->IsBeInclude()) return;
        bool inside = false;
        // Copper within the box of another shape of the same mask net is exposed there, so its gap
        // to this opening is no covered strip.
        for (ZrGeoShape* o : m_netOpenings) {
            if (o->GetBoundBox().Contain(hb)) {
                inside = true;
                break;
            }
        }
        // An opening in the middle of a copper area can be far from its outline and would look
        // like a neighbour; the point test recognises that the opening lies on this net.
        if (!inside && TypeOf(h) == GEO_SURFACE && OpeningInSurface(h)) {
            inside = true;
            touching.insert(net);
        }
        // An inside shape is kept at 1e-8, which the caller's test for more than 1e-8 rejects. The
        // net thus holds a record that blocks farther copper but yields no coverage entry.
        KeepNearest(s->GetNetId(), h, po, ps, d, inside ? 1e-8 : d);
    }

    // When exactly one net ends up here, the opening takes it as its board net.
    std::set<int> touching;
    std::vector<ZrGeoShape*> exposedPads;
    std::set<ZrGeoShape*> pads;
    // Stays false when no signal shape fits into the opening; such an opening is then left out of
    // the bridge measurement.
    bool holdsWhole = false;

private:
    const std::vector<ZrGeoShape*>& m_netOpenings;
    double m_margin;
};

// Coverage-only measurement around one opening.
class SolderMaskCoverageVisitor : public OpeningNearestVisitor {
public:
    SolderMaskCoverageVisitor(ZrGeoShape* opening, double limit, ZrLayerref* mask, ZrLayerref* signal)
        : OpeningNearestVisitor(opening, limit, mask, signal) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (TypeOf(s) == GEO_SURFACE || !MarkSearched(s)) return;
        ZrGeoShape* h = Whole(s);
        const int net = s->GetNetId();
        // A net found inside is dropped by the caller whatever its record says, so measuring more
        // of its copper would be wasted.
        if (inside.count(net)) return;
        const BoundBox hb = h->GetBoundBox();
        if (m_box.Contain(hb)) {
            inside.insert(net);
            touching.insert(net);
            return;
        }
        if (!hb.IsOverLap(Grown(m_box, m_limit))) return;
        AcGePoint2d po, ps;
        const double d = OpeningDistance(m_opening, s, m_limit, po, ps);
        // A touching net goes on to KeepNearest with its distance near zero, unlike in the bridge
        // pass. Whether that record counts is decided by the caller, who knows how many nets the
        // opening touches.
        if (d < 1e-8) {
            touching.insert(net);
        } else if (TypeOf(h) == GEO_SURFACE && !m_handled.count(h)) {
            if (OpeningInSurface(h)) {
                inside.insert(net);
                return;
            }
            // The point test gives the same answer for each outline piece of a surface, so a
            // surface that does not hold the opening is remembered and not tested again. A hit
            // needs no entry, because its net is skipped from then on.
            m_handled.insert(h);
        }
        KeepNearest(net, h, po, ps, d, d);
    }

    std::set<int> inside;
    std::set<int> touching;

private:
    std::set<ZrGeoShape*> m_handled;
};

// Mask shapes of other mask nets near a probe (an opening or an outline
// edge of one), the nearest per pair of mask nets within the bridge limit.
class SolderMaskBridgeVisitor : public ZrGeoShapeVisitor {
public:
    SolderMaskBridgeVisitor(ZrGeoShape* probe, double limit, const std::set<ZrGeoShape*>& notPadOpenings,
                            ZrLayerref* mask, ZrLayerref* signal, std::map<std::pair<int, int>, MaskBridgeInfo>& found)
        : m_probe(probe),
          m_box(Grown(probe->GetBoundBox(), limit)),
          m_limit(limit),
          m_notPad(notPadOpenings),
          m_mask(mask),
          m_signal(signal),
          m_found(found) {}

    void Access(void* item) override {
        ZrGeoShape* s = static_cast<ZrGeoShape*>(item);
        if (!IsPadOrSurface(s) || TypeOf(s) == GEO_SURFACE || !MarkSearched(s)) return;
        // The probe may be an outline edge of a surface opening; nets, flags and the reported
        // shape come from the whole opening.
        ZrGeoShape* a = Whole(m_probe);
        ZrGeoShape* b = Whole(s);
        // Openings of one mask net are joined, so there is no bridge between them. This also drops
        // the probe itself when the search finds it.
        if (a->GetNetId() == b->GetNetId()) return;
        // The same exclusions that CalcSolderMaskBridge applies to the probing opening, so that
        // both ends of a bridge pass the same test.
        if (b->IsViaPad() || b->IsViaBlockPad() || b->IsBeInclude() || m_notPad.count(b)) return;
        if (!s->GetBoundBox().IsOverLap(m_box)) return;
        AcGePoint2d pa, pb;
        const double d = m_probe->GetGeoRef()->DistanceTo(s->GetGeoRef(), pa, pb);
        // The smaller net goes first, so nets 7 and 3 share the key (3, 7) whichever of them is
        // probing. The second sighting at the same distance then changes nothing.
        const std::pair<int, int> key(std::min(a->GetNetId(), b->GetNetId()), std::max(a->GetNetId(), b->GetNetId()));
        auto it = m_found.find(key);
        if (it != m_found.end()) {
            if (d < it->second.distance - 1e-8) it->second = Info(a, b, pa, pb, d);
        } else if (d <= m_limit) {
            m_found.emplace(key, Info(a, b, pa, pb, d));
        }
    }

private:
    // The signal nets are the board nets that the bridge pass gave the openings; an opening that
    // touches no net or several carries -1.
    MaskBridgeInfo Info(ZrGeoShape* a, ZrGeoShape* b, AcGePoint2d pa, AcGePoint2d pb, double d) const {
        MaskBridgeInfo i;
        i.maskLayer = m_mask;
        i.signalLayer = m_signal;
        i.firstNetId = a->GetNetId();
        i.secondNetId = b->GetNetId();
        i.firstSignalNet = a->GetBoardNetId();
        i.secondSignalNet = b->GetBoardNetId();
        i.firstShape = a;
        i.secondShape = b;
        i.firstPoint = pa;
        i.secondPoint = pb;
        i.distance = d;
        return i;
    }

    ZrGeoShape* m_probe;
    BoundBox m_box;
    double m_limit;
    const std::set<ZrGeoShape*>& m_notPad;
    ZrLayerref* m_mask;
    ZrLayerref* m_signal;
    // Shared by the visitors of a whole mask layer, which is how the nearest bridge per net pair
    // is found across separate probes.
    std::map<std::pair<int, int>, MaskBridgeInfo>& m_found;
};

// The order within a pair does not matter: (P, Q) and (Q, P) are the same finding.
bool SamePair(const MaskBridgeInfo& a, const MaskBridgeInfo& b) {
    return (a.firstShape == b.firstShape && a.secondShape == b.secondShape) ||
           (a.firstShape == b.secondShape && a.secondShape == b.firstShape);
}

}  // namespace

// Appends to out without clearing it. Via pads stay in; via block pads and included shapes drop
// out, so the flags of the mask layer have to be set before.
int SoldMaskCheck::FilterGeoShpToCalcBrideAndCoverage(const std::vector<ZrGeoShape*>& in,
                                                       std::vector<ZrGeoShape*>& out) {
    for (ZrGeoShape* s : in)
        if (IsPadOrSurface(s) && !s->IsViaBlockPad() && !s->IsBeInclude()) out.push_back(s);
    return 0;
}

// Collects the mask nets that have a shape on the board outline; both passes skip these nets. The
// net numbers come from the shapes, so the mask's nets must be extracted first. Without an outline
// layer the set stays as it was.
void SoldMaskCheck::AnalyzeSolderMaskOutLineNet(ZrLayerref* outline, ZrLayerref* mask, std::set<int>& nets) {
    if (!outline || !mask) return;
    std::vector<ZrEntity*> touching;
    outlineCheck.SearchOutLine(outline, mask, touching);
    for (ZrEntity* e : touching)
        for (ZrGeoShape* s : e->GetDerivedShapes()) nets.insert(s->GetNetId());
}

void SoldMaskCheck::AnalyzeWirePads(ZrLayerref* signal, ZrLayerref* mask) {
    for (ZrGeoShape* s : LayerShapes(signal)) s->SetOpenPad(false);
    for (ZrGeoShape* m : LayerShapes(mask)) {
        if (!IsPadOrSurface(m)) continue;
        HasSoldMaskOnWirePadVistor visitor(m->GetBoundBox());
        signal->GeoSearchDiy(m->GetBoundBox(), visitor);
    }
}

// The preparation has an order: nets first, since the later steps read net numbers, then the open,
// via and included flags of the signal layer, which the opening visitor consults. The flags of the
// mask layer are not set here; StartCheck does that before.
void SoldMaskCheck::AnalyzeSolderMaskBridgeAndCoverage(ZrLayerref* drill, ZrLayerref* mask, ZrLayerref* signal,
                                                       ZrLayerref* outline) {
    if (!mask || !signal) return;
    mask->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    AnalyzeWirePads(signal, mask);
    AnalyzeSolderMaskVia(drill, signal);
    AnalyzeSolderMaskBeInclude(signal);
    std::set<int> outlineNets;
    AnalyzeSolderMaskOutLineNet(outline, mask, outlineNets);
    // Starts from no net, so an opening that touches none or several does not keep a net from an
    // earlier run.
    for (ZrGeoShape* s : LayerShapes(mask)) s->SetBoardNetId(-1);

    // The larger of the two limits, so that one search serves both measurements: 0.2 and 0.1 give
    // 0.2, while 0.05 and 0.1 give 0.1.
    const double margin = param.missBridgeUpLimit - param.coverageLimit >= 1e-8 ? param.missBridgeUpLimit
                                                                                : param.coverageLimit;
    std::set<ZrGeoShape*> notPadOpenings;
    for (const auto& net : mask->GetNets()) {
        if (outlineNets.count(net.first)) continue;
        std::vector<ZrGeoShape*> openings;
        FilterGeoShpToCalcBrideAndCoverage(net.second, openings);
        // Gathered over the openings of the net, because pads that lost their bridge may lie in
        // different openings that join into one.
        std::vector<ZrGeoShape*> exposedPads;
        for (ZrGeoShape* o : openings) {
            SolderMaskNetIDVisitor visitor(o, net.second, margin, param.coverageLimit, mask, signal);
            signal->GeoSearchDiy(Grown(o->GetBoundBox(), margin), visitor);
            if (visitor.touching.size() == 1) o->SetBoardNetId(*visitor.touching.begin());
            if (!visitor.holdsWhole) notPadOpenings.insert(o);
            for (ZrGeoShape* p : visitor.exposedPads)
                if (std::find(exposedPads.begin(), exposedPads.end(), p) == exposedPads.end()) exposedPads.push_back(p);
            for (const auto& rec : visitor.records)
                if (rec.second.distance > 1e-8) coverage.push_back(rec.second);
        }
        CalcSolderMaskNoBridge(mask, signal, net.first, exposedPads, noBridge, noBridgeSameNet);
    }
    // Has to wait until the loop is through, as it reads the board nets and the set of openings
    // without whole copper that the loop fills.
    CalcSolderMaskBridge(mask, signal, notPadOpenings, bridgeSpace, bridgeSpaceSameNet);
}

void SoldMaskCheck::CalcSolderMaskNoBridge(ZrLayerref* mask, ZrLayerref* signal, int maskNet,
                                           const std::vector<ZrGeoShape*>& exposedPads,
                                           std::vector<MaskBridgeInfo>& other, std::vector<MaskBridgeInfo>& sameNet) {
    if (exposedPads.size() < 2) return;
    std::vector<ZrGeoShape*> sorted = exposedPads;
    SortGeoShapesByArea(sorted);
    std::vector<ZrGeoShape*> kept;
    for (ZrGeoShape* p : sorted) {
        bool inside = false;
        // A pad is compared with those kept before it, so the sort must bring the enclosing pad
        // first; the pad inside it is then no partner of its own.
        for (ZrGeoShape* k : kept) inside = inside || k->GetBoundBox().Contain(p->GetBoundBox());
        if (!inside) kept.push_back(p);
    }
    const double up = param.missBridgeUpLimit;
    const double low = param.missBridgeLowLimit;
    std::vector<MaskBridgeInfo> touching;
    for (size_t i = 0; i < kept.size(); ++i) {
        ZrGeoShape* P = kept[i];
        const BoundBox pb = P->GetBoundBox();
        for (size_t j = i + 1; j < kept.size(); ++j) {
            ZrGeoShape* Q = kept[j];
            // Shapes made from one entity belong to the same pad and need no bridge.
            if (P->GetSourceEntity() == Q->GetSourceEntity()) continue;
            const BoundBox qb = Q->GetBoundBox();
            if (!qb.IsOverLap(Grown(pb, up))) continue;
            // Pads too close for a bridge are not reported as missing one. With limits 0.05 and
            // 0.2, a box gap of 0.03 ends here, 0.1 goes on to the exact distance and 0.3 has
            // already failed the test above. A lower limit of zero switches this off.
            if (low > 1e-8 && qb.IsOverLap(Grown(pb, low))) continue;
            MaskBridgeInfo probe;
            probe.firstShape = P;
            probe.secondShape = Q;
            if (std::any_of(touching.begin(), touching.end(), [&](const MaskBridgeInfo& t) { return SamePair(t, probe); }))
                continue;
            AcGePoint2d a, b;
            const double d = P->GetGeoRef()->DistanceTo(Q->GetGeoRef(), a, b);
            // Boxes can be near while the shapes are not: two square pads offset diagonally by
            // 0.18 both ways pass a box test of 0.2, yet lie about 0.25 apart.
            if (d > up) continue;
            MaskBridgeInfo info;
            info.maskLayer = mask;
            info.signalLayer = signal;
            // Both ends lie in the same mask net, which is what makes the bridge missing; the
            // signal nets are those of the pads and choose the list.
            info.firstNetId = maskNet;
            info.secondNetId = maskNet;
            info.firstSignalNet = P->GetNetId();
            info.secondSignalNet = Q->GetNetId();
            info.firstShape = P;
            info.secondShape = Q;
            info.firstPoint = a;
            info.secondPoint = b;
            info.distance = d;
            UpdataSolderMaskInfo(P->GetNetId() == Q->GetNetId() ? sameNet : other, touching, info);
        }
    }
}

// Keeps one entry per pair of shapes, the nearest. A pair found touching is removed from the list
// and noted in touching, which bars it from being entered again during the same call of
// CalcSolderMaskNoBridge.
void SoldMaskCheck::UpdataSolderMaskInfo(std::vector<MaskBridgeInfo>& target, std::vector<MaskBridgeInfo>& touching,
                                         const MaskBridgeInfo& info) {
    auto same = [&](const MaskBridgeInfo& t) { return SamePair(t, info); };
    if (std::any_of(touching.begin(), touching.end(), same)) return;
    auto it = std::find_if(target.begin(), target.end(), same);
    if (info.distance < 1e-8) {
        touching.push_back(info);
        if (it != target.end()) target.erase(it);
    } else if (it == target.end()) {
        target.push_back(info);
    } else if (info.distance < it->distance - 1e-8) {
        *it = info;
    }
}

void SoldMaskCheck::CalcSolderMaskBridge(ZrLayerref* mask, ZrLayerref* signal,
                                         const std::set<ZrGeoShape*>& notPadOpenings,
                                         std::vector<MaskBridgeInfo>& other, std::vector<MaskBridgeInfo>& sameNet) {
    std::map<std::pair<int, int>, MaskBridgeInfo> found;
    const double limit = param.bridgeSpaceLimit;
    for (ZrGeoShape* a : LayerShapes(mask)) {
        if (notPadOpenings.count(a) || !IsPadOrSurface(a)) continue;
        if (a->IsViaPad() || a->IsViaBlockPad() || a->IsBeInclude()) continue;
        // A surface opening is probed edge by edge, so the bridge is measured from its outline.
        std::vector<ZrGeoShape*> probes;
        if (TypeOf(a) == GEO_SURFACE)
            static_cast<ZrGeoSurface*>(a->GetGeoRef())->CallSubShapes(probes);
        else
            probes.push_back(a);
        for (ZrGeoShape* probe : probes) {
            SolderMaskBridgeVisitor visitor(probe, limit, notPadOpenings, mask, signal, found);
            mask->GeoSearchDiy(Grown(probe->GetBoundBox(), limit), visitor);
        }
    }
    for (auto& entry : found)
        (entry.second.firstSignalNet == entry.second.secondSignalNet ? sameNet : other).push_back(entry.second);
}

// The light pass leaves the flags of the signal layer alone, since its visitor does not read them;
// it still needs the flags of the mask layer to choose the openings.
void SoldMaskCheck::AnalyzeSolderMaskCoverage(ZrLayerref* drill, ZrLayerref* mask, ZrLayerref* signal,
                                              ZrLayerref* outline) {
    (void)drill;
    if (!mask || !signal) return;
    mask->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    std::set<int> outlineNets;
    AnalyzeSolderMaskOutLineNet(outline, mask, outlineNets);
    const double limit = param.coverageLimit;
    for (const auto& net : mask->GetNets()) {
        if (outlineNets.count(net.first)) continue;
        std::vector<ZrGeoShape*> openings;
        FilterGeoShpToCalcBrideAndCoverage(net.second, openings);
        for (ZrGeoShape* o : openings) {
            SolderMaskCoverageVisitor visitor(o, limit, mask, signal);
            signal->GeoSearchDiy(Grown(o->GetBoundBox(), limit), visitor);
            for (const auto& rec : visitor.records) {
                if (visitor.inside.count(rec.first)) continue;
                // A net that the opening touches alone is the one it belongs to. If the opening
                // holds a pad of net 4 and touches a trace of net 7, net 4 falls to the test above
                // and net 7 is reported, because two nets are touched; had it touched net 7 alone,
                // nothing would be.
                if (visitor.touching.size() == 1 && *visitor.touching.begin() == rec.first) continue;
                coverage.push_back(rec.second);
            }
        }
    }
}
