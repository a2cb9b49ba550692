// The view commands of the navigation buttons on a shown board view.
#include "boardkit/model/ZrContext.h"
#include "deskshell/boardview/ZrViewCommands.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/boardview/tests/load_fixtures.h"

namespace {

// A shown board view of the size with its view commands.
struct CommandRig {
    // The commands hold a pointer to this rig's bridge. Members are destroyed in reverse order, so
    // declaring the rig first keeps the bridge alive until the commands are gone.
    BoardViewRig rig;
    ZrViewCommands commands;
    CommandRig(int w, int h) : rig(w, h) {
        rig.Show();
        commands.winMsg = &rig.bridge;
    }
    ZrContext* context() const { return rig.ws()->GetActiveContext(); }
    // Returned by value, so a box taken before a command stays as a snapshot while the context's
    // view changes.
    BoundBox view() const { return context()->GetViewMatrix(); }
};

}  // namespace

TEST(ViewCommands, PansByATenthOfTheWindowLessTenPixels) {
    // The step is size / 10 - 10 in whole pixels, using the height for up and down and the width
    // for left and right: 800 gives 70 and 300 gives 20. A width of 95 gives 9 - 10 = -1, so in a
    // window under 100 pixels "right" pans slightly left.
    const struct {
        int w, h;
        void (ZrViewCommands::*command)();
        int dx, dy;
    } cases[] = {
        {320, 800, &ZrViewCommands::on_btn_up_clicked, 0, 70},
        {320, 800, &ZrViewCommands::on_btn_down_clicked, 0, -70},
        {95, 240, &ZrViewCommands::on_btn_right_clicked, -1, 0},
        {300, 240, &ZrViewCommands::on_btn_left_clicked, -20, 0},
        {300, 240, &ZrViewCommands::on_btn_right_clicked, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.dx << "," << c.dy);
        CommandRig r(c.w, c.h);
        ASSERT_NE(r.context(), nullptr);
        // The expected steps depend on the real window size, so a window that did not take the
        // requested one ends the test here.
        ASSERT_EQ(r.context()->GetWindowWidth(), c.w);
        ASSERT_EQ(r.context()->GetWindowHeight(), c.h);
        const BoundBox before = r.view();
        // One pixel's size in view units, read before the pan. It scales the vertical steps too,
        // as pixels are square.
        const double pw = r.context()->GetPixelWidth();
        (r.commands.*c.command)();
        const BoundBox after = r.view();
        EXPECT_NEAR(after.minx - before.minx, c.dx * pw, 1e-9);
        EXPECT_NEAR(after.miny - before.miny, c.dy * pw, 1e-9);
        // An unchanged width shows that the command pans without zooming.
        EXPECT_NEAR(after.maxx - after.minx, before.maxx - before.minx, 1e-9);
    }
}

TEST(ViewCommands, ZoomsAboutTheWindowCentre) {
    for (const double factor : {0.9, 1.1}) {
        SCOPED_TRACE(factor);
        CommandRig r(1200, 700);
        // (600, 350) is the middle of the 1200 x 700 window. The board point under it must stay
        // put, while the visible width shrinks to 0.9 or grows to 1.1 of its size.
        const AcGePoint2d centre = r.context()->Window2View(AcGePoint2d(600, 350));
        const double width = r.view().maxx - r.view().minx;
        if (factor < 1)
            r.commands.on_btn_zoomIn_clicked();
        else
            r.commands.on_btn_zoomOut_clicked();
        const AcGePoint2d after = r.context()->Window2View(AcGePoint2d(600, 350));
        EXPECT_NEAR(after.x, centre.x, 1e-9);
        EXPECT_NEAR(after.y, centre.y, 1e-9);
        EXPECT_NEAR(r.view().maxx - r.view().minx, width * factor, 1e-9);
    }
}

TEST(ViewCommands, HomeFitsTheBoardAndPicturesStayZoomable) {
    QTemporaryDir dir;
    loadfix::WriteTwoLayerSet(dir.path());
    CommandRig r(400, 300);
    r.rig.OpenAndWait(loadfix::SetUrls(dir.path()));
    r.commands.on_btn_home_clicked();
    // Events are processed before the view is read, so that work queued by the command is
    // finished.
    QCoreApplication::processEvents();
    const BoundBox fitted = r.view();
    // Panning and zooming first moves the view away from the fit, so the second home press has
    // something to restore.
    r.commands.on_btn_up_clicked();
    r.commands.on_btn_zoomIn_clicked();
    r.commands.on_btn_home_clicked();
    QCoreApplication::processEvents();
    EXPECT_NEAR(r.view().minx, fitted.minx, 1e-9);
    EXPECT_NEAR(r.view().maxy, fitted.maxy, 1e-9);

    const struct {
        void (ZrViewCommands::*command)();
        bool top;
    } pictures[] = {{&ZrViewCommands::on_btn_top_clicked, true}, {&ZrViewCommands::on_btn_bottom_clicked, false}};
    for (const auto& p : pictures) {
        (r.commands.*p.command)();
        // The flags and the scale start at values other than the expected true, true and 20, so
        // they pass only if the call fills them in.
        bool show = false, top = false, zoomable = false;
        double scale = 0;
        r.rig.ws()->GetShowImageParam(show, top, zoomable, scale);
        EXPECT_TRUE(show);
        EXPECT_EQ(top, p.top);
        EXPECT_TRUE(zoomable);
        EXPECT_DOUBLE_EQ(scale, 20.0);
    }
}

TEST(ViewCommands, NothingWhileTheDesignIsNotReady) {
    CommandRig r(400, 300);
    // Readiness is withdrawn after the view is shown, so the context exists and the commands are
    // held back by the flag alone.
    r.rig.bridge.ready = false;
    const BoundBox before = r.view();
    for (auto command : {&ZrViewCommands::on_btn_home_clicked, &ZrViewCommands::on_btn_up_clicked,
                         &ZrViewCommands::on_btn_down_clicked, &ZrViewCommands::on_btn_left_clicked,
                         &ZrViewCommands::on_btn_right_clicked, &ZrViewCommands::on_btn_zoomIn_clicked,
                         &ZrViewCommands::on_btn_zoomOut_clicked, &ZrViewCommands::on_btn_top_clicked,
                         &ZrViewCommands::on_btn_bottom_clicked})
        (r.commands.*command)();
    EXPECT_EQ(r.view().minx, before.minx);
    EXPECT_EQ(r.view().maxx, before.maxx);
    EXPECT_EQ(r.view().miny, before.miny);
    EXPECT_FALSE(r.context()->GetShowImage());
    // No bridge at all.
    r.commands.winMsg = nullptr;
    // There is nothing to compare here: the test passes if the command returns without using the
    // null bridge.
    r.commands.on_btn_up_clicked();
}
