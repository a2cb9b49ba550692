#pragma once

// A gate that a loopback server's thread waits at, answering a request,
// until the test opens it: the test looks at the client while its request
// is held at the server, however slowly the machine runs, where a reply
// held back for a fixed time might already have come.

#include <condition_variable>
#include <mutex>

class ReleaseGate {
public:
    ReleaseGate() = default;
    // Opens the gate and waits until every thread that waited has left it.
    ~ReleaseGate() {
        Open();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting == 0; });
    }
    ReleaseGate(const ReleaseGate&) = delete;
    ReleaseGate& operator=(const ReleaseGate&) = delete;

    // Waits until the gate is open; called on the server's thread.
    void Pass() {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
        m_changed.notify_all();
    }
    // How many have come to the gate so far.
    int Arrived() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrived;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
    int m_arrived = 0;
};
