#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// How many cores this process may run on: its CPU affinity mask (so that a
// process started under taskset or in a restricted container counts only
// what it was given), at least 1.
int AvailableCores();

// Calls work(i) once for every i in [0, count), on up to `threads` threads
// (the calling thread is one of them; 0 or less means AvailableCores()).
// Items are taken in ascending order, each by the next free thread. Returns
// once every item ran. When a call throws, no further item is started and
// the first exception is rethrown in the calling thread after the others
// have finished.
void RunInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

}  // namespace platform
