// Value-type throughput of the geometry engine: point transforms and the
// table-driven sine against the library sine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/AcGeMatrix2d.h"
#include "geometry/ZrMath.h"

// Walks whole arrays or a running angle through the geometry code, handing each result to
// DoNotOptimize so that the work is not dropped as unused.
static void BM_PointTransform(benchmark::State& state) {
    AcGeMatrix2d m = AcGeMatrix2d::rotation(0.3, AcGePoint2d(1, 2));
    m.postMultBy(AcGeMatrix2d::translation(AcGeVector2d(5, -3)));
    std::vector<AcGePoint2d> pts(4096);
    for (size_t i = 0; i < pts.size(); ++i) pts[i].set(i * 0.01, i * 0.02);
    for (auto _ : state) {
        // Points are moved in place, so each pass starts from the last one's output; rotation plus
        // translation is still a turn about some centre, so the coordinates stay bounded.
        for (auto& p : pts) p.transformBy(m);
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * pts.size());
}
BENCHMARK(BM_PointTransform);

static void BM_FastSin(benchmark::State& state) {
    double acc = 0, a = 0;
    for (auto _ : state) {
        acc += ZrMath::FastSin(a);
        // The angle keeps growing, passing a full turn after about 6,284 calls.
        a += 0.001;
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_FastSin);

static void BM_StdSin(benchmark::State& state) {
    double acc = 0, a = 0;
    for (auto _ : state) {
        acc += std::sin(a);
        a += 0.001;
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_StdSin);
