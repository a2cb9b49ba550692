/*
 * Checks the icon helper: the mapping of the program's code points to the built-in font, the DPI
 * scaling of point sizes, the drawn pixels and the fallback font. The helper is one shared
 * instance whose font size changes with SetIcon, so tests set the DPI factor they need and do not
 * rely on a size left by another test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QFontMetrics>
#include <QImage>

#include "boardkit/model/ZrColor.h"
#include "deskshell/shell/ZrIconHelper.h"
#include "deskshell/shell/tests/widget_test_support.h"

namespace {

// The helper after the layer palette holds its base colours, so that the
// colour dialog's custom colours come from it.
ZrIconHelper* IconHelper()
{
    ZrColor::InitColor();
    return ZrIconHelper::GetInstance();
}

// The program's icon code points that the windows draw.
const ushort kProgramGlyphs[] = {0xE858, 0xE860, 0xE861, 0xE862, 0xE863, 0xE864, 0xE865,
                                 0xE866, 0xE868, 0xE869, 0xE86A, 0xE86B, 0xE86C, 0xE86F};

}  // namespace

TEST(ZrIconHelperTest, BuiltInFontHasAGlyphForEveryProgramCodePoint)
{
    const QFont& font = IconHelper()->IconFont();
    EXPECT_EQ(font.family(), QStringLiteral("FontAwesome"));
    const QFontMetrics metrics(font);
    for (ushort code : kProgramGlyphs) {
        const QChar mapped = ZrIconHelper::MapGlyph(QChar(code));
        EXPECT_NE(mapped, QChar(code)) << std::hex << code;
        EXPECT_TRUE(metrics.inFont(mapped)) << std::hex << code;
    }
    // Characters outside the mapping pass through unchanged, be it another private code point or
    // an ordinary letter.
    EXPECT_EQ(ZrIconHelper::MapGlyph(QChar(0xE900)), QChar(0xE900));
    EXPECT_EQ(ZrIconHelper::MapGlyph(QLatin1Char('A')), QLatin1Char('A'));
}

TEST(ZrIconHelperTest, PointSizeIsDividedByTheDpiFactorAndNeverZero)
{
    const struct {
        double factor;
        unsigned requested;
        int drawn;
    } cases[] = {{1.0, 12, 12}, {1.25, 20, 16}, {1.5, 20, 13}, {3.0, 2, 1}, {2.0, 0, 1}};
    ZrIconHelper* helper = IconHelper();
    for (const auto& c : cases) {
        DpiFactorScope dpi(c.factor);
        EXPECT_EQ(ZrIconHelper::ScaledPointSize(c.requested), c.drawn) << c.factor << " " << c.requested;
        QAction action(nullptr);
        helper->SetIcon(&action, QStringLiteral("#000000"), QChar(0xE858), c.requested, 18);
        EXPECT_EQ(helper->IconFont().pointSize(), c.drawn) << c.factor << " " << c.requested;
    }
}

TEST(ZrIconHelperTest, IconIsTheGlyphInTheColourOnTransparency)
{
    DpiFactorScope dpi(1.0);
    QAction action(nullptr);
    IconHelper()->SetIcon(&action, QStringLiteral("#ff0000"), QChar(0xE86C), 12, 18);
    const QImage icon = action.icon().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(18, 18));
    int inked = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            // Skips the background and the soft edges of the glyph, whose colours are less exact.
            if (pixel.alpha() < 200) continue;
            ++inked;
            EXPECT_GT(pixel.red(), 200);
            EXPECT_LT(pixel.green(), 60);
            EXPECT_LT(pixel.blue(), 60);
        }
    }
    EXPECT_GT(inked, 20) << "a gear covers a good part of the icon";
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
}

TEST(ZrIconHelperTest, FontThatCannotBeRegisteredGivesTheDefaultFont)
{
    // The first path names no font, the second a style sheet, so loading and registering are both
    // made to fail.
    for (const QString& path : {QStringLiteral(":/icon/no-such-font.ttf"), QStringLiteral(":/qss/gray.css")}) {
        const QFont font = ZrIconHelper::LoadIconFont(path);
        EXPECT_EQ(font.family(), QFont().family()) << path.toStdString();
    }
}

TEST(ZrIconHelperTest, CustomColoursComeFromTheLayerPalette)
{
    // Called for its effect: it fills the palette before the helper is fetched.
    IconHelper();
    // Only slots that both the palette and the dialog have are compared.
    const int count = std::min(ZrColor::GetBaseColorCount(), QColorDialog::customCount());
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        // Red is in the low byte, so (225, 0, 10) is stored as 0x0A00E1.
        const std::uint32_t bgr = ZrColor::GetColorForId(unsigned(i));
        EXPECT_EQ(QColorDialog::customColor(i), QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)) << i;
    }
    // The first base colour is (225, 0, 10): red stays the lowest byte.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(225, 0, 10));
}
