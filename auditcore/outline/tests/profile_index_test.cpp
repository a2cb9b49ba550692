// The tracer's grids (the contact search and the preparation) against the
// plain walks over every segment: on random outline-like stroke sets both
// must give the same answer, bit for bit, with the same work and the same
// prepared segment list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "auditcore/outline/ProfileLoop.h"
#include "auditcore/outline/tests/profile_runaway_strokes.h"
#include "geometry/ZrTolerance.h"

namespace {

using Segs = std::vector<AcGeLineSeg2d>;
using Pts = std::vector<AcGePoint2d>;

struct Outcome {
    bool closed = false;
    Pts loop;
    Segs prepared;
    std::int64_t work = 0;
    std::int64_t edges = 0;
};

Outcome Trace(Segs segs, bool plain) {
    SetProfileTracePlainScan(plain);
    Outcome o;
    o.closed = CallProfileInterface(segs, o.loop);
    o.work = LastProfileTraceWork();
    o.edges = LastProfileTraceEdges();
    o.prepared = segs;
    SetProfileTracePlainScan(false);
    return o;
}

bool SameBits(const AcGePoint2d& a, const AcGePoint2d& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0;
}

void ExpectSame(const Outcome& grid, const Outcome& plain, const std::string& what) {
    EXPECT_EQ(grid.closed, plain.closed) << what;
    EXPECT_EQ(grid.work, plain.work) << what;
    EXPECT_EQ(grid.edges, plain.edges) << what;
    ASSERT_EQ(grid.loop.size(), plain.loop.size()) << what;
    for (std::size_t i = 0; i < grid.loop.size(); ++i) EXPECT_TRUE(SameBits(grid.loop[i], plain.loop[i])) << what << " " << i;
    ASSERT_EQ(grid.prepared.size(), plain.prepared.size()) << what;
    for (std::size_t i = 0; i < grid.prepared.size(); ++i)
        EXPECT_TRUE(SameBits(grid.prepared[i].startPoint(), plain.prepared[i].startPoint()) &&
                    SameBits(grid.prepared[i].endPoint(), plain.prepared[i].endPoint()))
            << what << " segment " << i;
}

using Rng = std::mt19937;

// The four sides of a w x h rectangle at the origin, counter-clockwise.
Segs Box(double w, double h) {
    const Pts c = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Segs s;
    for (std::size_t i = 0; i < 4; ++i) s.emplace_back(c[i], c[(i + 1) % 4]);
    return s;
}

double Uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// A convex polygon cut into strokes with random gaps up to 0.45 (beyond the
// first bridged gap), some reversed, duplicated or covered, with stubs inward
// and tabs outward; sometimes a small closed slot inside.
Segs BrokenPolygon(Rng& rng) {
    std::vector<double> angles(6 + rng() % 20);
    for (double& a : angles) a = Uniform(rng, 0, 2 * M_PI);
    std::sort(angles.begin(), angles.end());
    Pts poly;
    for (double a : angles) poly.emplace_back(30 + 25 * std::cos(a), 20 + 15 * std::sin(a));
    Segs s;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const AcGePoint2d p = poly[i], q = poly[(i + 1) % poly.size()];
        const double len = (q - p).length();
        const AcGeVector2d u = (q - p) * (1.0 / len);
        const int pieces = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < pieces; ++k) {
            const AcGePoint2d a = p + u * (len * k / pieces);
            AcGePoint2d b = p + u * (len * (k + 1) / pieces);
            if (Uniform(rng, 0, 1) < 0.5) b = b - u * Uniform(rng, 0, 0.45);
            if (Uniform(rng, 0, 1) < 0.2)
                s.emplace_back(b, a);
            else
                s.emplace_back(a, b);
            if (Uniform(rng, 0, 1) < 0.1) s.emplace_back(a, b);
            if (Uniform(rng, 0, 1) < 0.1) s.emplace_back(a + u * (len / pieces * 0.3), b);
        }
        if (Uniform(rng, 0, 1) < 0.2) {
            const AcGeVector2d n = AcGeVector2d(-u.y, u.x) * (Uniform(rng, 0, 1) < 0.5 ? -1.0 : 1.0);
            const AcGePoint2d m = p + u * (len * 0.5);
            const AcGePoint2d tip = m + n * Uniform(rng, 0.5, 3.5);
            s.emplace_back(m, tip);
            s.emplace_back(tip, m + n * 2 + u * 2);
        }
    }
    if (rng() % 2) {
        const AcGePoint2d c(Uniform(rng, 25, 35), Uniform(rng, 15, 25));
        const Pts slot = {c, c + AcGeVector2d(3, 0), c + AcGeVector2d(3, 1), c + AcGeVector2d(0, 1)};
        for (std::size_t i = 0; i < 4; ++i) s.emplace_back(slot[i], slot[(i + 1) % 4]);
    }
    return s;
}

