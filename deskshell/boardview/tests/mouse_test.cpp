// The board view's mouse routing, menu and view-state slots.
#include <QAction>
#include <QTest>

#include "boardkit/model/ZrContext.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/testsupport/EventWaits.h"

using loadfix::ScriptedView;

namespace {

struct MouseRig {
    // Must stand before the rig, whose initializer takes this pointer: members are initialized in
    // the order of their declaration.
    ScriptedView* view = new ScriptedView;
    BoardViewRig rig{320, 240, view};
    MouseRig() { rig.Show(); }
    // A point well inside the 320 by 240 view.
    const QPoint at{100, 80};
};

}  // namespace

TEST(BoardMouse, AShortRightClickOpensTheMenuAndALongPressPans) {
    MouseRig m;
    ASSERT_NE(m.rig.ws()->GetActiveContext(), nullptr);
    QTest::mousePress(m.view, Qt::RightButton, {}, m.at);
    EXPECT_TRUE(m.view->ButtonHeld());
    QTest::mouseRelease(m.view, Qt::RightButton, {}, m.at);
    // The menu comes with the release, since at the press it is still open whether the button will
    // be held to pan.
    EXPECT_EQ(m.view->menus, 1);
    EXPECT_FALSE(m.view->ButtonHeld());
    // Until the hold timer (a fifth of a second), had the release left it
    // running, has fired.
    ASSERT_TRUE(eventwaits::ServeTimersDueWithin(1000));
    EXPECT_FALSE(m.rig.ws()->GetIsPan());

    // Held long enough, the press turns into panning (on a loaded machine the
    // hold timer may fire late: the test waits for it).
    QTest::mousePress(m.view, Qt::RightButton, {}, m.at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.rig.ws()->GetIsPan(); }, eventwaits::kHangMs));
    // Released 10 pixels further on: this ends the panning and, unlike the short click, opens no
    // menu, so the count stays 1.
    QTest::mouseRelease(m.view, Qt::RightButton, {}, m.at + QPoint(10, 0));
    EXPECT_EQ(m.view->menus, 1);
    EXPECT_FALSE(m.rig.ws()->GetIsPan());
    // The name outlives the release; only ButtonHeld goes back to false.
    EXPECT_EQ(m.view->ButtonName(), "right");
}

TEST(BoardMouse, ADoubleClickDropsThePendingSingleClickAndPictureViewActsAtOnce) {
    MouseRig m;
    QTest::mousePress(m.view, Qt::LeftButton, {}, m.at);
    QTest::mouseRelease(m.view, Qt::LeftButton, {}, m.at);
    // A single click is held back after its release, because a second one may still turn it into a
    // double click.
    EXPECT_TRUE(m.view->SingleClickPending());
    QTest::mouseDClick(m.view, Qt::LeftButton, {}, m.at);
    EXPECT_FALSE(m.view->SingleClickPending());

    // In picture view the press leaves nothing pending.
    m.view->SetIsShowImg(true);
    QTest::mousePress(m.view, Qt::LeftButton, {}, m.at);
    EXPECT_FALSE(m.view->SingleClickPending());
    QTest::mouseRelease(m.view, Qt::LeftButton, {}, m.at);
    EXPECT_EQ(m.view->ButtonName(), "left");
}

TEST(BoardMouse, NothingIsRoutedWhileTheBridgeIsNotReady) {
    MouseRig m;
    // The press and release below are those that open the menu in the first test, so only the
    // bridge can be what stops them here.
    m.rig.bridge.ready = false;
    QTest::mousePress(m.view, Qt::RightButton, {}, m.at);
    QTest::mouseRelease(m.view, Qt::RightButton, {}, m.at);
    QTest::mousePress(m.view, Qt::LeftButton, {}, m.at);
    EXPECT_EQ(m.view->menus, 0);
    EXPECT_FALSE(m.view->SingleClickPending());
    EXPECT_EQ(m.view->ButtonName(), "left");
}

TEST(BoardMouse, AMiddlePressMakesTheButtonNameRight) {
    MouseRig m;
    QTest::mousePress(m.view, Qt::MiddleButton, {}, m.at);
    QTest::mouseRelease(m.view, Qt::MiddleButton, {}, m.at);
    // The middle button shares the name of the right one, so the name alone cannot tell the two
    // apart.
    EXPECT_EQ(m.view->ButtonName(), "right");
    EXPECT_FALSE(m.view->ButtonHeld());
}

TEST(BoardMouse, TheDrawModeCyclesAndPictureViewDisablesTheSelections) {
    MouseRig m;
    ZrContext* ctx = m.rig.ws()->GetActiveContext();
    ASSERT_NE(ctx, nullptr);
    // The modes run 0, 1, 2 and back to 0; a value outside that range, such as 5, goes to 0 as
    // well. Each mode is set by hand, so no case depends on the one before.
    for (const auto& [from, to] : {std::pair<int, int>{0, 1}, {1, 2}, {2, 0}, {5, 0}}) {
        ctx->SetDrawMode(from);
        m.view->OnUpdateFWState();
        EXPECT_EQ(ctx->GetDrawMode(), to) << from;
    }
    // Compared with the state found, so the check holds whichever way the context starts.
    const bool negative = ctx->GetNegViewState();
    m.view->OnUpdateNegState();
    EXPECT_NE(ctx->GetNegViewState(), negative);

    QStringList names, enabled;
    for (QAction* a : m.view->MenuActions()) names << a->text();
    // Fixes the order as well as the names of the menu entries.
    EXPECT_EQ(names, (QStringList{"Zoomarea", "Singleselect", "Rectselect", "Netselect", "Boardnetselect",
                                  "Polylineselect", "Measure"}));
    m.view->SetIsShowImg(true);
    for (QAction* a : m.view->MenuActions())
        if (a->isEnabled()) enabled << a->text();
    // Only zooming and measuring remain in picture view; the five selection entries are disabled
    // and must all come back when it is switched off.
    EXPECT_EQ(enabled, (QStringList{"Zoomarea", "Measure"}));
    m.view->SetIsShowImg(false);
    for (QAction* a : m.view->MenuActions()) EXPECT_TRUE(a->isEnabled());
}
