/*
 * Joins neighbouring loops of one attribute into larger ones. Loops are first chained into groups
 * by their boxes, tab groups may be split again by position, and each group is then grown, united
 * and shrunk back. A group that cannot be united, or whose union has as many parts as before,
 * keeps its old loops. Old loops are freed only after the last group, because groups may share
 * them.
 */
#include <algorithm>
#include <cmath>
#include <deque>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/RoutLoop.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

void RoutNet::MergeAdjoinLoops(int attribute, std::vector<std::pair<RoutLoop*, RoutLoop*>>* replaced) {
    // The field is read directly, so RoutNetHalfWidth must have run before; a new net still holds
    // -1 here.
    const double grow = 2 * halfWidth;
    std::vector<std::vector<RoutLoop*>> groups;
    int nextGroup = 1;
    for (RoutLoop* seed : loops) {
        // A positive group number also bars a loop from being seeded or joined, so numbers left by
        // an earlier pass keep their loops out of this one.
        if (seed->attribute != attribute || seed->group > 0) continue;
        seed->group = nextGroup++;
        std::vector<RoutLoop*> group{seed};
        std::deque<RoutLoop*> queue{seed};
        // Breadth-first growth makes the grouping transitive: if A meets B and B meets C, all
        // three share a group even when A and C are far apart.
        while (!queue.empty()) {
            RoutLoop* u = queue.front();
            queue.pop_front();
            BoundBox bu = RoutLoopBox(u);
            bu.Extend(grow);
            for (RoutLoop* f : loops) {
                if (f == u || f->attribute != attribute || f->group > 0) continue;
                BoundBox bf = RoutLoopBox(f);
                bf.Extend(grow);
                BoundBox overlap;
                if (!bu.Intersect(bf, overlap)) continue;
                // One long direction is enough: an overlap of 0.1 by 3 joins the loops, a corner
                // overlap of 0.3 by 0.3 does not.
                if (overlap.Width() > 0.4 || overlap.Height() > 0.4) {
                    f->group = u->group;
                    queue.push_back(f);
                    group.push_back(f);
                }
            }
        }
        if (group.size() >= 2) groups.push_back(std::move(group));
    }
    if (attribute == ConnectTab) RegroupTabLoops(groups);

    // A corner tab can sit in two edge groups: it takes part in both unions
    // and is released once, after all of them.
    std::vector<RoutLoop*> released;
    for (const auto& group : groups) {
        if (group.size() < 2) continue;
        std::vector<RoutLoop*> made;
        const bool ok = UnionLoopGroup(group, made, attribute);
        // Equal counts are taken to mean that nothing merged, so the new loops are dropped and the
        // old ones stay in the net.
        if (!ok || made.size() == group.size()) {
            for (RoutLoop* l : made) ReleaseRoutLoop(l);
            continue;
        }
        for (RoutLoop* old : group) {
            // A shared loop may already have been erased by an earlier group, hence the check; it
            // then gets one pair in replaced for each union it took part in.
            auto it = std::find(loops.begin(), loops.end(), old);
            if (it != loops.end()) loops.erase(it);
            if (std::find(released.begin(), released.end(), old) == released.end()) released.push_back(old);
            if (replaced) {
                // The new loop that covers the old one's first point, else the first.
                RoutLoop* successor = made.front();
                if (!old->points.empty()) {
                    for (RoutLoop* n : made) {
                        if (IsPointInPolygon(n->points, old->points.front())) {
                            successor = n;
                            break;
                        }
                    }
                }
                replaced->emplace_back(old, successor);
            }
        }
        loops.insert(loops.end(), made.begin(), made.end());
    }
    for (RoutLoop* l : released) ReleaseRoutLoop(l);
}

