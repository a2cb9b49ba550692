// The board view used as a person uses it: a measurement between two pads
// clicked on the screen, and a pad moved with the mouse, undone and redone.
#include "tests/desktop/desktop_checks.h"
#include "tests/desktop/desktop_session.h"

#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/boardview/ZrMeasure.h"

namespace desktop {
namespace {

// The sample's round pads of 0.04" on the top copper (its fiducials): no
// track ends on them nor near them, no feature of the bottom copper lies
// under them, so a click picks the pad itself.
constexpr int kFiducialAperture = 19;
const char* const kTopCopperFile = "arduino-uno.cmp";
const char* const kTopCopper = "Top Layer";

// The flash of the layer at the point (null when none lies there).
ZrFlash* FlashAt(ZrLayerref* layer, const AcGePoint2d& at) {
    if (!layer) return nullptr;
    for (ZrEntity* e : layer->GetAllEntity())
        if (auto* flash = dynamic_cast<ZrFlash*>(e))
            if (std::hypot(flash->GetPosition().x - at.x, flash->GetPosition().y - at.y) < 1e-6) return flash;
    return nullptr;
}

// The distance "D = …" of the status bar's measurement, in millimetres
// (negative when the bar shows none).
double MeasuredMm(const QString& status) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("D = ([0-9.]+)(mm|mil)")).match(status);
    if (!m.hasMatch()) return -1;
    const double value = m.captured(1).toDouble();
    return m.captured(2) == QStringLiteral("mm") ? value : value * 0.0254;
}

}  // namespace

DESKTOP_FLOW(DesktopMeasure, BetweenTwoPadCentresTheFigureIsTheirDistanceInTheFile) {
    ASSERT_TRUE(LogIn(QStringLiteral("measure@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    const std::vector<AcGePoint2d> pads = FlashesOf(Sample() + "/" + kTopCopperFile, kFiducialAperture);
    ASSERT_EQ(pads.size(), 3u);
    const double inFile = std::hypot(pads[1].x - pads[0].x, pads[1].y - pads[0].y);

    ZrAuditWidget* audit = Audit();
    ClickMenu(audit->menuBar(), audit->menuOperation, audit->actMeasure);
    ASSERT_TRUE(QTest::qWaitFor([] { return Shown<ZrMeasure>() != nullptr; }, kWaitMs)) << At();
    ZrMeasure* measure = Shown<ZrMeasure>();
    QTest::mouseClick(measure->btn_BM, Qt::LeftButton);
    Step(QStringLiteral("between midpoints chosen"));
    ASSERT_TRUE(measure->btn_BM->isChecked()) << At();
    ClickBoard(ViewPointOf(pads[0]));
    Step(QStringLiteral("first pad clicked"));
    ClickBoard(ViewPointOf(pads[1]));
    Step(QStringLiteral("second pad clicked"));
    const QString status = audit->StatusText();
    std::fprintf(stderr, "[ desktop  ] measured: %s (file: %.4f mm)\n", qPrintable(status), inFile);
    // Three decimals of the unit shown.
    EXPECT_NEAR(MeasuredMm(status), inFile, 0.001) << status.toStdString() << " " << At();
}

DESKTOP_FLOW(DesktopEdit, APadMovedWithTheMouseThenUndoneAndRedone) {
    ASSERT_TRUE(LogIn(QStringLiteral("edit@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    const std::vector<AcGePoint2d> pads = FlashesOf(Sample() + "/" + kTopCopperFile, kFiducialAperture);
    ASSERT_EQ(pads.size(), 3u);
    ZrLayerref* top = LayerNamed(Job(), QString::fromLatin1(kTopCopper));
    ZrFlash* pad = FlashAt(top, pads[0]);
    ZrFlash* other = FlashAt(top, pads[1]);
    ASSERT_TRUE(pad && other) << "the pads of the file are not in the layer " << At();
    const QImage before = Frame();

    // A click on the pad selects it; Edit ▸ Move Item, then the pad's centre
    // and the point it goes to.
    ClickBoard(ViewPointOf(pads[0]));
    Step(QStringLiteral("pad selected"));
    ASSERT_TRUE(pad->IsSelected()) << At();
    ZrAuditWidget* audit = Audit();
    ClickMenu(audit->menuBar(), audit->menuEdit, audit->actMove);
    const QPoint from = ViewPointOf(pads[0]);
    const QPoint to = from + QPoint(80, 50);
    ClickBoard(from);
    QTest::mouseMove(View()->BoardWindow(), to);
    ClickBoard(to);
    Step(QStringLiteral("pad moved"));
    const AcGePoint2d wanted(pads[0].x + (BoardPointAt(to).x - BoardPointAt(from).x),
                             pads[0].y + (BoardPointAt(to).y - BoardPointAt(from).y));
    const AcGePoint2d moved = pad->GetPosition();
    // Within two pixels of where the mouse let it go (the snap may move a
    // point as far).
    const double pixel = View()->winMsg->workspace->GetActiveContext()->GetPixelWidth();
    EXPECT_LT(std::hypot(moved.x - wanted.x, moved.y - wanted.y), 2 * pixel + 1e-9) << At();
    EXPECT_GT(std::hypot(moved.x - pads[0].x, moved.y - pads[0].y), 50 * pixel) << At();
    EXPECT_EQ(other->GetPosition().x, pads[1].x) << At();
    EXPECT_EQ(other->GetPosition().y, pads[1].y) << At();
    const QImage after = Frame();
    EXPECT_NE(after, before) << At();

    ClickTool(audit->tbUndo);
    Step(QStringLiteral("move undone"));
    // Back by the opposite offset: to the last bits of a double.
    EXPECT_NEAR(pad->GetPosition().x, pads[0].x, 1e-9) << At();
    EXPECT_NEAR(pad->GetPosition().y, pads[0].y, 1e-9) << At();
    ClickTool(audit->tbRedo);
    Step(QStringLiteral("move redone"));
    EXPECT_NEAR(pad->GetPosition().x, moved.x, 1e-9) << At();
    EXPECT_NEAR(pad->GetPosition().y, moved.y, 1e-9) << At();
}

}  // namespace desktop
