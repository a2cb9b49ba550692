/*
 * Measures the annular ring between a solder-mask opening and the copper pad under it. The side
 * searches classify the step's layers, build the nets, thin out the openings net by net, collect
 * the pads whose boxes lie inside each opening and hand the pairs to the ring tool, largest pad
 * first. The point query works on the two layers stored by its init call, which has to come first,
 * and remembers the last opening so that repeated queries step through a stack.
 */
#include "auditcore/drillmask/SolderMaskRing.h"

#include <algorithm>
#include <cmath>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Applied to x and y separately: centres 0.002 apart on both axes still match, though the diagonal
// is 0.0028.
constexpr double kCentreTolerance = 0.00254;

// Types 1 and 6 count as equal; an entity without a symbol matches nothing.
bool SymbolTypesMatch(ZrEntity* a, ZrEntity* b) {
    ZrSymbol* sa = a->GetSymbol();
    ZrSymbol* sb = b->GetSymbol();
    if (!sa || !sb) return false;
    const int ta = sa->GetSymbolType();
    const int tb = sb->GetSymbolType();
    return ta == tb || (ta == 1 && tb == 6) || (ta == 6 && tb == 1);
}

bool Larger(double a, double limit) { return a - limit > 1e-8; }

}  // namespace

void SortGeoShapesByArea(std::vector<ZrGeoShape*>& shapes) {
    std::stable_sort(shapes.begin(), shapes.end(), [](ZrGeoShape* a, ZrGeoShape* b) {
        return a->GetBoundBox().Area() - b->GetBoundBox().Area() >= 1e-8;
    });
}

void SearchGeoShapeByPointVisitor::Access(void* item) {
    ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
    ZrGeo* geo = shape->GetGeoRef();
    if (!geo || geo->GetGeoType() == GEO_VERTEX) return;
    if (!MarkSearched(shape)) return;
    if (geo->GetGeoType() == GEO_SURFACE && static_cast<ZrGeoSurface*>(geo)->GetLoopCount() > 1) return;
    const BoundBox box = shape->GetBoundBox();
    if (m_pointTest && !box.Contain(m_point)) return;
    if (m_boxTest && !m_box.Contain(box)) return;
    if (m_list) m_list->push_back(shape);
}

SolderMaskRing::SolderMaskRing() { ringTool.searchLimit = calcSearchLimit; }

void SolderMaskRing::SearchSolderMaskRingByTopLrf(ZrStep* step, std::vector<RingInfo>& rings) {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.pTopMask && layers.pTopSignal) SearchSolderMaskRingByLrf(layers.pTopMask, layers.pTopSignal, rings);
}

void SolderMaskRing::SearchSolderMaskRingByBottomLrf(ZrStep* step, std::vector<RingInfo>& rings) {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.pBotMask && layers.pBotSignal) SearchSolderMaskRingByLrf(layers.pBotMask, layers.pBotSignal, rings);
}

void SolderMaskRing::SearchSolderMaskRingByLrf(ZrLayerref* mask, ZrLayerref* signal, std::vector<RingInfo>& rings) {
    mask->NetExtract(kNetGap);
    signal->NetExtract(kNetGap);
    for (const auto& net : mask->GetNets()) {
        std::vector<ZrGeoShape*> openings;
        FilterUnCalcGeoShp(net.second, openings);
        for (ZrGeoShape* O : openings) {
            const BoundBox ob = O->GetBoundBox();
            std::vector<ZrGeoShape*> pads;
            {
                // The point test stays off, so the centre filters nothing; copper that sticks out
                // of the opening's box is not collected and gets no ring.
                SearchGeoShapeByPointVisitor visitor(ob.Center(), pointHalfSize, &pads);
                visitor.SetBoxTest(true, ob);
                signal->GeoSearchDiy(ob, visitor);
            }
            if (pads.empty()) continue;
            SortGeoShapesByArea(pads);
            RingInfo info;
            info.outerLayer = mask;
            info.innerLayer = signal;
            ZrEntity* oe = O->GetSourceEntity();
            bool measured = false;
            // First pass: only pads of the opening's entity type, and for flashes with matching
            // symbol and centre. The first one measured closes this opening even if its ring is
            // wide enough, so an opening adds at most one record.
            for (ZrGeoShape* P : pads) {
                ZrEntity* pe = P->GetSourceEntity();
                if (!oe || !pe || oe->GetEntityType() != pe->GetEntityType()) continue;
                if (oe->GetEntityType() == ENTITY_FLASH) {
                    if (!SymbolTypesMatch(oe, pe)) continue;
                    const AcGePoint2d a = oe->GetCenterPoint();
                    const AcGePoint2d b = pe->GetCenterPoint();
                    if (std::fabs(a.x - b.x) >= kCentreTolerance || std::fabs(a.y - b.y) >= kCentreTolerance)
                        continue;
                }
                bool found = false;
                if (CalcSolderMaskRingByLimiting(O, P, 0.1016, info, found) == 0) {
                    if (found) rings.push_back(info);
                    measured = true;
                    break;
                }
            }
            if (measured) continue;
            // Second pass, when no such pad was measured: type, symbol and centre no longer
            // matter, but the smaller margin is stricter. At the default low limit the box shrinks
            // by 0.0508 instead of 0.127, so it holds, and rules out, more pads.
            for (ZrGeoShape* P : pads) {
                bool found = false;
                if (CalcSolderMaskRingByLimiting(O, P, 0.0254, info, found) == 0) {
                    if (found) rings.push_back(info);
                    break;
                }
            }
        }
    }
}

