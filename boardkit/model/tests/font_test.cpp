// Stroke fonts: the record grammar, the metrics of the current font, the
// guarded file names and the project's standard font.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder of the test's own for font files written by a test.
class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name is passed with its trailing separator. Here that is a backslash, so the
        // parser has to accept it as well as the slash used in the last test.
        fs::create_directories(dir / "fonts");
        font.SetFontDir((dir / "fonts").string() + "\\");
    }
    // Binary mode keeps line ends exactly as given. The stream is a temporary, so the file is
    // closed and complete when the statement ends.
    void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // Must stay declared before dir, which is initialised from its path.
    platform::testing::TestTempDir folder{"font_test"};
    fs::path dir = folder.path();
    ZrFontParse font;
};

// A LINE record holds start x and y, end x and y, polarity (P positive, N negative), end form (R
// round, S square) and width. The last stroke differs from the others in polarity, end form and
// width, so the tests can tell which record was read.
const char kSmallFont[] =
    "# two characters\n"
    "XSIZE  0.5\n"
    "YSIZE  0.75\n"
    "OFFSET 0.125\n"
    "CHAR M\n"
    "LINE 0 0 0 1 P R 0.1\n"
    "LINE 0 1 0.5 0.5 P R 0.1\n"
    "LINE 0.5 0.5 1 1.5 P R 0.1\n"
    "ECHAR\n"
    "CHAR a\n"
    "LINE 0 0 1 0 N S 0.2\n"
    "ECHAR\n";

}  // namespace

