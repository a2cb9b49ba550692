#pragma once

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QWindow>
#include <memory>
#include <set>

#include "platform/OSMesaSurface.h"
#include "platform/ViewHost.h"

class QBackingStore;
class QWidget;
class ZrBoardWindow;

// The board window's drawing surface: an OSMesa window surface of the
// window's size in device pixels. BoardKit calls OpenGL through OSMesa, so the
// picture is rendered in memory; every buffer swap publishes the front buffer
// to the window, which paints it through its backing store.
class ZrBoardSurface : public platform::DrawingSurface {
public:
    explicit ZrBoardSurface(ZrBoardWindow* window);

    void Resize(int width, int height) { m_mesa.Resize(width, height); }
    const platform::OSMesaWindowSurface& Mesa() const { return m_mesa; }

    int Width() const override { return m_mesa.Width(); }
    int Height() const override { return m_mesa.Height(); }
    int ScreenWidth() const override { return m_mesa.ScreenWidth(); }
    int ScreenHeight() const override { return m_mesa.ScreenHeight(); }
    std::shared_ptr<platform::GLContext> CreateContext(const platform::PixelFormatRequest& request) override;
    void SwapBuffers() override;

private:
    ZrBoardWindow* m_window;
    platform::OSMesaWindowSurface m_mesa;
};

// The Win32 virtual-key number of a Qt key, 0 for keys the board view does
// not use. Keypad + and - differ from the main keyboard's.
int BoardVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The desktop shell's board window: a QWindow (embedded in its board view with
// QWidget::createWindowContainer) implementing platform::ViewHost. Size,
// expose, key, move and wheel events become ViewEvents for the input sink (the
// workspace); mouse buttons, double clicks and moves are also handed to the
// mouse receiver widget (the board view), whose handlers route them.
// Positions and sizes are device pixels; wheel deltas are gathered into steps
// of +-120.
class ZrBoardWindow : public QWindow, public platform::ViewHost {
    Q_OBJECT
public:
    explicit ZrBoardWindow(QWindow* parent = nullptr);
    ~ZrBoardWindow() override;

    // The sink receives the window's events from now on, first the current
    // size when the window has one.
    void SetInputSink(platform::InputSink* sink);
    void SetMouseReceiver(QWidget* receiver) { m_mouseReceiver = receiver; }
    // The picture last published by a buffer swap (top-down rows); null
    // before the first swap.
    QImage Frame() const;
    ZrBoardSurface& BoardSurface() { return *m_surface; }

    // ViewHost.
    platform::DrawingSurface* Surface() override { return m_surface.get(); }
    void invalidate(bool erase) override;
    void validate() override {}
    void setCursor(platform::CursorShape shape) override;
    void showCursor(bool show) override;
    platform::Point cursorScreenPos() const override;
    void setCursorScreenPos(platform::Point screen) override;
    bool isDown(int vkey) const override;
    bool isGuiThread() const override;
    void postToGui(std::function<void()> task) override;

    // Called by the surface after a swap: copies the front buffer and has
    // it painted on the window's thread.
    void Publish(const platform::Bitmap& front);

Q_SIGNALS:
    // A frame went to the window (after its backing store was flushed).
    void FrameShown();

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool Deliver(const platform::ViewEvent& e);
    // Asks the sink to paint, then shows the published frame.
    void Repaint();
    void Flush();
    void ForwardMouse(QMouseEvent* event);
    platform::Point DevicePoint(const QPointF& logical) const;

    std::unique_ptr<ZrBoardSurface> m_surface;
    std::unique_ptr<QBackingStore> m_store;
    platform::InputSink* m_sink = nullptr;
    QPointer<QWidget> m_mouseReceiver;
    mutable QMutex m_frameMutex;
    QImage m_frame;
    std::set<int> m_keysDown;
    int m_wheelRest = 0;
    platform::CursorShape m_cursorShape = platform::CursorShape::Arrow;
    bool m_cursorShown = true;
    // Buffer swaps published on the window's thread.
    int m_swaps = 0;
};
