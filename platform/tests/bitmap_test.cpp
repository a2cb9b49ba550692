#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

using platform::Bitmap;
using platform::Blit;
using platform::MemoryDC;
using platform::RasterOp;

namespace {

std::vector<std::uint32_t> Row(const Bitmap& b, int y) {
    std::vector<std::uint32_t> row;
    for (int x = 0; x < b.Width(); ++x) row.push_back(b.GetPixel(x, y));
    return row;
}

}  // namespace

TEST(Bitmap, BgrxPixelsInBottomUpRows) {
    EXPECT_EQ(Bitmap::Create(0, 5), nullptr);
    EXPECT_EQ(Bitmap::Create(5, -1), nullptr);
    // Four bytes a pixel of INT_MAX squared pixels is beyond 64 bits.
    EXPECT_EQ(Bitmap::Create(INT_MAX, INT_MAX), nullptr);

    auto b = Bitmap::Create(3, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->BitsPerPixel(), 32);
    EXPECT_EQ(b->Stride(), 12);
    EXPECT_EQ(b->SizeBytes(), 24);
    for (int i = 0; i < b->SizeBytes(); ++i) ASSERT_EQ(b->Bits()[i], 0) << "zero-filled";

    // The top-left pixel lives in the last scan line, blue byte first.
    b->SetPixel(0, 0, 0x00332211);  // red 0x11, green 0x22, blue 0x33
    const std::uint8_t* top = b->ScanLine(1);
    EXPECT_EQ(top[0], 0x33);
    EXPECT_EQ(top[1], 0x22);
    EXPECT_EQ(top[2], 0x11);
    EXPECT_EQ(b->GetPixel(0, 0), 0x00332211u);
    EXPECT_EQ(b->GetPixel(0, 1), 0u);
    EXPECT_EQ(b->GetPixel(3, 0), 0u) << "outside reads 0";
    b->SetPixel(-1, 0, 0xFFFFFF);  // outside writes nothing

    // The sizes of a large picture are computed in 64 bits.
    static_assert(sizeof(b->SizeBytes()) == 8, "64-bit sizes");
}

// Small pictures come from the heap and large ones from a memory mapping:
// on both sides of the boundary a new picture is zero-filled, also where an
// earlier picture of the size was written all over and freed, and every
// byte up to the last is the picture's.
TEST(Bitmap, ZeroFilledOnBothSidesOfTheMappingSize) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {724, 724}, {1024, 512}, {1023, 513}, {2048, 2049}};
    for (const auto& size : sizes) {
        for (int round = 0; round < 2; ++round) {
            auto b = Bitmap::Create(size.width, size.height);
            ASSERT_NE(b, nullptr) << size.width << "x" << size.height;
            const std::uint8_t* p = b->Bits();
            std::int64_t nonZero = 0;
            for (std::int64_t i = 0; i < b->SizeBytes(); ++i) nonZero += p[i] != 0;
            EXPECT_EQ(nonZero, 0) << size.width << "x" << size.height << " round " << round;
            b->Fill(0xABCDEF);
            EXPECT_EQ(b->GetPixel(0, size.height - 1), 0xABCDEFu);
            b->SetPixel(size.width - 1, 0, 0x123456);  // the last bytes in memory
            EXPECT_EQ(b->GetPixel(size.width - 1, 0), 0x123456u);
        }
    }
}

TEST(Bitmap, RasterOperationsCombineAllBytes) {
    struct Case {
        RasterOp op;
        std::uint32_t expected;
    } cases[] = {
        {RasterOp::kCopy, 0x0000F0F0},
        {RasterOp::kOr, 0x00FFF0FF},
        {RasterOp::kXor, 0x00FFF00F},
        {RasterOp::kAnd, 0x000000F0},
    };
    for (const Case& c : cases) {
        auto dst = Bitmap::Create(2, 2);
        auto src = Bitmap::Create(2, 2);
        dst->Fill(0x00FF00FF);
        src->Fill(0x0000F0F0);
        Blit(*dst, 0, 0, 2, 2, *src, 0, 0, c.op);
        EXPECT_EQ(dst->GetPixel(1, 1), c.expected) << static_cast<int>(c.op);
        EXPECT_EQ(dst->GetPixel(0, 0), c.expected) << static_cast<int>(c.op);
    }
}

