/*
 * Extends outline and groove tool paths across connect tabs by swapping some of a loop's points
 * for points pushed sideways over the tab. The net-level entry sorts loops by attribute, keeps
 * tabs that run straight, and passes their boxes first to the outline routine and then to the
 * groove routine. It ends by treating a strip just outside an outline side as a tab for grooves
 * that reach that side. Both routines work out the new points completely before storing them, so a
 * failed check leaves the loop as it was. The loops are edited in place, so later tabs see the
 * effect of earlier ones.
 */
#include <algorithm>
#include <cmath>

#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrArcFitting.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

// Tolerance for telling whether a coordinate is the one taken from a box side, and for reading the
// sign of a unit direction.
constexpr double kEps = 1e-8;


// Every change of a loop's points here goes through this, because the stored box belongs to the
// old points and has to be reset with them.
void SetPoints(RoutLoop* loop, std::vector<AcGePoint2d> pts) {
    loop->points = std::move(pts);
    loop->box = BoundBox();
}

// The round drill holes of the layer whose centres lie in the box, with their
// radii.
std::vector<std::pair<AcGePoint2d, double>> RoundHolesIn(ZrLayerref* layer, const BoundBox& box) {
    std::vector<std::pair<AcGePoint2d, double>> out;
    // A null layer yields an empty list, so callers treat it like a layer without holes.
    if (!layer) return out;
    layer->Update();
    std::vector<ZrEntity*> found;
    layer->BoxSearchEntity(box, found);
    for (ZrEntity* e : found) {
        if (e->GetEntityType() != ENTITY_FLASH) continue;
        ZrSymbol* s = e->GetSymbol();
        if (!s || s->GetSymbolType() != SYMBOL_CIRCLE) continue;
        const AcGePoint2d c = e->GetCenterPoint();
        // The centre decides, not the rim: a hole centred outside the box is left out even if its
        // edge reaches in.
        if (box.Contain(c)) out.emplace_back(c, static_cast<ZrSymbolCircle*>(s)->GetRadius());
    }
    return out;
}

}  // namespace

