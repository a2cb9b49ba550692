#pragma once

// Holds a lock on a thread of its own for a while, so that a tool worker
// started meanwhile (it takes the same lock first) is still running when
// the test closes, replaces or appends to its job. The hold only delays the
// worker; no figure of the test depends on its length.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class HeldLock {
public:
    explicit HeldLock(std::mutex& mutex, std::chrono::milliseconds hold = std::chrono::milliseconds(1000)) {
        std::atomic<bool> locked{false};
        m_thread = std::thread([&mutex, &locked, hold] {
            std::lock_guard<std::mutex> lock(mutex);
            locked = true;
            std::this_thread::sleep_for(hold);
        });
        while (!locked) std::this_thread::yield();
    }
    ~HeldLock() { m_thread.join(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    std::thread m_thread;
};
