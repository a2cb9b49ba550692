/*
 * Works out the tool paths of outline and groove loops by offsetting each loop by half a bit's
 * diameter, outwards for outlines and inwards for grooves. A groove path is checked by growing it
 * back by the bit's radius and comparing the result with the loop. The groove method then looks
 * for bits that can cut the shape: one bit alone, one with a slightly reduced offset, or one bit
 * followed by another for the places it cannot reach. Finished paths go through RecordToolPath or
 * ListToolPath into toolPaths and the loop.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/shapes/ZrArcFitting.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

constexpr double kMil = 0.0254;

double SegmentDistance(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Beyond the ends the distance is to the nearer end: for p = (5,3), a = (0,0), b = (4,0), t is
    // 20 / 16 = 1.25, clamped to 1. A segment without length counts as the point a.
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(AcGePoint2d(a.x + t * dx, a.y + t * dy));
}

// offset(P, r) giving exactly one loop.
bool OneLoop(const std::vector<AcGePoint2d>& in, double r, std::vector<AcGePoint2d>& out) {
    return OffsetClosedLoop(in, out, r) == 0;
}

}  // namespace

void RoutingToolPath::CreateToolPathOfOutLine(RoutLoop* loop) {
    if (!loop) return;
    std::vector<AcGePoint2d> P, S;
    // Both offsets are made before anything is recorded, so a loop that fails here leaves no path.
    if (OffsetClosedLoop(loop->points, P, firstToolDiameter / 2) == -1) return;
    if (OffsetClosedLoop(loop->points, S, thirdToolDiameter / 2) == -1) return;
    std::reverse(P.begin(), P.end());
    RecordToolPath(loop, P, OutLine, firstToolDiameter, 4, true);
    std::vector<ToolPath*> repairs;
    // Negative radii lead from the paths outside the loop back to its edge; the groove code passes
    // positive ones.
    GetRepairPath(P, -firstToolDiameter / 2, S, -thirdToolDiameter / 2, repairs);
    for (ToolPath* r : repairs) {
        // Marked as a groove so that SortOutLine, which takes OutLine paths only, leaves it out of
        // the columns.
        r->kind = Groove;
        std::reverse(r->points.begin(), r->points.end());
        ListToolPath(loop, r);
    }
}

void RoutingToolPath::ListToolPath(RoutLoop* loop, ToolPath* path) {
    toolPaths.push_back(path);
    if (loop) loop->toolPaths.push_back(path);
}

int RoutingToolPath::OffsetGrooveLoop(const std::vector<AcGePoint2d>& L, double offset, TOOL_PATH_INFO& info,
                                      double minimum) {
    std::vector<std::vector<AcGePoint2d>> pieces;
    ClosedPolygonOffset(L, offset, kJoinSquare, pieces);
    if (pieces.empty()) return -1;
    for (auto& piece : pieces) {
        const BoundBox box = PointsBox(piece);
        // Drops a piece only if neither side exceeds minimum and there are others: with 2.4, a
        // piece of 3 by 1 stays and one of 2 by 2 goes.
        if (box.Height() - minimum > 1e-8 || box.Width() - minimum > 1e-8 || pieces.size() == 1)
            info.paths.push_back(piece);
    }
    return static_cast<int>(info.paths.size());
}

bool RoutingToolPath::CheckToolPathValid(const std::vector<AcGePoint2d>& L, const std::vector<AcGePoint2d>& P,
                                         double r, double tolerance) {
    std::vector<AcGePoint2d> cut;
    if (!OneLoop(P, r, cut) || cut.empty()) return false;
    const double aL = PolygonArea(L);
    const double aC = PolygonArea(cut);
    if (!(aC > 0)) return false;
    // The cut area may differ by less than the given share: with 0.01, a loop of 100 and a cut of
    // 99.2 give 0.8 / 99.2 = 0.008 and pass. Only areas are compared, not shapes.
    return tolerance > std::abs(aC - aL) / aC;
}

// Tries slightly smaller offsets until the result is a single loop. With a diameter of 1.6, the
// first try uses 1.5746 and an inset of 0.7873. diameter and out change only on success.
bool RoutingToolPath::CheckOffsetPathByOneMil(const std::vector<AcGePoint2d>& L, int tries, double& diameter,
                                              std::vector<AcGePoint2d>& out) {
    for (int k = 1; k <= tries; ++k) {
        const double c = k * kMil;
        std::vector<AcGePoint2d> loop;
        if (OneLoop(L, -(diameter - c) / 2, loop)) {
            out = loop;
            diameter -= c;
            return true;
        }
    }
    return false;
}

bool RoutingToolPath::CheckOffsetPathByOneMilEx(const std::vector<AcGePoint2d>& L, int tries, double& diameter,
                                                std::vector<AcGePoint2d>& out) {
    for (int k = 1; k <= tries; ++k) {
        const double c = k * kMil;
        std::vector<AcGePoint2d> loop, edge;
        if (!OneLoop(L, -(diameter - c) / 2, loop)) continue;
        if (OffsetClosedLoop(loop, edge, (diameter - c) / 2) == -1) continue;
        if (!IsCoincideLoop(L, edge, 0.1016)) continue;
        out = loop;
        diameter -= c;
        return true;
    }
    return false;
}

// Tests the points of A against the edges of B, not the other way round. A single stray point is
// forgiven; a run of two or more fails once the way along it passes 0.1, as with steps of 0.08 and
// 0.05. A point back on an edge starts the count afresh.
bool RoutingToolPath::IsCoincideLoop(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B, double x) {
    if (B.size() < 3) return false;
    const size_t n = A.size(), m = B.size();
    int off = 0;
    double length = 0;
    for (size_t j = 0; j < n; ++j) {
        bool on = false;
        for (size_t i = 0; i < m && !on; ++i) {
            const AcGePoint2d& a = B[i];
            const AcGePoint2d& b = B[(i + 1) % m];
            if (a.distanceTo(b) < 0.01) continue;
            on = SegmentDistance(A[j], a, b) - x < 1e-8;
        }
        if (on) {
            off = 0;
            length = 0;
            continue;
        }
        ++off;
        length += A[j].distanceTo(A[(j + 1) % n]);
        if (off >= 2 && length - 0.1 > 1e-8) return false;
    }
    return true;
}

bool RoutingToolPath::IsCoincideCutLoopByToolLoop(const std::vector<AcGePoint2d>& A, double a,
                                                  const std::vector<AcGePoint2d>& B, double b) {
    std::vector<AcGePoint2d> A1, B1;
    const int ra = OffsetClosedLoop(A, A1, a / 2);
    const int rb = OffsetClosedLoop(B, B1, b / 2);
    if (ra != 0 && rb != 0) return false;
    return IsCoincideLoop(A1, B1, static_cast<double>(0.01f));
}

bool RoutingToolPath::RecordToolPathByOneself(RoutLoop* loop, TOOL_PATH_INFO& info) {
    for (const auto& path : info.paths) RecordToolPath(loop, path, info.kind, info.toolDiameter, info.toolIndex, true);
    return true;
}

// Cuts with the big bit and sends the small one to the places GetRepairPath returns. If that
// reports false but returned pieces, the small bit cuts the whole groove instead. offsetDiameter
// serves the geometry and toolDiameter is what gets recorded, since the offset may have been
// reduced.
bool RoutingToolPath::RecordToolPathUseTwoTool(RoutLoop* loop, TOOL_PATH_INFO& big, TOOL_PATH_INFO& small,
                                               bool recordBig) {
    if (big.paths.size() != 1 || small.paths.size() != 1) return false;
    std::vector<ToolPath*> repairs;
    const bool flag =
        GetRepairPath(big.paths[0], big.offsetDiameter / 2, small.paths[0], small.offsetDiameter / 2, repairs);
    if (flag || repairs.empty()) {
        if (recordBig) RecordToolPath(loop, big.paths[0], big.kind, big.toolDiameter, big.toolIndex, true);
        for (ToolPath* r : repairs) {
            r->kind = small.kind;
            r->toolIndex = small.toolIndex;
            ListToolPath(loop, r);
        }
    } else {
        RecordToolPath(loop, small.paths[0], small.kind, small.toolDiameter, small.toolIndex, true);
    }
    return true;
}

bool RoutingToolPath::RecordToolPathByMulripleUseTwoTool(RoutLoop* loop, TOOL_PATH_INFO& big, TOOL_PATH_INFO& small) {
    if (small.paths.size() != 1) return false;
    std::vector<AcGePoint2d> smallEdge;
    if (OffsetClosedLoop(small.paths[0], smallEdge, small.offsetDiameter / 2) == -1) return false;
    const std::vector<AcGePoint2d> E = DecomposePathLoop(smallEdge, 1);
    const int n = static_cast<int>(E.size());
    std::vector<PathSegment> runs;
    for (const auto& path : big.paths) {
        std::vector<AcGePoint2d> bigEdge;
        if (OffsetClosedLoop(path, bigEdge, big.offsetDiameter / 2) == -1) continue;
        std::vector<PathSegment> ranges;
        GetSmallToolCompensateIndex(E, bigEdge, ranges, 0.5);
        ChangeToListSegment(ranges);
        runs = IntersectionSegmentBetweenTwoSegmentVec(runs, ranges);
    }
    if (runs.empty()) return RecordToolPathByOneself(loop, big);
    // -1 and INT_MAX stand for open ends and become the first and last index.
    if (runs.front().start == -1) runs.front().start = 0;
    if (runs.back().end == INT_MAX) runs.back().end = n - 1;
    long covered = 0;
    // A run may pass the end of the list: with n = 10, 8 to 1 covers 1 + 10 - 8 + 1 = 4 points.
    for (const PathSegment& r : runs)
        covered += r.end < r.start ? r.end + n - r.start + 1 : r.end - r.start + 1;
    // Above 60 percent the small bit would do most of the work, so the caller is told to use it
    // alone. Nothing has been recorded yet, so that fallback does not cut the groove twice.
    if (static_cast<double>(covered) / n - 0.6 > 1e-8) return false;
    RecordToolPathByOneself(loop, big);
    std::vector<std::vector<AcGePoint2d>> pieces;
    RestoreToolPathByCutPath(E, small.paths[0], runs, small.offsetDiameter / 2, pieces);
    for (const auto& piece : pieces) {
        std::vector<AcGePoint2d> thinned;
        loopOptimize1(piece, thinned, 0.01);
        RecordToolPath(loop, thinned, small.kind, small.toolDiameter, small.toolIndex, false);
    }
    return true;
}

void RoutingToolPath::CreateToolPathOfCrooveEx(RoutLoop* loop) {
    if (!loop) return;
    const std::vector<AcGePoint2d>& L = loop->points;
    const BoundBox lb = RoutLoopBox(loop);
    const double w = lb.Width(), h = lb.Height();
    const double d1 = firstToolDiameter, d2 = secondToolDiameter, d3 = thirdToolDiameter;
    if (w < 0.75 || h < 0.75) return;

    std::vector<AcGePoint2d> inset;
    // Room left after an inset by a whole diameter picks index 0 for the first bit, otherwise 1;
    // the bit is the same, but the group and symbol in SaveToolPath differ.
    const bool wide = OffsetClosedLoop(L, inset, -d1) != -1 && PolygonArea(inset) > 1;

    auto makeInfo = [](double d, int index) {
        TOOL_PATH_INFO t;
        t.offsetDiameter = t.toolDiameter = d;
        t.kind = Groove;
        t.toolIndex = index;
        return t;
    };
    TOOL_PATH_INFO T3 = makeInfo(d3, 3);
    OffsetGrooveLoop(L, -d3 / 2, T3, 0.5);
    // Small simple shapes, such as a rectangle of 2 by 2.5 with area 5, go to the third bit at
    // once.
    if (!T3.paths.empty() && L.size() <= 5 && w * h < 6) {
        RecordToolPathByOneself(loop, T3);
        return;
    }
    if (T3.paths.size() != 1 || !CheckToolPathValid(L, T3.paths[0], d3 / 2, 0.01)) {
        std::vector<AcGePoint2d> R;
        if (!CheckOffsetPathByOneMil(L, 2, T3.offsetDiameter, R)) {
            RecordToolPathByOneself(loop, T3);
            return;
        }
        T3.paths = {R};
    }
    // From here T3 holds exactly one path, which the uses of T3.paths[0] below need. C3 is the
    // edge it cuts, against which reduced paths of the other bits are compared.
    std::vector<AcGePoint2d> C3;
    OffsetClosedLoop(T3.paths[0], C3, T3.offsetDiameter / 2);

    TOOL_PATH_INFO T1 = makeInfo(d1, wide ? 0 : 1);
    OffsetGrooveLoop(L, -d1 / 2, T1, static_cast<double>(2.4f));
    const size_t m1 = T1.paths.size();
    if (m1 == 1 && CheckToolPathValid(L, T1.paths[0], d1 / 2, 0.01)) {
        RecordToolPathByOneself(loop, T1);
        return;
    }
    // The cut edge of a reduced bit follows the third bit's cut edge.
    auto reducedFits = [&](double& D, std::vector<AcGePoint2d>& R, double edgeRadius, bool useReduced) {
        if (!CheckOffsetPathByOneMil(L, 2, D, R)) return false;
        std::vector<AcGePoint2d> edge;
        if (OffsetClosedLoop(R, edge, useReduced ? D / 2 : edgeRadius) == -1) return false;
        return IsCoincideLoop(C3, edge, 0.1016);
    };
    {
        double D = T1.offsetDiameter;
        std::vector<AcGePoint2d> R;
        if (reducedFits(D, R, 0, true)) {
            T1.offsetDiameter = D;
            T1.paths = {R};
            RecordToolPathByOneself(loop, T1);
            return;
        }
    }

    TOOL_PATH_INFO T2 = makeInfo(d2, 2);
    OffsetGrooveLoop(L, -d2 / 2, T2, 2.0);
    const size_t m2 = T2.paths.size();

    if (m1 == 0 && m2 == 0) {
        double D = T2.offsetDiameter;
        std::vector<AcGePoint2d> R;
        if (reducedFits(D, R, d2 / 2, false)) {
            T2.offsetDiameter = D;
            T2.paths = {R};
            RecordToolPathByOneself(loop, T2);
        } else {
            RecordToolPathByOneself(loop, T3);
        }
        return;
    }
    if (m1 == 0 && m2 >= 2) {
        T3.paths[0] = DecomposePathLoop(T3.paths[0], 1);
        if (!RecordToolPathByMulripleUseTwoTool(loop, T2, T3)) RecordToolPathByOneself(loop, T3);
        return;
    }
    if (m2 == 1) {
        bool ok2 = CheckToolPathValid(L, T2.paths[0], T2.offsetDiameter / 2, 0.01);
        if (!ok2) {
            double D = T2.offsetDiameter;
            std::vector<AcGePoint2d> R;
            if (reducedFits(D, R, d2 / 2, false)) {
                T2.offsetDiameter = D;
                T2.paths = {R};
                ok2 = true;
            }
        }
        // Without a first-bit path the second bit works alone if it fits, otherwise with the
        // third. One first-bit path is completed by the second bit if that fits, otherwise by the
        // third. Several first-bit pieces need the method for many paths.
        if (m1 == 0) {
            if (ok2)
                RecordToolPathByOneself(loop, T2);
            else
                RecordToolPathUseTwoTool(loop, T2, T3, true);
        } else if (m1 == 1) {
            if (ok2)
                RecordToolPathUseTwoTool(loop, T1, T2, true);
            else
                RecordToolPathUseTwoTool(loop, T1, T3, true);
        } else if (ok2) {
            T2.paths[0] = DecomposePathLoop(T2.paths[0], 1);
            if (!RecordToolPathByMulripleUseTwoTool(loop, T1, T2)) RecordToolPathByOneself(loop, T2);
        } else {
            T3.paths[0] = DecomposePathLoop(T3.paths[0], 1);
            if (!RecordToolPathByMulripleUseTwoTool(loop, T1, T3)) RecordToolPathByOneself(loop, T3);
        }
        return;
    }
    if (m2 >= 2 && m1 >= 1) {
        // The second bit gives several pieces here; a single first-bit path is paired with the
        // third bit, otherwise the second-bit pieces are.
        if (m1 == 1) {
            RecordToolPathUseTwoTool(loop, T1, T3, true);
        } else {
            T3.paths[0] = DecomposePathLoop(T3.paths[0], 1);
            if (!RecordToolPathByMulripleUseTwoTool(loop, T2, T3)) RecordToolPathByOneself(loop, T3);
        }
    }
    // m2 = 0 with m1 >= 1: no path.
}
