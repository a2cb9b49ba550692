#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrSetPicGen.h"
#include "platform/testsupport/TestPng.h"

namespace {

using platform::testsupport::ReadPng;
using platform::testsupport::RgbPicture;

// The fixture panel: a 300-pixel picture with a 15-pixel margin of a
// 100 x 50 panel, 2.7 pixels per unit and 165 pixels high.
constexpr int kW = 300;
constexpr int kM = 15;
constexpr int kH = 165;
constexpr double kS = 2.7;

std::string PicturePath(const std::string& name)
{
    QDir().mkpath(QString::fromUtf8(PELLORA_PICTURE_DIR));
    return std::string(PELLORA_PICTURE_DIR) + "/" + name + ".png";
}

// Writes `image` as PNG into the build tree and reads it back through
// libpng, so that both pictures of a comparison pass the same file format.
RgbPicture ThroughPng(const QImage& image, const std::string& name)
{
    const std::string path = PicturePath(name);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    RgbPicture picture;
    EXPECT_TRUE(ReadPng(path, picture)) << path;
    return picture;
}

// The reference drawn with QPainter from the primitives the painter is
// to use: a white picture, a black pen of width 1, then `draw`. Picture
// coordinates (y down).
template <typename Draw>
QImage Reference(int width, int height, Draw draw)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    draw(painter);
    painter.end();
    return pixmap.toImage();
}

// An arrow of the reference: tip (x, y) in picture coordinates, a shaft of
// `length` away from the way it points, a cross bar of one margin through
// the tip and two head strokes of 0.4 margins. `points`: 'u', 'd', 'l', 'r'.
void RefArrow(QPainter& p, double x, double y, double length, char points)
{
    const double half = kM / 2.0;
    const double head = 0.4 * kM;
    // Unit step from the tip back along the shaft, in picture coordinates.
    const double bx = points == 'l' ? 1 : points == 'r' ? -1 : 0;
    const double by = points == 'u' ? 1 : points == 'd' ? -1 : 0;
    p.drawLine(QLineF(x, y, x + bx * length, y + by * length));
    // The cross bar is across the shaft.
    p.drawLine(QLineF(x - by * half, y - bx * half, x + by * half, y + bx * half));
    // Head strokes: back along the shaft and to both sides.
    p.drawLine(QLineF(x, y, x + bx * head + by * head, y + by * head + bx * head));
    p.drawLine(QLineF(x, y, x + bx * head - by * head, y + by * head - bx * head));
}

// Pixels that differ between two pictures of one size, outside `masks`.
int Differences(const RgbPicture& a, const RgbPicture& b, const std::vector<QRect>& masks = {})
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool masked = false;
            for (const QRect& m : masks) masked = masked || m.contains(x, y);
            if (!masked && a.At(x, y) != b.At(x, y)) ++count;
        }
    return count;
}

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The fixture's picture after `draw` on the painter.
template <typename Draw>
QImage Painted(Draw draw)
{
    ZrSetPicGen gen;
    gen.SetSize(kW, kM, 100.0, 50.0);
    gen.BeginPicture();
    draw(gen);
    return gen.EndPicture()->toImage();
}

}  // namespace

TEST(PanelPicture, SizeGivesScaleAndRoundedHeight)
{
    const struct {
        int width, margin;
        double panelW, panelH;
        double scale;
        int height;
    } cases[] = {
        {300, 15, 100, 50, 2.7, 165},
        {450, 15, 200, 100, 2.1, 240},
        // 33.3 x 2.7 + 30 = 119.91 rounds up; 33.1 x 2.7 + 30 = 119.37 down.
        {300, 15, 100, 33.3, 2.7, 120},
        {300, 15, 100, 33.1, 2.7, 119},
        {300, 0, 300, 1, 1.0, 1},
    };
    for (const auto& c : cases) {
        ZrSetPicGen gen;
        gen.SetSize(c.width, c.margin, c.panelW, c.panelH);
        EXPECT_DOUBLE_EQ(gen.Scale(), c.scale) << c.panelW << " x " << c.panelH;
        EXPECT_EQ(gen.ImageHeight(), c.height) << c.panelW << " x " << c.panelH;
        gen.BeginPicture();
        const QPixmap* pixmap = gen.EndPicture();
        ASSERT_NE(pixmap, nullptr);
        EXPECT_EQ(pixmap->size(), QSize(c.width, c.height));
    }
}

