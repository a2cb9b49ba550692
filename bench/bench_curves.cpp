// Throughput of the curve measurements and of arc sampling: segment pair
// tests, arc distances and the sampling forms. Each benchmark takes its pair
// or arc count as the range and reports items per second, so linear growth
// shows as a flat rate (and in the fitted complexity).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double LogUniform(std::mt19937& rng, double lo, double hi) {
    std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
    return std::exp(u(rng));
}

// Segment pairs on a 100 mm board, each pair either near each other (boxes
// overlapping, often crossing) or with disjoint boxes.
enum class Mix { kHalfDisjoint, kAllDisjoint, kAllOverlapping };

// Parallel lists: a[i] is tested against b[i].
struct SegPairs {
    std::vector<AcGeLineSeg2d> a, b;
};

// Keeps one list per mix for the whole run and rebuilds it only when a caller wants more pairs
// than it holds. The result may therefore be longer than n, and callers must loop to n, not to
// size(). The fixed seed makes a rebuilt longer list start with the same pairs as the shorter one.
const SegPairs& MakeSegPairs(size_t n, Mix mix) {
    static SegPairs pairs[3];
    SegPairs& p = pairs[static_cast<int>(mix)];
    if (p.a.size() >= n) return p;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(0, 100), len(-1, 1);
    p.a.clear();
    p.b.clear();
    for (size_t i = 0; i < n; ++i) {
        const AcGePoint2d s(pos(rng), pos(rng));
        const AcGePoint2d e(s.x + len(rng), s.y + len(rng));
        p.a.emplace_back(s, e);
        const bool disjoint = mix == Mix::kAllDisjoint || (mix == Mix::kHalfDisjoint && i % 2 == 1);
        // The shift applies to x and y alike. The first segment reaches less than 1 mm beyond s,
        // while the second starts at least 2 mm beyond it and can come back by 1 mm at most, so a
        // shift of 3 keeps the boxes apart. A smaller shift or a wider range of len would let some
        // of them meet.
        const double shift = disjoint ? 3 : 0;
        const AcGePoint2d r(s.x + shift + len(rng), s.y + shift + len(rng));
        p.b.emplace_back(r, AcGePoint2d(r.x + len(rng), r.y + len(rng)));
    }
    for (size_t i = 0; i < n; ++i) {  // fill the box caches outside the timing
        p.a[i].GetBoundBox();
        p.b[i].GetBoundBox();
    }
    return p;
}

template <Mix M>
void BM_SegmentTouchTest(benchmark::State& state) {
    // Building the pairs happens before the state loop and stays out of the measured time.
    const size_t n = static_cast<size_t>(state.range(0));
    const SegPairs& p = MakeSegPairs(n, M);
    for (auto _ : state) {
        size_t hits = 0;
        for (size_t i = 0; i < n; ++i) hits += p.a[i].intersectWith(p.b[i]);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetComplexityN(static_cast<int64_t>(n));
}
// Four sizes, each four times the last: 16384, 65536, 262144 and 1048576 pairs.
BENCHMARK_TEMPLATE(BM_SegmentTouchTest, Mix::kHalfDisjoint)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN);
// The box pre-test alone against the full side tests.
BENCHMARK_TEMPLATE(BM_SegmentTouchTest, Mix::kAllDisjoint)->Arg(1 << 18);
// 1 << 18 is also one of the sizes of the mixed run, so the three rates can be compared at the
// same pair count.
BENCHMARK_TEMPLATE(BM_SegmentTouchTest, Mix::kAllOverlapping)->Arg(1 << 18);

