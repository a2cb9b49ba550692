#include "boardkit/shapes/ZrArcFitting.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrMath.h"

namespace {

// A step longer than this ends the doubled tolerance of a piece that started
// with short steps.
constexpr double kShortStep = 0.8;
// Flatter arcs than this are not worth an arc: the candidate fails.
constexpr double kMaxRadius = 1000.0;
// A dropped point must stay this close to the segment that replaces it.
constexpr double kLoopDeviation = 0.0127;
// Polygon edges shorter than this are ignored by the proximity test.
constexpr double kMinEdge = 0.01;
// A direction shorter than this has no usable orientation (the limit below
// which AcGeVector2d::normalize gives up).
constexpr double kMinDirection = 1e-8;

AcGePoint2d Mid(const AcGePoint2d& a, const AcGePoint2d& b) {
    return AcGePoint2d((a.x + b.x) / 2, (a.y + b.y) / 2);
}

OptimizCircle StraightPiece(const AcGePoint2d& start, const AcGePoint2d& end, std::ptrdiff_t first) {
    OptimizCircle piece;
    piece.SetStartPoint(start);
    piece.SetEndPoint(end);
    piece.pointCount = 2;
    piece.firstIndex = static_cast<int>(first);
    return piece;
}

// The circle through three points, with the direction in which it passes
// from the first through the second to the third.
struct ThreePointArc {
    AcGePoint2d centre;
    double radius = 0.0;
    double sweep = 0.0;
    bool ccw = true;
};

// The direction is decided with dirTol (a reduced angle widening): with the
// full widening a short arc whose middle point lies just outside the
// counter-clockwise range would read as the nearly whole turn the other way.
ThreePointArc ArcThrough(const AcGePoint2d& start, const AcGePoint2d& mid, const AcGePoint2d& end,
                         const ZrTolerance& dirTol) {
    const AcGeCircArc2d arc(start, mid, end);
    ThreePointArc a;
    a.centre = arc.center();
    a.radius = arc.radius();
    const double s = arc.startAng();
    const double e = arc.endAng();
    a.ccw = ZrMath::IsAngleBetween((mid - a.centre).angle(), s, e, true, dirTol);
    a.sweep = a.ccw ? e - s : s - e;
    if (a.sweep < 0) a.sweep += ZrMath::kTwoPi;
    return a;
}

bool OnCircle(const AcGePoint2d& p, const ThreePointArc& a, double t) {
    return std::fabs(a.radius - p.distanceTo(a.centre)) <= t;
}

}  // namespace

void ArcFitting(const std::vector<AcGePoint2d>& points, std::vector<OptimizCircle>& out, double tolerance,
                bool closed) {
    std::vector<AcGePoint2d> P(points);
    if (closed && !P.empty() && !P.front().isEqualTo(P.back(), ZrGeoLib::g_tol)) P.push_back(P.front());
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(P.size());

    ZrTolerance dirTol = ZrGeoLib::g_tol;
    dirTol.SetEqualVector(dirTol.EqualVector() / 10);

    std::ptrdiff_t J = 0;
    while (n >= 3 && J <= n - 3) {
        const AcGePoint2d m = out.empty() ? P[0] : out.back().GetEndPoint();
        const std::ptrdiff_t O = J;
        OptimizCircle piece = StraightPiece(m, P[J + 1], O);
        int N = 2;
        bool isShort = P[J + 1].distanceTo(m) <= kShortStep;
        J += 2;
        double accepted = 0.0;  // length of the last accepted arc

        // Grow the arc one point at a time while every point since the
        // piece's start, and every chord midpoint, stays on the circle.
        while (J < n) {
            if (P[J].distanceTo(P[J - 1]) > kShortStep) isShort = false;
            const AcGePoint2d B = N % 2 == 0 ? P[J - N / 2] : Mid(P[J - N / 2 - 1], P[J - N / 2]);
            const ThreePointArc a = ArcThrough(m, B, P[J], dirTol);
            bool pass = !(ZrMath::kPi < a.sweep && a.sweep < 3 * ZrMath::kPi / 2) && !(a.sweep * a.radius < accepted) &&
                        !std::isnan(a.radius) && !(a.radius > kMaxRadius);
            const double t = isShort ? 2 * tolerance : tolerance;
            for (std::ptrdiff_t i = O + 1; pass && i <= J; ++i)
                pass = OnCircle(P[i], a, t) && OnCircle(Mid(P[i - 1], P[i]), a, t);
            if (!pass) {
                --J;  // the last point that belongs to the piece
                if (N == 2) piece.SetEndPoint(P[J]);
                break;
            }
            piece.SetEndPoint(P[J]);
            piece.SetCenterPoint(a.centre);
            piece.SetCCW(a.ccw);
            ++N;
            accepted = a.sweep * a.radius;
            ++J;
        }

        if (N > 2) {
            if (piece.GetThetaAng() > ZrMath::kPi) {
                // Too much of a turn for one piece: take one straight step
                // and start again from the next point.
                out.push_back(StraightPiece(P[O], P[O + 1], O));
                J = O + 1;
                continue;
            }
            const double chord = piece.GetEndPoint().distanceTo(piece.GetStartPoint());
            const double r = piece.GetRadius();
            if (chord / r < 100 * ZrGeoLib::g_tol.EqualVector() || chord < 2 * tolerance) N = 2;
        }
        piece.pointCount = N;
        out.push_back(piece);
    }

    for (std::ptrdiff_t k = J; k <= n - 2; ++k) out.push_back(StraightPiece(P[k], P[k + 1], k));
}

