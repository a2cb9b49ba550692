#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage936.h"

namespace {

using platform::Cp936ToUtf8;
using platform::Utf8ToCp936;

TEST(CodePage936Test, RoundTripsChineseAndAscii) {
    const std::string utf8 = "层 Layer 1：顶层";
    const std::string gbk = Utf8ToCp936(utf8);
    EXPECT_EQ(gbk.substr(0, 3), "\xB2\xE3 ");
    EXPECT_EQ(Cp936ToUtf8(gbk), utf8);
    EXPECT_EQ(Utf8ToCp936(""), "");
    EXPECT_EQ(Cp936ToUtf8(""), "");
}

TEST(CodePage936Test, EuroSignIsByte80) {
    // Windows maps 0x80 to the euro sign; a strict GBK table rejects it.
    EXPECT_EQ(Cp936ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(Utf8ToCp936("\xE2\x82\xAC"), "\x80");
}

TEST(CodePage936Test, UnrepresentableAndMalformedBecomeQuestionMarks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // UTF-8 in: an emoji has no GBK code (one '?' for the whole character);
    // a stray continuation byte and a truncated sequence are one '?' each.
    const Case toGbk[] = {
        {"a\xF0\x9F\x98\x80z", "a?z"},
        {"a\x80z", "a?z"},
        {"ab\xE4\xB8", "ab?"},
    };
    for (const Case& c : toGbk) EXPECT_EQ(Utf8ToCp936(c.in), c.out) << c.in;

    // GBK in: 0xFF is no lead byte; a lead byte at the very end is cut off.
    const Case toUtf8[] = {
        {"a\xFFz", "a?z"},
        {"ab\xD6", "ab?"},
    };
    for (const Case& c : toUtf8) EXPECT_EQ(Cp936ToUtf8(c.in), c.out) << c.in;
}

TEST(CodePage936Test, LongTextCrossesTheWorkBuffer) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) utf8 += "中a";
    const std::string gbk = Utf8ToCp936(utf8);
    EXPECT_EQ(gbk.size(), 15000u);
    EXPECT_EQ(Cp936ToUtf8(gbk), utf8);
}

}  // namespace