// The list is a copy, so sorting it leaves the net's own order alone. Largest first puts a
// containing box into kept before the shapes inside it come up.
void SolderMaskRing::FilterUnCalcGeoShp(std::vector<ZrGeoShape*> shapes, std::vector<ZrGeoShape*>& out) {
    SortGeoShapesByArea(shapes);
    std::vector<ZrGeoShape*> kept;
    for (ZrGeoShape* s : shapes) {
        if (s->IsViaBlockPad()) continue;
        const BoundBox b = s->GetBoundBox();
        bool inside = false;
        for (ZrGeoShape* k : kept) {
            if (k->GetBoundBox().Contain(b)) {
                inside = true;
                break;
            }
        }
        if (!inside) kept.push_back(s);
    }
    // Oversized shapes go only now, after removing what lies inside them. A 15 x 8 box passes, 15
    // x 12 fails because neither side is within 10, and 25 x 5 fails the limit of 20.
    for (ZrGeoShape* s : kept) {
        const BoundBox b = s->GetBoundBox();
        const bool small = !Larger(b.Width(), 20) && !Larger(b.Height(), 20) &&
                           (!Larger(b.Width(), 10) || !Larger(b.Height(), 10));
        if (small && s->GetGeoRef() && s->GetGeoRef()->GetGeoType() != GEO_ARC) out.push_back(s);
    }
}

// Returns 0 once the ring tool has run, whatever it gave, and -1 when the pad is ruled out
// beforehand; found alone tells whether to report the ring. The caller must have set both layers
// in info.
int SolderMaskRing::CalcSolderMaskRingByLimiting(ZrGeoShape* outer, ZrGeoShape* inner, double margin,
                                                 RingInfo& info, bool& found) {
    BoundBox shrunk = outer->GetBoundBox();
    shrunk.Extend(-(margin + lowLimit));
    const BoundBox ib = inner->GetBoundBox();
    const double outerArea = outer->GetBoundBox().Area();
    // With margin 0.1016 and low limit 0.0254, a 1.0 square opening shrinks to 0.746: a centred
    // 0.7 pad fits inside and is skipped, while a 0.9 pad goes on with an area ratio of 0.81.
    if ((shrunk.IsValid() && shrunk.Contain(ib)) || outerArea <= 0 || !Larger(ib.Area() / outerArea, 0.25)) {
        found = false;
        return -1;
    }
    ringTool.firstLayer = info.outerLayer;
    ringTool.secondLayer = info.innerLayer;
    ringTool.searchLimit = calcSearchLimit;
    const int code = ringTool.CalculateRing(outer, inner, info);
    if (code == 0 && info.ring - lowLimit < 1e-8) {
        info.outerShape = outer;
        info.innerShape = inner;
        found = true;
    } else {
        found = false;
    }
    return 0;
}

// Wraps to the first shape after the last one, or when lastShape is not in the list: A, B, C give
// A, B, C, A on successive calls.
ZrGeoShape* SolderMaskRing::GetNextGeoShp(const std::vector<ZrGeoShape*>& shapes) {
    if (shapes.empty()) return nullptr;
    auto it = std::find(shapes.begin(), shapes.end(), lastShape);
    if (it == shapes.end() || ++it == shapes.end()) it = shapes.begin();
    lastShape = *it;
    return lastShape;
}

void SolderMaskRing::SearchSolderMaskRingByPointInit(ZrLayerref* outer, ZrLayerref* inner) {
    outerLayer = outer;
    innerLayer = inner;
    lastShape = nullptr;
    if (outer) outer->NetExtract(kNetGap);
    if (inner) inner->NetExtract(kNetGap);
}

int SolderMaskRing::SearchSolderMaskRingByPoint(AcGePoint2d p, RingInfo& info) {
    if (!outerLayer || !innerLayer) return -1;
    const BoundBox square(p.x - pointHalfSize, p.x + pointHalfSize, p.y - pointHalfSize, p.y + pointHalfSize);
    std::vector<ZrGeoShape*> openings;
    {
        SearchGeoShapeByPointVisitor visitor(p, pointHalfSize, &openings);
        visitor.SetPointTest(true);
        outerLayer->GeoSearchDiy(square, visitor);
    }
    if (openings.empty()) return -1;
    // This advances lastShape even if no pad is found below, so the next call at the same point
    // tries the next opening.
    ZrGeoShape* chosen = GetNextGeoShp(openings);
    std::vector<ZrGeoShape*> pads;
    {
        SearchGeoShapeByPointVisitor visitor(p, pointHalfSize, &pads);
        visitor.SetPointTest(true);
        visitor.SetBoxTest(true, chosen->GetBoundBox());
        innerLayer->GeoSearchDiy(square, visitor);
    }
    if (pads.empty()) return -1;
    SortGeoShapesByArea(pads);
    // The low limit is not applied here: the first pad that can be measured is returned, however
    // wide its ring.
    for (ZrGeoShape* pad : pads) {
        ringTool.firstLayer = outerLayer;
        ringTool.secondLayer = innerLayer;
        ringTool.searchLimit = calcSearchLimit;
        if (ringTool.CalculateRing(chosen, pad, info) == 0) {
            info.outerLayer = outerLayer;
            info.innerLayer = innerLayer;
            info.outerShape = chosen;
            info.innerShape = pad;
            return 0;
        }
    }
    return -1;
}
