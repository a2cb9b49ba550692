/*
 * Drives a ZrTutorial widget as a user would and checks its step signal, panel geometry, texts and
 * painted pixels. Mouse clicks go to its public buttons, a signal spy records the step numbers,
 * and grab() gives the picture whose pixels are sampled. Every test builds its own widget, so
 * counts and positions do not carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/shell/tests/widget_test_support.h"

namespace {

std::vector<int> Steps(const QSignalSpy& spy)
{
    std::vector<int> steps;
    for (const QList<QVariant>& call : spy) steps.push_back(call.at(0).toInt());
    return steps;
}

}  // namespace

TEST(Tutorial, NextCountsSkipReportsMinusOneResetStartsAgain)
{
    ZrTutorial tutorial;
    tutorial.show();
    // Attached before ResetSteps, so the expected list also proves that the reset itself emits no
    // step.
    QSignalSpy steps(&tutorial, &ZrTutorial::CurrentStep);
    tutorial.ResetSteps();
    for (int i = 0; i < 3; ++i) QTest::mouseClick(tutorial.btn_step, Qt::LeftButton);
    QTest::mouseClick(tutorial.skip_pushButton, Qt::LeftButton);
    QTest::mouseClick(tutorial.btn_step, Qt::LeftButton);
    // The skip click reports -1 without touching the count: after 1, 2, 3 the next click gives 4,
    // not 1.
    EXPECT_EQ(Steps(steps), (std::vector<int>{1, 2, 3, -1, 4}));

    tutorial.btn_step->setText(QStringLiteral("Finish"));
    tutorial.ResetSteps();
    EXPECT_EQ(tutorial.btn_step->text(), QStringLiteral("Next"));
    steps.clear();
    QTest::mouseClick(tutorial.btn_step, Qt::LeftButton);
    EXPECT_EQ(Steps(steps), std::vector<int>{1});
}

TEST(Tutorial, PanelSizedByTheDpiFactor)
{
    // Sizes are cut down to whole pixels, not rounded: 481 * 1.5 = 721.5 must give 721, and 161 *
    // 1.5 = 241.5 must give 241.
    const struct {
        double factor;
        int width, height;
    } cases[] = {{1.0, 481, 161}, {1.5, 721, 241}, {1.25, 601, 201}, {2.0, 962, 322}};
    for (const auto& c : cases) {
        DpiFactorScope dpi(c.factor);
        ZrTutorial tutorial;
        int width = 0, height = 0;
        tutorial.GetPanelSize(width, height);
        EXPECT_EQ(width, c.width) << c.factor;
        EXPECT_EQ(height, c.height) << c.factor;
    }
}

TEST(Tutorial, WindowFlagsPanelPlaceAndText)
{
    ZrTutorial tutorial;
    EXPECT_EQ(static_cast<int>(tutorial.windowFlags()), 0x40807);
    EXPECT_TRUE(tutorial.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(tutorial.size(), QSize(859, 680));
    EXPECT_EQ(tutorial.GetPanelPos(), QPoint(180, 260));
    tutorial.MovePanel(QPoint(20, 30));
    EXPECT_EQ(tutorial.GetPanelPos(), QPoint(20, 30));
    tutorial.SetTipText(QStringLiteral("<b>Open</b> a design"));
    EXPECT_EQ(tutorial.label->text(), QStringLiteral("<b>Open</b> a design"));
    EXPECT_TRUE(tutorial.label->wordWrap());
    EXPECT_EQ(tutorial.skip_pushButton->text(), QStringLiteral("Skip"));
    EXPECT_EQ(tutorial.btn_step->text(), QStringLiteral("Next"));
}

TEST(Tutorial, VeilEverywhereFrameOnlyWhenFlagged)
{
    ZrTutorial tutorial;
    // Moves the panel clear of the sampled pixels, which reach no further than (240, 140).
    tutorial.MovePanel(QPoint(600, 500));
    const QRect frame(40, 40, 200, 100);
    // Premultiplied grey 125 at alpha 100 reads back as about (125, 125,
    // 125, 100).
    const auto isVeil = [](QRgb p) {
        return qAbs(qAlpha(p) - 100) <= 1 && qAbs(qRed(p) - 125) <= 2 && qRed(p) == qGreen(p) &&
               qGreen(p) == qBlue(p);
    };
    for (bool show : {false, true}) {
        tutorial.SetHighlight(frame, show);
        const QImage image = tutorial.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(isVeil(image.pixel(10, 10))) << show;
        EXPECT_TRUE(isVeil(image.pixel(140, 90))) << show;  // inside the frame: no fill
        // The middle of each side. The right and bottom lines lie at 40 + 200 = 240 and 40 + 100 =
        // 140, one pixel past QRect::right() and bottom().
        for (const QPoint& edge : {QPoint(140, 40), QPoint(40, 90), QPoint(240, 90), QPoint(140, 140)}) {
            const QRgb p = image.pixel(edge);
            if (show)
                EXPECT_TRUE(qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0 && qAlpha(p) == 255)
                    << edge.x() << "," << edge.y();
            else
                EXPECT_TRUE(isVeil(p)) << edge.x() << "," << edge.y();
        }
    }
}
