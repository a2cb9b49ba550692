/*
 * Checks the stroke-font reader on small fonts written to disk and on one real job font. Reading
 * takes two calls on one object: SetFont accepts a path, then ParsingFontFile fills the sizes, the
 * characters with their strokes, and the cell corner. Some tests parse several fonts with the same
 * object to see what carries over, and others take a fresh object to see the starting values.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "auditcore/workspace/ZrFontFileParsing.h"
#include "font_fixture.h"
#include "workspace_env.h"

namespace {

namespace fs = std::filesystem;

std::string FontFile(const std::string& name, const std::string& text) {
    const std::string path = workspace_env::Home() + "/fonts/" + name;
    workspace_env::WriteFile(path, text);
    return path;
}

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns the font.
ZrFontFileParsing Read(const std::string& text) {
    ZrFontFileParsing font;
    EXPECT_EQ(font.SetFont(FontFile("read", text)), 0);
    EXPECT_EQ(font.ParsingFontFile(), 0);
    return font;
}

TEST(FontFileParsing, HeaderSizesNeedTwoBlanks) {
    struct Case {
        const char* header;
        double xsize, ysize, offset;
    };
    // OFFSET goes the other way: its value reads 0.2 after one blank and 0 after two, as the third
    // row shows. That row also ends its YSIZE line in a carriage return, which must not spoil the
    // 0.7. A missing or non-numeric value gives 0.
    const Case cases[] = {
        {"XSIZE 0.5\nYSIZE 0.7\nOFFSET 0.2\n", 0.0, 0.0, 0.2},
        {"XSIZE  0.5\nYSIZE  0.7\nOFFSET 0.2\n", 0.5, 0.7, 0.2},
        // Three blanks leave " 0.5" as the second piece, which still reads.
        {"XSIZE   0.5\nYSIZE  0.7\r\nOFFSET  0.2\n", 0.5, 0.7, 0.0},
        {"XSIZE  abc\nYSIZE\nOFFSET\n", 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const ZrFontFileParsing font = Read(c.header);
        EXPECT_DOUBLE_EQ(font.GetXsize(), c.xsize) << c.header;
        EXPECT_DOUBLE_EQ(font.GetYsize(), c.ysize) << c.header;
        EXPECT_DOUBLE_EQ(font.GetOffset(), c.offset) << c.header;
    }
}

TEST(FontFileParsing, BlocksKeepFileOrderAndTheLastCode) {
    const ZrFontFileParsing font = Read(
        "CHAR A\n"
        "LINE 0.1 0.2 0.3 0.4 P R 0.012\n"
        "LINE 0.5 0.6 0.7 0.8 N S 0.02\n"
        "ECHAR\n"
        // No CHAR: the block reuses the code A.
        "LINE 1 1 2 2 P R 0.01\n"
        "LINE 1 1 2 2 P R\n"        // too short: skipped
        "LINE  1 1 2 2 P R 0.01\n"  // two blanks shift the fields: x1 reads 0
        "ECHAR\n"
        "  CHAR B\n"  // not at the line start: not a record
        "ECHAR\n");
    const std::vector<CharInfo>& chars = font.GetCharacters();
    // Three ECHAR lines close three blocks, and a block without strokes still counts as a
    // character.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].character, 'A');
    ASSERT_EQ(chars[0].strokes.size(), 2u);
    EXPECT_EQ(chars[0].strokes[1].start, AcGePoint2d(0.5, 0.6));
    EXPECT_EQ(chars[0].strokes[1].end, AcGePoint2d(0.7, 0.8));
    EXPECT_DOUBLE_EQ(chars[0].strokes[1].width, 0.02);
    EXPECT_EQ(chars[1].character, 'A');
    ASSERT_EQ(chars[1].strokes.size(), 2u);
    // The fields after the extra blank are an empty one, then 1, 1, 2, so the start is (0, 1)
    // instead of (1, 1).
    EXPECT_EQ(chars[1].strokes[1].start, AcGePoint2d(0, 1));
    EXPECT_EQ(chars[2].character, 'A');
    EXPECT_TRUE(chars[2].strokes.empty());
    // The first of equal codes is the one found.
    ASSERT_NE(font.GetLineCollectionChar('A'), nullptr);
    // Compares addresses, since the later entries carry the code A as well and the second one also
    // has strokes.
    EXPECT_EQ(font.GetLineCollectionChar('A'), &chars[0]);
    EXPECT_EQ(font.GetLineCollectionChar('B'), nullptr);
}

TEST(FontFileParsing, PlusSetsTheCellCornerAndAFontWithoutOneKeepsIt) {
    ZrFontFileParsing font;
    ASSERT_EQ(font.SetFont(FontFile("fixture", kFixtureFont)), 0);
    ASSERT_EQ(font.ParsingFontFile(), 0);
    EXPECT_NEAR(font.GetFontLeftBottomX(), 0.0, 1e-12);
    EXPECT_NEAR(font.GetFontLeftBottomY(), 0.0, 1e-12);
    EXPECT_EQ(font.GetCharacters().size(), 5u);

    // A "+" off the cell's middle moves the corner.
    ASSERT_EQ(font.SetFont(FontFile(
                  "shifted", "XSIZE  2\nYSIZE  4\nCHAR +\nLINE -1 3 1 3 P R 0.1\nLINE 0 2 0 4 P R 0.1\nECHAR\n")),
              0);
    ASSERT_EQ(font.ParsingFontFile(), 0);
    // The strokes of "+" span x from -1 to 1 and y from 2 to 4, so its middle is (0, 3). Taking
    // off half of the 2 x 4 cell gives (-1, 1).
    EXPECT_NEAR(font.GetFontLeftBottomX(), -1.0, 1e-12);
    EXPECT_NEAR(font.GetFontLeftBottomY(), 1.0, 1e-12);

    // Without "+" the corner of the previous font stays; the table is new.
    ASSERT_EQ(font.SetFont(FontFile("noplus", "XSIZE  0.6\nYSIZE  1\nCHAR A\nLINE 0 0 1 1 P R 0.1\nECHAR\n")), 0);
    ASSERT_EQ(font.ParsingFontFile(), 0);
    EXPECT_EQ(font.GetCharacters().size(), 1u);
    EXPECT_NEAR(font.GetFontLeftBottomX(), -1.0, 1e-12);
    EXPECT_NEAR(font.GetFontLeftBottomY(), 1.0, 1e-12);

    // A new object has no earlier corner to keep, so it stays at 0 although the strokes begin at
    // 5.
    const ZrFontFileParsing fresh = Read("XSIZE  0.6\nYSIZE  1\nCHAR A\nLINE 5 5 6 6 P R 0.1\nECHAR\n");
    EXPECT_EQ(fresh.GetFontLeftBottomX(), 0.0);
    EXPECT_EQ(fresh.GetFontLeftBottomY(), 0.0);
}

TEST(FontFileParsing, PathsAndFilesThatCannotBeRead) {
    ZrFontFileParsing font;
    EXPECT_EQ(font.ParsingFontFile(), -1);  // no path yet
    EXPECT_EQ(font.SetFont(workspace_env::Home() + "/fonts/missing"), -1);
    EXPECT_EQ(font.GetPath(), "");

    const std::string path = FontFile("split", kFixtureFont);
    ASSERT_EQ(font.SetFont(path), 0);
    EXPECT_EQ(font.GetFolder(), workspace_env::Home() + "/fonts");
    EXPECT_EQ(font.GetFileName(), "split");
    EXPECT_EQ(font.SetFont(path + ".none"), -1);
    // A refused path leaves the last accepted one in place, so the font can still be parsed.
    EXPECT_EQ(font.GetPath(), path);

    // Either separator splits; the last one wins.
    const std::string windows = workspace_env::Home() + "/fonts\\split";
    ASSERT_EQ(font.SetFont(windows), 0);
    EXPECT_EQ(font.GetFolder(), workspace_env::Home() + "/fonts");
    EXPECT_EQ(font.GetFileName(), "split");
    ASSERT_EQ(font.ParsingFontFile(), 0);
    EXPECT_EQ(font.GetCharacters().size(), 5u);

    // The file vanished after SetFont: an empty table, still 0.
    fs::remove(path);
    EXPECT_EQ(font.ParsingFontFile(), 0);
    EXPECT_TRUE(font.GetCharacters().empty());
}

TEST(FontFileParsing, NumbersIgnoreACommaDecimalLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = true;
            break;
        }
    const ZrFontFileParsing font =
        Read("XSIZE  0.302000\nYSIZE  0.302000\nCHAR A\nLINE 0.25 0.5 1 1 P R 0.012\nECHAR\n");
    // The locale belongs to the whole process, so it is put back before the skip below can leave
    // the test.
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_DOUBLE_EQ(font.GetXsize(), 0.302);
    EXPECT_DOUBLE_EQ(font.GetCharacters().at(0).strokes.at(0).start.x, 0.25);
}

TEST(FontFileParsing, RealJobFont) {
    const fs::path path =
        fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/odbpp-kicad/samples/odb-output/fonts/standard";
    if (!fs::exists(path)) GTEST_SKIP() << "no test data";
    ZrFontFileParsing font;
    ASSERT_EQ(font.SetFont(path.string()), 0);
    ASSERT_EQ(font.ParsingFontFile(), 0);
    EXPECT_DOUBLE_EQ(font.GetXsize(), 0.302);
    EXPECT_DOUBLE_EQ(font.GetYsize(), 0.302);
    // Minus half of 0.302, so this font's "+" is centred on x = 0; in y its middle lies at -0.101
    // + 0.151 = 0.05.
    EXPECT_NEAR(font.GetFontLeftBottomX(), -0.151, 1e-12);
    EXPECT_NEAR(font.GetFontLeftBottomY(), -0.101, 1e-12);
    EXPECT_EQ(font.GetCharacters().size(), 94u);
    std::size_t strokes = 0;
    for (const CharInfo& c : font.GetCharacters()) strokes += c.strokes.size();
    // The sum over all characters shows a lost LINE record even when the number of characters is
    // right.
    EXPECT_EQ(strokes, 446u);
}

}  // namespace
