// Surface merges and offsets on the integer polygon library.
//
// Contourize: N pads (round and square, alternating, on a 0.5 mm grid so that
// every pad overlaps its neighbours) with N / 10 negative round cut-outs. The
// cut-outs are drawn either after all pads or at random places among them (a
// long chain of short positive and negative runs, the hard case for the
// drawing-order rule). Range: N.
//
// SurfaceOffset: one pour whose wavy outline and round holes hold V vertices
// together, grown by 0.1 mm. Range: V.
//
// Counters: sweep = the work of one sweep over the input outlines as the
// polygon library does it (it walks every active edge at every distinct
// vertex height: the sum over heights of the edges crossing it), in
// thousands; sweep_rate = that work over the CPU time. A steady sweep_rate
// across sizes says the time follows the sweep. For N features spread over
// an area there are about N heights and about sqrt(N) active edges, so the
// sweep grows x2.8 per doubling rather than N log N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoBooleanPaths.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

constexpr double kPitch = 0.5;

ZrGeoShape* PadShape(ZrGeoLoop* loop, bool positive) {
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    surface->AppendLoop(loop);
    ZrGeoShape* shape = ZrGeoShape::Create(surface);
    shape->SetPositive(positive);
    return shape;
}

struct Shapes {
    std::vector<ZrGeoShape*> v;
    ~Shapes() {
        for (ZrGeoShape* s : v) s->Release();
    }
};

// The sweep work over the flattened loops of the surfaces: for every edge,
// the number of distinct vertex heights from its lower end (included) to its
// upper end (left out), summed.
double SweepWork(const std::vector<ZrGeoSurface*>& surfaces) {
    ClipperLib::Paths paths;
    for (ZrGeoSurface* s : surfaces) Surface2Paths(s, paths, paths);
    std::vector<ClipperLib::cInt> heights;
    for (const ClipperLib::Path& path : paths)
        for (const ClipperLib::IntPoint& q : path) heights.push_back(q.Y);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    double work = 0;
    for (const ClipperLib::Path& path : paths) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            ClipperLib::cInt lo = path[i].Y, hi = path[(i + 1) % path.size()].Y;
            if (lo > hi) std::swap(lo, hi);
            work += static_cast<double>(std::lower_bound(heights.begin(), heights.end(), hi) -
                                        std::lower_bound(heights.begin(), heights.end(), lo));
        }
    }
    return work;
}

void SetSweepCounters(benchmark::State& state, double work) {
    state.counters["sweep"] = work / 1000;
    state.counters["sweep_rate"] = benchmark::Counter(work, benchmark::Counter::kIsIterationInvariantRate);
}

void MakePads(int n, bool interleaved, Shapes& shapes) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::vector<ZrGeoShape*> pads, cuts;
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d c((i % side) * kPitch, (i / side) * kPitch);
        pads.push_back(PadShape(i % 2 ? CircleToLoop(c, 0.3, true) : RectangleToLoop(c, 0.55, 0.55, true), true));
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> where(0, side * kPitch);
    for (int i = 0; i < n / 10; ++i)
        cuts.push_back(PadShape(CircleToLoop(AcGePoint2d(where(rng), where(rng)), 0.2, true), false));
    shapes.v = pads;
    if (!interleaved) {
        shapes.v.insert(shapes.v.end(), cuts.begin(), cuts.end());
        return;
    }
    // Each cut-out goes after a random pad.
    std::uniform_int_distribution<std::size_t> after(1, pads.size());
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < cuts.size(); ++i) places.push_back(after(rng));
    std::sort(places.begin(), places.end());
    shapes.v.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i < pads.size(); ++i) {
        shapes.v.push_back(pads[i]);
        while (next < places.size() && places[next] == i + 1) shapes.v.push_back(cuts[next++]);
    }
}

void BM_Contourize(benchmark::State& state, bool interleaved) {
    const int n = static_cast<int>(state.range(0));
    Shapes in;
    MakePads(n, interleaved, in);
    std::size_t surfaces = 0;
    for (auto _ : state) {
        Shapes out;
        Contourize(in.v, out.v);
        surfaces = out.v.size();
        benchmark::DoNotOptimize(out.v.data());
    }
    state.counters["surfaces"] = static_cast<double>(surfaces);
    std::vector<ZrGeoSurface*> inputs;
    for (ZrGeoShape* s : in.v) inputs.push_back(static_cast<ZrGeoSurface*>(s->GetGeoRef()));
    SetSweepCounters(state, SweepWork(inputs));
    state.SetComplexityN(n);
}

// A pour of about v vertices: a wavy outline of a quarter of them and round
// holes of 40 vertices each for the rest.
ZrGeoSurface* MakePour(int v) {
    const int outlineVertices = v / 4;
    const int holes = (v - outlineVertices) / 40;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    const double size = side * 2.0 + 2.0;
    ZrGeoLoop* outline = ZrGeoLoop::Create();
    const int perEdge = outlineVertices / 4;
    for (int e = 0; e < 4; ++e) {
        for (int i = 0; i < perEdge; ++i) {
            const double t = size * i / perEdge;
            const double wave = 0.2 * std::sin(i * 0.7);
            const AcGePoint2d p = e == 0   ? AcGePoint2d(t, wave)
                                  : e == 1 ? AcGePoint2d(size + wave, t)
                                  : e == 2 ? AcGePoint2d(size - t, size + wave)
                                           : AcGePoint2d(wave, size - t);
            outline->AppendVertex(p);
        }
    }
    ZrGeoSurface* pour = ZrGeoSurface::Create();
    pour->AppendLoop(outline);
    for (int h = 0; h < holes; ++h) {
        const AcGePoint2d c(2.0 + (h % side) * 2.0, 2.0 + (h / side) * 2.0);
        ZrGeoLoop* hole = ZrGeoLoop::Create();
        for (int i = 0; i < 40; ++i) {
            const double a = -2 * 3.14159265358979323846 * i / 40;
            hole->AppendVertex(AcGePoint2d(c.x + 0.5 * std::cos(a), c.y + 0.5 * std::sin(a)));
        }
        pour->AppendLoop(hole);
    }
    return pour;
}

void BM_SurfaceOffset(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    ZrGeoSurface* pour = MakePour(v);
    std::size_t loops = 0;
    for (auto _ : state) {
        std::vector<ZrGeoSurface*> out;
        SurfaceOffset({pour}, 0.1, kJoinRound, out);
        loops = 0;
        for (ZrGeoSurface* s : out) {
            loops += s->GetLoopCount();
            s->Release();
        }
    }
    state.counters["loops"] = static_cast<double>(loops);
    SetSweepCounters(state, SweepWork({pour}));
    state.SetComplexityN(v);
    pour->Release();
}

}  // namespace

BENCHMARK_CAPTURE(BM_Contourize, cuts_after_pads, false)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(BM_Contourize, cuts_among_pads, true)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SurfaceOffset)
    ->Arg(6250)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
