// The shape index at layer size: building it (tree and insertion of every
// shape, item by item or the whole list at once) and 10,000 random box searches through a BoxSearchGeoVisitor, for N
// small stroked segments spread evenly over a 200 x 200 mm board. The stray
// variant adds one more segment 1 m away, so the root box grows about
// sixfold; the tree's depth follows the density, so it should cost nothing.
// Sizes span 16x (25k to 400k). BM_GridIndex* run the same on the fixed
// 64 x 64 grid index the layers used before (kept for the tests as the
// reference), for the figures before and after.
//
// Counters: handed = items the index hands to the visitor per search,
// found = shapes whose box meets the search box, per search; nodes and depth
// of the tree.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/tests/reference_grid_index.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"

namespace {

constexpr double kBoard = 200.0;   // mm
constexpr double kStray = 1000.0;  // mm beyond the board
constexpr int kQueries = 10000;

struct Shapes {
    std::vector<ZrGeoShape*> all;
    ~Shapes() {
        for (ZrGeoShape* s : all) s->Release();
    }
};

// N segments 0.2 to 1 mm long, 0.1 to 0.3 mm wide, uniformly placed.
std::unique_ptr<Shapes> MakeShapes(int n, bool stray) {
    auto shapes = std::make_unique<Shapes>();
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> pos(0, kBoard), off(-0.7, 0.7), half(0.05, 0.15);
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d a(pos(rng), pos(rng));
        shapes->all.push_back(
            ZrGeoShape::Create(new ZrGeoSeg(a, AcGePoint2d(a.x + off(rng), a.y + off(rng)), half(rng))));
    }
    if (stray) {
        const AcGePoint2d a(kBoard + kStray, kBoard + kStray);
        shapes->all.push_back(ZrGeoShape::Create(new ZrGeoSeg(a, AcGePoint2d(a.x + 1, a.y), 0.1)));
    }
    return shapes;
}

// atOnce: the whole list stored at once (as a layer does), else item by item.
QuadTreeIndex* BuildIndex(const Shapes& shapes, bool atOnce = true) {
    BoundBox all;
    for (ZrGeoShape* s : shapes.all) all.Combine(s->GetBoundBox());
    QuadTreeIndex* index = QuadTreeIndex::Create();
    index->CreateTree(all);
    ZrGeoInserter* inserter = ZrGeoInserter::Create();
    if (atOnce) {
        index->InsertAll(std::vector<void*>(shapes.all.begin(), shapes.all.end()), inserter);
    } else {
        for (ZrGeoShape* s : shapes.all) index->InsertData(s, inserter);
    }
    inserter->Release();
    return index;
}


// Counts every item handed over before the box test of its base.
class CountingBoxVisitor : public BoxSearchGeoVisitor {
public:
    void Access(void* item) override {
        ++handed;
        BoxSearchGeoVisitor::Access(item);
    }
    long long handed = 0;
};

struct Fixture {
    std::unique_ptr<Shapes> shapes;
    QuadTreeIndex* index = nullptr;
};

Fixture& Cached(int n, bool stray) {
    static std::map<std::pair<int, bool>, Fixture> cache;
    Fixture& f = cache[{n, stray}];
    if (!f.index) {
        f.shapes = MakeShapes(n, stray);
        f.index = BuildIndex(*f.shapes);
    }
    return f;
}

// The grid index over the shapes, as the layers built it (64 x 64 cells,
// then the refinement of crowded cells).
std::unique_ptr<reference_index::GridIndex> BuildGrid(const Shapes& shapes) {
    BoundBox all;
    for (ZrGeoShape* s : shapes.all) all.Combine(s->GetBoundBox());
    auto grid = std::make_unique<reference_index::GridIndex>();
    grid->CreateTree(6, all);
    ZrGeoInserter* inserter = ZrGeoInserter::Create();
    for (ZrGeoShape* s : shapes.all) grid->InsertData(s, inserter);
    grid->ExtendTree(inserter);
    inserter->Release();
    return grid;
}

// The search boxes: 0.5 to 3 mm about random board points, as a clearance
// check searches around one feature.
std::vector<BoundBox> QueryBoxes() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> pos(0, kBoard), half(0.25, 1.5);
    std::vector<BoundBox> boxes;
    for (int i = 0; i < kQueries; ++i) {
        const double x = pos(rng), y = pos(rng), h = half(rng);
        boxes.emplace_back(x - h, x + h, y - h, y + h);
    }
    return boxes;
}

// The timed searches over either index, with the counters per search.
template <class Index>
void RunQueries(benchmark::State& state, Index& index) {
    const std::vector<BoundBox> boxes = QueryBoxes();
    long long handed = 0, found = 0;
    for (auto _ : state) {
        handed = found = 0;
        for (const BoundBox& b : boxes) {
            std::vector<ZrGeoShape*> result;
            CountingBoxVisitor v;
            v.SetBox(b);
            v.SetResult(&result);
            index.SearchData(b, &v);
            handed += v.handed;
            found += static_cast<long long>(result.size());
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["handed"] = static_cast<double>(handed) / kQueries;
    state.counters["found"] = static_cast<double>(found) / kQueries;
}

void BM_IndexBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool stray = state.range(1) != 0;
    const bool atOnce = state.range(2) != 0;
    std::unique_ptr<Shapes> shapes = MakeShapes(n, stray);
    double nodes = 0, depth = 0;
    for (auto _ : state) {
        QuadTreeIndex* index = BuildIndex(*shapes, atOnce);
        nodes = static_cast<double>(index->GetNodeCount());
        depth = index->GetDepthReached();
        index->Release();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["nodes"] = nodes;
    state.counters["depth"] = depth;
}

void BM_IndexQuery(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool stray = state.range(1) != 0;
    Fixture& f = Cached(n, stray);
    RunQueries(state, *f.index);
    state.counters["depth"] = f.index->GetDepthReached();
}

void BM_GridIndexBuild(benchmark::State& state) {
    std::unique_ptr<Shapes> shapes = MakeShapes(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(BuildGrid(*shapes).get());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridIndexQuery(benchmark::State& state) {
    std::unique_ptr<Shapes> shapes = MakeShapes(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::unique_ptr<reference_index::GridIndex> grid = BuildGrid(*shapes);
    RunQueries(state, *grid);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int stray : {0, 1}) {
        for (int n : {25000, 50000, 100000, 200000, 400000}) b->Args({n, stray});
    }
    b->ArgNames({"n", "stray"})->Unit(benchmark::kMillisecond);
}

// The build also item by item, to compare with storing the list at once.
void BuildSizes(benchmark::internal::Benchmark* b) {
    for (int atOnce : {0, 1}) {
        for (int stray : {0, 1}) {
            for (int n : {25000, 50000, 100000, 200000, 400000}) b->Args({n, stray, atOnce});
        }
    }
    b->ArgNames({"n", "stray", "at_once"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_IndexBuild)->Apply(BuildSizes);
BENCHMARK(BM_IndexQuery)->Apply(Sizes);
BENCHMARK(BM_GridIndexBuild)->Apply(Sizes);
BENCHMARK(BM_GridIndexQuery)->Apply(Sizes);

}  // namespace
