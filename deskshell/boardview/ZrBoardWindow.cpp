/*
 * Shows pictures rendered in memory by OpenGL in a raster window and turns the window's Qt events
 * into ViewEvents for an input sink. An invalidate posts an update request, which leads to
 * Repaint; when the sink's painting swaps buffers, the surface hands the picture to Publish, and
 * Flush draws the stored frame through the backing store. Swaps may come from another thread, so
 * m_frameMutex guards the frame and the set of held keys, while painting stays on the window's
 * thread. The sink gets sizes and positions in device pixels, whereas Qt reports logical ones.
 */
#include "deskshell/boardview/ZrBoardWindow.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QCursor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "deskshell/shell/ZrBitmapImage.h"

namespace vk = platform::vk;
using platform::ViewEvent;

namespace {

// Virtual-key numbers of the keys outside the vk table that still matter.
constexpr int kVkDelete = 46;
constexpr int kVkBackspace = 8;
constexpr int kVkTab = 9;
constexpr int kVkHome = 36;
constexpr int kVkEnd = 35;

struct KeyPair {
    int qt;
    int vk;
};

// Both Enter keys share one number, so the board view cannot tell them apart.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Return, vk::kEnter},        {Qt::Key_Enter, vk::kEnter},
    {Qt::Key_Shift, vk::kShift},         {Qt::Key_Control, vk::kControl},
    {Qt::Key_Escape, vk::kEscape},       {Qt::Key_Space, vk::kSpace},
    {Qt::Key_PageUp, vk::kPageUp},       {Qt::Key_PageDown, vk::kPageDown},
    {Qt::Key_Left, vk::kLeft},           {Qt::Key_Up, vk::kUp},
    {Qt::Key_Right, vk::kRight},         {Qt::Key_Down, vk::kDown},
    {Qt::Key_BracketLeft, vk::kOpenBracket}, {Qt::Key_BracketRight, vk::kCloseBracket},
    {Qt::Key_Delete, kVkDelete},         {Qt::Key_Backspace, kVkBackspace},
    {Qt::Key_Tab, kVkTab},               {Qt::Key_Home, kVkHome},
    {Qt::Key_End, kVkEnd},
};

}  // namespace

// Letters and digits give their upper-case ASCII code: Qt::Key_C becomes 'A' + 2 = 67. Keypad
// digits give the same codes as the top row, since the modifier is looked at only afterwards.
int BoardVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    // Plus and minus are not in kKeys, so without the keypad modifier they end at 0.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey == Qt::Key_Plus) return vk::kAdd;
        if (qtKey == Qt::Key_Minus) return vk::kSubtract;
    }
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

// ---- Surface ----

ZrBoardSurface::ZrBoardSurface(ZrBoardWindow* window) : m_window(window), m_mesa(1, 1) {}

std::shared_ptr<platform::GLContext> ZrBoardSurface::CreateContext(const platform::PixelFormatRequest& request) {
    return m_mesa.CreateContext(request);
}

void ZrBoardSurface::SwapBuffers() {
    // The swap comes first, so that FrontBuffer is the picture just finished.
    m_mesa.SwapBuffers();
    m_window->Publish(m_mesa.FrontBuffer());
}

// ---- Window ----

ZrBoardWindow::ZrBoardWindow(QWindow* parent)
    : QWindow(parent), m_surface(std::make_unique<ZrBoardSurface>(this)), m_store(std::make_unique<QBackingStore>(this)) {
    // The window is painted with QPainter through m_store, which needs a raster surface.
    setSurfaceType(QSurface::RasterSurface);
}

// Defined here because the header only declares QBackingStore, and the unique_ptr needs the full
// type to delete it.
ZrBoardWindow::~ZrBoardWindow() = default;

QImage ZrBoardWindow::Frame() const {
    QMutexLocker lock(&m_frameMutex);
    // QImage shares its data, so this copy is cheap, and the caller's picture stays intact when
    // Publish puts in a new one.
    return m_frame;
}