TEST(ZrFontParseTest, HeaderRecordsReadAtAnySpacing) {
    struct Case {
        const char* line;
        double xsize, ysize, offset;
    };
    // The fields a line does not set stay 0. A number is read as far as it goes, so "0.5mm" gives
    // 0.5, while a missing or non-numeric value gives 0.
    const Case cases[] = {
        {"XSIZE  0.021", 0.021, 0, 0},
        {"XSIZE 0.021", 0.021, 0, 0},
        {"XSIZE\t0.021", 0.021, 0, 0},
        {"YSIZE  0.5mm", 0, 0.5, 0},
        {"OFFSET 0.000000", 0, 0, 0},
        {"OFFSET   1.25", 0, 0, 1.25},
        {"XSIZE", 0, 0, 0},
        {"XSIZE  abc", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new parser for each case, so no value is left over from the line before.
        ZrFontParse font;
        ASSERT_TRUE(font.SetDirFont({c.line}, "f"));
        EXPECT_DOUBLE_EQ(font.GetXsize(), c.xsize) << c.line;
        EXPECT_DOUBLE_EQ(font.GetYsize(), c.ysize) << c.line;
        EXPECT_DOUBLE_EQ(font.GetOffSet(), c.offset) << c.line;
    }
}

TEST(ZrFontParseTest, StrokesPolarityEndsAndLetterBox) {
    ZrFontParse font;
    std::vector<std::string> lines;
    for (const char* p = kSmallFont; *p;) {
        const char* e = p;
        while (*e && *e != '\n') ++e;
        lines.emplace_back(p, e);
        // Steps over the newline but stays on the terminator, since one further would read past
        // the end of the array.
        p = *e ? e + 1 : e;
    }
    ASSERT_TRUE(font.SetDirFont(lines, "small"));
    EXPECT_DOUBLE_EQ(font.GetXsize(), 0.5);
    EXPECT_DOUBLE_EQ(font.GetYsize(), 0.75);
    EXPECT_DOUBLE_EQ(font.GetOffSet(), 0.125);
    // The last stroke read was square: the font's flag follows it.
    EXPECT_FALSE(font.GetIsRound());

    std::vector<FontFormat> strokes;
    ASSERT_TRUE(font.GetLineCollectionChar('a', strokes));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_FALSE(strokes[0].positive);
    EXPECT_FALSE(strokes[0].round);
    EXPECT_DOUBLE_EQ(strokes[0].width, 0.2);
    EXPECT_EQ(strokes[0].end.x, 1.0);

    ASSERT_TRUE(font.GetLineCollectionChar('M', strokes));
    // The list held the one stroke of "a" before; the call replaces its contents instead of adding
    // to them.
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_TRUE(strokes[2].positive && strokes[2].round);
    // The box of the end points of "M", without the stroke widths.
    const BoundBox box = font.GetBox();
    // The points (0, 0), (0, 1), (0.5, 0.5) and (1, 1.5) span 0..1 by 0..1.5. Counting the width
    // of 0.1 would move minx to -0.05.
    EXPECT_DOUBLE_EQ(box.minx, 0.0);
    EXPECT_DOUBLE_EQ(box.maxx, 1.0);
    EXPECT_DOUBLE_EQ(box.miny, 0.0);
    EXPECT_DOUBLE_EQ(box.maxy, 1.5);

    // A character the font lacks: true with an empty list.
    strokes.assign(2, FontFormat());
    EXPECT_TRUE(font.GetLineCollectionChar('z', strokes));
    // The two entries put in beforehand must be gone, so the list is cleared even when the
    // character is unknown.
    EXPECT_TRUE(strokes.empty());
    // Asking for "z" has not added it to the font.
    EXPECT_EQ(font.GetAllChar(), (std::vector<std::string>{"M", "a"}));

    // Reading the same font again appends: strokes double.
    font.SetDirFont(lines, "small");
    font.GetLineCollectionChar('M', strokes);
    // Three strokes from the first reading and three from the second.
    EXPECT_EQ(strokes.size(), 6u);
}

TEST(ZrFontParseTest, MalformedRecordsAndFontsWithoutM) {
    ZrFontParse font;
    font.SetDirFont({"LINE 0 0 1 1 P R 0.1",  // before any character: dropped
                     "CHAR", "CHAR x", "LINE 0 0 1", "LINE 0 0 1 1 P R 0.1", "#LINE 9 9 9 9 P R 1", ""},
                    "odd");
    std::vector<FontFormat> strokes;
    ASSERT_TRUE(font.GetLineCollectionChar('x', strokes));
    // Only the complete record after "CHAR x" counts: the short one and the commented one are
    // skipped. The character is kept although no ECHAR closes it.
    EXPECT_EQ(strokes.size(), 1u);
    EXPECT_EQ(font.GetAllChar(), std::vector<std::string>{"x"});
    // The font's box is taken from "M", so a font without that letter has no valid box, whatever
    // else it holds.
    EXPECT_FALSE(font.GetBox().IsValid());
}

TEST(ZrFontParseTest, NoFontLoadedGivesFalseAndNeutralMetrics) {
    ZrFontParse font;
    std::vector<FontFormat> strokes(1);
    EXPECT_FALSE(font.GetLineCollectionChar('M', strokes));
    // Without a font the list is left as it was, unlike the lookup of an unknown character in a
    // loaded font, which empties it.
    EXPECT_EQ(strokes.size(), 1u);
    EXPECT_EQ(font.GetXsize(), 0.0);
    EXPECT_EQ(font.GetYsize(), 0.0);
    EXPECT_EQ(font.GetOffSet(), 0.0);
    EXPECT_FALSE(font.GetIsRound());
    EXPECT_FALSE(font.GetBox().IsValid());
    EXPECT_TRUE(font.GetAllChar().empty());
}

// German locales write a decimal comma, so a conversion that follows the locale would stop at the
// point and read 0.021 as 0.
TEST(ZrFontParseTest, NumbersIgnoreTheLocale) {
    // The C library looks for locales in this folder, so it has to be set before the first switch.
    setenv("LOCPATH", PELLORA_TEST_LOCALE_DIR, 1);
    // Copied into a string because later setlocale calls may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "C"}) {
        // A spelling the system does not know is skipped; "C" exists everywhere, so the body runs
        // at least once.
        if (!std::setlocale(LC_ALL, name)) continue;
        ZrFontParse font;
        font.SetDirFont({"XSIZE  0.021", "CHAR M", "LINE 0.056 0.076 0.064 0.055 P R 0.012"}, "f");
        // EXPECT rather than ASSERT, so that a failure does not leave the test before the locale
        // is restored below.
        EXPECT_DOUBLE_EQ(font.GetXsize(), 0.021) << name;
        EXPECT_DOUBLE_EQ(font.GetBox().maxy, 0.076) << name;
    }
    // The locale belongs to the whole process and would otherwise affect the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
}

