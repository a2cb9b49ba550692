#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Variant.h"

namespace {

TEST(ZrVariantTest, KindsAndPayloads) {
    ZrVariant empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetType(), VT_EMPTY);
    EXPECT_EQ(empty.GetInt32(), 0);

    EXPECT_EQ(ZrVariant::FromInt(-7).GetType(), VT_INT);
    EXPECT_EQ(ZrVariant::FromInt(-7).GetInt32(), -7);
    EXPECT_EQ(ZrVariant::FromI4(42).GetType(), VT_I4);
    EXPECT_EQ(ZrVariant::FromUI4(0xFFFFFFFFu).GetType(), VT_UI4);
    EXPECT_EQ(ZrVariant::FromUI4(0xFFFFFFFFu).GetUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(ZrVariant::FromUI4(0xFFFFFFFFu).GetInt32(), -1);  // the same 32 bits, read signed

    // Equal payloads of different kinds are different values.
    EXPECT_NE(ZrVariant::FromInt(1), ZrVariant::FromI4(1));
    EXPECT_EQ(ZrVariant::FromI4(1), ZrVariant::FromI4(1));

    ZrVariant v = ZrVariant::FromI4(5);
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
}

TEST(ZrVariantTest, PointerKeepsAllBitsAndNumbersAreNoPointers) {
    void* high = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x00007F1234567890ULL));
    const ZrVariant p = ZrVariant::FromPointer(high);
    const ZrVariant copy = p;
    EXPECT_EQ(copy.GetType(), VT_INT_PTR);
    EXPECT_EQ(copy.GetPointer(), high);
    EXPECT_EQ(copy.GetUInt32(), 0x34567890u);  // the low 32 bits, as a description shows them

    // A 32-bit integer never turns into an address.
    EXPECT_EQ(ZrVariant::FromI4(0x1000).GetPointer(), nullptr);
    EXPECT_EQ(ZrVariant::FromUI4(0x1000).GetPointerAs<int>(), nullptr);
}

}  // namespace
