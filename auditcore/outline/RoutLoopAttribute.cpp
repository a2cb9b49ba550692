/*
 * Sorts a closed loop into a board attribute by its size and by the drilled holes in and around
 * it. The size test comes first and needs no drill layer; after it, the visitor collects round
 * flashes in one search, split into those near the loop's edge and those inside. Three inside
 * holes settle the matter, otherwise the size and spacing of the edge holes decide.
 */
#include <cmath>

#include "auditcore/outline/HoleInLoopSearchVisitor.h"
#include "auditcore/outline/RoutingAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrArcFitting.h"
#include "boardkit/shapes/ZrGeoLoop.h"

void HoleInLoopSearchVisitor::Access(void* item) {
    if (interrupted) return;
    auto* e = static_cast<ZrEntity*>(item);
    if (e->GetEntityType() != ENTITY_FLASH) return;
    ZrSymbol* symbol = e->GetSymbol();
    if (!symbol || symbol->GetSymbolType() != SYMBOL_CIRCLE) return;
    // Marking comes after the kind tests, so flashes refused by them stay unmarked.
    if (!MarkSearched(e)) return;
    Accept(e);
    const AcGePoint2d c = e->GetCenterPoint();
    const BoundBox b = e->GetBoundBox();
    const double reach = std::min(b.Width(), b.Height()) / 2 + halfTool;
    // The edge test goes first, so a hole near the edge never counts as inside, even when its
    // centre is.
    const bool nearEdge = PointDistanceLoopEdge(c, loop, reach);
    if (nearEdge) {
        if (touchingList) touchingList->push_back(e);
        ++touchingCount;
    } else if (loop->IsPointIn(c)) {
        ++insideCount;
    }
    // Stopping here can leave the touching list short; the caller returns at three inside holes
    // before it reads the list.
    if (insideCount >= 3) interrupted = true;
}

BoardAttribute RoutingAnalyze::GetLoopAttribute(RoutNet* net, ZrGeoLoop* loop) {
    const BoundBox loopBox = loop->GetBoundBox();
    const BoundBox n = RoutNetBox(net);
    const double h = RoutNetHalfWidth(net);
    BoundBox grown = loopBox;
    grown.Extend(2 * h + 0.254);
    if ((grown.Width() > n.Width() || grown.Height() > n.Height()) && (grown.Width() < 8 || grown.Height() < 8))
        return ConnectTab;
    if (!drillLayer) return Undetermined;

    drillLayer->Update();
    std::vector<ZrEntity*> touching;
    {
        HoleInLoopSearchVisitor visitor(&touching, loop, h * 0.5);
        // A hole counts up to half the tool beyond the loop's edge, so the
        // search reaches that far (a hair more against rounding).
        BoundBox reach = loopBox;
        reach.Extend(h * 0.5 + 1e-6);
        drillLayer->EntitySearchDiy(reach, visitor);
        if (visitor.insideCount >= 3) return BoardRegion;
    }
    if (touching.size() < 2) return Undetermined;

    const double d = touching.front()->GetBoundBox().Width();
    bool equal = true;
    for (ZrEntity* e : touching)
        if (std::abs(e->GetBoundBox().Width() - d) > 1e-8) equal = false;
    if (equal) {
        for (ZrEntity* p : touching) {
            const AcGePoint2d pc = p->GetCenterPoint();
            bool neighbour = false;
            for (ZrEntity* q : touching) {
                if (q == p) continue;
                const double dist = pc.distanceTo(q->GetCenterPoint());
                // Spacing is measured between centres: holes of diameter 1 are neighbours at 1.5,
                // but not at 1 or 2. One hole without a neighbour makes the whole loop a groove.
                if (dist > d && dist < 2 * d) {
                    neighbour = true;
                    break;
                }
            }
            if (!neighbour) return Groove;
        }
        return StampHole;
    }
    double holes = 0;
    // Whole circles are summed, though the holes straddle the edge. Diameters 2 and 1 give about
    // 3.93, which exceeds 0.8 times a loop area of 4.5.
    for (ZrEntity* e : touching) {
        const double w = e->GetBoundBox().Width();
        holes += M_PI * w * w / 4;
    }
    return holes > 0.8 * loop->GetArea() ? BoardRegion : Groove;
}