void ZrBoardWindow::Publish(const platform::Bitmap& front) {
    // Converted before locking, so readers of the frame wait only for the move.
    QImage image = ZrBitmapToImage(front);
    {
        QMutexLocker lock(&m_frameMutex);
        m_frame = std::move(image);
    }
    // On the window's thread the frame is shown at once and counted, which tells Repaint that no
    // second Flush is needed. From another thread only the Flush is queued, and m_swaps is left
    // alone because no lock guards it. If two swaps come before the queued calls run, both calls
    // show the newer frame.
    if (isGuiThread()) {
        ++m_swaps;
        Flush();
    } else
        QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void ZrBoardWindow::invalidate(bool) {
    // Every repaint shows a whole frame, so there is no background to erase.
    // An update request event is safe to post from any thread.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

void ZrBoardWindow::setCursor(platform::CursorShape shape) {
    // Kept even while the cursor is hidden, so that showCursor(true) can bring the shape back.
    m_cursorShape = shape;
    if (m_cursorShown) QWindow::setCursor(shape == platform::CursorShape::SizeAll ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void ZrBoardWindow::showCursor(bool show) {
    // Set before setCursor is called, which applies a shape only while this is true.
    m_cursorShown = show;
    if (show)
        setCursor(m_cursorShape);
    else
        QWindow::setCursor(Qt::BlankCursor);
}

platform::Point ZrBoardWindow::cursorScreenPos() const {
    const QPoint p = QCursor::pos();
    const qreal r = devicePixelRatio();
    // The casts cut off fractions: at a ratio of 1.5 a logical x of 101 gives 151.5 and so 151.
    return platform::Point{static_cast<int>(p.x() * r), static_cast<int>(p.y() * r)};
}

void ZrBoardWindow::setCursorScreenPos(platform::Point screen) {
    const qreal r = devicePixelRatio();
    QCursor::setPos(static_cast<int>(screen.x / r), static_cast<int>(screen.y / r));
}

bool ZrBoardWindow::isDown(int vkey) const {
    // The modifiers come from the window system: a key released while the
    // window had no focus sends no event here.
    if (vkey == vk::kShift) return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (vkey == vk::kControl) return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    QMutexLocker lock(&m_frameMutex);
    return m_keysDown.count(vkey) != 0;
}

bool ZrBoardWindow::isGuiThread() const { return QThread::currentThread() == thread(); }

void ZrBoardWindow::postToGui(std::function<void()> task) {
    // Queued even when called on the window's thread: the task runs from the event loop, after the
    // current handler has returned.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

bool ZrBoardWindow::Deliver(const ViewEvent& e) { return m_sink && m_sink->MsgWndProc(e); }

bool ZrBoardWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        Repaint();
        return true;
    }
    return QWindow::event(event);
}

void ZrBoardWindow::exposeEvent(QExposeEvent*) {
    // Expose events also arrive when the window gets hidden, and then there is nothing to paint.
    if (isExposed()) Repaint();
}

void ZrBoardWindow::Repaint() {
    if (!isExposed()) return;
    // If the count goes from 7 to 8 during the paint, Publish has already flushed. If it stays 7,
    // the sink did not swap on this thread, and the last stored frame is shown again.
    const int before = m_swaps;
    Deliver(ViewEvent::Of(ViewEvent::Type::Paint));
    // A paint that swapped has shown its frame already.
    if (m_swaps == before) Flush();
}

void ZrBoardWindow::Flush() {
    if (!isExposed()) return;
    const QRect area(QPoint(0, 0), size());
    m_store->resize(size());
    m_store->beginPaint(area);
    {
        // The inner block ends the painter before endPaint, which must not run while one is active
        // on the device.
        QPainter painter(m_store->paintDevice());
        const QImage frame = Frame();
        // The frame is in device pixels; the painter works in logical ones.
        // Black where it does not cover the window (a frame of the old size).
        const QRectF covered(QPointF(0, 0), frame.size() / devicePixelRatio());
        // At a ratio of 2, an 800x600 frame covers 400x300 logical pixels; in a window widened to
        // 500x300 it leaves a strip, so the area is blackened first.
        if (frame.isNull() || !covered.contains(QRectF(area))) painter.fillRect(area, Qt::black);
        if (!frame.isNull()) painter.drawImage(covered, frame);
    }
    m_store->endPaint();
    m_store->flush(area);
    Q_EMIT FrameShown();
}

void ZrBoardWindow::resizeEvent(QResizeEvent* event) {
    const qreal r = devicePixelRatio();
    const int w = std::max(1, static_cast<int>(event->size().width() * r));
    const int h = std::max(1, static_cast<int>(event->size().height() * r));
    // Resized before the event goes out, so a sink that asks the surface for its size gets the new
    // one.
    m_surface->Resize(w, h);
    Deliver(ViewEvent::Sized(w, h));
}

void ZrBoardWindow::keyPressEvent(QKeyEvent* event) {
    const int key = BoardVirtualKey(event->key(), event->modifiers());
    if (!key) return QWindow::keyPressEvent(event);
    {
        QMutexLocker lock(&m_frameMutex);
        m_keysDown.insert(key);
    }
    // Sent after the lock is released: a sink that calls isDown takes the same mutex, which is not
    // recursive. Auto-repeat sends the key again, while the set holds it once.
    Deliver(ViewEvent::Key(key));
}

void ZrBoardWindow::keyReleaseEvent(QKeyEvent* event) {
    const int key = BoardVirtualKey(event->key(), event->modifiers());
    // A held key can produce repeated release events; skipping them keeps it in the set until it
    // is really let go.
    if (event->isAutoRepeat() || !key) return QWindow::keyReleaseEvent(event);
    QMutexLocker lock(&m_frameMutex);
    m_keysDown.erase(key);
}

void ZrBoardWindow::focusOutEvent(QFocusEvent* event) {
    {
        QMutexLocker lock(&m_frameMutex);
        // Releases that happen without focus do not arrive here, so held keys would otherwise stay
        // down.
        m_keysDown.clear();
    }
    QWindow::focusOutEvent(event);
}

platform::Point ZrBoardWindow::DevicePoint(const QPointF& logical) const {
    const qreal r = devicePixelRatio();
    return platform::Point{static_cast<int>(logical.x() * r), static_cast<int>(logical.y() * r)};
}

void ZrBoardWindow::ForwardMouse(QMouseEvent* event) {
    if (!m_mouseReceiver) return;
    // The board view covers the window exactly, so window positions are its
    // own positions.
    QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers());
    // sendEvent returns only after the receiver has handled the event, so a copy on the stack
    // lives long enough.
    QCoreApplication::sendEvent(m_mouseReceiver, &copy);
}

void ZrBoardWindow::mousePressEvent(QMouseEvent* event) {
    requestActivate();
    ForwardMouse(event);
}

void ZrBoardWindow::mouseReleaseEvent(QMouseEvent* event) { ForwardMouse(event); }

void ZrBoardWindow::mouseDoubleClickEvent(QMouseEvent* event) { ForwardMouse(event); }

void ZrBoardWindow::mouseMoveEvent(QMouseEvent* event) {
    const platform::Point p = DevicePoint(event->localPos());
    Deliver(ViewEvent::Move(p.x, p.y));
    ForwardMouse(event);
}

void ZrBoardWindow::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels and touch pads report parts of a notch: gather them
    // and deliver whole notches.
    m_wheelRest += event->angleDelta().y();
    const platform::Point p = DevicePoint(event->position());
    // Deltas of 50, 50 and 50 add up to 150: one step of 120 goes out and 30 waits for the next
    // event. A sum of -250 gives two steps of -120 and leaves -10.
    while (m_wheelRest >= 120 || m_wheelRest <= -120) {
        const int step = m_wheelRest > 0 ? 120 : -120;
        m_wheelRest -= step;
        Deliver(ViewEvent::Wheel(step, p.x, p.y));
    }
    event->accept();
}

void ZrBoardWindow::SetInputSink(platform::InputSink* sink) {
    m_sink = sink;
    if (m_sink && width() > 0 && height() > 0) Deliver(ViewEvent::Sized(m_surface->Width(), m_surface->Height()));
}