TEST(Bitmap, MirroredAndClippedBlits) {
    auto src = Bitmap::Create(4, 2);
    for (int x = 0; x < 4; ++x) {
        src->SetPixel(x, 0, 10 + x);
        src->SetPixel(x, 1, 20 + x);
    }
    struct Case {
        int dx, dy, w, h, sx, sy;
        bool mirrored;
        std::vector<std::uint32_t> row0, row1;
    } cases[] = {
        {0, 0, 4, 2, 0, 0, false, {10, 11, 12, 13}, {20, 21, 22, 23}},
        {0, 0, 4, 2, 0, 0, true, {13, 12, 11, 10}, {23, 22, 21, 20}},
        // Shifted one column left: column 0 of the block falls off the left.
        {-1, 0, 4, 1, 0, 0, true, {12, 11, 10, 0}, {0, 0, 0, 0}},
        // The block reaches past the source's right edge: only its columns
        // that exist are taken, mirrored in place.
        {0, 1, 4, 1, 2, 0, true, {0, 0, 0, 0}, {0, 0, 13, 12}},
        {1, 0, 4, 1, 0, 1, false, {0, 20, 21, 22}, {0, 0, 0, 0}},
        // Far outside, or with extreme coordinates: nothing happens.
        {INT_MAX - 1, 0, 4, 2, 0, 0, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 0, INT_MAX, INT_MAX, INT_MIN, 0, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 0, 0, 2, 0, 0, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto dst = Bitmap::Create(4, 2);
        Blit(*dst, c.dx, c.dy, c.w, c.h, *src, c.sx, c.sy, RasterOp::kCopy, c.mirrored);
        EXPECT_EQ(Row(*dst, 0), c.row0) << c.dx << "," << c.sx << (c.mirrored ? " mirrored" : "");
        EXPECT_EQ(Row(*dst, 1), c.row1) << c.dx << "," << c.sx << (c.mirrored ? " mirrored" : "");
    }
}

TEST(Bitmap, OverlappingBlitWithinOneBitmapReadsTheOriginal) {
    auto b = Bitmap::Create(4, 1);
    for (int x = 0; x < 4; ++x) b->SetPixel(x, 0, 1u << x);
    Blit(*b, 1, 0, 3, 1, *b, 0, 0, RasterOp::kXor);
    EXPECT_EQ(Row(*b, 0), (std::vector<std::uint32_t>{1, 2 ^ 1, 4 ^ 2, 8 ^ 4}));
}

TEST(MemoryDC, SelectsOneBitmapAndBlitsBetweenSelections) {
    auto a = Bitmap::Create(2, 2);
    auto b = Bitmap::Create(2, 2);
    b->Fill(0x123456);
    MemoryDC dst, src;
    EXPECT_EQ(dst.GetBitsPerPixel(), 0);
    EXPECT_FALSE(dst.BitBlt(0, 0, 2, 2, src, 0, 0, RasterOp::kCopy));
    EXPECT_EQ(dst.SelectBitmap(a.get()), nullptr);
    EXPECT_EQ(src.SelectBitmap(b.get()), nullptr);
    EXPECT_EQ(dst.GetBitsPerPixel(), 32);
    EXPECT_TRUE(dst.BitBlt(0, 0, 2, 2, src, 0, 0, RasterOp::kOr));
    EXPECT_EQ(a->GetPixel(1, 0), 0x123456u);
    EXPECT_EQ(src.SelectBitmap(nullptr), b.get());
}
