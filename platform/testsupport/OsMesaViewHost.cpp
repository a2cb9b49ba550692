/*
 * Stands in for a window in tests. Service calls are recorded under one mutex, and the cursor and
 * key queries answer from state the test can set. Tasks posted from other threads wait in a queue
 * until PumpGui runs them on the thread that constructed the host. The record getters return
 * copies made under the lock, so a test can look at them while other threads go on recording. The
 * surface is not covered by that mutex.
 */
#include "platform/testsupport/OsMesaViewHost.h"

namespace platform {

OsMesaViewHost::OsMesaViewHost(int width, int height) : m_surface(width, height), m_gui(std::this_thread::get_id()) {}

// The event is only returned, neither delivered nor recorded, so the caller has to pass it on.
ViewEvent OsMesaViewHost::Resize(int width, int height) {
    m_surface.Resize(width, height);
    return ViewEvent::Sized(width, height);
}

void OsMesaViewHost::invalidate(bool erase) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_invalidates.push_back(erase);
}

void OsMesaViewHost::validate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_validates;
}

void OsMesaViewHost::setCursor(CursorShape shape) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursors.push_back(shape);
}

void OsMesaViewHost::showCursor(bool show) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shows.push_back(show);
}

Point OsMesaViewHost::cursorScreenPos() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cursor;
}

void OsMesaViewHost::setCursorScreenPos(Point screen) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursor = screen;
    // Only this path records the position; PlaceCursor moves the same cursor without a trace here.
    m_putBacks.push_back(screen);
}

bool OsMesaViewHost::isDown(int vkey) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_down.count(vkey) != 0;
}

void OsMesaViewHost::postToGui(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

void OsMesaViewHost::SetKeyDown(int vkey, bool down) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The keys form a set, so pressing a held key again adds nothing and one release clears it.
    if (down)
        m_down.insert(vkey);
    else
        m_down.erase(vkey);
}

void OsMesaViewHost::PlaceCursor(Point screen) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursor = screen;
}

int OsMesaViewHost::PumpGui() {
    // On another thread nothing runs and the queue stays as it was.
    if (!isGuiThread()) return 0;
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            // The lock covers only taking the task. A task may call postToGui or invalidate, which
            // lock the same non-recursive mutex and would deadlock if it were still held.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_tasks.empty()) break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++ran;
    }
    return ran;
}

std::size_t OsMesaViewHost::PendingGuiTasks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

std::vector<bool> OsMesaViewHost::Invalidates() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_invalidates;
}
int OsMesaViewHost::Validates() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_validates;
}
std::vector<CursorShape> OsMesaViewHost::Cursors() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cursors;
}
std::vector<bool> OsMesaViewHost::CursorShows() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shows;
}
std::vector<Point> OsMesaViewHost::CursorPutBacks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_putBacks;
}
// Resets the records only: cursor position, held keys and pending tasks stay.
void OsMesaViewHost::ClearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_invalidates.clear();
    m_validates = 0;
    m_cursors.clear();
    m_shows.clear();
    m_putBacks.clear();
}

}  // namespace platform
