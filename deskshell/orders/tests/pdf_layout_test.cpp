// The page geometry of the layer PDF export as tables: fit-to-page and
// combination scales and orientations, and the actual-size tiling; the
// board picture handed to the page as an image.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "deskshell/orders/ZrPdfLayout.h"
#include "deskshell/orders/ZrPdfOutput.h"
#include "deskshell/shell/ZrBitmapImage.h"
#include "platform/Bitmap.h"

namespace {

TEST(PdfLayout, FitAndCombinationPages) {
    const ZrPdfMargins m;
    const struct {
        const char* name;
        int layers;  // 0: fit to page
        double w, h;
        bool landscape;
        double ratio;
        int rows, columns;
    } cases[] = {
        {"fit 100 x 80", 0, 100, 80, true, 2.375, 1, 1},
        {"fit tall box", 0, 80, 100, false, 2.375, 1, 1},
        {"fit square", 0, 100, 100, true, 1.9, 1, 1},
        {"combination of three squares", 3, 100, 100, false, 0.95, 2, 2},
        {"combination of one square", 1, 100, 100, true, 1.9, 1, 1},
        {"combination of two wide boxes", 2, 200, 50, true, 1.385, 2, 1},
        {"combination of four wide boxes", 4, 100, 20, true, 2.375, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZrPdfPageLayout l = c.layers == 0 ? ZrFitPageLayout(c.w, c.h, m) : ZrCombinationLayout(c.layers, c.w, c.h, m);
        EXPECT_EQ(l.landscape, c.landscape);
        EXPECT_NEAR(l.ratio, c.ratio, 1e-9);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.columns, c.columns);
    }
}

TEST(PdfLayout, ActualSizeTiling) {
    // A4 at 300 dpi without margins: 3508 x 2480 units landscape.
    const double d = 3508 / 297.0;
    const struct {
        const char* name;
        double w, h;  // the grown box
        int columns, rows;
        int firstWidth, firstHeight;
    } cases[] = {
        {"320 x 220: two by two", 320, 220, 2, 2, 1890, 1299},
        {"120 x 100: one page, centred", 120, 100, 1, 1, 1417, 1181},
        {"600 x 100: three columns, one row", 600, 100, 3, 1, 0, 1181},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZrPdfTiling t = ZrActualSizeTiling(c.w, c.h, 3508, 2480, d, 2480 / 210.0);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.rows, c.rows);
        int total = 0;
        for (int i = 0; i < t.columns; ++i) total += t.ColumnWidth(i);
        // Truncated margins may leave the outer tiles one unit wider.
        EXPECT_NEAR(total, t.pictureWidth, 1);
        int height = 0;
        for (int i = 0; i < t.rows; ++i) height += t.RowHeight(i);
        EXPECT_NEAR(height, t.pictureHeight, 1);
        if (c.firstWidth) {
            EXPECT_NEAR(t.ColumnWidth(0), c.firstWidth, 1);
        }
        EXPECT_NEAR(t.RowHeight(0), c.firstHeight, 1);
        // One column or row: centred on the page in that direction.
        if (t.columns == 1) {
            EXPECT_NEAR(2 * t.marginX + t.pictureWidth, 3508, 1);
        }
        if (t.rows == 1) {
            EXPECT_NEAR(2 * t.marginY + t.pictureHeight, 2480, 1);
        }
    }
    EXPECT_FALSE(ZrActualSizeLandscape(120, 120));
    EXPECT_TRUE(ZrActualSizeLandscape(120.001, 120));
}

// A bitmap handed to the page as an image is taken over without a copy and
// reads as the copied conversion: top row first, mirrored when asked, for
// odd and even sizes (the middle row and column stay in place).
TEST(PdfLayout, PictureTakenOverAsTheCopiedImage) {
    for (const QSize size : {QSize(5, 3), QSize(4, 6), QSize(1, 1)}) {
        for (bool mirrored : {false, true}) {
            std::unique_ptr<platform::Bitmap> bmp = platform::Bitmap::Create(size.width(), size.height());
            ASSERT_TRUE(bmp);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) bmp->SetPixel(x, y, 0x00103050u + 0x010203u * (7 * y + x));
            QImage want = ZrBitmapToImage(*bmp);
            if (mirrored) want = want.mirrored(true, false);
            const std::uint8_t* memory = bmp->Bits();
            const QImage got = zrpdf::ImageOf(std::move(bmp), mirrored);
            ASSERT_FALSE(got.isNull());
            EXPECT_EQ(got.constBits(), memory) << "the bitmap's memory is the image's";
            EXPECT_EQ(got.format(), QImage::Format_RGB32);
            EXPECT_EQ(got, want) << size.width() << " x " << size.height() << (mirrored ? " mirrored" : "");
        }
    }
    EXPECT_TRUE(zrpdf::ImageOf(nullptr).isNull());
}

}  // namespace