void RoutingToolPath::ToolPathPlugToConnectTab(RoutNet* net) {
    if (!net) return;
    RoutLoop* outline = nullptr;
    std::vector<RoutLoop*> tabs, grooves;
    for (RoutLoop* l : net->loops) {
        // If several loops are marked OutLine the last one is used, whereas tabs and grooves are
        // collected in list order.
        if (l->attribute == OutLine) outline = l;
        if (l->attribute == ConnectTab) tabs.push_back(l);
        if (l->attribute == Groove) grooves.push_back(l);
    }
    if (!outline) return;

    for (RoutLoop* tab : tabs) {
        const BoundBox b = RoutLoopBox(tab);
        const bool tall = b.Height() > b.Width();
        // The strips are the outer 0.5 at each end of the tab's long axis. Comparing the points
        // found in them shows whether the tab keeps its position and width from end to end.
        BoundBox strip1 = b, strip2 = b;
        if (tall) {
            strip1.maxy = b.miny + 0.5;
            strip2.miny = b.maxy - 0.5;
        } else {
            strip1.maxx = b.minx + 0.5;
            strip2.minx = b.maxx - 0.5;
        }
        BoundBox k1, k2;
        for (const AcGePoint2d& p : tab->points) {
            if (strip1.Contain(p))
                k1.Combine(p.x, p.y);
            else if (strip2.Contain(p))
                k2.Combine(p.x, p.y);
        }
        // Both sides must line up within 0.5. For a tall tab whose lower end spans x 10 to 12 and
        // upper end 10.3 to 12.2, the differences are 0.3 and 0.2, so it counts as straight. With
        // an upper end of 11 to 13 it is skipped.
        const bool straight = tall ? std::abs(k1.minx - k2.minx) < 0.5 && std::abs(k1.maxx - k2.maxx) < 0.5
                                   : std::abs(k1.miny - k2.miny) < 0.5 && std::abs(k1.maxy - k2.maxy) < 0.5;
        if (!straight) continue;
        ProfPlugToConnectTab(b, outline);
        for (RoutLoop* g : grooves) {
            const BoundBox gb = RoutLoopBox(g);
            // The groove must lie strictly between the tab's sides on at least one axis, which
            // picks grooves that run along the tab or cross it within its length.
            if ((gb.minx > b.minx && gb.maxx < b.maxx) || (gb.miny > b.miny && gb.maxy < b.maxy))
                ToolPathPlugToConnectTab(b, g);
        }
    }

    // Taken after the tab loop, since the outline may have gained points there and the side tests
    // below compare with its present extent.
    const BoundBox o = RoutLoopBox(outline);
    const double d1 = firstToolDiameter;
    for (RoutLoop* g : grooves) {
        BoundBox gb = RoutLoopBox(g);
        // The small margin lets a groove that stops just short of the outline side still count as
        // reaching it.
        gb.Extend(0.0762);
        BoundBox i;
        if (!gb.Intersect(o, i)) continue;
        // Intersect can only return the outline's own maxx if the widened groove reaches that
        // side. The strip handed on is one first-tool diameter wide and lies outside the outline.
        // The x and y sides are tested separately, so a groove at a corner can be plugged in both
        // directions.
        if (std::abs(i.maxx - o.maxx) < kEps)
            ToolPathPlugToConnectTab(BoundBox(o.maxx, o.maxx + d1, o.miny, o.maxy), g);
        else if (std::abs(i.minx - o.minx) < kEps)
            ToolPathPlugToConnectTab(BoundBox(o.minx - d1, o.minx, o.miny, o.maxy), g);
        if (std::abs(i.miny - o.miny) < kEps)
            ToolPathPlugToConnectTab(BoundBox(o.minx, o.maxx, o.miny - d1, o.miny), g);
        else if (std::abs(i.maxy - o.maxy) < kEps)
            ToolPathPlugToConnectTab(BoundBox(o.minx, o.maxx, o.maxy, o.maxy + d1), g);
    }
}

// Groups the outline points inside the widened tab into runs of consecutive indexes, then tries to
// plug each run at both of its ends. Indexes refer to the outline as it was on entry, while the
// edits collect in a copy.
void RoutingToolPath::ProfPlugToConnectTab(BoundBox tab, RoutLoop* outline) {
    BoundBox t = tab;
    t.Extend(0.0762);
    const bool vertical = t.Height() >= t.Width();
    const std::vector<AcGePoint2d>& points = outline->points;
    const int n = static_cast<int>(points.size());
    std::vector<int> inside;
    BoundBox k;
    for (int i = 0; i < n; ++i) {
        if (t.Contain(points[i])) {
            inside.push_back(i);
            k.Combine(points[i].x, points[i].y);
        }
    }
    // Points that span less than 0.8 either way don't form a passage along the tab worth plugging,
    // so the outline stays untouched.
    if (inside.empty() || k.Width() < 0.8 || k.Height() < 0.8) return;

    std::vector<PathSegment> runs;
    for (int idx : inside) {
        if (!runs.empty() && runs.back().end == idx - 1)
            runs.back().end = idx;
        else
            runs.push_back({idx, idx});
    }
    // The list is a closed loop, so a run at its end continues into one at its start. With n = 10
    // and points 0, 1, 8 and 9 inside, the runs {0,1} and {8,9} become {8,1}, whose start lies
    // after its end.
    if (runs.size() > 1 && runs.front().start == 0 && runs.back().end == n - 1) {
        runs.front().start = runs.back().start;
        runs.pop_back();
    }

    // The reference points still aliases the outline's own list. Edits go to this copy so that the
    // run indexes stay valid until SetPoints stores the result after the loop.
    std::vector<AcGePoint2d> w = points;
    for (const PathSegment& run : runs) {
        std::vector<AcGePoint2d> plug;
        PathSegment replaced;
        if (PlugPathOfAimPoint(vertical, run.start, t, run, points, plug, replaced))
            ReplacePlugPoint(points, w, plug, replaced.start, replaced.end, true);
        plug.clear();
        if (PlugPathOfAimPoint(vertical, run.end, t, run, points, plug, replaced))
            ReplacePlugPoint(points, w, plug, replaced.start, replaced.end, false);
    }
    SetPoints(outline, std::move(w));
}

