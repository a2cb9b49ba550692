/*
 * Puts tool paths into cutting order. SortOutLine has GetAllPathsList group the outline paths into
 * columns, then tries to split each path but the last of a column into two open pieces, so that
 * the tool goes down the column along one piece of each path and comes back up along the other.
 * SortGroovePath orders a list of paths by a nearest-neighbour walk over their box centres. Boxes
 * are cached in the paths, so code that changes points has to reset the box.
 */
#include <algorithm>
#include <cmath>

#include "auditcore/outline/RoutingToolPath.h"
#include "geometry/ZrTolerance.h"

namespace {

// Works out the box on first use and keeps it. The reference is to the path's own box, so callers
// that go on to change the path take a copy.
BoundBox& PathBox(ToolPath* p) {
    if (!p->box.IsValid())
        for (const AcGePoint2d& q : p->points) p->box.Combine(q.x, q.y);
    return p->box;
}

bool Contains(const std::vector<ToolPath*>& list, const ToolPath* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

// x where the edge a-c meets the height y (y strictly between the ends).
double CrossingX(const AcGePoint2d& a, const AcGePoint2d& c, double y) {
    return a.x + (c.x - a.x) * (y - a.y) / (c.y - a.y);
}

// The point indices of the path's left quarter within the heights.
std::vector<int> LeftQuarter(ToolPath* o, double bottom, double top) {
    const BoundBox& box = PathBox(o);
    const double right = box.minx + 0.25 * box.Width();
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(o->points.size()); ++i) {
        const AcGePoint2d& p = o->points[i];
        if (p.x >= box.minx && p.x <= right && p.y >= bottom && p.y <= top) out.push_back(i);
    }
    return out;
}

}  // namespace

// Finds an extreme corner by x + y or x - y: 0 is bottom left, 1 top right, 2 top left, 3 bottom
// right. For (0,0), (0,10), (10,0) and direction 2 the keys are 0, -10 and 10, so index 1 wins.
// Equal keys go to the smaller x for 0 and 2, to the larger x for 1 and 3. Returns -1 for no
// points or an unknown direction.
int FindCornerPoint(const std::vector<AcGePoint2d>& points, int direction) {
    static const double sx[4] = {25400, -25400, 25400, -25400};
    static const double sy[4] = {25400, -25400, -25400, 25400};
    if (direction < 0 || direction > 3) return -1;
    auto key = [direction](const AcGePoint2d& p) { return direction < 2 ? p.x + p.y : p.x - p.y; };
    const bool smaller = direction == 0 || direction == 2;
    double bestKey = key(AcGePoint2d(sx[direction], sy[direction]));
    double bestX = sx[direction];
    int best = -1;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const double k = key(points[i]);
        const double x = points[i].x;
        bool better;
        if (k == bestKey)
            better = smaller ? x < bestX : x > bestX;
        else
            better = smaller ? k < bestKey : k > bestKey;
        if (better) {
            bestKey = k;
            bestX = x;
            best = i;
        }
    }
    return best;
}

void FindLeftCorners(ToolPath* o, const std::vector<int>& subset, int& topLeft, int& bottomLeft) {
    std::vector<AcGePoint2d> pts;
    for (int i : subset) pts.push_back(o->points[i]);
    const int b = FindCornerPoint(pts, 0);
    const int t = FindCornerPoint(pts, 2);
    bottomLeft = b < 0 ? -1 : subset[b];
    topLeft = t < 0 ? -1 : subset[t];
}

// Returns the index of the leftmost point where the path, taken as closed, meets height y. A
// vertex on that height is reused; otherwise a new point is inserted, which shifts the later
// indices by one. Returns -1 if the path does not reach y.
int InsertLeftCrossing(ToolPath* o, double y) {
    auto& pts = o->points;
    const int n = static_cast<int>(pts.size());
    if (n < 2) return -1;
    struct Crossing {
        double x;
        int vertex;  // index, or -1 for a point inside edge
        int edge;
        AcGePoint2d at;
    };
    std::vector<Crossing> found;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const AcGePoint2d& a = pts[i];
        const AcGePoint2d& c = pts[j];
        const double lower = std::min(a.y, c.y), upper = std::max(a.y, c.y);
        // The lower end lies on y; for a level edge the left end is taken.
        if (std::abs(lower - y) < 1e-8) {
            int v;
            if (a.y < c.y)
                v = i;
            else if (a.y > c.y)
                v = j;
            else
                v = c.x < a.x ? j : i;
            found.push_back({pts[v].x, v, i, pts[v]});
        } else if (std::abs(upper - y) < 1e-8) {
            const int v = a.y < c.y ? j : i;
            found.push_back({pts[v].x, v, i, pts[v]});
        } else if (lower < y && y < upper) {
            const double x = CrossingX(a, c, y);
            found.push_back({x, -1, i, AcGePoint2d(x, y)});
        }
    }
    if (found.empty()) return -1;
    const Crossing* best = &found[0];
    for (const Crossing& c : found)
        if (c.x < best->x) best = &c;
    if (best->vertex >= 0) return best->vertex;
    // For the closing edge this is the end of the list, so an inserted point never gets index 0.
    const int at = best->edge + 1;
    pts.insert(pts.begin() + at, best->at);
    o->box = BoundBox();
    return at;
}