TEST(PanelPicture, NonPositiveOrUnusableSizeGivesAnEmptyPicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        int width, margin;
        double panelW, panelH;
    } cases[] = {
        {300, 15, 0, 50},  {300, 15, -100, 50}, {300, 15, 100, 0},   {300, 15, 100, -5},
        {300, 15, nan, 50}, {300, 15, 100, nan}, {300, 15, inf, 50}, {30, 15, 100, 50},
        {20, 15, 100, 50},  {300, 15, 1e-9, 50},
    };
    for (const auto& c : cases) {
        ZrSetPicGen gen;
        gen.SetSize(c.width, c.margin, c.panelW, c.panelH);
        EXPECT_EQ(gen.Scale(), 0.0) << c.width << " " << c.panelW << " x " << c.panelH;
        EXPECT_EQ(gen.ImageHeight(), 0);
        gen.BeginPicture();
        gen.DrawRect(BoundBox(0, 100, 0, 50), true);
        gen.DrawDimension(0, 100, QStringLiteral("100.00"), 0);
        gen.DrawDimension(0, 50, QStringLiteral("50.00"), 2);
        const QPixmap* pixmap = gen.EndPicture();
        ASSERT_NE(pixmap, nullptr);
        EXPECT_TRUE(pixmap->isNull());
    }
}

TEST(PanelPicture, EndWithoutBeginHasNoPicture)
{
    ZrSetPicGen gen;
    gen.SetSize(kW, kM, 100, 50);
    EXPECT_EQ(gen.EndPicture(), nullptr);
}

TEST(PanelPicture, HatchedPanelFillsInsideTheMargin)
{
    const RgbPicture painted =
        ThroughPng(Painted([](ZrSetPicGen& g) { g.DrawRect(BoundBox(0, 100, 0, 50), true); }), "hatched_panel");
    const RgbPicture reference = ThroughPng(Reference(kW, kH,
                                                      [](QPainter& p) {
                                                          p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
                                                          p.drawRect(QRectF(15, 15, 270, 135));
                                                      }),
                                            "hatched_panel_reference");
    EXPECT_EQ(Differences(painted, reference), 0);

    // The margin band stays white; the outline is black; inside, the
    // hatch leaves black and white pixels.
    for (int x = 0; x < kW; ++x)
        for (int y : {0, 7, 14, kH - 14, kH - 1}) ASSERT_EQ(painted.At(x, y), kWhite) << x << "," << y;
    for (int y = 0; y < kH; ++y)
        for (int x : {0, 14, kW - 14, kW - 1}) ASSERT_EQ(painted.At(x, y), kWhite) << x << "," << y;
    for (int x = 15; x <= 285; ++x) {
        EXPECT_EQ(painted.At(x, 15), kBlack) << x;
        EXPECT_EQ(painted.At(x, 150), kBlack) << x;
    }
    int black = 0, white = 0;
    for (int y = 20; y < 145; ++y)
        for (int x = 20; x < 280; ++x) (painted.At(x, y) == kBlack ? black : white)++;
    EXPECT_GT(black, 1000);
    EXPECT_GT(white, 1000);
}

TEST(PanelPicture, BoardsAreWhiteRectanglesInPanelCoordinates)
{
    // Two boards: y grows upwards on the panel, downwards in the picture.
    const RgbPicture painted = ThroughPng(Painted([](ZrSetPicGen& g) {
                                              g.DrawRect(BoundBox(0, 100, 0, 50), true);
                                              g.DrawRect(BoundBox(5, 45, 5, 20), false);
                                              g.DrawRect(BoundBox(55, 95, 25, 45), false);
                                          }),
                                          "boards");
    const RgbPicture reference = ThroughPng(Reference(kW, kH,
                                                      [](QPainter& p) {
                                                          p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
                                                          p.drawRect(QRectF(15, 15, 270, 135));
                                                          p.setBrush(Qt::white);
                                                          // x 15 + 5 S, y 165 - 15 - 20 S, 40 S by 15 S
                                                          p.drawRect(QRectF(15 + 5 * kS, 150 - 20 * kS, 40 * kS,
                                                                            15 * kS));
                                                          p.drawRect(QRectF(15 + 55 * kS, 150 - 45 * kS, 40 * kS,
                                                                            20 * kS));
                                                      }),
                                            "boards_reference");
    EXPECT_EQ(Differences(painted, reference), 0);
    // Inside the lower-left board (picture y 96 .. 136) all is white.
    for (int y = 100; y < 132; ++y)
        for (int x = 32; x < 130; ++x) ASSERT_EQ(painted.At(x, y), kWhite) << x << "," << y;
}

