#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/OSMesaSurface.h"
#include "platform/ViewHost.h"

namespace platform {

// A board window for tests: an OSMesa window surface, with every window
// service recorded. The thread that makes the host is its window thread;
// tasks posted to it wait in a queue until the test pumps them. Key state
// is whatever the test sets. The window's top-left corner lies at a fixed
// screen position (ScreenOrigin) so that window and screen positions differ.
class OsMesaViewHost : public ViewHost {
public:
    OsMesaViewHost(int width, int height);

    static constexpr Point ScreenOrigin() { return Point{100, 50}; }

    // Resizes the surface and returns the Size event the window would send.
    ViewEvent Resize(int width, int height);
    OSMesaWindowSurface& Window() { return m_surface; }
    // The picture the window shows.
    const Bitmap& Picture() const { return m_surface.FrontBuffer(); }

    DrawingSurface* Surface() override { return &m_surface; }
    void invalidate(bool erase) override;
    void validate() override;
    void setCursor(CursorShape shape) override;
    void showCursor(bool show) override;
    Point cursorScreenPos() const override;
    void setCursorScreenPos(Point screen) override;
    bool isDown(int vkey) const override;
    bool isGuiThread() const override { return std::this_thread::get_id() == m_gui; }
    void postToGui(std::function<void()> task) override;

    // Test controls.
    void SetKeyDown(int vkey, bool down);
    // Moves the cursor as the user would (not recorded as a put-back).
    void PlaceCursor(Point screen);
    // Runs the posted tasks in order, also those posted while pumping, on
    // the window thread; returns how many ran.
    int PumpGui();
    std::size_t PendingGuiTasks() const;

    // Recorded calls, in order.
    std::vector<bool> Invalidates() const;
    int Validates() const;
    std::vector<CursorShape> Cursors() const;
    std::vector<bool> CursorShows() const;
    std::vector<Point> CursorPutBacks() const;
    void ClearRecords();

private:
    OSMesaWindowSurface m_surface;
    std::thread::id m_gui;
    mutable std::mutex m_mutex;
    std::vector<bool> m_invalidates;
    int m_validates = 0;
    std::vector<CursorShape> m_cursors;
    std::vector<bool> m_shows;
    std::vector<Point> m_putBacks;
    Point m_cursor{0, 0};
    std::set<int> m_down;
    std::deque<std::function<void()>> m_tasks;
};

}  // namespace platform