// Cuts the path at an upper left point T and a lower left point U. They are the corners of the
// left quarter, unless that quarter is under 5 high or reaches above split or below bottom; then
// the leftmost crossings at those heights are used. On success the caller owns both pieces. On
// failure they are null, though a point already inserted on an edge stays.
bool SplitOutLinePath(ToolPath* o, double bottom, double split, ToolPath*& first, ToolPath*& second) {
    first = second = nullptr;
    const BoundBox box = PathBox(o);
    const std::vector<int> quarter = LeftQuarter(o, box.miny, box.maxy);
    BoundBox q;
    for (int i : quarter) q.Combine(o->points[i].x, o->points[i].y);
    int a = -1, b = -1;
    FindLeftCorners(o, quarter, a, b);
    bool haveT = a >= 0, haveU = b >= 0;
    // Kept as points, not indices: the second insertion may shift what the first one returned, so
    // the indices are looked up again below.
    AcGePoint2d T = haveT ? o->points[a] : AcGePoint2d();
    AcGePoint2d U = haveU ? o->points[b] : AcGePoint2d();
    const bool shortSide = !q.IsValid() || q.Height() < 5;
    if (shortSide || q.maxy > split) {
        const int k = InsertLeftCrossing(o, split);
        if (k < 1) return false;
        T = o->points[k];
        haveT = true;
    }
    if (shortSide || bottom > q.miny) {
        const int k = InsertLeftCrossing(o, bottom);
        if (k < 1) return false;
        U = o->points[k];
        haveU = true;
    }
    if (!haveT || !haveU) return false;
    const auto& pts = o->points;
    const int n = static_cast<int>(pts.size());
    int c = -1, u = -1;
    for (int i = 0; i < n && (c < 0 || u < 0); ++i) {
        if (c < 0 && pts[i].isEqualTo(T)) c = i;
        if (u < 0 && pts[i].isEqualTo(U)) u = i;
    }
    if (c < 0 || u < 0) return false;
    auto piece = [&](int from, int to) {
        std::vector<AcGePoint2d> out;
        // Walks round the end of the list and includes both ends: with n = 6, from 4 to 1 gives 4,
        // 5, 0, 1. T and U are thus in both pieces and the cut has no gap.
        for (int i = from;; i = (i + 1) % n) {
            out.push_back(pts[i]);
            if (i == to) break;
        }
        return out;
    };
    first = new ToolPath(*o);
    first->points = piece(c, u);
    first->closed = false;
    first->box = BoundBox();
    second = new ToolPath(*o);
    second->points = piece(u, c);
    second->closed = false;
    second->box = BoundBox();
    return true;
}

void RotateOutLineStart(ToolPath* o, double top, double bottom) {
    if (!o->closed) return;
    const std::vector<int> quarter = LeftQuarter(o, bottom, top);
    if (quarter.empty()) return;
    int a = -1, b = -1;
    FindLeftCorners(o, quarter, a, b);
    if (a < 0 || b < 0) return;
    std::rotate(o->points.begin(), o->points.begin() + a, o->points.end());
}

// Greedy walk: from (0,0) over (5,0), (1,0), (-2,0) the order is (1,0), (-2,0), (5,0), since from
// 1 the way to -2 is 3 and to 5 is 4. When no point is nearer than 10000 the walk stops and the
// rest is missing from out.
void OrderByNearest(const std::vector<AcGePoint2d>& points, AcGePoint2d start, std::vector<AcGePoint2d>& out) {
    std::vector<AcGePoint2d> remaining = points;
    AcGePoint2d current = start;
    while (!remaining.empty()) {
        double best = 10000;
        int bestIndex = -1;
        for (int i = 0; i < static_cast<int>(remaining.size()); ++i) {
            const double d = current.distanceTo(remaining[i]);
            if (d < best) {
                best = d;
                bestIndex = i;
            }
        }
        if (bestIndex < 0) return;
        current = remaining[bestIndex];
        out.push_back(current);
        remaining.erase(remaining.begin() + bestIndex);
    }
}

