/*
 * Counts the processor cores open to the process and spreads numbered work items over short-lived
 * threads. The threads share an atomic counter that hands out the indices, a stop flag and the
 * first exception caught. The caller works alongside its helpers, joins them, and only then
 * rethrows that exception.
 */
#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

void RunInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    std::size_t wanted = static_cast<std::size_t>(threads > 0 ? threads : AvailableCores());
    // No more threads than items: count 3 with threads 8 gives wanted 3, so two helpers besides
    // the caller.
    wanted = std::min(wanted, count);
    if (wanted <= 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first;
    std::mutex firstMutex;
    auto run = [&]() {
        for (;;) {
            if (failed.load(std::memory_order_relaxed)) return;
            // Each fetch hands out a distinct index. Relaxed order is enough, since join() below
            // makes the threads' results visible to the caller.
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(firstMutex);
                if (!first) first = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(wanted - 1);
    try {
        for (std::size_t t = 1; t < wanted; ++t) helpers.emplace_back(run);
    } catch (...) {
        // No thread could be made: the threads already running and this one
        // do the work.
    }
    run();
    for (std::thread& t : helpers) t.join();
    if (first) std::rethrow_exception(first);
}

}  // namespace platform
