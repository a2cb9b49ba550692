// Running items side by side: each item exactly once, failures handed back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Parallel.h"

namespace {

TEST(RunInParallel, EveryItemRunsOnceOnAnyThreadCount) {
    EXPECT_GE(platform::AvailableCores(), 1);
    for (int threads : {0, 1, 3, 64}) {
        std::vector<std::atomic<int>> runs(257);
        platform::RunInParallel(runs.size(), threads, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i << " on " << threads;
    }
    bool called = false;
    platform::RunInParallel(0, 4, [&](std::size_t) { called = true; });
    EXPECT_FALSE(called);
}

TEST(RunInParallel, AFailingItemStopsTheRestAndIsRethrown) {
    constexpr int kItems = 1000000;
    for (int threads : {1, 4}) {
        std::atomic<int> started{0};
        try {
            platform::RunInParallel(kItems, threads, [&](std::size_t i) {
                started.fetch_add(1);
                if (i == 3) throw std::runtime_error("item 3");
                // The other items take a moment, so that the other threads
                // would need many minutes to run through all of them while
                // the thread of item 3 waits for a core.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            ADD_FAILURE() << "no exception on " << threads;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 3");
        }
        // Items already taken by other threads finish; no new ones start.
        EXPECT_LT(started.load(), kItems) << threads;
    }
}

}  // namespace