// A rounded rectangle whose corners are sampled far below the bridged gap
// (many contacts per edge), shuffled, sometimes inside a frame of four long
// sides that sets the widest box.
Segs FineRoundedRectangle(Rng& rng) {
    const double r = Uniform(rng, 0.5, 3.5), w = Uniform(rng, 20, 60), h = Uniform(rng, 10, 40);
    const int n = 20 + static_cast<int>(rng() % 200);
    const AcGePoint2d centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    Pts pts;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i) {
            const double a = -M_PI / 2 + c * M_PI / 2 + (M_PI / 2) * i / (n - 1);
            pts.emplace_back(centres[c].x + r * std::cos(a) + Uniform(rng, -5e-4, 5e-4), centres[c].y + r * std::sin(a));
        }
    Segs s;
    for (std::size_t i = 0; i < pts.size(); ++i) s.emplace_back(pts[i], pts[(i + 1) % pts.size()]);
    if (rng() % 2) {
        const Pts f = {{-5, -5}, {w + 5, -5}, {w + 5, h + 5}, {-5, h + 5}};
        for (std::size_t i = 0; i < 4; ++i) s.emplace_back(f[i], f[(i + 1) % 4]);
    }
    std::shuffle(s.begin(), s.end(), rng);
    return s;
}

// A rectangle with 100 to 400 teeth standing just off its bottom or top
// side (walked left to right or right to left): past 300 contacts on one
// edge the gap is halved, and the side is cut into hundreds of pieces.
Segs ToothedRectangle(Rng& rng) {
    Segs s = Box(30, 20);
    const int teeth = 100 + static_cast<int>(rng() % 300);
    const bool top = rng() % 2;
    for (int i = 1; i <= teeth; ++i) {
        const double x = i * (30.0 / (teeth + 1));
        const double foot = Uniform(rng, 0.05, 0.25), tip = Uniform(rng, 1, 2);
        if (top)
            s.emplace_back(AcGePoint2d(x, 20 - foot), AcGePoint2d(x, 20 - tip));
        else
            s.emplace_back(AcGePoint2d(x, foot), AcGePoint2d(x, tip));
    }
    return s;
}

// Random short strokes and a few long ones inside a frame broken into forty
// strokes with small gaps, shuffled.
Segs StrokeSoupInFrame(Rng& rng) {
    Segs s;
    const int n = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d a(Uniform(rng, 0, 20), Uniform(rng, 0, 20));
        const double angle = Uniform(rng, 0, 2 * M_PI);
        const double len = Uniform(rng, 0, 1) < 0.1 ? Uniform(rng, 0, 15) : Uniform(rng, 0, 0.8);
        s.emplace_back(a, a + AcGeVector2d(len * std::cos(angle), len * std::sin(angle)));
    }
    const Pts f = {{-1, -1}, {21, -1}, {21, 21}, {-1, 21}};
    for (std::size_t side = 0; side < 4; ++side) {
        const AcGePoint2d p = f[side], q = f[(side + 1) % 4];
        for (int k = 0; k < 10; ++k) {
            const double t0 = k / 10.0, t1 = (k + 1) / 10.0 - Uniform(rng, 0, 0.003);
            s.emplace_back(p + (q - p) * t0, p + (q - p) * t1);
        }
    }
    std::shuffle(s.begin(), s.end(), rng);
    return s;
}

