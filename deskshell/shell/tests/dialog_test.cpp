/*
 * Checks the window flags and icon of the base dialog, its scaling on the first show and its
 * dragging by mouse. Drags work through the dialog's event filter: a left press on a watched
 * widget starts one, moves shift the window and the release ends it. Mouse events are made up by
 * SendMouse from global positions, and results are read from the frame's top-left corner, so the
 * window border counts in the distances.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTest>

#include "deskshell/shell/ZrDialog.h"
#include "deskshell/shell/tests/widget_test_support.h"

TEST(ZrDialogTest, FlagsAndIconReplaceTheGivenOnes)
{
    // Passes hints that the dialog must discard, so the checks show replacement and not addition.
    ZrDialog dialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    // Qt adds the title and system-menu hints that a close button needs.
    EXPECT_EQ(flags & ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint), Qt::Dialog | Qt::WindowCloseButtonHint);
    // Makes sure the resource is present, so that an empty icon below points to the dialog and not
    // to a missing picture.
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/icon/img/tool_img/corvane_icon.png")));
    EXPECT_FALSE(dialog.windowIcon().pixmap(32).isNull());
}

TEST(ZrDialogTest, FirstShowScalesByTheDpiFactorLaterShowsKeepSizeAndPlace)
{
    // Expected sizes are 400 x 300 times the factor: 1.25 gives 500 x 375 and 1.33 gives 532 x
    // 399. Factors such as 1.3 have no exact binary form, so the conversion to whole pixels
    // matters.
    const struct {
        double factor;
        QSize expected;
    } cases[] = {{1.0, {400, 300}}, {1.25, {500, 375}}, {1.5, {600, 450}}, {1.3, {520, 390}}, {1.33, {532, 399}}};
    for (const auto& c : cases) {
        // Declared before the dialog, so it is destroyed after it and covers the dialog's whole
        // life.
        DpiFactorScope dpi(c.factor);
        ZrDialog dialog;
        dialog.resize(400, 300);
        dialog.show();
        EXPECT_EQ(dialog.size(), c.expected) << c.factor;

        dialog.move(120, 80);
        const QPoint placed = dialog.pos();
        dialog.hide();
        // Scaling again at 1.25 would turn a width of 500 into 625, so an unchanged size shows
        // that only the first show scales.
        dialog.show();
        EXPECT_EQ(dialog.size(), c.expected) << c.factor;
        EXPECT_EQ(dialog.pos(), placed) << c.factor;
    }
}

// A dialog that drags by a title button: the button watched by the dialog.
class DragDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        title = new QPushButton(QStringLiteral("title"), &dialog);
        title->setGeometry(0, 0, 300, 80);
        // The dialog sees the button's events before the button does, which is what lets a press
        // on a child move the window.
        title->installEventFilter(&dialog);
        dialog.resize(300, 200);
        dialog.show();
        // Moved after the first show, since that show may change size and place.
        dialog.move(200, 150);
        QCoreApplication::processEvents();
    }
    QPoint FrameTop() const { return dialog.frameGeometry().topLeft(); }

    ZrDialog dialog;
    // Owned by the dialog as its child, so it is not deleted here.
    QPushButton* title = nullptr;
};

TEST_F(DragDialog, PressOnAWatchedWidgetDragsOnlyInTheTopBand)
{
    const int frameTop = dialog.geometry().top() - dialog.frameGeometry().top();
    // The first case presses at the lower edge of the border and must still fall inside the band.
    ASSERT_LT(frameTop, 34);
    // The band includes its limit: 34 pixels below the frame's top drags and 35 does not.
    const struct {
        int below;  // pixels below the frame's top edge (the frame's own top
                    // border lies above the watched button)
        bool drags;
    } cases[] = {{frameTop, true}, {34, true}, {35, false}, {60, false}};
    for (const auto& c : cases) {
        // Read anew for each case, because a successful drag has moved the dialog by (25, 15).
        const QPoint start = FrameTop();
        const QPoint press = start + QPoint(40, c.below);
        // A press outside the button would prove nothing about the band.
        ASSERT_TRUE(title->rect().contains(title->mapFromGlobal(press))) << c.below;
        SendMouse(title, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // A move event names no button of its own; the held one is given only in the button state.
        SendMouse(title, QEvent::MouseMove, press + QPoint(25, 15), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(FrameTop(), c.drags ? start + QPoint(25, 15) : start) << c.below;
        // Ends the drag so that the next case starts from rest.
        SendMouse(title, QEvent::MouseButtonRelease, press + QPoint(25, 15), Qt::LeftButton, Qt::NoButton);
    }
}

TEST_F(DragDialog, MovesWithoutAPressOrAfterTheReleaseMoveNothing)
{
    const QPoint start = FrameTop();
    // The left button is reported as held, yet no press was seen, so a drag must depend on the
    // recorded press and not on the button state alone.
    SendMouse(title, QEvent::MouseMove, start + QPoint(40, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(FrameTop(), start);

    SendMouse(title, QEvent::MouseButtonPress, start + QPoint(40, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(title, QEvent::MouseButtonRelease, start + QPoint(40, 10), Qt::LeftButton, Qt::NoButton);
    SendMouse(title, QEvent::MouseMove, start + QPoint(90, 50), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(FrameTop(), start);
}

TEST(ZrDialogTest, OwnSurfaceDragsFromAnyPointAndOnlyWithTheLeftButton)
{
    ZrDialog dialog;
    // The dialog watches itself, which is the case where the band limit does not apply.
    dialog.installEventFilter(&dialog);
    dialog.resize(300, 200);
    dialog.show();
    dialog.move(100, 100);
    QCoreApplication::processEvents();
    const QPoint start = dialog.frameGeometry().topLeft();
    // At 150 pixels down, this lies well past the limit of 34 used for watched children.
    const QPoint press = start + QPoint(150, 150);

    // The right button goes to the base handler, which leaves the event
    // unaccepted, and starts no drag.
    EXPECT_FALSE(SendMouse(&dialog, QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton));
    SendMouse(&dialog, QEvent::MouseMove, press + QPoint(30, 30), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), start);
    SendMouse(&dialog, QEvent::MouseButtonRelease, press, Qt::RightButton, Qt::NoButton);

    // A left press far below the top band still drags the dialog by its
    // own surface.
    EXPECT_TRUE(SendMouse(&dialog, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton));
    SendMouse(&dialog, QEvent::MouseMove, press + QPoint(30, -20), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), start + QPoint(30, -20));
}
