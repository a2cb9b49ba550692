/*
 * Checks the text helpers one at a time: UTF-8 and wide conversion, URL coding, number formatting
 * and parsing, replacing, trimming, splitting, and the change between half and full width in code
 * page 936. Most tests run a table of inputs and expected outputs through a single helper, and the
 * awkward inputs are spelled as escaped bytes so that malformed sequences reach the helper
 * unchanged. The tests share no data, but the formatting test switches the process-wide locale and
 * has to put it back before later tests run.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

namespace {

TEST(ZrStringConversionTest, Utf8AndWideRoundTrip) {
    const std::string utf8 = "层 Layer ÄØ 😀";
    const std::wstring wide = L"层 Layer ÄØ 😀";
    EXPECT_EQ(ZrStringToWString(utf8), wide);
    EXPECT_EQ(ZrWStringToString(wide), utf8);
    EXPECT_EQ(ZrWStringToUTF8(wide.c_str()), utf8);
    EXPECT_EQ(ZrStringToUTF8(utf8.c_str()), utf8);
    EXPECT_EQ(ZrUTF8ToString(utf8.c_str()), utf8);

    // Both raw-pointer converters return arrays that the caller frees with delete[]. A null input
    // gives null back, whereas ZrWStringToUTF8 turns null into an empty string.
    wchar_t* w = ZrCharToWChar(utf8.c_str());
    EXPECT_EQ(std::wstring(w), wide);
    delete[] w;
    char* n = ZrWCharToChar(wide.c_str());
    EXPECT_EQ(std::string(n), utf8);
    delete[] n;
    EXPECT_EQ(ZrCharToWChar(nullptr), nullptr);

    EXPECT_EQ(ZrStringToWString(""), L"");
    EXPECT_EQ(ZrWStringToUTF8(nullptr), "");
}

TEST(ZrStringConversionTest, StopsAtZeroAndReplacesMalformedInput) {
    // The length of 5 puts the zero and "cd" inside the string. Without it the constructor would
    // stop at the zero itself and the helper would never see the tail.
    EXPECT_EQ(ZrStringToWString(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(ZrWStringToString(std::wstring(L"ab\0cd", 5)), "ab");
    // A stray continuation byte, a truncated sequence and an overlong form.
    EXPECT_EQ(ZrStringToWString("a\x80z"), L"a\xFFFDz");
    // E4 B8 opens a three-byte sequence that lacks its last byte. Each byte gets its own U+FFFD,
    // so two come out, as they do for the overlong C0 AF below.
    EXPECT_EQ(ZrStringToWString("a\xE4\xB8"), L"a\xFFFD\xFFFD");
    EXPECT_EQ(ZrStringToUTF8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // A lone surrogate is no character.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(ZrWStringToUTF8(lone), "a\xEF\xBF\xBD");
}

TEST(ZrUrlTest, EncodeTranslateAndDecode) {
    EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
    EXPECT_EQ(TranslateCode("a b&c"), "a+b&c");
    // UrlEncode leaves letters, digits, '-', '.' and '_' alone but escapes '~', '/', '=' and '%'.
    // TranslateCode below lets those four through and escapes the tab and the non-ASCII bytes;
    // both turn a space into '+'.
    EXPECT_EQ(UrlEncode("Az09-._~/=%\xE4\xB8\xAD"), "Az09-._%7E%2F%3D%25%E4%B8%AD");
    EXPECT_EQ(TranslateCode("~/=% \xE4\xB8\xAD\t"), "~/=%+%E4%B8%AD%09");
    EXPECT_EQ(UrlEncode(std::string("a\0b", 3)), "a");

    struct Case {
        const char* in;
        const char* out;
    };
    // An escape that is cut short or has non-hex digits stays as written, so "%4" and "%zz" come
    // back unchanged. Hex digits count in either case.
    const Case decodes[] = {
        {"a%4", "a%4"},       {"%41+", "A "}, {"%4a%4A", "JJ"},
        {"%", "%"},           {"%zz", "%zz"}, {"%e4%b8%ad", "\xE4\xB8\xAD"},
        {"a+b%26c", "a b&c"},
    };
    for (const Case& c : decodes) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
    EXPECT_EQ(PhpHtoi("7f"), 0x7F);
    EXPECT_EQ(PhpHtoi("A0"), 0xA0);
}

TEST(ZrNumberTextTest, FormattingIgnoresTheLocale) {
    EXPECT_EQ(ZrIntToStr(-42), "-42");
    EXPECT_EQ(ZrIpToStr(0), "");
    // The lowest byte is the first octet: C0 is 192 and A8 is 168. The zero bytes above them are
    // left out, while a zero below a non-zero byte is kept, as in 192.168.0.1.
    EXPECT_EQ(ZrIpToStr(0x0000A8C0), "192.168");
    EXPECT_EQ(ZrIpToStr(0x0100A8C0), "192.168.0.1");
    EXPECT_EQ(ZrIpToStr(0x01000000), "0.0.0.1");
    EXPECT_EQ(PowerOfTen(3), 1000.0);
    EXPECT_DOUBLE_EQ(PowerOfTen(-2), 0.01);

    // A comma-decimal locale must not show through. The build compiles one
    // into the build tree; installed ones serve where it could not.
    setenv("LOCPATH", PELLORA_TEST_LOCALE_DIR, 1);
    // The name is copied because later setlocale calls may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    int commaLocales = 0;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C"}) {
        if (!std::setlocale(LC_ALL, name)) continue;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        // Counts the locales that really print a decimal comma, since a run under "C" alone would
        // pass without proving anything; the note at the end reports that case.
        commaLocales += std::string(probe) == "1,5" ? 1 : 0;
        // A digit count of 0 gives five decimals, and so does 7 further down; 1, 2, 4 and 6 are
        // honoured as given.
        EXPECT_EQ(DoubleToString(1.0, 0), "1.00000") << name;
        EXPECT_EQ(DoubleToString(2.5, 1), "2.5") << name;
        EXPECT_EQ(DoubleToString(1.0 / 3, 6), "0.333333") << name;
        EXPECT_EQ(DoubleToString(-0.125, 2), "-0.12") << name;  // ties to even, as printf does
        EXPECT_EQ(DoubleToString(3.14159, 4), "3.1416") << name;
        EXPECT_EQ(DoubleToString(1.5, 7), "1.50000") << name;
        EXPECT_EQ(FormatTrimmedNumber(1.5), L"1.5") << name;
        EXPECT_EQ(FormatTrimmedNumber(2), L"2") << name;
        EXPECT_EQ(FormatTrimmedNumber(0.0000001), L"0") << name;
        EXPECT_EQ(FormatTrimmedNumber(25.4), L"25.4") << name;
        // Leading blanks are skipped and parsing stops at the unit: 2.54e1 is 25.4, and "mm" is
        // ignored.
        EXPECT_EQ(WStringToDouble(L"  2.54e1mm"), 25.4) << name;
        EXPECT_EQ(WStringToDouble(L"0.254"), 0.254) << name;
    }
    // The checks in the loop are EXPECTs, which do not leave the test on failure, so this restore
    // is reached even when some of them fail.
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    if (commaLocales == 0) std::printf("note: no comma-decimal locale available; checked under \"C\" only\n");
}

TEST(ZrNumberTextTest, WideToNumber) {
    struct Case {
        const wchar_t* in;
        int value;
    };
    // Out-of-range values clamp to the limits of int. The smallest int is written as a subtraction
    // because 2147483648 does not fit an int. The ideographic space U+3000 counts as leading
    // blank; the escape takes four hex digits, so the 7 after it is the number.
    const Case ints[] = {{L"  42abc", 42},
                         {L"-17", -17},
                         {L"+5", 5},
                         {L"abc", 0},
                         {L"", 0},
                         {L"\t\u30007", 7},
                         {L"99999999999", 2147483647},
                         {L"-99999999999", -2147483647 - 1}};
    for (const Case& c : ints) EXPECT_EQ(WStringToInt(c.in), c.value);
    EXPECT_EQ(WStringToDouble(L"x1"), 0.0);
    EXPECT_EQ(WStringToDouble(L"-1.5中"), -1.5);
}

TEST(ZrReplaceTest, ReplaceNeverSearchesInsertedText) {
    std::string s = "aaa";
    // Three letters become six. A search that looked at inserted text again would find a new "a"
    // each time and never end.
    ZrStringReplace(s, "a", "aa");
    EXPECT_EQ(s, "aaaaaa");
    s = "x.y.z";
    ZrStringReplace(s, ".", "");
    EXPECT_EQ(s, "xyz");
    s = "abc";
    ZrStringReplace(s, "", "q");
    EXPECT_EQ(s, "abc");
}

TEST(ZrReplaceTest, SpecialReplaceSparesNumbers) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A "u" between digits is dropped when digits run to the end (4u75 gives 475) but replaced
    // when a slash follows them (4u7/ gives 4.7/). After a digit with nothing behind it, it stays.
    const Case cases[] = {
        {"u5", ".5"},   {"4u7/", "4.7/"}, {"4u75", "475"},    {"4u7", "47"}, {"4u", "4u"},
        {"au5", "a.5"}, {"4ux", "4.x"},   {"u5u5/", ".5.5/"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        ZrStringSpecialReplace(s, "u", ".");
        EXPECT_EQ(s, c.out) << c.in;
    }
    std::string s = "4u7";
    ZrStringSpecialReplace(s, "", ".");
    EXPECT_EQ(s, "4u7");
}

TEST(ZrTrimTest, TrimsAsEachHelperSays) {
    std::string s = "a--b--";
    TrimSpecifiedStr(s, "--");
    EXPECT_EQ(s, "ab");
    // Removing the "ab" at index 2 leaves "xaby", whose new "ab" starts at index 1, before the
    // point where the search resumes.
    s = "xaabby";
    TrimSpecifiedStr(s, "ab");  // searches on from where it removed, not before
    EXPECT_EQ(s, "xaby");
    s = "abc";
    TrimSpecifiedStr(s, "");
    EXPECT_EQ(s, "abc");

    s = " \t\xE3\x80\x80 text \xE4\xB8\xAD\r\n";  // ideographic space, CJK character
    ZrTrimStr(s);
    EXPECT_EQ(s, "text \xE4\xB8\xAD");
    s = " \t ";
    ZrTrimStr(s);
    EXPECT_EQ(s, "");

    std::wstring w = L"  \ta b\t  ";
    // Only spaces are stripped here, so a tab stops the trimming at either end. The string is
    // changed in place and returned by reference.
    EXPECT_EQ(WStringTrim(w), L"\ta b\t");
    EXPECT_EQ(&WStringTrim(w), &w);
    w = L"   ";
    EXPECT_EQ(WStringTrim(w), L"");
}

TEST(ZrSplitTest, CaretList) {
    std::vector<std::wstring> pieces{L"stale"};
    // The vector's old content is discarded. Two carets make three pieces, the last one empty, and
    // empty text still makes one piece.
    EXPECT_EQ(SplitCaretList(L"a^b^", pieces), 3);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"b", L""}));
    EXPECT_EQ(SplitCaretList(L"", pieces), 1);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L""}));
    EXPECT_EQ(SplitCaretList(L"r10^25.4", pieces), 2);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"r10", L"25.4"}));
}

TEST(ZrSplitTest, SplitStrKeepsInnerAndLeadingEmptyPiecesOnly) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separator;
        Pieces pieces;
    };
    // One empty piece at the very end is dropped: "a  " splits into "a", "" and "", and the last
    // goes. Likewise "abab" cut at "ab" leaves two empty pieces, not three. An empty separator
    // returns the text whole.
    const Case cases[] = {
        {"", " ", {}},
        {"XSIZE", " ", {"XSIZE"}},
        {"a b", " ", {"a", "b"}},
        {"a  b", " ", {"a", "", "b"}},
        {" a", " ", {"", "a"}},
        {"a ", " ", {"a"}},
        {"a  ", " ", {"a", ""}},
        {" ", " ", {""}},
        {"XSIZE  0.5", "  ", {"XSIZE", "0.5"}},
        {"XSIZE 0.5", "  ", {"XSIZE 0.5"}},
        {"a   b", "  ", {"a", " b"}},
        {"abab", "ab", {"", ""}},
        {"a b", "", {"a b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitStr(c.text, c.separator), c.pieces) << '"' << c.text << '"';
}

TEST(ZrGbkWidthTest, FullWidthToHalfWidthAndBack) {
    // "ＡＢ　１" in code page 936.
    const std::string full = platform::Utf8ToCp936("ＡＢ　１");
    // Full-width forms are A3 followed by the ASCII code plus 0x80, so 'A' (0x41) is A3 C1. The
    // space is the exception, A1 A1.
    ASSERT_EQ(full, "\xA3\xC1\xA3\xC2\xA1\xA1\xA3\xB1");
    EXPECT_EQ(SbcStrToDbc(full), "AB 1");
    EXPECT_EQ(DbcStrToSbc("AB 1"), full);

    // Other double-byte characters and control bytes pass unchanged.
    const std::string mixed = platform::Utf8ToCp936("中x\t");
    EXPECT_EQ(SbcStrToDbc(mixed), mixed.substr(0, 2) + "x\t");
    EXPECT_EQ(DbcStrToSbc("\x7F\t"), "\x7F\t");
    // '~' and '!' are the two ends of the range that is widened: 0x7E becomes FE and 0x21 becomes
    // A1. The 0x7F and tab above lie outside it.
    EXPECT_EQ(DbcStrToSbc("~!"), "\xA3\xFE\xA3\xA1");
    EXPECT_EQ(SbcStrToDbc(""), "");
    EXPECT_EQ(DbcStrToSbc(""), "");

    // A lead byte before the terminating zero ends the conversion.
    EXPECT_EQ(SbcStrToDbc("A\xA3"), "A");
    EXPECT_EQ(DbcStrToSbc("A\xD6"), "\xA3\xC1");

    char buf[16];
    // The filler makes the comparison fail unless the helper writes its own terminating zero.
    // DbcToSbc can double the length, so its buffer needs twice the input plus one byte.
    std::memset(buf, 'z', sizeof buf);
    SbcToDbc("\xA3\xC1\xA3", buf);
    EXPECT_STREQ(buf, "A");
    DbcToSbc(" ", buf);
    EXPECT_STREQ(buf, "\xA1\xA1");
}

}  // namespace
