#pragma once

// Holds a lock on a thread of its own, so that a tool worker started
// meanwhile (it takes the same lock first) is still running when the test
// looks at it and when it closes, replaces or appends to its job. The lock
// is held until the test lets it go, however slowly the machine runs: a
// change that waits for the worker is preceded by a release a moment later,
// which the lock's thread makes while the test waits in the change. No
// figure of the test depends on the moment: had the worker ended before the
// change began, the change would find it ended all the same.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class HeldLock {
public:
    explicit HeldLock(std::mutex& mutex) {
        m_thread = std::thread([this, &mutex] {
            std::lock_guard<std::mutex> held(mutex);
            std::unique_lock<std::mutex> lock(m_state);
            m_locked = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_release; });
            while (std::chrono::steady_clock::now() < m_releaseAt) m_changed.wait_until(lock, m_releaseAt);
        });
        std::unique_lock<std::mutex> lock(m_state);
        m_changed.wait(lock, [this] { return m_locked; });
    }
    ~HeldLock() {
        Release();
        m_thread.join();
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // Lets go of the lock `after` from now (a first call only).
    void Release(std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
        std::lock_guard<std::mutex> lock(m_state);
        if (m_release) return;
        m_release = true;
        m_releaseAt = std::chrono::steady_clock::now() + after;
        m_changed.notify_all();
    }
    // Lets go of the lock shortly after a change that waits for the worker
    // has begun.
    void ReleaseDuringChange() { Release(std::chrono::milliseconds(200)); }

private:
    std::mutex m_state;
    std::condition_variable m_changed;
    bool m_locked = false;
    bool m_release = false;
    std::chrono::steady_clock::time_point m_releaseAt;
    std::thread m_thread;
};