TEST_F(FontFileTest, FileReadsLikeLinesAndCrlfLikeLf) {
    Write(dir / "fonts" / "lf", kSmallFont);
    std::string crlf;
    for (const char* p = kSmallFont; *p; ++p) crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    Write(dir / "fonts" / "crlf", crlf);

    ASSERT_TRUE(font.SetFontName("lf"));
    // The values are copied now, because the getters answer for the current font and the next
    // SetFontName changes it.
    const std::vector<std::string> lfChars = font.GetAllChar();
    std::vector<FontFormat> lfM;
    font.GetLineCollectionChar('M', lfM);
    const double lfX = font.GetXsize();
    const bool lfRound = font.GetIsRound();

    ASSERT_TRUE(font.SetFontName("crlf"));
    // A carriage return left on a CHAR record would become part of the character's name and show
    // up here.
    EXPECT_EQ(font.GetAllChar(), lfChars);
    std::vector<FontFormat> crM;
    font.GetLineCollectionChar('M', crM);
    // Has to stop the test on a mismatch, since the loop uses one size to index both lists.
    ASSERT_EQ(crM.size(), lfM.size());
    for (std::size_t i = 0; i < crM.size(); ++i) {
        EXPECT_EQ(crM[i].width, lfM[i].width);
        EXPECT_EQ(crM[i].round, lfM[i].round);
    }
    EXPECT_EQ(font.GetXsize(), lfX);
    EXPECT_EQ(font.GetIsRound(), lfRound);
    std::vector<FontFormat> a;
    font.GetLineCollectionChar('a', a);
    ASSERT_EQ(a.size(), 1u);
    // The width is the last field of its record, the one a stray carriage return would stick to.
    EXPECT_DOUBLE_EQ(a[0].width, 0.2);
}

TEST_F(FontFileTest, UnreadableOrRefusedNamesKeepTheCurrentFont) {
    Write(dir / "fonts" / "good", kSmallFont);
    // Files that a name reaching outside the folder would find.
    Write(dir / "x", kSmallFont);
    fs::create_directories(dir / "fonts" / "a");
    Write(dir / "fonts" / "a" / "b", kSmallFont);
    ASSERT_TRUE(font.SetFontName("good"));

    // Apart from "missing" and "..", these names lead to readable fonts written above, so only a
    // check of the name itself can turn them down. Both kinds of slash count as separators.
    for (const char* name : {"missing", "../x", "a/b", "a\\b", ".."}) {
        EXPECT_FALSE(font.SetFontName(name)) << name;
        EXPECT_EQ(font.GetFontName(), "good") << name;
        EXPECT_DOUBLE_EQ(font.GetXsize(), 0.5) << name;
    }
    // The file is read once; a second call only selects the font.
    fs::remove(dir / "fonts" / "good");
    EXPECT_TRUE(font.SetFontName("good"));
}

