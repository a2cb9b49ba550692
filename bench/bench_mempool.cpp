// Pool allocation against malloc: one million blocks of 16 to 64 bytes, then
// the whole pool released with one call (against one free per block). The
// release benchmarks show that the pool's cost follows its regions, not its
// blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "boardkit/model/ZrMempool.h"

namespace {

constexpr int kBlocks = 1000000;

std::size_t BlockSize(int i) {
    return 16 + static_cast<std::size_t>((i * 2654435761u) % 49);
}

// Allocates the blocks from a new pool and destroys it; with timeRelease
// false only the allocation is timed.
void RunPool(benchmark::State& state, bool timeRelease) {
    for (auto _ : state) {
        void* pool = ZrCreateMempool();
        for (int i = 0; i < kBlocks; ++i) benchmark::DoNotOptimize(ZrMempoolMalloc(pool, BlockSize(i)));
        if (!timeRelease) state.PauseTiming();
        ZrDestroyMempool(pool);
        if (!timeRelease) state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

// The same with malloc, releasing the blocks one by one.
void RunMalloc(benchmark::State& state, bool timeRelease) {
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) blocks[i] = std::malloc(BlockSize(i));
        benchmark::DoNotOptimize(blocks.data());
        if (!timeRelease) state.PauseTiming();
        for (void* p : blocks) std::free(p);
        if (!timeRelease) state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_PoolAllocateAndDestroy(benchmark::State& state) {
    RunPool(state, true);
}
BENCHMARK(BM_PoolAllocateAndDestroy)->Unit(benchmark::kMillisecond);
void BM_MallocAndFree(benchmark::State& state) {
    RunMalloc(state, true);
}
BENCHMARK(BM_MallocAndFree)->Unit(benchmark::kMillisecond);
void BM_PoolAllocate(benchmark::State& state) {
    RunPool(state, false);
}
BENCHMARK(BM_PoolAllocate)->Unit(benchmark::kMillisecond);
void BM_Malloc(benchmark::State& state) {
    RunMalloc(state, false);
}
BENCHMARK(BM_Malloc)->Unit(benchmark::kMillisecond);

// The allocator on warm memory: the blocks are freed one by one and taken
// again from the free lists, so no fresh page is touched.
void BM_PoolReuse(benchmark::State& state) {
    void* pool = ZrCreateMempool();
    std::vector<void*> blocks(kBlocks);
    for (int i = 0; i < kBlocks; ++i) blocks[i] = ZrMempoolMalloc(pool, BlockSize(i));
    for (auto _ : state) {
        for (void* p : blocks) ZrMempoolFree(pool, p);
        for (int i = 0; i < kBlocks; ++i) blocks[i] = ZrMempoolMalloc(pool, BlockSize(i));
        benchmark::DoNotOptimize(blocks.data());
    }
    ZrDestroyMempool(pool);
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_PoolReuse)->Unit(benchmark::kMillisecond);

// Release alone, for a growing number of blocks of one size: the pool's cost
// follows its regions (their number grows with the logarithm of the size up
// to 4 MiB a region), malloc's the blocks.
void BM_PoolRelease(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        void* pool = ZrCreateMempool();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(ZrMempoolMalloc(pool, 32));
        state.ResumeTiming();
        ZrDestroyMempool(pool);
    }
}
BENCHMARK(BM_PoolRelease)->Range(1 << 12, 1 << 20)->Unit(benchmark::kMicrosecond);

void BM_FreeEachBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<void*> blocks(n);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) blocks[i] = std::malloc(32);
        state.ResumeTiming();
        for (void* p : blocks) std::free(p);
    }
}
BENCHMARK(BM_FreeEachBlock)->Range(1 << 12, 1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
