/*
 * Finds stretches where one tool path strays from another and builds open repair paths for them.
 * GetRepairPath offsets two loops, and SmallToolCheck splits the second offset loop into short
 * steps, turns it to start on the first, collects the straying index ranges, merges close ones and
 * cuts a matching piece from the source loop for each. The ranges are indexes into the split and
 * turned list, so that list must not change once they are collected. The remaining functions
 * intersect range lists, convert wrapped ranges, and report straying areas that exceed a size
 * limit.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "auditcore/outline/OffsetClosedLoop.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/shapes/ZrArcFitting.h"
#include "boardkit/shapes/ZrGeoLoop.h"

namespace {

// The point of segment a-b nearest to p.
AcGePoint2d ClosestOnSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Two equal points have no direction, and this avoids dividing by zero.
    if (len2 <= 0) return a;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    // Clamping keeps the result on the segment. For a = (0,0), b = (4,0) and p = (6,3), t is 24 /
    // 16 = 1.5, becomes 1, and gives b.
    t = std::clamp(t, 0.0, 1.0);
    return AcGePoint2d(a.x + t * dx, a.y + t * dy);
}

double SegmentDistance(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
    return p.distanceTo(ClosestOnSegment(p, a, b));
}

// The first edge of the closed loop B (edges shorter than minEdge skipped)
// passing within limit of p; -1 when none.
int EdgeNear(const AcGePoint2d& p, const std::vector<AcGePoint2d>& B, double minEdge, double limit) {
    const int n = static_cast<int>(B.size());
    for (int j = 0; j < n; ++j) {
        const AcGePoint2d& a = B[j];
        // Edge j runs from B[j] to the next point, and the last edge closes the loop.
        const AcGePoint2d& b = B[(j + 1) % n];
        if (a.distanceTo(b) < minEdge) continue;
        if (SegmentDistance(p, a, b) < limit) return j;
    }
    return -1;
}

// Does not stop at the target when d exceeds the distance, so callers check the length first.
AcGePoint2d MoveTowards(const AcGePoint2d& from, const AcGePoint2d& to, double d) {
    const double len = from.distanceTo(to);
    if (len <= 0) return from;
    return AcGePoint2d(from.x + (to.x - from.x) / len * d, from.y + (to.y - from.y) / len * d);
}

// The points of A from s to e, wrapping past the end when s >= e.
std::vector<AcGePoint2d> ForwardRun(const std::vector<AcGePoint2d>& A, int s, int e) {
    std::vector<AcGePoint2d> out;
    const int n = static_cast<int>(A.size());
    if (s < e) {
        for (int i = s; i <= e; ++i) out.push_back(A[i]);
    } else {
        for (int i = s; i < n; ++i) out.push_back(A[i]);
        for (int i = 0; i <= e; ++i) out.push_back(A[i]);
    }
    return out;
}

}  // namespace

// P offset by a is the reference and S offset by b the path tested against it. The size of b
// serves as tool radius, so the sign only picks the offset direction. Paths are appended to out
// even when the result is false; only a failed or empty offset adds none.
bool RoutingToolPath::GetRepairPath(const std::vector<AcGePoint2d>& P, double a, const std::vector<AcGePoint2d>& S,
                                    double b, std::vector<ToolPath*>& out) {
    std::vector<AcGePoint2d> B, A;
    if (OffsetClosedLoop(P, B, a) == -1 || B.empty()) return false;
    if (OffsetClosedLoop(S, A, b) == -1 || A.empty()) return false;
    std::vector<std::vector<AcGePoint2d>> pieces;
    const bool flag = SmallToolCheck(A, B, S, P, pieces, 0.5, std::abs(b));
    for (const auto& piece : pieces) {
        ToolPath* path = NewToolPath();
        loopOptimize1(piece, path->points, 0.01);
        path->kind = OutLine;
        path->toolDiameter = 2 * std::abs(b);
        path->toolIndex = 3;
        path->closed = false;
        out.push_back(path);
    }
    return flag;
}

bool RoutingToolPath::SmallToolCheck(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B,
                                     const std::vector<AcGePoint2d>& S, const std::vector<AcGePoint2d>&,
                                     std::vector<std::vector<AcGePoint2d>>& out, double x, double r) {
    // With fewer than four points in either loop there is nothing to compare, and the check passes
    // without any pieces.
    if (A.size() < 4 || B.size() < 4) return true;
    std::vector<AcGePoint2d> A1;
    DecomposePathLoop(A, 1, A1);
    // Must come before the ranges are collected, because turning the list changes what each index
    // means.
    AdjustPathNearbyOtherPath(A1, B);
    std::vector<PathSegment> ranges;
    GetSmallToolCompensateIndex(A1, B, ranges, x);
    const int c = CheckPathLength(A1, ranges);
    RestoreToolPathByCutPath(A1, S, ranges, r, out);
    return c == 0;
}

// Splits each edge into equal steps no longer than step, which must be positive. The closing edge
// is included, so the first point appears again at the end of out.
void RoutingToolPath::DecomposePathLoop(const std::vector<AcGePoint2d>& P, double step,
                                        std::vector<AcGePoint2d>& out) {
    out.clear();
    if (P.empty()) return;
    const size_t n = P.size();
    out.push_back(P[0]);
    for (size_t i = 1; i <= n; ++i) {
        const AcGePoint2d& from = P[i - 1];
        const AcGePoint2d& to = P[i % n];
        const double d = from.distanceTo(to);
        if (d - step < 1e-8) {
            out.push_back(to);
            continue;
        }
        // Adding 1 after truncation keeps the parts within step: a length of 2.5 with step 1 gives
        // 3 parts of about 0.833.
        const int g = static_cast<int>(d / step) + 1;
        const double ux = (to.x - from.x) / d, uy = (to.y - from.y) / d;
        for (int k = 1; k <= g; ++k) out.emplace_back(from.x + ux * (d / g) * k, from.y + uy * (d / g) * k);
    }
}

std::vector<AcGePoint2d> RoutingToolPath::DecomposePathLoop(const std::vector<AcGePoint2d>& P, double step) {
    std::vector<AcGePoint2d> out;
    DecomposePathLoop(P, step, out);
    return out;
}

// Turns A so that it starts at its first point lying on B. If no point does, A stays as it is.
void RoutingToolPath::AdjustPathNearbyOtherPath(std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B) {
    for (size_t k = 0; k < A.size(); ++k) {
        if (EdgeNear(A[k], B, 0.00254, 0.00254) < 0) continue;
        if (k > 0) std::rotate(A.begin(), A.begin() + static_cast<long>(k), A.end());
        return;
    }
}

// Walks A and notes the last point on B before each departure and the first one after it. With
// points 0 to 3 on B, 4 to 6 off and 7 on, the candidate is {3,7}. It is kept only if the area
// between the loops is large enough.
void RoutingToolPath::GetSmallToolCompensateIndex(const std::vector<AcGePoint2d>& A,
                                                  const std::vector<AcGePoint2d>& B, std::vector<PathSegment>& out,
                                                  double x) {
    const int n = static_cast<int>(A.size());
    bool previousOn = true;
    int startI = -1, startJ = -1, firstI = -1, firstJ = -1;
    for (int i = 0; i < n; ++i) {
        const int j = EdgeNear(A[i], B, 0.01, 0.01);
        if (j >= 0) {
            if (previousOn) {
                startI = i;
                startJ = j;
                if (i == 0) {
                    firstI = 0;
                    firstJ = j;
                }
            } else {
                if (startI < 0) {
                    // A began off B, so this first contact has no departure point yet. It is
                    // remembered as the end of the range that closes round the list.
                    firstI = i;
                    firstJ = j;
                } else if (CheckSmallToolDiff(A, B, {startI, i}, {startJ, j}, x)) {
                    out.push_back({startI, i});
                }
                startI = i;
                startJ = j;
            }
            previousOn = true;
        } else {
            previousOn = false;
        }
        // Closes the loop: a departure still open at the end returns at the first contact. If A
        // leaves B at 90 of 100 points and starts on it, the range is {90,0}, with its end before
        // its start. When A never touches B, no range is made.
        if (i == n - 1 && firstI >= 0 && startI >= 0 &&
            CheckSmallToolDiff(A, B, {startI, firstI}, {startJ, firstJ}, x))
            out.push_back({startI, firstI});
    }
}

// Forms a polygon from A's run forward and B's points backward, and compares its area with x
// squared, so x = 0.5 means 0.25. The two sides close up properly when A and B run in the same
// direction.
bool RoutingToolPath::CheckSmallToolDiff(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B,
                                         PathSegment onA, PathSegment onB, double x) {
    if (A.empty() || B.empty()) return false;
    std::vector<AcGePoint2d> polygon = ForwardRun(A, onA.start, onA.end);
    const int m = static_cast<int>(B.size());
    // When both contacts lie on the same edge of B, no point of B is added and the run closes with
    // a straight line.
    if (onB.start < onB.end) {
        for (int k = onB.end; k >= onB.start; --k) polygon.push_back(B[k]);
    } else if (onB.start > onB.end) {
        for (int k = onB.end; k >= 0; --k) polygon.push_back(B[k]);
        for (int k = m - 1; k >= onB.start; --k) polygon.push_back(B[k]);
    }
    return PolygonArea(polygon) > x * x;
}

// Joins neighbouring ranges unless more than 10 of path length lies between them, and returns 0.
// Gaps of 4, 15 and 30 after three ranges merge the first two and leave the third alone. If no gap
// is that long, or there are no ranges, a single range covers the whole list and the result is -1.
int RoutingToolPath::CheckPathLength(const std::vector<AcGePoint2d>& A, std::vector<PathSegment>& ranges) {
    const int n = static_cast<int>(A.size());
    // Gaps are measured from each range to the next in path order, so the starts have to ascend.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const PathSegment& a, const PathSegment& b) { return a.start < b.start; });
    auto along = [&](int i, int k) {
        if (n == 0) return 0.0;
        i = std::clamp(i, 0, n - 1);
        k = std::clamp(k, 0, n - 1);
        double d = 0;
        if (i < k) {
            for (int t = i; t < k; ++t) d += A[t].distanceTo(A[t + 1]);
        } else if (i > k) {
            for (int t = i; t < n - 1; ++t) d += A[t].distanceTo(A[t + 1]);
            d += A[n - 1].distanceTo(A[0]);
            for (int t = 0; t < k; ++t) d += A[t].distanceTo(A[t + 1]);
        }
        return d;
    };
    std::vector<PathSegment> result;
    const int m = static_cast<int>(ranges.size());
    if (m > 0) {
        int runStart = ranges[0].start;
        for (int q = 0; q < m; ++q) {
            // The last range is followed by the first. For a single range the gap is therefore the
            // rest of the loop.
            const PathSegment& next = ranges[(q + 1) % m];
            if (along(ranges[q].end, next.start) > 10) {
                result.push_back({runStart, ranges[q].end});
                runStart = next.start;
            }
        }
    }
    if (!result.empty()) {
        ranges = result;
        return 0;
    }
    ranges = {{0, n - 1}};
    return -1;
}

void RoutingToolPath::RestoreToolPathByCutPath(std::vector<AcGePoint2d> A, const std::vector<AcGePoint2d>& S,
                                               const std::vector<PathSegment>& ranges, double r,
                                               std::vector<std::vector<AcGePoint2d>>& out) {
    const int m = static_cast<int>(S.size());
    const int n = static_cast<int>(A.size());
    if (m < 2 || n == 0) return;
    // Points of the offset path lie about r from their source edge, and 0.08 allows for small
    // deviations.
    const double V = r + 0.08;
    auto nearEdges = [&](const AcGePoint2d& p) {
        std::vector<int> edges;
        for (int i = 0; i < m; ++i)
            if (SegmentDistance(p, S[i], S[(i + 1) % m]) < V) edges.push_back(i);
        return edges;
    };
    // The first jump of more than m / 2 between neighbours, the last and the
    // first counting as neighbours; -1 when there is none.
    auto firstJump = [&](const std::vector<int>& edges) {
        const int k = static_cast<int>(edges.size());
        if (k < 2) return -1;
        for (int i = 0; i < k; ++i)
            if (std::abs(edges[(i + 1) % k] - edges[i]) > m / 2) return i;
        return -1;
    };
    for (const PathSegment& range : ranges) {
        if (range.start < 0 || range.start >= n || range.end < 0 || range.end >= n) continue;
        const AcGePoint2d& ps = A[range.start];
        const AcGePoint2d& pe = A[range.end];
        const std::vector<int> startEdges = nearEdges(ps);
        if (startEdges.empty()) continue;
        const std::vector<int> endEdges = nearEdges(pe);
        if (endEdges.empty()) continue;
        int f = startEdges.front();
        // Near the list's end the edge numbers jump, and the lowest number is no longer the
        // earliest edge. With m = 10 and edges {0,9}, the jump at position 0 makes the start edge
        // 9 and, in the matching case below, the end edge 0.
        if (const int j = firstJump(startEdges); j >= 0) f = startEdges[(j + 1) % startEdges.size()];
        int l = endEdges.back();
        if (const int j = firstJump(endEdges); j >= 0) l = endEdges[j];

        const AcGePoint2d& f0 = S[f];
        const AcGePoint2d& f1 = S[(f + 1) % m];
        const AcGePoint2d c = ClosestOnSegment(ps, f0, f1);
        // The piece starts 0.5 before the nearest point, and further down ends 0.5 after it, so it
        // overlaps the path on both sides. A corner closer than 0.5 limits the move.
        const AcGePoint2d start = c.distanceTo(f0) <= 0.5 ? f0 : MoveTowards(c, f0, 0.5);
        const AcGePoint2d& l0 = S[l];
        const AcGePoint2d& l1 = S[(l + 1) % m];
        const AcGePoint2d c2 = ClosestOnSegment(pe, l0, l1);
        const AcGePoint2d end = c2.distanceTo(l1) <= 0.5 ? l1 : MoveTowards(c2, l1, 0.5);

        std::vector<AcGePoint2d> piece{start};
        // Both ends on one edge, the end ahead of the start: the piece runs
        // along that edge only, not once round the whole path.
        const bool sameEdge = f == l && f0.distanceTo(c) <= f0.distanceTo(c2);
        if (!sameEdge) {
            // Adds the corners passed between the two edges. From edge 2 to edge 5 these are S[3],
            // S[4] and S[5]; from 8 to 1 with m = 10 they are S[9], S[0] and S[1].
            if (f < l) {
                for (int i = f + 1; i <= l; ++i) piece.push_back(S[i]);
            } else {
                for (int i = f + 1; i < m; ++i) piece.push_back(S[i]);
                for (int i = 0; i <= l; ++i) piece.push_back(S[i]);
            }
        }
        piece.push_back(end);
        out.push_back(std::move(piece));
    }
}

std::vector<PathSegment> RoutingToolPath::IntersectionSegmentBetweenTwoSegmentVec(const std::vector<PathSegment>& X,
                                                                                 const std::vector<PathSegment>& Y) {
    // An empty list means no restriction here, not an empty intersection, so the other list comes
    // back unchanged.
    if (X.empty()) return Y;
    if (Y.empty()) return X;
    std::vector<PathSegment> out;
    // Both lists must be sorted, free of overlaps and not wrapped. {0,10}, {20,30} against {5,25}
    // gives {5,10}, {20,25}. Ranges that share just one index yield nothing.
    size_t p = 0, q = 0;
    while (p < X.size() && q < Y.size()) {
        const int s = std::max(X[p].start, Y[q].start);
        const int e = std::min(X[p].end, Y[q].end);
        if (s < e) out.push_back({s, e});
        if (Y[q].end >= X[p].end) {
            const bool beyond = Y[q].end > X[p].end;
            ++p;
            if (!beyond) ++q;
        } else {
            ++q;
        }
    }
    return out;
}

// Splits a wrapped last range so that the list ascends: {90,5} becomes {0,5} at the front and {90,
// INT_MAX} at the back. Only the last range is examined for wrapping.
void RoutingToolPath::ChangeToListSegment(std::vector<PathSegment>& ranges) {
    if (ranges.empty() || ranges.back().end >= ranges.back().start) return;
    ranges.insert(ranges.begin(), ranges.back());
    ranges.front().start = 0;
    ranges.back().end = INT_MAX;
}

// Undoes that split. The start of 0 together with the INT_MAX end marks the pair, and {0,5} with
// {90, INT_MAX} becomes {90,5} again.
void RoutingToolPath::ChangeToLoopSegment(std::vector<PathSegment>& ranges) {
    if (ranges.empty() || ranges.front().start != 0 || ranges.back().end != INT_MAX) return;
    // A single range spanning the whole list is no wrapped pair.
    if (ranges.size() < 2) return;
    ranges.back().end = ranges.front().end;
    ranges.erase(ranges.begin());
}

bool RoutingToolPath::HasMissCutPathByCroove(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B,
                                             double x) {
    std::vector<AcGePoint2d> B1;
    if (OffsetClosedLoop(B, B1, x) == -1 || B1.empty()) return false;
    std::vector<PathSegment> ranges;
    GetSmallToolCompensateIndex(A, B1, ranges, 0.5);
    // Keeps the single-precision value of 0.6, which is slightly above 0.6 as a double.
    const double limit = static_cast<double>(0.6f);
    for (const PathSegment& range : ranges) {
        const int n = static_cast<int>(A.size());
        // The start index is the last point still on the offset loop, so the box begins with the
        // point after it. It measures the extent of the stray stretch, not its enclosed area.
        const BoundBox box = PointsBox(ForwardRun(A, (range.start + 1) % std::max(n, 1), range.end));
        if (box.Width() * box.Height() - limit > 1e-8) return true;
    }
    return false;
}

// Collects the ranges instead of stopping at the first, with a box area limit of 5. out is added
// to and not cleared, so entries from an earlier call also make the result true, even when the
// offset fails.
bool RoutingToolPath::HasMissCutPathByCroove(const std::vector<AcGePoint2d>& A, const std::vector<AcGePoint2d>& B,
                                             double x, std::vector<PathSegment>& out) {
    std::vector<AcGePoint2d> B1;
    if (OffsetClosedLoop(B, B1, x) == -1 || B1.empty()) return !out.empty();
    std::vector<PathSegment> ranges;
    GetSmallToolCompensateIndex(A, B1, ranges, 0.5);
    for (const PathSegment& range : ranges) {
        const int n = static_cast<int>(A.size());
        const BoundBox box = PointsBox(ForwardRun(A, (range.start + 1) % std::max(n, 1), range.end));
        if (box.Width() * box.Height() - 5 > 1e-8) out.push_back(range);
    }
    return !out.empty();
}