// Builds the three-point detour for one end of a run: q, a point already on the outline, e, the
// same point moved across the tab, and x, where a line from e along the tab meets the run again.
// On success replaced names the outline indexes the detour stands between; on false the caller
// must not use plug or replaced.
bool RoutingToolPath::PlugPathOfAimPoint(bool vertical, int aim, BoundBox t, PathSegment run,
                                         const std::vector<AcGePoint2d>& points, std::vector<AcGePoint2d>& plug,
                                         PathSegment& replaced) {
    const int n = static_cast<int>(points.size());
    if (aim < 0 || aim >= n) return false;
    const AcGePoint2d p = points[aim];
    if (!CheckTabDirection(vertical, p, t, points)) return false;
    BoundBox s;
    AcGeVector2d across, along;
    GetDirProfToConnectTab(vertical, p, t, s, across, along);
    OutLinePointTypeInfo info;
    GetOutLinePointTypeInfo(points, run, info);
    std::vector<AcGePoint2d> r;
    // r follows the run's order, so position i in r corresponds to outline index info.inRun[i],
    // also when the run wraps.
    for (int idx : info.inRun) r.push_back(points[idx]);
    BoundBox k;
    for (const AcGePoint2d& q : r)
        if (s.Contain(q)) k.Combine(q.x, q.y);
    if (!k.IsValid()) return false;

    int qi = -1;
    double d = 0;
    if (vertical) {
        // If the points in the search box spread as wide as the third tool or wider, no plug is
        // made.
        if (k.Width() >= thirdToolDiameter) return false;
        // Chooses the point farthest back against the along direction, that is, the one nearest
        // the tab's middle, so that the probe sent along the tab passes the others.
        const double y = along.y > kEps ? k.miny : k.maxy;
        for (size_t i = 0; i < r.size() && qi < 0; ++i)
            if (std::abs(r[i].y - y) < kEps) qi = static_cast<int>(i);
        if (qi < 0) return false;
        // d is how far q already sits in from the side that the across vector leads away from.
        d = across.x > kEps ? r[qi].x - t.minx : t.maxx - r[qi].x;
    } else {
        if (k.Height() >= thirdToolDiameter) return false;
        const double x = along.x > kEps ? k.minx : k.maxx;
        for (size_t i = 0; i < r.size() && qi < 0; ++i)
            if (std::abs(r[i].x - x) < kEps) qi = static_cast<int>(i);
        if (qi < 0) return false;
        d = across.y > kEps ? r[qi].y - t.miny : t.maxy - r[qi].y;
    }
    const AcGePoint2d q = r[qi];
    // Aims e at half the first tool's diameter from that side. With a diameter of 2 and d = 0.3,
    // depth is 0.7. It is negative when q is already farther in, and e then moves back.
    double depth = firstToolDiameter / 2 - d;
    const double reach = std::max(t.Width(), t.Height()) / 2;
    AcGePoint2d e = q + across * depth;
    AcGeLineSeg2d probe(e, e + along * reach);
    const double clearance = GetExtendDistance(probe, t);
    // Keeps 0.25 between the probe and the nearest hole edge by shortening the move by what is
    // lacking: a clearance of 0.1 takes 0.15 off depth. The probe must be rebuilt because it
    // starts at e.
    if (clearance < 0.25) {
        depth -= 0.25 - clearance;
        e = q + across * depth;
        probe = AcGeLineSeg2d(e, e + along * reach);
    }
    AcGePoint2d x;
    int edge = -1;
    if (!GetIntersectOfPointList(probe, r, x, edge)) return false;
    // edge counts from the start of the run, so run.start turns it into an outline index and the
    // modulo handles a wrapped run. For run {8,1} with n = 10, edge 2 gives 10, hence index 0.
    // When the aim is the run's last point, the far end of that edge is wanted instead, here index
    // 1.
    int kIndex = edge + run.start;
    if (std::abs(p.x - r.back().x) < kEps && std::abs(p.y - r.back().y) < kEps) ++kIndex;
    kIndex %= n;
    plug = {q, e, x};
    replaced.start = info.inRun[qi];
    replaced.end = kIndex;
    return true;
}

