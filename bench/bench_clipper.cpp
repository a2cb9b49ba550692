// Arc-keeping shape unions: N circles of radius 0.3 mm on a 0.5 mm grid, so
// that every circle overlaps its four neighbours, united in one run and
// rebuilt into arcs; then the same with N / 10 negative circles subtracted as
// a trailing difference run. Each benchmark takes N as its range; the fitted
// complexity should come out near N log N (a doubling costs a little over
// twice as much).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrClipper.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrShape.h"

namespace {

constexpr double kPitch = 0.5;
constexpr double kRadius = 0.3;

ZrShape* Disc(double x, double y) {
    auto* loop = new ZrCompositeCurve2d();
    loop->append(new AcGeCircArc2d(AcGePoint2d(x, y), kRadius));
    auto* shape = new ZrShape();
    shape->AppendCompCurve(loop);
    return shape;
}

struct Job {
    std::vector<std::unique_ptr<ZrShape>> shapes;
    std::vector<ZrClipType> ops;

    std::vector<ZrShape*> List() const {
        std::vector<ZrShape*> v;
        for (const auto& s : shapes) v.push_back(s.get());
        return v;
    }
};

// n positive circles row by row on a square grid; with negatives, every
// tenth grid corner also gets a circle subtracted at the end.
Job MakeJob(int n, bool negatives) {
    Job job;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) job.shapes.emplace_back(Disc((i % side) * kPitch, (i / side) * kPitch));
    job.ops.assign(static_cast<size_t>(n - 1), kClipUnion);
    if (negatives) {
        for (int i = 0; i < n / 10; ++i) {
            const int cell = i * 10;
            job.shapes.emplace_back(Disc((cell % side + 0.5) * kPitch, (cell / side + 0.5) * kPitch));
            job.ops.push_back(kClipDifference);
        }
    }
    return job;
}

void Run(benchmark::State& state, bool negatives) {
    const int n = static_cast<int>(state.range(0));
    const Job job = MakeJob(n, negatives);
    ZrClipper clipper;
    clipper.SetShapeList(job.List());
    size_t curves = 0;
    for (auto _ : state) {
        std::vector<ZrShape*> out;
        clipper.Execute(job.ops, out);
        curves = 0;
        for (ZrShape* s : out) {
            std::vector<ZrCompositeCurve2d*> loops;
            s->GetCompCurveList(loops);
            for (const ZrCompositeCurve2d* l : loops) curves += static_cast<size_t>(l->GetCurveCnt());
            delete s;
        }
    }
    state.counters["curves"] = static_cast<double>(curves);
    state.SetComplexityN(n);
}

void BM_UnionCircles(benchmark::State& state) {
    Run(state, false);
}
void BM_UnionCirclesMinusTenth(benchmark::State& state) {
    Run(state, true);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

}  // namespace

BENCHMARK(BM_UnionCircles)->Apply(Sizes);
BENCHMARK(BM_UnionCirclesMinusTenth)->Apply(Sizes);
