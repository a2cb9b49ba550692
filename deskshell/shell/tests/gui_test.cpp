#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <QApplication>
#include <QFont>
#include <QRegularExpression>

#include <vector>

#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"

// The offscreen platform's screen has 100 logical dots per inch; the run on
// a 144-dpi X screen sets the factor it expects.
TEST(ShellGui, DpiFactorAndVersion)
{
    bool ok = false;
    double expected = qEnvironmentVariable("PELLORA_EXPECT_DPI_SCALE").toDouble(&ok);
    if (!ok) expected = 100 / 96.0;
    ZrApp* app = ZrApp::GetInstance();
    app->InitScreenAndVersion();
    EXPECT_DOUBLE_EQ(app->GetDpiScale(), expected);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(app->GetVersion()).hasMatch())
        << app->GetVersion().toStdString();
    EXPECT_EQ(app->GetVersion(), app->GetFileVersion());
}

TEST(ShellGui, AuditWidgetGetterAppliesTheFontAndTheStyleSheet)
{
    EXPECT_EQ(BoardKitManage::GetInstance()->GetAuditWidget(), nullptr);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Microsoft Yahei"));
    EXPECT_EQ(QApplication::font().pointSize(), 9);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QPushButton")));
}

// Qt's GUI module brings in libGL; OSMesa must still be the provider of the
// GL entry points, or this clear reads back black.
TEST(ShellGui, OsMesaDrawsBesideQtGui)
{
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    const int w = 8, h = 8;
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    std::vector<unsigned char> pixels(std::size_t(w) * h * 4, 0);
    ASSERT_TRUE(OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_BYTE, w, h));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    // BGRA: red is the third byte.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[std::size_t(w) * h * 4 - 2], 255);
    OSMesaDestroyContext(ctx);
}
