// The frameless window base: the drag band, edge resizing with its
// cursors, its own maximise and the drag out of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>

#include "deskshell/shell/MainWindowX.h"
#include "deskshell/shell/tests/main_window_fixture.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

// Counts the calls of OnLeftMaximized(), so that a test can check it ran exactly once.
class Frame : public MainWindowX {
public:
    Frame() : MainWindowX(nullptr) { setWindowFlags(Qt::Window | Qt::FramelessWindowHint); }
    int leftMaximized = 0;

protected:
    void OnLeftMaximized() override { ++leftMaximized; }
};

// Each test gets a fresh window at 100, 100 of 400 x 300 with a minimum of 200 x 150; the expected
// rectangles follow from these figures. Events go straight to the window, without moving the real
// cursor.
class Frameless : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame.setGeometry(100, 100, 400, 300);
        m_frame.setMinimumSize(200, 150);
        m_frame.show();
    }
    void Hover(const QPoint& local)
    {
        QHoverEvent event(QEvent::HoverMove, local, local);
        QApplication::sendEvent(&m_frame, &event);
    }
    void Press(const QPoint& local) { SendMouse(&m_frame, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton); }
    void Move(const QPoint& local) { SendMouse(&m_frame, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton); }
    void Release(const QPoint& local) { SendMouse(&m_frame, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton); }
    // Moves with the button held to a point given in global coordinates.
    void MoveGlobal(const QPoint& global) { Move(m_frame.mapFromGlobal(global)); }

    Frame m_frame;
};