// Runs the overload that also fills a count, flags and two points, on the same cached pairs as the
// touch test. The gap between the two rates is thus the price of the fuller answer.
template <Mix M>
void BM_SegmentClassification(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const SegPairs& p = MakeSegPairs(n, M);
    for (auto _ : state) {
        int total = 0;
        for (size_t i = 0; i < n; ++i) {
            int count = 0;
            std::bitset<7> flags;
            AcGePoint2d first, second;
            // The count enters the total only for pairs reported as meeting.
            if (p.a[i].intersectWith(p.b[i], count, flags, first, second)) total += count;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK_TEMPLATE(BM_SegmentClassification, Mix::kHalfDisjoint)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_SegmentClassification, Mix::kAllDisjoint)->Arg(1 << 18);
BENCHMARK_TEMPLATE(BM_SegmentClassification, Mix::kAllOverlapping)->Arg(1 << 18);

// About one arc in ten is a full circle; the others get a random start and a sweep of less than
// one turn.
AcGeCircArc2d RandomArc(std::mt19937& rng, const AcGePoint2d& centre) {
    std::uniform_real_distribution<double> u(0, 1);
    const double r = LogUniform(rng, 0.05, 50);
    if (u(rng) < 0.1) return AcGeCircArc2d(centre, r);
    const double start = 2 * kPi * u(rng), sweep = 2 * kPi * u(rng);
    // The end angle is not wrapped: start 5 and sweep 4 give an end of 9, beyond 2 pi.
    return AcGeCircArc2d(centre, r, start, start + sweep, u(rng) < 0.5);
}

// Arc pairs and arc/segment pairs at distances of the order of the radii.
struct ArcPairs {
    // The three lists are filled in step, so the size of a stands for all of them, and index i
    // picks the arc, its partner arc and its segment.
    std::vector<AcGeCircArc2d> a, b;
    std::vector<AcGeLineSeg2d> s;
};

const ArcPairs& MakeArcPairs(size_t n) {
    static ArcPairs pairs;
    if (pairs.a.size() >= n) return pairs;
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 1);
    pairs.a.clear();
    pairs.b.clear();
    pairs.s.clear();
    for (size_t i = 0; i < n; ++i) {
        pairs.a.push_back(RandomArc(rng, AcGePoint2d(0, 0)));
        // Distances scale with the first arc's radius, so small and large arcs meet similar
        // situations. With radius 10 the second centre lies up to 20 away, and the segment
        // starting there is up to 30 long.
        const double reach = 2 * pairs.a.back().radius() * u(rng), phi = 2 * kPi * u(rng);
        const AcGePoint2d c(reach * std::cos(phi), reach * std::sin(phi));
        pairs.b.push_back(RandomArc(rng, c));
        const double len = 3 * pairs.a.back().radius() * u(rng), dir = 2 * kPi * u(rng);
        pairs.s.emplace_back(c, AcGePoint2d(c.x + len * std::cos(dir), c.y + len * std::sin(dir)));
    }
    return pairs;
}

void BM_ArcToArcDistance(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const ArcPairs& p = MakeArcPairs(n);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            // The call needs both points as arguments, but only the distance is used.
            AcGePoint2d onThis, onOther;
            sum += p.a[i].distanceToArc(p.b[i], onThis, onOther);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_ArcToArcDistance)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

void BM_ArcToSegmentDistance(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const ArcPairs& p = MakeArcPairs(n);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += p.a[i].distanceTo(p.s[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_ArcToSegmentDistance)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

// Sums the sampled coordinates so that no point is optimised away.
struct SumSink : ZrSampleXY {
    double sum = 0;
    // Grows over all iterations of a run, so it already is the total and must not be multiplied by
    // the iteration count.
    size_t points = 0;
    void OnSample(const double& x, const double& y) override {
        sum += x + y;
        ++points;
    }
};

// Holds two sets, indexed by the flag, each filled once with 100000 arcs and never enlarged.
const std::vector<AcGeCircArc2d>& SampleArcs(bool fullCircles) {
    static std::vector<AcGeCircArc2d> arcs[2];
    std::vector<AcGeCircArc2d>& v = arcs[fullCircles];
    if (v.empty()) {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < 100000; ++i) {
            const AcGePoint2d c(100 * u(rng), 100 * u(rng));
            if (fullCircles) {
                v.emplace_back(c, LogUniform(rng, 0.05, 50));
            } else {
                const double start = 2 * kPi * u(rng);
                v.emplace_back(c, LogUniform(rng, 0.05, 50), start, start + 2 * kPi * u(rng), u(rng) < 0.5);
            }
        }
    }
    return v;
}

// Items are sample points, so the rate is per point produced.
template <bool Fast>
void BM_SampleArcsByCount(benchmark::State& state) {
    const std::vector<AcGeCircArc2d>& arcs = SampleArcs(false);
    // Must not exceed the 100000 arcs of the set, because the loop indexes it unchecked.
    const size_t n = static_cast<size_t>(state.range(0));
    SumSink sink;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            // Fast is a template constant, so the choice adds no run-time test to the loop.
            if (Fast)
                arcs[i].GetFastSamplePointXY(sink, 64);
            else
                arcs[i].GetSamplePointXY(sink, 64);
        }
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(sink.points));
    state.SetComplexityN(static_cast<int64_t>(n));
}
// Runs 1000, 10000 and 100000 arcs; the last uses the whole set.
BENCHMARK_TEMPLATE(BM_SampleArcsByCount, true)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_SampleArcsByCount, false)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// Full circles by chord tolerance: one octant by trigonometry, seven by
// reflection. The range is the tolerance in micrometres; finer tolerances
// give more points per circle at a near constant cost per point.
void BM_SampleFullCirclesByTolerance(benchmark::State& state) {
    const std::vector<AcGeCircArc2d>& circles = SampleArcs(true);
    // Benchmark ranges are integers, hence micrometres here: 25 becomes 0.025 mm.
    const double tol = static_cast<double>(state.range(0)) * 1e-3;
    SumSink sink;
    for (auto _ : state) {
        for (const AcGeCircArc2d& c : circles) c.GetSamplePointXY(sink, tol);
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(sink.points));
    // Divides the total by every circle sampled: 12 million points in 3 iterations of 100000
    // circles give 40.
    state.counters["points_per_circle"] =
        static_cast<double>(sink.points) / static_cast<double>(state.iterations() * circles.size());
}
BENCHMARK(BM_SampleFullCirclesByTolerance)->Arg(25)->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond);

// The same circles into a buffer, for comparison with the callback form.
void BM_SampleFullCirclesIntoBuffer(benchmark::State& state) {
    const std::vector<AcGeCircArc2d>& circles = SampleArcs(true);
    // Shared by all circles, so its storage can be reused instead of being allocated for each one.
    std::vector<AcGePoint2d> buf;
    size_t points = 0;
    for (auto _ : state) {
        for (const AcGeCircArc2d& c : circles) {
            c.GetSampleBuffer(buf, 0.00254);
            // Right only as long as each call replaces the buffer's contents rather than adding to
            // them.
            points += buf.size();
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(points));
}
BENCHMARK(BM_SampleFullCirclesIntoBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
