/*
 * Turns the window's own mouse and hover events into moving and resizing. While the left button is
 * up, hover moves classify the cursor's place into m_region and set the matching cursor. A press
 * then freezes that region and notes the grab offset, and mouse moves with the button held go to
 * ResizeTo or DragTo until the release. m_maximized switches the hover classification off, and
 * m_normalGeometry holds the rectangle that toggleMaximize or a drag out of the maximised state
 * brings back.
 */
#include "deskshell/shell/MainWindowX.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {

// Both are pixels. The resize margin is thinner than the band, so near the top edge a point can
// belong to both; eventFilter tests the resize region first.
constexpr int kTopBand = 34;
constexpr int kMargin = 10;

}  // namespace

MainWindowX::MainWindowX(QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // Hover moves carry the cursor over the edges, where no child widget
    // takes the mouse.
    setAttribute(Qt::WA_Hover);
    // As its own filter the window sees a press in eventFilter before mousePressEvent gets it.
    installEventFilter(this);
}

MainWindowX::~MainWindowX() = default;

bool MainWindowX::InTopBand(const QPoint& global) const
{
    const QRect frame = frameGeometry();
    return global.x() >= frame.left() && global.x() <= frame.left() + frame.width() && global.y() >= frame.top() &&
           global.y() <= frame.top() + kTopBand;
}

// Keeps the grab point relative to the frame: a frame at (100, 50) pressed at (300, 60) stores
// (200, 10), which DragTo subtracts from later cursor positions.
void MainWindowX::RecordDragOffset(const QPoint& global)
{
    const QRect frame = frameGeometry();
    m_dragOffsetX = global.x() - frame.left();
    m_dragOffsetY = global.y() - frame.top();
}

void MainWindowX::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (InTopBand(event->globalPos())) RecordDragOffset(event->globalPos());
}

bool MainWindowX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_leftButtonDown = true;
                if (InTopBand(e->globalPos())) {
                    m_pressInBand = true;
                    RecordDragOffset(e->globalPos());
                }
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_leftButtonDown = false;
                m_pressInBand = false;
            }
            break;
        case QEvent::MouseMove: {
            if (!m_leftButtonDown) break;
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
            if (m_region != None && m_resizeCursor) ResizeTo(global);
            else if (m_movable && m_pressInBand) DragTo(global);
            break;
        }
        case QEvent::HoverMove:
            // The region must not change during a resize, or the dragged edge would switch as the
            // cursor leaves the margin.
            if (!m_leftButtonDown && !m_maximized)
                UpdateRegion(mapToGlobal(static_cast<QHoverEvent*>(event)->pos()));
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

int MainWindowX::RegionAt(const QPoint& p, const QRect& g)
{
    const int x = g.x(), y = g.y(), w = g.width(), h = g.height();
    const bool left = x <= p.x() && p.x() <= x + kMargin;
    const bool right = x + w - kMargin <= p.x() && p.x() <= x + w;
    const bool top = y <= p.y() && p.y() <= y + kMargin;
    const bool bottom = y + h - kMargin <= p.y() && p.y() <= y + h;
    // Corners come before edges, since a corner point also passes two edge tests: in an 800 by 600
    // window at the origin, (5, 595) gives BottomLeft, not Left.
    if (top && left) return TopLeft;
    if (bottom && left) return BottomLeft;
    if (top && right) return TopRight;
    if (bottom && right) return BottomRight;
    if (left) return Left;
    if (right) return Right;
    if (top) return Top;
    if (bottom) return Bottom;
    return None;
}

Qt::CursorShape MainWindowX::CursorOf(int region)
{
    switch (region) {
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case BottomLeft:
    case TopRight:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void MainWindowX::UpdateRegion(const QPoint& global)
{
    m_region = RegionAt(global, geometry());
    if (m_region == None) {
        m_resizeCursor = false;
        unsetCursor();
        return;
    }
    setCursor(CursorOf(m_region));
    m_resizeCursor = true;
}

void MainWindowX::ResizeTo(const QPoint& p)
{
    const QRect current = geometry();
    QRect r = current;
    if (m_region == Left || m_region == TopLeft || m_region == BottomLeft) r.setLeft(p.x());
    if (m_region == Right || m_region == TopRight || m_region == BottomRight) r.setRight(p.x());
    if (m_region == Top || m_region == TopLeft || m_region == TopRight) r.setTop(p.y());
    if (m_region == Bottom || m_region == BottomLeft || m_region == BottomRight) r.setBottom(p.y());
    // An edge dragged past its opposite gives an inverted rectangle; that move is dropped whole,
    // on both axes.
    if (r.right() < r.left() || r.bottom() < r.top()) return;
    // Below the minimum the moved edge stays where it was, the other one too.
    if (r.width() < minimumWidth()) {
        r.setLeft(current.left());
        r.setRight(current.right());
    }
    // Each axis is put back alone, so a corner drag stopped by the minimum width can still change
    // the height.
    if (r.height() < minimumHeight()) {
        r.setTop(current.top());
        r.setBottom(current.bottom());
    }
    setGeometry(r);
}

void MainWindowX::DragTo(const QPoint& p)
{
    if (m_maximized) {
        m_maximized = false;
        OnLeftMaximized();
        // The cursor keeps its relative horizontal place on the smaller window.
        const int width = geometry().width();
        // Multiplying first keeps the integer division from rounding the ratio to zero: offset 960
        // on a 1920 wide window becomes 400 on an 800 wide one.
        if (width > 0) m_dragOffsetX = m_normalGeometry.width() * m_dragOffsetX / width;
        m_normalGeometry.moveTopLeft(QPoint(p.x() - m_dragOffsetX, p.y() - m_dragOffsetY));
        setGeometry(m_normalGeometry);
    }
    // move() places the frame's top left corner, the same origin RecordDragOffset measured from.
    const QPoint topLeft(p.x() - m_dragOffsetX, p.y() - m_dragOffsetY);
    move(topLeft);
    Q_EMIT windowPosChanged(topLeft);
}

void MainWindowX::toggleMaximize()
{
    // The screen under the cursor; without one, the window's own screen.
    QScreen* target = nullptr;
    const QPoint cursor = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(cursor)) {
            target = screen;
            break;
        }
    }
    if (!target) target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (m_maximized) {
        setGeometry(m_normalGeometry);
    } else {
        m_normalGeometry = geometry();
        if (target) setGeometry(target->availableGeometry());
    }
    // Hover moves leave m_region untouched while maximised, so an old region may remain; clearing
    // this flag keeps eventFilter from resizing by it.
    m_resizeCursor = false;
    unsetCursor();
    m_maximized = !m_maximized;
}