TEST(PanelPicture, DimensionsOnTheFourSides)
{
    const double d0 = 100 * kS;  // side 0 and 1: the panel width, 270 px
    const double d2 = 50 * kS;   // side 2 and 3: the panel height, 135 px
    const struct {
        int side;
        double length;
        QRect text;  // the text box in picture coordinates
    } cases[] = {
        {0, 100, QRect(15 + 81, kH - kM, 108, kM)},
        {1, 100, QRect(15 + 81, 0, 108, kM)},
        {2, 50, QRect(0, 15 + 40, kM, 54)},
        {3, 50, QRect(kW - kM, 15 + 40, kM, 54)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string name = "dimension_side" + std::to_string(c.side);
        const RgbPicture painted = ThroughPng(Painted([&](ZrSetPicGen& g) {
                                                  g.DrawDimension(0, c.length, QStringLiteral("%1.00").arg(c.length),
                                                                  c.side);
                                              }),
                                              name);
        const RgbPicture reference = ThroughPng(Reference(kW, kH,
                                                          [&](QPainter& p) {
                                                              const double yBottom = kH - kM / 2.0;
                                                              const double xRight = kW - kM / 2.0;
                                                              switch (c.side) {
                                                              case 0:
                                                              case 1: {
                                                                  const double y = c.side == 0 ? yBottom : kM / 2.0;
                                                                  RefArrow(p, 15, y, 0.3 * d0, 'l');
                                                                  RefArrow(p, 285, y, 0.3 * d0, 'r');
                                                                  break;
                                                              }
                                                              default: {
                                                                  const double x = c.side == 2 ? kM / 2.0 : xRight;
                                                                  RefArrow(p, x, kH - 15, 0.3 * d2, 'd');
                                                                  RefArrow(p, x, kH - 15 - d2, 0.3 * d2, 'u');
                                                                  break;
                                                              }
                                                              }
                                                          }),
                                                name + "_reference");
        // The text lies in its box; its pixels are left out.
        EXPECT_EQ(Differences(painted, reference, {c.text.adjusted(-1, -1, 1, 1)}), 0);
        int textPixels = 0;
        for (int y = c.text.top(); y <= c.text.bottom(); ++y)
            for (int x = c.text.left(); x <= c.text.right(); ++x) textPixels += painted.At(x, y) != kWhite;
        EXPECT_GT(textPixels, 10);
    }
}

TEST(PanelPicture, BottomDimensionTipsOnTheMarginLinesHalfAMarginUp)
{
    const RgbPicture painted = ThroughPng(
        Painted([](ZrSetPicGen& g) { g.DrawDimension(0, 100, QStringLiteral("100.00"), 0); }), "bottom_tips");
    // The cross bars through the tips: vertical, one margin long, on the
    // left and right margin lines; the shafts run at 7.5 px above the
    // bottom edge (row 157 or 158 of 165).
    for (int y = kH - kM + 1; y < kH - 1; ++y) {
        EXPECT_EQ(painted.At(15, y), kBlack) << y;
        EXPECT_EQ(painted.At(285, y), kBlack) << y;
    }
    for (int x = 15; x <= 15 + 81; ++x)
        EXPECT_TRUE(painted.At(x, 157) == kBlack || painted.At(x, 158) == kBlack) << x;
    // Nothing outside the bottom band.
    for (int y = 0; y < kH - kM - 1; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(painted.At(x, y), kWhite) << x << "," << y;
}

TEST(PanelPicture, OtherSidesDrawNothing)
{
    const RgbPicture blank =
        ThroughPng(Painted([](ZrSetPicGen& g) { g.DrawRect(BoundBox(0, 100, 0, 50), true); }), "other_side_blank");
    for (int side : {-1, 4, 5, 100}) {
        const RgbPicture painted = ThroughPng(Painted([side](ZrSetPicGen& g) {
                                                  g.DrawRect(BoundBox(0, 100, 0, 50), true);
                                                  g.DrawDimension(0, 100, QStringLiteral("100.00"), side);
                                              }),
                                              "other_side_" + std::to_string(side));
        EXPECT_EQ(Differences(painted, blank), 0) << side;
    }
}