// The edge band reaches 10 pixels inwards, both ends included, and the far edges count as left +
// width and top + height, not as QRect::right() and bottom(). For g they are 500 and 400, so x 110
// is still Left and 111 is not, while 490 is already Right. A point outside, such as x 99, belongs
// to no region.
TEST(FramelessRegions, EdgesCornersAndTheirCursors)
{
    const QRect g(100, 100, 400, 300);
    const struct {
        QPoint p;
        int region;
        Qt::CursorShape cursor;
    } cases[] = {
        {{105, 105}, MainWindowX::TopLeft, Qt::SizeFDiagCursor},
        {{105, 395}, MainWindowX::BottomLeft, Qt::SizeBDiagCursor},
        {{495, 105}, MainWindowX::TopRight, Qt::SizeBDiagCursor},
        {{500, 400}, MainWindowX::BottomRight, Qt::SizeFDiagCursor},
        {{110, 250}, MainWindowX::Left, Qt::SizeHorCursor},
        {{111, 250}, MainWindowX::None, Qt::ArrowCursor},
        {{490, 250}, MainWindowX::Right, Qt::SizeHorCursor},
        {{300, 100}, MainWindowX::Top, Qt::SizeVerCursor},
        {{300, 390}, MainWindowX::Bottom, Qt::SizeVerCursor},
        {{300, 250}, MainWindowX::None, Qt::ArrowCursor},
        {{99, 250}, MainWindowX::None, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(MainWindowX::RegionAt(c.p, g), c.region);
        EXPECT_EQ(MainWindowX::CursorOf(c.region), c.cursor);
    }
}

TEST_F(Frameless, HoverSetsTheResizeCursorAndTheMiddleUnsetsIt)
{
    Hover(QPoint(3, 3));
    EXPECT_EQ(m_frame.ResizeRegion(), MainWindowX::TopLeft);
    EXPECT_TRUE(m_frame.IsResizeCursorShown());
    EXPECT_EQ(m_frame.cursor().shape(), Qt::SizeFDiagCursor);
    Hover(QPoint(200, 150));
    EXPECT_EQ(m_frame.ResizeRegion(), MainWindowX::None);
    EXPECT_FALSE(m_frame.IsResizeCursorShown());
    EXPECT_EQ(m_frame.cursor().shape(), Qt::ArrowCursor);
    // No region changes while maximised.
    m_frame.toggleMaximize();
    // The hover in the middle left the region at None, so this one would show up as TopLeft if it
    // were still evaluated.
    Hover(QPoint(3, 3));
    EXPECT_EQ(m_frame.ResizeRegion(), MainWindowX::None);
}

// The left edge goes to the cursor itself while the right one stays at 500: a cursor at 150 gives
// a width of 500 - 150 = 350, with no allowance for the 2 pixels at which the press landed. A move
// that would leave too little width is dropped whole, not clamped to the minimum.
TEST_F(Frameless, LeftEdgeResizeKeepsTheMinimumAndNeverCrossesTheRightEdge)
{
    Hover(QPoint(2, 150));
    ASSERT_EQ(m_frame.ResizeRegion(), MainWindowX::Left);
    Press(QPoint(2, 150));
    MoveGlobal(QPoint(600, 250));  // past the right edge
    EXPECT_EQ(m_frame.geometry(), QRect(100, 100, 400, 300));
    MoveGlobal(QPoint(350, 250));  // width 150 < minimum 200
    EXPECT_EQ(m_frame.geometry(), QRect(100, 100, 400, 300));
    MoveGlobal(QPoint(150, 250));
    EXPECT_EQ(m_frame.geometry(), QRect(150, 100, 350, 300));
    Release(QPoint(0, 150));
    // The bottom-right corner moves both far edges.
    Hover(m_frame.mapFromGlobal(QPoint(498, 398)));
    ASSERT_EQ(m_frame.ResizeRegion(), MainWindowX::BottomRight);
    Press(m_frame.mapFromGlobal(QPoint(498, 398)));
    MoveGlobal(QPoint(549, 449));
    // The cursor's point becomes the last pixel inside: 549 - 150 + 1 = 400 wide and 449 - 100 + 1
    // = 350 high, from the rectangle the first drag left.
    EXPECT_EQ(m_frame.geometry(), QRect(150, 100, 400, 350));
}

// Local y 34 still drags the window and 35 does not. Both presses lie clear of the 10-pixel edge
// bands, so neither can be a resize.
TEST_F(Frameless, TheTopBandIs34PixelsDeep)
{
    for (int y : {34, 35}) {
        SCOPED_TRACE(y);
        // The first round moves the window, so each round has to start from the same place again.
        m_frame.setGeometry(100, 100, 400, 300);
        QPoint moved;
        auto c = QObject::connect(&m_frame, &MainWindowX::windowPosChanged, [&](QPoint p) { moved = p; });
        Press(QPoint(200, y));
        MoveGlobal(QPoint(100 + 200 + 30, 100 + y + 20));
        Release(QPoint(200, y));
        // The lambda refers to this round's moved, which is gone in the next round.
        QObject::disconnect(c);
        const QPoint expected = y == 34 ? QPoint(130, 120) : QPoint(100, 100);
        EXPECT_EQ(m_frame.pos(), expected);
        EXPECT_EQ(moved, y == 34 ? expected : QPoint());
    }
}

TEST_F(Frameless, DragOutOfTheMaximisedStateKeepsTheCursorsRelativeX)
{
    m_frame.toggleMaximize();
    ASSERT_TRUE(m_frame.IsMaximized());
    const QRect filled = m_frame.geometry();
    ASSERT_EQ(filled, QGuiApplication::primaryScreen()->availableGeometry());
    // A press at half the filled width, 10 pixels down.
    const QPoint press(filled.width() / 2, 10);
    Press(press);
    const QPoint cursor = filled.topLeft() + press + QPoint(0, 10);
    MoveGlobal(cursor);
    EXPECT_FALSE(m_frame.IsMaximized());
    EXPECT_EQ(m_frame.leftMaximized, 1);
    EXPECT_EQ(m_frame.size(), QSize(400, 300));
    // Half the normal width left of the cursor, as it was half the filled one.
    EXPECT_EQ(m_frame.pos(), QPoint(cursor.x() - 400 * (filled.width() / 2) / filled.width(), cursor.y() - 10));
    Release(press);
    // Toggling twice returns to the saved geometry.
    const QRect normal = m_frame.geometry();
    m_frame.toggleMaximize();
    m_frame.toggleMaximize();
    EXPECT_EQ(m_frame.geometry(), normal);
}

// On a two-screen desktop: the screen under the cursor is filled.
TEST(FramelessScreens, ToggleFillsTheScreenUnderTheCursor)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) GTEST_SKIP() << "one screen only";
    Frame frame;
    frame.setGeometry(100, 100, 400, 300);
    frame.show();
    for (QScreen* screen : {screens[1], screens[0]}) {
        const QPoint centre = screen->geometry().center();
        QCursor::setPos(centre);
        QElapsedTimer clock;
        // The cursor and the window geometry may change only once events are handled, so each wait
        // pumps the event loop. kHangMs bounds it, and the check that follows reports a timeout.
        clock.start();
        while (QCursor::pos() != centre && clock.elapsed() < eventwaits::kHangMs) QApplication::processEvents();
        // toggleMaximize() picks the screen by the cursor, so the steps below mean nothing unless
        // it has arrived.
        ASSERT_EQ(QCursor::pos(), centre);
        frame.toggleMaximize();
        clock.restart();
        while (frame.geometry() != screen->availableGeometry() && clock.elapsed() < eventwaits::kHangMs)
            QApplication::processEvents();
        EXPECT_EQ(frame.geometry(), screen->availableGeometry());
        frame.toggleMaximize();
        clock.restart();
        while (frame.geometry() != QRect(100, 100, 400, 300) && clock.elapsed() < eventwaits::kHangMs)
            QApplication::processEvents();
        EXPECT_EQ(frame.geometry(), QRect(100, 100, 400, 300));
    }
}

}  // namespace