TEST(ZrStandardFontTest, BuiltInFontHasTheAgreedShape) {
    ZrFontParse font;
    ASSERT_TRUE(font.SetDirFont(GetBuiltinStandardFont(), "standard"));
    EXPECT_DOUBLE_EQ(font.GetXsize(), 0.021);
    EXPECT_DOUBLE_EQ(font.GetYsize(), 0.021);
    EXPECT_DOUBLE_EQ(font.GetOffSet(), 0.0);
    // This flag follows the last stroke read; the loop below checks that every stroke is round.
    EXPECT_TRUE(font.GetIsRound());

    const std::vector<std::string> chars = font.GetAllChar();
    ASSERT_EQ(chars.size(), 90u);
    std::string expected;
    // The range '!' to '~' has 94 characters; without the four left out, 90 remain, in ascending
    // order.
    for (char c = '!'; c <= '~'; ++c)
        if (c != '@' && c != '^' && c != '{' && c != '}') expected += c;
    std::string got;
    for (const std::string& s : chars) {
        // One character per entry, so that the joined string can be compared with the expected
        // one.
        ASSERT_EQ(s.size(), 1u);
        got += s;
    }
    EXPECT_EQ(got, expected);

    for (char c : expected) {
        std::vector<FontFormat> strokes;
        ASSERT_TRUE(font.GetLineCollectionChar(c, strokes));
        EXPECT_FALSE(strokes.empty()) << c;
        for (const FontFormat& s : strokes) {
            EXPECT_TRUE(s.positive && s.round) << c;
            EXPECT_DOUBLE_EQ(s.width, 0.012) << c;
            for (const AcGePoint2d& p : {s.start, s.end}) {
                // All end points lie in a cell of 0.045..0.08 on both axes, not starting at the
                // origin.
                EXPECT_TRUE(p.x >= 0.045 && p.x <= 0.08 && p.y >= 0.045 && p.y <= 0.08) << c;
            }
        }
    }

    std::vector<FontFormat> m;
    font.GetLineCollectionChar('M', m);
    ASSERT_EQ(m.size(), 4u);
    // Each row is start x, start y, end x, end y. The letter is 0.076 - 0.055 = 0.021 high, the
    // same as the font's YSIZE.
    const double want[4][4] = {{0.056, 0.076, 0.056, 0.055},
                               {0.056, 0.076, 0.064, 0.055},
                               {0.072, 0.076, 0.064, 0.055},
                               {0.072, 0.076, 0.072, 0.055}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(m[i].start.x, want[i][0]);
        EXPECT_DOUBLE_EQ(m[i].start.y, want[i][1]);
        EXPECT_DOUBLE_EQ(m[i].end.x, want[i][2]);
        EXPECT_DOUBLE_EQ(m[i].end.y, want[i][3]);
    }
    const BoundBox box = font.GetBox();
    EXPECT_DOUBLE_EQ(box.minx, 0.056);
    EXPECT_DOUBLE_EQ(box.maxx, 0.072);
    EXPECT_DOUBLE_EQ(box.miny, 0.055);
    EXPECT_DOUBLE_EQ(box.maxy, 0.076);
}

TEST(ZrStandardFontTest, ProgramFolderCopyMatchesTheBuiltInLines) {
    // Every line gets a newline, the last one too, so a file matches only if it ends with one.
    const std::string builtin = [] {
        std::string text;
        for (const std::string& line : GetBuiltinStandardFont()) text += line + "\n";
        return text;
    }();
    // Three copies must agree with the built-in lines: beside the running module, in the program
    // folder and in the source tree. A change to the font has to reach them all.
    for (const fs::path& path : {fs::path(ZrWStringToUTF8(GetModuleDirW())) / "fonts" / "standard",
                                 fs::path(PELLORA_PROGRAM_DIR) / "fonts" / "standard",
                                 fs::path(PELLORA_SOURCE_DIR) / "resources" / "fonts" / "standard"}) {
        // Read in binary, so a copy with CRLF line ends would not match.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, builtin) << path;
    }
    ZrFontParse font;
    // The module folder already ends with a separator, so the name is appended directly.
    font.SetFontDir(ZrWStringToUTF8(GetModuleDirW()) + "fonts/");
    ASSERT_TRUE(font.SetFontName("standard"));
    EXPECT_EQ(font.GetAllChar().size(), 90u);
    EXPECT_DOUBLE_EQ(font.GetBox().maxx, 0.072);
}
