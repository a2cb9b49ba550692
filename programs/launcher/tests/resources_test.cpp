#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

// The program's resources are registered when it loads, with no call of its
// own: the window icon and the about dialog's picture, one 64 x 64 PNG with
// an alpha channel, and transparent where the round badge leaves the square.
TEST(LauncherResources, IconAndStarAreTheSamePngWithAlpha) {
    QFile icon(":/ZrZiviDuzor/corvane_icon.png");
    QFile star(":/ZrZiviDuzor/star.png");
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    ASSERT_TRUE(star.open(QIODevice::ReadOnly));
    const QByteArray bytes = icon.readAll();
    EXPECT_EQ(bytes, star.readAll());
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));

    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 64);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(32, 32)), 255);
}
