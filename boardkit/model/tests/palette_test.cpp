#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "boardkit/model/ZrColor.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

const std::uint32_t kBaseValues[16] = {0x0A00E1, 0x0FEB00, 0xE10000, 0x08CDE1, 0xFF00FF, 0xFFFF00, 0xFF007F, 0x007FFF,
                                       0x7F00FF, 0xC0C0C0, 0xFFFFFF, 0xC08989, 0x8989C0, 0x7AD0D0, 0x6BDF6B, 0xDF6BDF};

// Declared first: the palette is empty until the first InitColor of the process.
TEST(ZrColorPaletteTest, EmptyPaletteGivesWhiteAndChangesNothing) {
    if (ZrColor::GetBaseColorCount() != 0) GTEST_SKIP() << "the palette was filled by an earlier test";
    EXPECT_EQ(ZrColor::GetFreeColor(), kWhite);
    EXPECT_EQ(ZrColor::GetColorForId(0), kWhite);
    ZrColor::FreeColor(0x0A00E1);
    ZrColor::Reset();
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 0);
}

TEST(ZrColorPaletteTest, InitGivesTheSixteenBaseColours) {
    ZrColor::InitColor();
    ASSERT_EQ(ZrColor::GetBaseColorCount(), 16);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(ZrColor::GetColorForId(i), kBaseValues[i]) << i;
    EXPECT_EQ(ZrColor::GetColorForId(16), kWhite);

    ZrColor::AppendColor(1, 2, 3);
    ZrColor::InitColor();  // a new job forgets added colours
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 16);
}

TEST(ZrColorPaletteTest, LeastUsedWinsLowestEntryOnTies) {
    ZrColor::InitColor();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[i]) << i;
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[0]);  // all used once: the cycle starts again

    // Entry 0 now has 2 users, the others 1. Freed colours come back first.
    ZrColor::FreeColor(kBaseValues[3]);
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[3]);
    ZrColor::FreeColor(0x123456);  // not in the palette
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[1]);

    // Reset keeps the entries and their order.
    ZrColor::Reset();
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 16);
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[0]);
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[1]);
}

TEST(ZrColorPaletteTest, CountNeverDropsBelowZero) {
    ZrColor::InitColor();
    ZrColor::FreeColor(kBaseValues[0]);
    ZrColor::FreeColor(kBaseValues[0]);
    // Had entry 0 gone below zero, it would be handed out twice in a row.
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[0]);
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[1]);
}

TEST(ZrColorPaletteTest, AppendSkipsKnownColoursAndOutOfRangeEntriesGiveWhite) {
    ZrColor::InitColor();
    ZrColor::AppendColor(225, 0, 10);
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 16);
    ZrColor::AppendColor(1, 2, 3);
    ASSERT_EQ(ZrColor::GetBaseColorCount(), 17);
    EXPECT_EQ(ZrColor::GetColorForId(16), 0x030201u);

    // 256 has the low byte of 0, so it counts as (0, 0, 225) and adds nothing;
    // (300, 1, 1) is added and reads as white.
    ZrColor::AppendColor(0, 0, 256 + 225);
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 17);
    ZrColor::AppendColor(300, 1, 1);
    ASSERT_EQ(ZrColor::GetBaseColorCount(), 18);
    EXPECT_EQ(ZrColor::GetColorForId(17), kWhite);

    // The out-of-range entry is taken in its turn and counted all the same.
    for (int i = 0; i < 17; ++i) ZrColor::GetFreeColor();
    EXPECT_EQ(ZrColor::GetFreeColor(), kWhite);
    EXPECT_EQ(ZrColor::GetFreeColor(), kBaseValues[0]);
}

TEST(ZrColorValueTest, ValuesAndMixing) {
    EXPECT_EQ(ZrColor(0x08CDE1).GetColor(), 0x08CDE1u);
    EXPECT_EQ(ZrColor(225, 205, 8).GetColor(), 0x08CDE1u);
    EXPECT_EQ(ZrColor(0xAB08CDE1).GetColor(), 0x08CDE1u);  // the top byte is dropped
    EXPECT_TRUE(ZrColor(225, 205, 8).EqualColor(0x08CDE1));
    EXPECT_FALSE(ZrColor(225, 205, 9).EqualColor(0x08CDE1));
    EXPECT_EQ(ZrColor(300, 0, 0).GetColor(), kWhite);
    EXPECT_EQ(ZrColor(0, -1, 0).GetColor(), kWhite);

    struct Mix {
        std::uint32_t a, b;
        double ratio;
        std::uint32_t out;
    };
    const Mix mixes[] = {
        {0xFFFFFF, 0x000000, 0.5, 0x808080},  // 127.5 rounds up
        {0x0000FF, 0x00FF00, 1.0, 0x0000FF},  {0x0000FF, 0x00FF00, 0.0, 0x00FF00},
        {0x000010, 0x000020, 0.25, 0x00001C}, {0xFFFFFF, 0x000000, 2.0, 0xFFFFFF},  // out of range clamps
    };
    for (const Mix& m : mixes) EXPECT_EQ(ZrColor::ConvertorTo(m.a, m.b, m.ratio), m.out) << m.ratio;
}

TEST(ZrColorNewTest, InitHoldsTheBaseColoursWithFlagOne) {
    auto* list = new ZrColorNew();
    EXPECT_TRUE(list->GetColors().empty());
    list->InitColor();
    list->InitColor();
    ASSERT_EQ(list->GetColors().size(), 16u);
    for (unsigned i = 0; i < 16; ++i) {
        const ZrColorRecord& r = list->GetColors()[i];
        EXPECT_EQ(ZrColor(r.red, r.green, r.blue).GetColor(), kBaseValues[i]);
        EXPECT_EQ(r.flag, 1);
    }
    ZrColorNew copy = *list;
    list->Reset();
    EXPECT_TRUE(list->GetColors().empty());
    EXPECT_EQ(copy.GetColors().size(), 16u);
    list->Release();
}

// Jobs are built on several threads at once, each refilling the palette.
TEST(ZrColorPaletteTest, ConcurrentInitAndTakeStayConsistent) {
    ZrColor::InitColor();
    std::atomic<bool> bad{false};
    std::thread init([] {
        for (int i = 0; i < 2000; ++i) ZrColor::InitColor();
    });
    std::thread take([&bad] {
        for (int i = 0; i < 2000; ++i) {
            const std::uint32_t c = ZrColor::GetFreeColor();
            bool known = false;
            for (std::uint32_t v : kBaseValues) known = known || v == c;
            if (!known) bad = true;
            ZrColor::FreeColor(c);
        }
    });
    init.join();
    take.join();
    EXPECT_FALSE(bad);
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 16);
}

}  // namespace