// Rejects run ends on the side of the tab facing away from the outline's centre. With the centre
// at x = 50 and a vertical tab from 80 to 84, a point at 83 is refused and one at 81 accepted. A
// tab that straddles the centre line accepts both sides.
bool RoutingToolPath::CheckTabDirection(bool vertical, AcGePoint2d p, BoundBox t,
                                        const std::vector<AcGePoint2d>& points) {
    const AcGePoint2d c = PointsBox(points).Center();
    const AcGePoint2d m = t.Center();
    if (vertical) return !((t.minx - c.x > kEps && p.x - m.x > kEps) || (t.maxx - c.x < kEps && p.x - m.x < kEps));
    return !((t.miny - c.y > kEps && p.y - m.y > kEps) || (t.maxy - c.y < kEps && p.y - m.y < kEps));
}

// Derives from the position of p which way to push (across, towards the opposite side) and which
// way to probe (along, towards the tab end on p's side). The box s limits where the starting point
// is looked for.
void RoutingToolPath::GetDirProfToConnectTab(bool vertical, AcGePoint2d p, BoundBox t, BoundBox& s,
                                             AcGeVector2d& across, AcGeVector2d& along) {
    const double m = std::min(t.Width(), t.Height());
    const AcGePoint2d c = t.Center();
    s = t;
    if (vertical) {
        across = p.x > c.x ? AcGeVector2d(-1, 0) : AcGeVector2d(1, 0);
        along = p.y > c.y ? AcGeVector2d(0, 1) : AcGeVector2d(0, -1);
        // s drops 0.3 of the short side at the edge opposite p and at the tab's end, and keeps
        // only p's half lengthwise. For a tab 4 wide and 10 high at the origin with p at (3.5, 9),
        // s is x 1.2 to 4 and y 5 to 8.8.
        if (p.x > c.x)
            s.minx = t.minx + 0.3 * m;
        else
            s.maxx = t.maxx - 0.3 * m;
        if (p.y > c.y) {
            s.maxy = t.maxy - 0.3 * m;
            s.miny = c.y;
        } else {
            s.miny = t.miny + 0.3 * m;
            s.maxy = c.y;
        }
    } else {
        across = p.y > c.y ? AcGeVector2d(0, -1) : AcGeVector2d(0, 1);
        along = p.x > c.x ? AcGeVector2d(1, 0) : AcGeVector2d(-1, 0);
        if (p.x > c.x) {
            s.minx = c.x;
            s.maxx = t.maxx - 0.3 * m;
        } else {
            s.minx = t.minx + 0.3 * m;
            s.maxx = c.x;
        }
        if (p.y > c.y)
            s.miny = t.miny + 0.3 * m;
        else
            s.maxy = t.maxy - 0.3 * m;
    }
}