void loopOptimize1(const std::vector<AcGePoint2d>& in, std::vector<AcGePoint2d>& out, double tolerance) {
    const std::vector<AcGePoint2d> P(in);
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(P.size());
    if (n < 3) {
        out = P;
        return;
    }

    std::vector<AcGePoint2d> starts;
    AcGePoint2d end;
    std::ptrdiff_t c = 0;
    while (c < n - 2) {
        const AcGePoint2d s = starts.empty() ? P[0] : end;
        const std::ptrdiff_t first = c + 1;
        AcGePoint2d e = P[first];
        BoundBox box(P[first].x, P[first].x, P[first].y, P[first].y);
        c += 2;
        while (c < n) {
            box.Combine(P[c].x, P[c].y);
            const AcGeVector2d dir = box.Center() - s;
            // With the box centred on the start the line has no direction:
            // the run ends rather than project onto an arbitrary one.
            bool fits = dir.length() > kMinDirection;
            double angle = 0.0;
            for (std::ptrdiff_t i = first; fits && i <= c; ++i) {
                const AcGeVector2d v = P[i] - s;
                angle = v.angleTo(dir);
                fits = !(std::sin(angle) * v.length() > tolerance);
            }
            if (!fits) {
                --c;
                break;
            }
            // The projection of the newest point onto the run's line.
            e = s + dir.normal() * (std::cos(angle) * (P[c] - s).length());
            ++c;
        }
        starts.push_back(s);
        end = e;
    }

    out.insert(out.end(), starts.begin(), starts.end());
    out.push_back(end);
    for (std::ptrdiff_t i = c + 1; i < n; ++i) out.push_back(P[i]);
}

void loopOptimize(const std::vector<AcGePoint2d>& in, std::vector<AcGePoint2d>& out) {
    const std::size_t n = in.size();
    if (n < 4) {
        out = in;
        return;
    }
    std::vector<AcGePoint2d> result{in[0]};
    AcGePoint2d anchor = in[0];
    std::vector<AcGePoint2d> skipped;
    for (std::size_t c = 1; c < n; ++c) {
        const AcGeLineSeg2d seg(anchor, in[(c + 1) % n]);
        bool near = seg.distanceTo(in[c], ZrGeoLib::g_tol) < kLoopDeviation;
        for (std::size_t i = 0; near && i < skipped.size(); ++i)
            near = seg.distanceTo(skipped[i], ZrGeoLib::g_tol) < kLoopDeviation;
        if (near) {
            skipped.push_back(in[c]);
        } else {
            result.push_back(in[c]);
            anchor = in[c];
            skipped.clear();
        }
    }
    out = std::move(result);
}

bool PointDistanceLoopEdge(AcGePoint2d p, ZrGeoLoop* loop, double d) {
    if (loop == nullptr) return false;
    const BoundBox around(p.x - d, p.x + d, p.y - d, p.y + d);
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v)) {
        if (!v->GetBoundBox().IsOverLap(around)) continue;
        AcGePoint2d nearest;
        if (v->DistanceToPoint(p, nearest) < d) return true;
    }
    return false;
}

bool PointDistanceLoop(AcGePoint2d p, const std::vector<AcGePoint2d>& polygon, double d) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 1; i <= n; ++i) {
        const AcGeLineSeg2d edge(polygon[i - 1], polygon[i % n]);
        if (edge.length() < kMinEdge) continue;
        if (edge.distanceTo(p, ZrGeoLib::g_tol) < d) return true;
    }
    return false;
}
