// Clearance and containment measurements of the board shapes: plain pairs
// (circles, stroked segments) by the million, loop containment against the
// vertex count, and surface pairs whose edge scan is quadratic. Each
// benchmark reports items per second and, for the plain pairs, the heap
// allocations per call (which must be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "boardkit/shapes/ZrGeoCircle.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoQuad.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"

// Every heap allocation of the program is counted. The replaced operators
// pair malloc with free; GCC cannot see that pairing where it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long long> g_allocations{0};

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kPool = 4096;  // distinct pairs, cycled through

struct Pairs {
    std::vector<ZrGeoCircle> circles;
    std::vector<ZrGeoSeg> segs;
};

const Pairs& MakePairs() {
    static Pairs p;
    if (!p.circles.empty()) return p;
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> pos(0, 100), off(-2, 2), r(0.05, 1);
    for (size_t i = 0; i < 2 * kPool; ++i) {
        const AcGePoint2d c(pos(rng), pos(rng));
        p.circles.emplace_back(c, r(rng));
        p.segs.emplace_back(c, AcGePoint2d(c.x + off(rng), c.y + off(rng)), r(rng) / 4);
    }
    // Pair i with i + 1 at a few tenths of a millimetre.
    for (size_t i = 1; i < 2 * kPool; i += 2) {
        const AcGePoint2d c = p.circles[i - 1].GetCenterPoint();
        p.circles[i].SetCenterPoint(AcGePoint2d(c.x + off(rng), c.y + off(rng)));
        p.segs[i] =
            ZrGeoSeg(AcGePoint2d(c.x + off(rng), c.y + off(rng)), AcGePoint2d(c.x + off(rng), c.y + off(rng)), 0.1);
    }
    return p;
}

template <class T>
void RunPairs(benchmark::State& state, std::vector<T>& items) {
    const int64_t calls = state.range(0);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations;
        double sum = 0;
        AcGePoint2d p1, p2;
        for (int64_t k = 0; k < calls; ++k) {
            const size_t i = 2 * (static_cast<size_t>(k) % kPool);
            sum += items[i].DistanceTo(&items[i + 1], p1, p2);
        }
        benchmark::DoNotOptimize(sum);
        allocations += g_allocations - before;
    }
    state.SetItemsProcessed(state.iterations() * calls);
    state.SetComplexityN(calls);
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations() * calls));
}

void BM_CircleCircleDistance(benchmark::State& state) {
    RunPairs(state, const_cast<Pairs&>(MakePairs()).circles);
}
BENCHMARK(BM_CircleCircleDistance)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SegmentSegmentDistance(benchmark::State& state) {
    RunPairs(state, const_cast<Pairs&>(MakePairs()).segs);
}
BENCHMARK(BM_SegmentSegmentDistance)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A star-shaped loop of n straight vertices about (0, 0), radius 40 to 50.
ZrGeoLoop* StarLoop(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(40, 50);
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n, rr = r(rng);
        loop->AppendVertex(AcGePoint2d(rr * std::cos(a), rr * std::sin(a)));
    }
    return loop;
}

void BM_LoopIsPointIn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ZrGeoLoop* loop = StarLoop(n, 7);
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> pos(-45, 45);
    std::vector<AcGePoint2d> probes;
    for (int i = 0; i < 64; ++i) probes.emplace_back(pos(rng), pos(rng));
    loop->IsPointIn(probes[0]);  // edge curves and boxes built outside the timing
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loop->IsPointIn(probes[k++ % probes.size()]));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    loop->Release();
}
BENCHMARK(BM_LoopIsPointIn)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

// A copper pour of n vertices: a rectangle whose right (or left) side is a
// zigzag of n - 2 vertices over 100 mm; two such pours face each other with
// their zigzags 0.2 mm apart at the nearest.
ZrGeoSurface* Pour(int n, bool facingRight, double x0) {
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    const int teeth = n - 2;
    const double dir = facingRight ? 1 : -1;
    const double back = x0 - dir * 20;
    loop->AppendVertex(AcGePoint2d(back, 0));
    for (int i = 0; i < teeth; ++i) {
        const double y = 100.0 * i / (teeth - 1);
        const double x = x0 - dir * ((i % 2) ? 0.5 : 0.0);
        loop->AppendVertex(AcGePoint2d(x, y));
    }
    loop->AppendVertex(AcGePoint2d(back, 100));
    ZrGeoSurface* s = ZrGeoSurface::Create();
    s->AppendLoop(loop);
    s->GetBoundBox();
    return s;
}

void BM_SurfaceSurfaceDistance(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ZrGeoSurface* a = Pour(n, true, 0);
    ZrGeoSurface* b = Pour(n, false, 0.2);
    for (auto _ : state) {
        AcGePoint2d p1, p2;
        benchmark::DoNotOptimize(a->DistanceTo(b, p1, p2));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n);
    state.SetComplexityN(n);
    a->Release();
    b->Release();
}
BENCHMARK(BM_SurfaceSurfaceDistance)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

// A pad 0.2 mm from a 20,000-vertex pour: a round pad (point distance to
// every edge) and a rectangular one (its outline against the pour's).
void BM_PadToPour(benchmark::State& state) {
    ZrGeoSurface* pour = Pour(20000, true, 0);
    ZrGeoCircle round(AcGePoint2d(0.7, 50), 0.5);
    ZrGeoQuad rect;
    rect.m_points = {{0.2, 49.5}, {1.2, 49.5}, {1.2, 50.5}, {0.2, 50.5}};
    ZrGeo* pad = state.range(0) == 0 ? static_cast<ZrGeo*>(&round) : static_cast<ZrGeo*>(&rect);
    for (auto _ : state) {
        AcGePoint2d p1, p2;
        benchmark::DoNotOptimize(pad->DistanceTo(pour, p1, p2));
    }
    state.SetLabel(state.range(0) == 0 ? "round pad" : "rectangular pad");
    pour->Release();
}
BENCHMARK(BM_PadToPour)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