// Splits the outline's indexes into those of the run, in travelling order, and the rest. info
// keeps a pointer to points, so it must not outlive that list.
void RoutingToolPath::GetOutLinePointTypeInfo(const std::vector<AcGePoint2d>& points, PathSegment run,
                                              OutLinePointTypeInfo& info) {
    const int n = static_cast<int>(points.size());
    info.outline = &points;
    info.inRun.clear();
    info.outOfRun.clear();
    // A run of one point is that point; only a run whose end comes before
    // its start wraps past the end of the list.
    if (run.start <= run.end) {
        for (int i = run.start; i <= run.end; ++i) info.inRun.push_back(i);
        for (int i = 0; i < n; ++i)
            if (i < run.start || i > run.end) info.outOfRun.push_back(i);
    } else {
        for (int i = run.start; i < n; ++i) info.inRun.push_back(i);
        for (int i = 0; i <= run.end; ++i) info.inRun.push_back(i);
        for (int i = run.end + 1; i < run.start; ++i) info.outOfRun.push_back(i);
    }
}

// Gap between the probe and the nearest hole edge, negative when the probe cuts into a hole.
// Without holes it is the tab's long side.
double RoutingToolPath::GetExtendDistance(const AcGeLineSeg2d& probe, BoundBox t) {
    double result = std::max(t.Width(), t.Height());
    for (const auto& [c, radius] : RoundHolesIn(drillLayerref, t))
        result = std::min(result, probe.distanceTo(c) - radius);
    return result;
}