void RoutNet::RegroupTabLoops(std::vector<std::vector<RoutLoop*>>& groups) {
    if (groups.size() != 1) return;
    // Edges are judged against the box of all the net's loops, not just this group's; the call
    // also overwrites the net's cached box.
    const BoundBox n = RoutNetLoopBox(this);
    const std::vector<RoutLoop*> incoming = groups.front();
    std::vector<RoutLoop*> left, right, bottom, top, inner;
    for (RoutLoop* l : incoming) {
        const BoundBox b = RoutLoopBox(l);
        bool edge = false;
        // The four tests are independent: with the net's lower left corner at 0, 0, a loop
        // starting at 0.3, 0.2 joins both left and bottom.
        if (std::abs(n.minx - b.minx) < 0.5) left.push_back(l), edge = true;
        if (std::abs(n.maxx - b.maxx) < 0.5) right.push_back(l), edge = true;
        if (std::abs(n.miny - b.miny) < 0.5) bottom.push_back(l), edge = true;
        if (std::abs(n.maxy - b.maxy) < 0.5) top.push_back(l), edge = true;
        if (!edge) inner.push_back(l);
    }
    std::vector<std::vector<RoutLoop*>> lines;
    auto inLines = [&](RoutLoop* l) {
        for (const auto& g : lines)
            if (std::find(g.begin(), g.end(), l) != g.end()) return true;
        return false;
    };
    for (RoutLoop* m : inner) {
        // An inner loop already placed in a line starts no line of its own, which avoids uniting
        // the same row or column twice.
        if (inLines(m)) continue;
        const BoundBox mb = RoutLoopBox(m);
        std::vector<RoutLoop*> g{m};
        const bool column = mb.Height() > mb.Width();
        // Edge loops are candidates too, so a row of inner tabs can take in the tabs at its ends.
        // Both sides must agree: spans 10 to 12 and 10.3 to 12.4 form a column.
        for (RoutLoop* r : incoming) {
            if (r == m) continue;
            const BoundBox rb = RoutLoopBox(r);
            const bool same = column ? (std::abs(mb.minx - rb.minx) < 0.5 && std::abs(mb.maxx - rb.maxx) < 0.5)
                                     : (std::abs(mb.miny - rb.miny) < 0.5 && std::abs(mb.maxy - rb.maxy) < 0.5);
            if (same) g.push_back(r);
        }
        lines.push_back(std::move(g));
    }
    groups.clear();
    // A list with a single loop has nothing to unite and is dropped; that loop stays as it is
    // unless another list holds it.
    for (auto* list : {&left, &right, &bottom, &top})
        if (list->size() >= 2) groups.push_back(*list);
    for (auto& g : lines)
        if (g.size() >= 2) groups.push_back(std::move(g));
}

bool RoutNet::UnionLoopGroup(const std::vector<RoutLoop*>& group, std::vector<RoutLoop*>& out, int attribute) {
    // Growing closes gaps up to 2.4 half widths: at half width 0.5 each loop gains 0.6, so a gap
    // of 1.0 vanishes, and shrinking by the same 0.6 restores the outer sides.
    const double g = 1.2 * halfWidth;
    std::vector<ZrGeoShape*> inputs;
    auto releaseAll = [](std::vector<ZrGeoShape*>& shapes) {
        for (ZrGeoShape* s : shapes) s->Release();
        shapes.clear();
    };
    for (RoutLoop* loop : group) {
        std::vector<AcGePoint2d> grown;
        if (OffsetClosedLoop(loop->points, grown, g) == -1 || grown.size() < 3) {
            releaseAll(inputs);
            return false;
        }
        ZrGeoSurface* surface = ZrGeoSurface::Create();
        surface->AppendLoop(PointListToLoop(grown));
        inputs.push_back(ZrGeoShape::Create(surface));
    }
    std::vector<ZrGeoShape*> united;
    Contourize(inputs, united);
    releaseAll(inputs);
    bool ok = true;
    // On a failure part way, loops already added to out stay there, and the caller has to release
    // them.
    for (ZrGeoShape* shape : united) {
        auto* surface = static_cast<ZrGeoSurface*>(shape->GetGeoRef());
        // A loop record holds one polygon and cannot express a hole, so a union with a second loop
        // is refused.
        if (!surface || surface->GetGeoType() != GEO_SURFACE || surface->GetLoopCount() > 1) {
            ok = false;
            break;
        }
        std::vector<AcGePoint2d> pts;
        surface->GetOutline()->ToBuffer(0.1, pts);
        RoutLoop* loop = CreateRoutLoop();
        if (OffsetClosedLoop(pts, loop->points, -g) == -1) {
            ReleaseRoutLoop(loop);
            ok = false;
            break;
        }
        loop->attribute = static_cast<BoardAttribute>(attribute);
        out.push_back(loop);
    }
    releaseAll(united);
    return ok;
}