TEST(ProfileTraceIndex, GridsGiveTheSameTraceAsThePlainWalks) {
    struct Kind {
        const char* name;
        Segs (*make)(Rng&);
        int rounds;
    };
    const Kind kinds[] = {{"broken polygon", BrokenPolygon, 40},
                          {"fine rounded rectangle", FineRoundedRectangle, 12},
                          {"toothed rectangle", ToothedRectangle, 10},
                          {"stroke soup", StrokeSoupInFrame, 30}};
    for (const Kind& kind : kinds) {
        Rng rng(3500);
        int closed = 0;
        for (int round = 0; round < kind.rounds; ++round) {
            const Segs segs = kind.make(rng);
            const std::string what = std::string(kind.name) + " " + std::to_string(round);
            const Outcome grid = Trace(segs, false);
            const Outcome plain = Trace(segs, true);
            ExpectSame(grid, plain, what);
            closed += grid.closed ? 1 : 0;
        }
        // The sets are outline-like: most of them close.
        EXPECT_GT(closed, kind.rounds / 2) << kind.name;
    }
}

// A fan of strokes starting 0.1 above the bottom side at one place: the side
// gets 120 bridges at the same cut, all inserted at one place of the edge
// list, far more than its first order labels leave room for.
TEST(ProfileTraceIndex, ManyBridgesAtOneCutAgreeWithThePlainWalk) {
    Segs s = Box(40, 20);
    for (int i = 0; i < 120; ++i) {
        const double a = M_PI * (i + 0.5) / 120;
        s.emplace_back(AcGePoint2d(20, 0.1), AcGePoint2d(20 + 2 * std::cos(a), 0.1 + 2 * std::sin(a)));
    }
    const Outcome grid = Trace(s, false);
    const Outcome plain = Trace(s, true);
    ExpectSame(grid, plain, "fan");
    EXPECT_TRUE(grid.closed);
}

// Twelve long strokes crossing in a 20 x 20 square, without a frame: the
// clockwise attempt of the greatest x - y start keeps cutting and bridging
// near the crossings, and its edges grow with no bound (3.1 million edges and
// 460 MB after 70 s, still running, before the cap). Under a lowered cap the
// attempt stops just past the cap, whichever the cap: its growth is not
// bounded by the strokes. The engine's default tolerances are set for it
// (opening a job makes them coarser, and other tests of this program do).
TEST(ProfileTraceEdgeCap, CrossingStrokesThatMakeEdgesWithoutEndStopAtTheCap) {
    const Segs strokes = RunawayStrokes();
    const ZrTolerance saved = ZrGeoLib::g_tol;
    ZrGeoLib::g_tol = ZrTolerance();
    // One cut adds at most one edge per contact and piece: 2 x 300 + 1.
    constexpr std::int64_t kOneCut = 601;
    for (const std::int64_t base : {5000, 20000}) {
        SetProfileTraceEdgeBase(base);
        const Outcome grid = Trace(strokes, false);
        const Outcome plain = Trace(strokes, true);
        SetProfileTraceEdgeBase(kProfileEdgeBase);
        const std::string what = "base " + std::to_string(base);
        ExpectSame(grid, plain, what);
        EXPECT_FALSE(grid.closed) << what;
        const std::int64_t cap = base + kProfileEdgesPerStroke * static_cast<std::int64_t>(grid.prepared.size());
        EXPECT_GT(grid.edges, cap) << what;
        EXPECT_LE(grid.edges, cap + kOneCut) << what;
    }
    ZrGeoLib::g_tol = saved;
}

}  // namespace