// Treats the points as an open list, so the edge from last to first isn't tried. The first edge in
// list order that is hit wins, even if another crossing lies nearer the start of seg.
bool RoutingToolPath::GetIntersectOfPointList(const AcGeLineSeg2d& seg, const std::vector<AcGePoint2d>& points,
                                              AcGePoint2d& crossing, int& edge) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (seg.intersectWith(AcGeLineSeg2d(points[i], points[i + 1]), crossing)) {
            edge = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// An overlap that starts above the tab's lower limit means the groove comes in from the upper or
// right side. side records that, and the vector points away from it into the tab. A square tab
// takes the x branch, which agrees with the caller's tall flag.
AcGeVector2d RoutingToolPath::GetToolPathPlugOffsetVector(BoundBox& t, BoundBox& overlap, bool& side) {
    if (t.Width() > t.Height()) {
        side = overlap.miny > t.miny;
        return side ? AcGeVector2d(0, -1) : AcGeVector2d(0, 1);
    }
    side = overlap.minx > t.minx;
    return side ? AcGeVector2d(-1, 0) : AcGeVector2d(1, 0);
}

void RoutingToolPath::GetToolPathPlugOffsetDistance(BoundBox& t, bool& side, AcGeLineSeg2d& edgeLine,
                                                    AcGeLineSeg2d& outerLine) {
    if (t.Width() > t.Height()) {
        const double y = side ? t.maxy : t.miny;
        const double out = side ? y + 0.5 : y - 0.5;
        edgeLine = AcGeLineSeg2d(AcGePoint2d(t.minx, y), AcGePoint2d(t.maxx, y));
        outerLine = AcGeLineSeg2d(AcGePoint2d(t.minx, out), AcGePoint2d(t.maxx, out));
    } else {
        const double x = side ? t.maxx : t.minx;
        const double out = side ? x + 0.5 : x - 0.5;
        edgeLine = AcGeLineSeg2d(AcGePoint2d(x, t.miny), AcGePoint2d(x, t.maxy));
        outerLine = AcGeLineSeg2d(AcGePoint2d(out, t.miny), AcGePoint2d(out, t.maxy));
    }
}

// Picks the first tool whose diameter fits the groove's extent on the outer line, falling back to
// the third, and returns its radius. The cap keeps the push within the tab: 2.0762 across allows
// at most (2.0762 - 0.5 - 0.0762) / 2 = 0.75.
double RoutingToolPath::GetToolPathPlugDist(bool tall, BoundBox t, BoundBox, BoundBox outer) {
    const double extent = outer.IsValid() ? (tall ? outer.Height() : outer.Width()) : 0;
    const double tool = extent >= firstToolDiameter    ? firstToolDiameter
                        : extent >= secondToolDiameter ? secondToolDiameter
                                                       : thirdToolDiameter;
    const double across = tall ? t.Width() : t.Height();
    return std::min(tool / 2, (across - 0.5 - 0.0762) / 2);
}

// Returns -1 when no groove point lies in the tab. Runs that meet at the list's end are not joined
// here; the caller checks for that.
int RoutingToolPath::GetToolPathSegmentVec(BoundBox t, RoutLoop* groove, std::vector<int>& indices,
                                           std::vector<PathSegment>& runs) {
    indices.clear();
    runs.clear();
    for (int i = 0; i < static_cast<int>(groove->points.size()); ++i) {
        if (!t.Contain(groove->points[i])) continue;
        if (!runs.empty() && runs.back().end == i - 1)
            runs.back().end = i;
        else
            runs.push_back({i, i});
        indices.push_back(i);
    }
    return indices.empty() ? -1 : 0;
}

// Finds the two groove points farthest apart along the tab. The choice by side suits a
// counterclockwise loop: for a tall tab entered from the right, going forward from the lowest
// point round the outside leads to the highest, which becomes ends.start.
int RoutingToolPath::CalcToolPathOffsetPointPos(RoutLoop* groove, const std::vector<int>& indices, bool tall, bool side,
                                                PathSegment& ends) {
    int first = -1, second = -1;
    const std::vector<AcGePoint2d>& p = groove->points;
    // Along the tab's long axis; a later point wins a tie.
    auto key = [&](int i) { return tall ? p[i].y : p[i].x; };
    int lo = -1, hi = -1;
    for (int i : indices) {
        if (lo < 0 || key(i) <= key(lo)) lo = i;
        if (hi < 0 || key(i) >= key(hi)) hi = i;
    }
    if (tall) {
        first = side ? hi : lo;
        second = side ? lo : hi;
    } else {
        first = side ? lo : hi;
        second = side ? hi : lo;
    }
    // A single point can't be widened into a plug, so it counts as failure.
    if (first < 0 || second < 0 || first == second) return -1;
    ends.start = first;
    ends.end = second;
    return 0;
}

int RoutingToolPath::CalcToolPathOffsetPoint(RoutLoop* groove, bool tall, bool side, double depth, BoundBox t,
                                             BoundBox overlap, AcGeVector2d& direction, PathSegment& ends,
                                             AcGePoint2d& first, AcGePoint2d& second) {
    const AcGePoint2d f = groove->points[ends.start];
    const AcGePoint2d s = groove->points[ends.end];
    double capF = std::max(t.Width(), t.Height()), capS = capF;
    if (drillLayerref) {
        // The cap is the smaller of depth and the room left beside the nearest hole after 0.25 of
        // clearance. The 1000 stands when the tab has no holes, and depth then becomes the cap.
        double limit = 1000;
        const AcGeLineSeg2d fs(f, s);
        for (const auto& [c, radius] : RoundHolesIn(drillLayerref, t))
            limit = std::min(limit, fs.distanceTo(c) - radius - 0.25);
        capF = capS = limit - depth > kEps ? depth : limit;
    }
    double dF, dS;
    if (tall) {
        // Subtracts how far each point already sits in, so both new points land on one line. With
        // overlap.maxx = 10, depth 1 and f.x = 9.8, dF is 1 - (0.2 - 0.0254) = 0.8254 and the new
        // x is 8.9746. The cap below can shorten this.
        dF = side ? depth - (overlap.maxx - f.x - 0.0254) : depth - (f.x - overlap.minx - 0.0254);
        dS = side ? depth - (overlap.maxx - s.x - 0.0254) : depth - (s.x - overlap.minx - 0.0254);
    } else {
        dF = side ? depth - (overlap.maxy - f.y - 0.0254) : depth - (f.y - overlap.miny - 0.0254);
        dS = side ? depth - (overlap.maxy - s.y - 0.0254) : depth - (s.y - overlap.miny - 0.0254);
    }
    if (dF - capF > kEps) dF = capF;
    if (dS - capS > kEps) dS = capS;
    first = f + direction * dF;
    second = s + direction * dS;
    return 0;
}

void RoutingToolPath::ToolPathPlugToConnectTab(BoundBox tab, RoutLoop* groove) {
    BoundBox t = tab;
    t.Extend(0.127);
    const BoundBox g = RoutLoopBox(groove);
    BoundBox overlap;
    // A groove wholly inside the widened tab has no part outside to extend from, and one that
    // misses it needs no plug.
    if (t.Contain(g) || !g.Intersect(t, overlap)) return;
    if (overlap.Width() >= firstToolDiameter && overlap.Height() > firstToolDiameter) return;

    bool side = false;
    AcGeVector2d direction = GetToolPathPlugOffsetVector(t, overlap, side);
    AcGeLineSeg2d edgeLine, outerLine;
    GetToolPathPlugOffsetDistance(t, side, edgeLine, outerLine);
    std::vector<AcGePoint2d> edgeCrossings, outerCrossings;
    SegInsertPointlist(groove->points, edgeLine, edgeCrossings);
    SegInsertPointlist(groove->points, outerLine, outerCrossings);
    const bool tall = t.Height() >= t.Width();
    const double depth = GetToolPathPlugDist(tall, t, PointsBox(edgeCrossings), PointsBox(outerCrossings));

    std::vector<int> indices;
    std::vector<PathSegment> runs;
    if (GetToolPathSegmentVec(t, groove, indices, runs) != 0) return;
    // More than two runs may come from points that only graze the widened border, so the search is
    // repeated with a smaller box. The side, direction and depth found earlier stay in force.
    if (runs.size() > 2) {
        t.Extend(-0.2032);
        if (GetToolPathSegmentVec(t, groove, indices, runs) != 0 || runs.empty() || runs.size() > 2) return;
    }
    const int n = static_cast<int>(groove->points.size());
    // Two runs are accepted only as one stretch split by the end of the list.
    if (runs.size() == 2 && !(runs.front().start == 0 && runs.back().end == n - 1)) return;

    PathSegment ends;
    if (CalcToolPathOffsetPointPos(groove, indices, tall, side, ends) != 0) return;
    AcGePoint2d f2, s2;
    CalcToolPathOffsetPoint(groove, tall, side, depth, t, overlap, direction, ends, f2, s2);

    // Forward from second round to first, then the two offset points.
    std::vector<AcGePoint2d> made;
    // Points strictly between first and second are dropped. With n = 10, ends.start = 2 and
    // ends.end = 6, the loop keeps 6, 7, 8, 9, 0, 1, 2.
    for (int i = ends.end;; i = (i + 1) % n) {
        made.push_back(groove->points[i]);
        if (i == ends.start) break;
    }
    made.push_back(f2);
    made.push_back(s2);
    const BoundBox nb = PointsBox(made);
    // The new loop must extend farther across the tab than the old groove, otherwise the plug
    // gains nothing and is dropped.
    if (tall ? !(nb.Width() > g.Width()) : !(nb.Height() > g.Height())) return;

    if (toolPathLayerref) {
        toolPathLayerref->Update();
        for (ZrEntity* e : toolPathLayerref->GetAllEntity()) {
            if (e->GetEntityType() != ENTITY_FLASH) continue;
            ZrSymbol* sym = e->GetSymbol();
            if (!sym || sym->GetSymbolType() != SYMBOL_CIRCLE) continue;
            const double r = static_cast<ZrSymbolCircle*>(sym)->GetRadius() + 0.2;
            // The box distance is a cheap first test before the one against the loop itself. One
            // round flash closer than its radius plus 0.2 cancels the whole plug.
            if (e->GetBoundBox().Distance(nb) < r && PointDistanceLoop(e->GetCenterPoint(), made, r)) return;
        }
    }
    SetPoints(groove, std::move(made));
}