// Adds a vertex where an edge crosses the height 3 above the path's bottom: with the bottom at 0,
// a side from (0,0) to (0,50) gets (0,3).
void RoutingToolPath::PreTreatOutLine(ToolPath* o) {
    const BoundBox box = PathBox(o);
    const double f = box.miny + 3;
    auto& pts = o->points;
    for (size_t i = 0; i < pts.size(); ++i) {
        const size_t j = (i + 1) % pts.size();
        const AcGePoint2d a = pts[i], c = pts[j];
        if (!((a.y > f && c.y < f) || (a.y < f && c.y > f))) continue;
        const AcGePoint2d crossing(CrossingX(a, c, f), f);
        if (crossing.x < box.minx - 1e-9 || crossing.x > box.maxx + 1e-9) continue;
        pts.insert(pts.begin() + static_cast<long>(i) + 1, crossing);
        // Steps over the new vertex; the rest of the edge starts on f and cannot cross it again.
        ++i;
    }
    o->box = BoundBox();
}

// A path may be taken next only if no remaining path lies to its right and none outside the group
// lies above it with much of its width in line. Up to 1 of overlap still counts as beside or
// above: with pb.maxx = 50, a path starting at 49.5 blocks p, one starting at 48 does not.
bool RoutingToolPath::CheckValid1(const std::vector<ToolPath*>& remaining, const std::vector<ToolPath*>& group,
                                  ToolPath* p) {
    const BoundBox& pb = PathBox(p);
    for (ToolPath* q : remaining) {
        if (q == p) continue;
        const BoundBox& qb = PathBox(q);
        if (qb.minx + 1 > pb.maxx) return false;
        if (Contains(group, q)) continue;
        if (qb.miny + 1 > pb.maxy && qb.maxx > pb.minx && qb.maxx - pb.minx > 0.5 * qb.Width() &&
            pb.minx - qb.minx < 5)
            return false;
    }
    return true;
}

bool RoutingToolPath::CheckValid(const std::vector<ToolPath*>& paths, int from, ToolPath* p, int& index) {
    index = -1;
    const BoundBox& pb = PathBox(p);
    for (int i = std::max(from, 0); i < static_cast<int>(paths.size()); ++i) {
        ToolPath* q = paths[i];
        if (q == p) continue;
        const BoundBox& qb = PathBox(q);
        if (pb.maxx > qb.minx + 1.6 || pb.miny > qb.maxy || qb.miny > pb.maxy) continue;
        const double top = std::min(pb.maxy, qb.maxy), bottom = std::max(pb.miny, qb.miny);
        // Sharing more than a third of q's height makes q a neighbour: with a height of 30, an
        // overlap above 10.
        if (top > bottom && (top - bottom) * 3 > qb.Height()) {
            index = i;
            return false;
        }
    }
    return true;
}

void RoutingToolPath::SplitOutLine(const std::vector<ToolPath*>& first, const std::vector<ToolPath*>& second) {
    toolPaths = first;
    toolPaths.insert(toolPaths.end(), second.begin(), second.end());
}

void RoutingToolPath::GetAllPathsList(const std::vector<ToolPath*>& outlines, std::vector<std::vector<ToolPath*>>& groups) {
    std::vector<ToolPath*> remaining = outlines;
    std::vector<ToolPath*> candidates = outlines;
    for (;;) {
        std::vector<ToolPath*> g;
        for (;;) {
            ToolPath* chosen = nullptr;
            for (ToolPath* c : candidates)
                if (!Contains(g, c) && CheckValid1(remaining, g, c)) {
                    chosen = c;
                    break;
                }
            if (!chosen) break;
            g.push_back(chosen);
            const BoundBox& L = PathBox(g.back());
            const BoundBox& F = PathBox(g.front());
            std::vector<ToolPath*> next;
            for (ToolPath* e : candidates) {
                // A path already in the column is never a candidate again,
                // so a path of under 1 mm height cannot be taken twice.
                if (Contains(g, e)) continue;
                const BoundBox& eb = PathBox(e);
                // Keeps paths that lie below the one just taken and reach into the column; the
                // second test also lets in paths below one already kept.
                if (eb.maxy < L.miny + 1 && (eb.maxx > F.minx + 1 || eb.maxx > L.minx + 1))
                    next.push_back(e);
                else if (!next.empty() && eb.maxy < PathBox(next.back()).miny + 1 &&
                         eb.maxx > PathBox(next.front()).minx + 1)
                    next.push_back(e);
            }
            std::stable_sort(next.begin(), next.end(),
                             [](ToolPath* a, ToolPath* b) { return PathBox(a).maxy > PathBox(b).maxy; });
            candidates = next;
        }
        // No path is left or none passed the test; SortOutLine adds what remains at the end.
        if (g.empty()) return;
        groups.push_back(g);
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                                       [&](ToolPath* p) { return Contains(g, p); }),
                        remaining.end());
        candidates = remaining;
    }
}

