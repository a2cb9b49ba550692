// Closest points of two large nets: the box-pruned search against comparing
// every pair.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "auditcore/workspace/ZrOperations.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// A pour-like net: n short hatch segments in a square starting at x0.
std::vector<ZrGeoShape*> Net(int n, double x0, unsigned seed) {
    std::mt19937 rng(seed);
    // The side grows with the root of n, so the density stays at four segments per unit area: n =
    // 10000 gives a side of 50. A larger size is a wider net, not a more crowded one.
    const double side = std::sqrt(static_cast<double>(n)) * 0.5;
    std::uniform_real_distribution<double> at(0, side);
    std::vector<ZrGeoShape*> out;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + at(rng), y = at(rng);
        out.push_back(ZrGeoShape::Create(new ZrGeoSeg(AcGePoint2d(x, y), AcGePoint2d(x + 0.4, y + 0.1), 0.05)));
    }
    return out;
}

// Drops the caller's references but leaves the pointers in the vector, which must not be used
// afterwards.
void Free(std::vector<ZrGeoShape*>& v) {
    for (ZrGeoShape* s : v) s->Release();
}

void BM_NetDistancePruned(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<ZrGeoShape*> a = Net(n, 0, 1);
    const double side = std::sqrt(static_cast<double>(n)) * 0.5;
    // Segments of a reach at most x = side + 0.4 and those of b start at side + 1.0, so the centre
    // lines stay at least 0.6 apart.
    std::vector<ZrGeoShape*> b = Net(n, side + 1.0, 2);
    for (auto _ : state) {
        AcGePoint2d p, q;
        ZrMeasureOperation::GetNetDistance(a, b, p, q);
        benchmark::DoNotOptimize(p);
    }
    state.SetComplexityN(n);
    Free(a);
    Free(b);
}
BENCHMARK(BM_NetDistancePruned)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_NetDistanceAllPairs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<ZrGeoShape*> a = Net(n, 0, 1);
    const double side = std::sqrt(static_cast<double>(n)) * 0.5;
    std::vector<ZrGeoShape*> b = Net(n, side + 1.0, 2);
    for (auto _ : state) {
        AcGePoint2d p, q;
        ZrMeasureOperation::GetNetDistanceAllPairs(a, b, p, q);
        benchmark::DoNotOptimize(p);
    }
    Free(a);
    Free(b);
}
// The pairs grow with the square of n, four million at 2000, so the sizes stay below those of the
// pruned search.
BENCHMARK(BM_NetDistanceAllPairs)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
