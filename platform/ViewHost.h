#pragma once

#include <functional>

#include "platform/DrawingSurface.h"

// The board view as the libraries see it: the window the board is drawn in,
// the input it receives and the few window services the input handlers use.
// The libraries stay free of any toolkit; the desktop shell implements these
// interfaces over its own window, tests over OSMesa (OsMesaViewHost).
//
// Rules for the desktop shell's implementation: the board view is a QWindow
// embedded with QWidget::createWindowContainer. It draws through OSMesa, not
// a QOpenGLContext: BoardKit's OpenGL calls go to OSMesa, so a context that Qt
// made current would never receive them. Its surface is an
// OSMesaWindowSurface of the window's size; a buffer swap publishes the front
// buffer, which the window paints through its QBackingStore. Every position
// and size is in device pixels; wheel deltas are gathered into steps of +-120
// before they are delivered.
namespace platform {

// A position in window (client) pixels from the top-left corner, or on the
// screen. Signed: a drag may leave the window on any side.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

// Win32 virtual-key numbers, the codes key events carry.
namespace vk {
constexpr int kEnter = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kAdd = 107;       // keypad +
constexpr int kSubtract = 109;  // keypad -
constexpr int kOpenBracket = 219;
constexpr int kCloseBracket = 221;
constexpr int Letter(char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}
}  // namespace vk

// One event of the board window.
struct ViewEvent {
    enum class Type { Size, Paint, EraseBackground, KeyDown, MouseMove, MouseWheel, Other };
    Type type = Type::Other;
    // Size: the new client size.
    int width = 0;
    int height = 0;
    // KeyDown: the virtual-key number.
    int key = 0;
    // MouseMove and MouseWheel: the pointer in window pixels.
    int x = 0;
    int y = 0;
    // MouseWheel: multiples of 120, positive when turned away from the user.
    int wheelDelta = 0;

    static ViewEvent Sized(int w, int h) {
        ViewEvent e;
        e.type = Type::Size;
        e.width = w;
        e.height = h;
        return e;
    }
    static ViewEvent Of(Type t) {
        ViewEvent e;
        e.type = t;
        return e;
    }
    static ViewEvent Key(int key) {
        ViewEvent e;
        e.type = Type::KeyDown;
        e.key = key;
        return e;
    }
    static ViewEvent Move(int x, int y) {
        ViewEvent e;
        e.type = Type::MouseMove;
        e.x = x;
        e.y = y;
        return e;
    }
    static ViewEvent Wheel(int delta, int x, int y) {
        ViewEvent e;
        e.type = Type::MouseWheel;
        e.wheelDelta = delta;
        e.x = x;
        e.y = y;
        return e;
    }
};

// Receives the board window's events. The result tells whether the event was
// consumed; when it is false the window continues its own handling.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual bool MsgWndProc(const ViewEvent& event) = 0;
};

enum class CursorShape { Arrow, SizeAll };

// The board window.
class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The surface the drawing context binds to.
    virtual DrawingSurface* Surface() = 0;
    // Asks for a repaint of the whole window, erasing the background first or
    // not. Callable from any thread.
    virtual void invalidate(bool erase) = 0;
    // Marks the whole window as painted.
    virtual void validate() = 0;
    virtual void setCursor(CursorShape shape) = 0;
    virtual void showCursor(bool show) = 0;
    // The cursor's screen position, and moving it there.
    virtual Point cursorScreenPos() const = 0;
    virtual void setCursorScreenPos(Point screen) = 0;
    // Whether the key (virtual-key number) is held.
    virtual bool isDown(int vkey) const = 0;
    // Whether the calling thread is the one the window and its drawing
    // context belong to.
    virtual bool isGuiThread() const = 0;
    // Runs the function later on the window's thread. Callable from any thread.
    virtual void postToGui(std::function<void()> task) = 0;
};

// A window of the user interface that the libraries may hide.
class UiWindow {
public:
    virtual ~UiWindow() = default;
    virtual void hide() = 0;
};

}  // namespace platform