void RoutingToolPath::SortOutLine() {
    std::vector<ToolPath*> outlines, others;
    for (ToolPath* p : toolPaths) {
        if (p->kind == OutLine && p->toolIndex == 4) {
            PreTreatOutLine(p);
            PathBox(p);
            outlines.push_back(p);
        } else {
            others.push_back(p);
        }
    }
    if (outlines.empty()) {
        toolPaths = others;
        return;
    }
    const std::vector<ToolPath*> made = outlines;
    // Largest maxx + maxy first, so the work starts at the top right.
    std::stable_sort(outlines.begin(), outlines.end(), [](ToolPath* a, ToolPath* b) {
        return PathBox(a).maxx + PathBox(a).maxy > PathBox(b).maxx + PathBox(b).maxy;
    });
    std::vector<std::vector<ToolPath*>> groups;
    GetAllPathsList(outlines, groups);
    std::vector<ToolPath*> done, result;
    for (const auto& group : groups) {
        std::vector<ToolPath*> first, second;
        for (size_t j = 0; j < group.size(); ++j) {
            ToolPath* o = group[j];
            const BoundBox ob = PathBox(o);
            double t = ob.maxy;
            // Lowers the split height to the bottom of a finished path that overlaps in height and
            // ends further left: for ob from 0 to 100 and cb from 60 to 120, t drops from 100 to
            // 60.
            for (ToolPath* c : done) {
                const BoundBox& cb = PathBox(c);
                if (ob.maxx > cb.maxx && ob.maxy >= cb.miny && ob.miny <= cb.maxy && cb.miny < t && t < cb.maxy)
                    t = cb.miny;
            }
            bool split = false;
            // The last path of a column is the turning point and is cut in one go.
            if (j + 1 < group.size()) {
                ToolPath *a = nullptr, *b = nullptr;
                if (SplitOutLinePath(o, ob.miny, t, a, b)) {
                    // The builder owns the pieces; the whole path stays in
                    // its store, named by its loop.
                    m_store.emplace_back(a);
                    m_store.emplace_back(b);
                    first.push_back(a);
                    second.push_back(b);
                    split = true;
                }
            }
            if (!split) {
                RotateOutLineStart(o, t, ob.miny);
                first.push_back(o);
            }
            done.push_back(o);
        }
        result.insert(result.end(), first.begin(), first.end());
        // For a column A, B, C with A and B split, this gives A1, B1, C, B2, A2: down with the
        // first pieces, back up with the second.
        result.insert(result.end(), second.rbegin(), second.rend());
    }
    toolPaths = others;
    toolPaths.insert(toolPaths.end(), result.begin(), result.end());
    // Outline paths that no column took are still cut, after the others.
    for (ToolPath* p : made)
        if (!Contains(done, p)) toolPaths.push_back(p);
}

void RoutingToolPath::SortGroovePath(std::vector<ToolPath*>& list) {
    std::vector<AcGePoint2d> centres;
    for (ToolPath* p : list) centres.push_back(PathBox(p).Center());
    std::vector<AcGePoint2d> order;
    OrderByNearest(centres, AcGePoint2d(0, 0), order);
    std::vector<ToolPath*> sorted;
    std::vector<bool> placed(list.size(), false);
    for (const AcGePoint2d& c : order) {
        for (size_t i = 0; i < list.size(); ++i) {
            // placed keeps paths with the same centre apart: the centre is in order twice, and
            // each time another path is taken.
            if (placed[i] || centres[i].distanceTo(c) >= 1e-8) continue;
            placed[i] = true;
            sorted.push_back(list[i]);
            break;
        }
    }
    // Paths too far for the nearest-neighbour walk are still cut, last.
    for (size_t i = 0; i < list.size(); ++i)
        if (!placed[i]) sorted.push_back(list[i]);
    list = sorted;
}
