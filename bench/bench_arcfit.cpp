// Arc fitting of sampled tool paths: a long path of mixed lines and arcs,
// and whole circles at growing point counts. Each growing step of an arc
// re-checks every point since the piece start, so an arc of k points costs
// about k^2: the circle times should grow about four times per doubling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "boardkit/shapes/ZrArcFitting.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRout = 0.0254;

// A tangent-continuous path: straight runs of 2 to 20 mm sampled every
// 0.5 mm, then arcs of radius 1 to 50 mm turning up to 120 degrees either
// way, sampled every 0.3 mm.
std::vector<AcGePoint2d> MixedPath(size_t count) {
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> length(2, 20), radius(1, 50), turn(0.2, 2 * kPi / 3);
    std::vector<AcGePoint2d> p{{0, 0}};
    double heading = 0;
    while (p.size() < count) {
        const double l = length(rng);
        const AcGePoint2d a = p.back();
        const int n = static_cast<int>(l / 0.5) + 1;
        for (int i = 1; i <= n && p.size() < count; ++i)
            p.emplace_back(a.x + std::cos(heading) * l * i / n, a.y + std::sin(heading) * l * i / n);

        const double r = radius(rng), sweep = turn(rng) * (rng() % 2 ? 1 : -1);
        const AcGePoint2d s = p.back();
        const double side = sweep > 0 ? kPi / 2 : -kPi / 2;
        const AcGePoint2d c(s.x + r * std::cos(heading + side), s.y + r * std::sin(heading + side));
        const double a0 = heading - side;
        const int m = static_cast<int>(r * std::fabs(sweep) / 0.3) + 2;
        for (int i = 1; i <= m && p.size() < count; ++i) {
            const double t = a0 + sweep * i / m;
            p.emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t));
        }
        heading += sweep;
    }
    return p;
}

// Times the fit of the points; reports points per second and the pieces.
void RunFit(benchmark::State& state, const std::vector<AcGePoint2d>& points, bool closed) {
    size_t pieces = 0;
    for (auto _ : state) {
        std::vector<OptimizCircle> out;
        ArcFitting(points, out, kRout, closed);
        pieces = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
    state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_ArcFittingMixedPath(benchmark::State& state) {
    RunFit(state, MixedPath(static_cast<size_t>(state.range(0))), false);
}
BENCHMARK(BM_ArcFittingMixedPath)->Arg(100000)->Unit(benchmark::kMillisecond);

// A closed circle of radius 50 in the given number of points; it fits into
// two arcs of half the points each.
void BM_ArcFittingCircle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<AcGePoint2d> points;
    for (int i = 0; i < n; ++i) points.emplace_back(50 * std::cos(2 * kPi * i / n), 50 * std::sin(2 * kPi * i / n));
    RunFit(state, points, true);
}
BENCHMARK(BM_ArcFittingCircle)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
