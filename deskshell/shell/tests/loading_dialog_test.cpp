#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/tests/translation_scope.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

QImage StillPicture()
{
    return QImage(QStringLiteral(":/icon/img/title_bar_img/assist_bar/update_select.png"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ShownPicture(const ZrLoadingDialog& dialog)
{
    return dialog.busy_label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TEST(LoadingDialog, ConstructedFramelessAndSeeThroughWithTheSpinnerIdle)
{
    ZrLoadingDialog dialog;
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.size(), QSize(721, 510));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZrLoadingDialog"));
    EXPECT_EQ(dialog.label->text(), QStringLiteral("Loading..."));
    EXPECT_EQ(dialog.busy_label->minimumSize(), QSize(66, 66));
    EXPECT_TRUE(dialog.busy_label->hasScaledContents());
    // The spinner is our own drawing, a real animation, set but not running.
    ASSERT_NE(dialog.Movie(), nullptr);
    EXPECT_EQ(dialog.busy_label->movie(), dialog.Movie());
    EXPECT_TRUE(dialog.Movie()->isValid());
    EXPECT_GT(dialog.Movie()->frameCount(), 1);
    EXPECT_EQ(dialog.Movie()->state(), QMovie::NotRunning);
    // The rotation timer is created idle with no interval of its own.
    EXPECT_FALSE(dialog.RotationTimer()->isActive());
    EXPECT_EQ(dialog.RotationTimer()->interval(), 0);
    EXPECT_EQ(dialog.RotationAngle(), 0);
}

TEST(LoadingDialog, StatesSetTheSpinnerAndTheFixedTexts)
{
    const struct {
        int state;
        bool spinner;       // busy_label visible afterwards
        const char* text;   // label text afterwards (UTF-8)
    } cases[] = {
        {0, true, "Loading..."},
        {1, false, "\u767b\u5f55\u6210\u529f"},
        {2, false, "\u7ec8\u7aef\u7f16\u53f7\u6216\u5bc6\u7801\u9519\u8bef"},
        {3, false, "\u6709\u672a\u586b\u5199\u5185\u5bb9"},
        {4, false, "\u670d\u52a1\u5668\u4e0d\u53ef\u8bbf\u95ee"},
        {5, false, "\u4e0e\u670d\u52a1\u5668\u65ad\u5f00\u8fde\u63a5"},
        {6, true, "\u5237\u65b0\u4e2d"},
        {7, false, "\u5237\u65b0\u5931\u8d25"},
        {9, false, "Loading..."},
        {-1, false, "Loading..."},
    };
    // The texts stand as they are in every language.
    for (const QString& language : {QString(), QStringLiteral("zh")}) {
        TranslationScope texts(TranslationScope::FilesOf(language));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.state);
            ZrLoadingDialog dialog;
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, eventwaits::kHangMs));
            // Every case starts from the busy state, as users call it.
            dialog.SetState(0);
            EXPECT_EQ(dialog.Movie()->state(), QMovie::Running);
            EXPECT_FALSE(dialog.label->isVisible());
            dialog.SetState(c.state);
            EXPECT_EQ(dialog.busy_label->isVisible(), c.spinner);
            if (language.isEmpty() || c.state >= 1) {
                EXPECT_EQ(dialog.label->text(), QString::fromUtf8(c.text));
            }
            // States 1..7 never show the status line that state 0 hid.
            EXPECT_FALSE(dialog.label->isVisible());
            // State 6 shows the spinner again without restarting it.
            EXPECT_EQ(dialog.Movie()->state(), QMovie::Running);
        }
    }
}

TEST(LoadingDialog, StopAndStartTheAnimation)
{
    ZrLoadingDialog dialog;
    dialog.StartMovie();
    EXPECT_EQ(dialog.Movie()->state(), QMovie::Running);
    dialog.StopMovie();
    EXPECT_EQ(dialog.Movie()->state(), QMovie::NotRunning);
    // The animation advances by itself once started.
    dialog.StartMovie();
    const int first = dialog.Movie()->currentFrameNumber();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Movie()->currentFrameNumber() != first; }, eventwaits::kHangMs));
}

TEST(LoadingDialog, RotationTurnsTheUnchangedStillPictureByTheWholeAngle)
{
    const QImage still = StillPicture();
    ASSERT_FALSE(still.isNull());
    ZrLoadingDialog dialog;
    dialog.TimeOutSlot();
    EXPECT_EQ(dialog.RotationAngle(), 3);
    EXPECT_EQ(ShownPicture(dialog).size(), still.size());
    for (int i = 1; i < 30; ++i) dialog.TimeOutSlot();
    EXPECT_EQ(dialog.RotationAngle(), 90);
    // A quarter turn: the picture shown is the still one turned clockwise.
    const QImage quarter = ShownPicture(dialog);
    EXPECT_NE(quarter, still);
    const QImage expected = still.transformed(QTransform().rotate(90));
    ASSERT_EQ(expected.size(), quarter.size());
    int far = 0;
    for (int y = 0; y < quarter.height(); ++y)
        for (int x = 0; x < quarter.width(); ++x)
            if (qAbs(qAlpha(quarter.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 64) ++far;
    EXPECT_LE(far, quarter.width() * quarter.height() / 50);
    // 120 ticks are a whole turn: the angle is back at 0 and the picture
    // is the still one itself, not the result of 120 rotations in a row.
    for (int i = 30; i < 120; ++i) dialog.TimeOutSlot();
    EXPECT_EQ(dialog.RotationAngle(), 0);
    EXPECT_EQ(ShownPicture(dialog), still);
    dialog.TimeOutSlot();
    EXPECT_EQ(dialog.RotationAngle(), 3);
}

TEST(LoadingDialog, ShownOverAToolWindow)
{
    QWidget tool;
    tool.resize(600, 600);
    tool.setStyleSheet(QStringLiteral("background-color: rgb(230, 230, 230);"));
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool, eventwaits::kHangMs));
    ZrLoadingDialog dialog(&tool);
    dialog.SetState(0);
    dialog.setGeometry(QRect(tool.mapToGlobal(QPoint(0, 0)), QSize(500, 500)));
    dialog.StartMovie();
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, eventwaits::kHangMs));
    EXPECT_TRUE(dialog.isModal());
    // The spinner sits in the middle of the dialog.
    const QRect spinner(dialog.busy_label->mapTo(&dialog, QPoint(0, 0)), dialog.busy_label->size());
    EXPECT_LE(qAbs(spinner.center().x() - 250), 2);
    EXPECT_LE(qAbs(spinner.center().y() - 250), 40);
    const QString out = QString::fromUtf8(qgetenv("PELLORA_LOADING_SCREENSHOT"));
    if (!out.isEmpty()) {
        QImage shot = tool.grab().toImage();
        QPainter painter(&shot);
        dialog.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
        painter.end();
        EXPECT_TRUE(shot.save(out));
    }
    dialog.StopMovie();
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}
