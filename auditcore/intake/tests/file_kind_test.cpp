/*
 * Writes small made-up files to a temporary folder and checks how the intake recognisers classify
 * them by content, then checks the recognisers that look at names alone. Most content cases stand
 * close to a valid file and lack or disturb one thing, so a failure points at one rule.
 * Rs274xFileCheck also reports through a mode argument, which the tests preset to 9 to see whether
 * it was written. The name checks need RecognitionLists::Fill to run first, because they look
 * names up in those lists.
 */
#include "auditcore/intake/FileKindTests.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "auditcore/intake/tests/temp_folder_fixture.h"

using namespace intake;

namespace {

class FileKind : public TempFolderTest {
protected:
    // Binary mode hands carriage returns, Ctrl-Z and zero bytes to MatchGerberEnd as written. The
    // check takes an open file and leaves closing it to the caller.
    bool EndsLikeGerber(const std::string& data) {
        std::FILE* f = std::fopen(Write("end.txt", data).c_str(), "rb");
        const bool ok = MatchGerberEnd(f);
        std::fclose(f);
        return ok;
    }
};

// A complete RS-274X file: format, unit, aperture, selection, coordinates and end code. It also
// serves as an RS-274D case, since D10* and its coordinate lines satisfy that check too.
const std::string kGerberX =
    "G04 made by hand*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D02*\nX1000Y1000D01*\nY2000D01*\nM02*\n";

}  // namespace

TEST_F(FileKind, GerberEnd) {
    struct Case {
        const char* what;
        std::string data;
        bool ends;
    };
    // The end code must be the last thing apart from white space and Ctrl-Z; a comment after it
    // hides it. The zero-byte case passes its length, 9 + 1 + 5 = 15, because a plain C string
    // would stop at the zero.
    const Case cases[] = {
        {"M02 then blank lines and Ctrl-Z", "X0Y0D02*\nM02*\n\n\r\n  \t\x1a", true},
        {"M30 in six bytes", std::string("M30\r\n\n"), true},
        {"long comment after M02", "X0Y0D02*\nM02*\nG04 a long comment*\n", false},
        {"M00", "X1Y1D01*\nM00*\n", true},
        {"M2 without zero", "X1Y1D01*\nM2*\n", true},
        {"no end code", "X1Y1D01*\nX2Y2D01*\n", false},
        {"empty file", "", false},
        {"zero byte hides the code", std::string("X1Y1D01*\n\0M02*\n", 15), false},
        {"only white space", "\n\n\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EndsLikeGerber(c.data), c.ends) << c.what;
}

TEST_F(FileKind, TrailingWhiteSpaceNeverCountsTheFirstByte) {
    std::FILE* f = std::fopen(Write("ws", "    ").c_str(), "rb");
    // Four blanks give 3, since the first byte of the file is left out of the count.
    EXPECT_EQ(FindValidCharacterPos(f), 3);
    std::fclose(f);
    f = std::fopen(Write("ws2", "M30\r\n\n").c_str(), "rb");
    // Here the 3 are CR, LF and LF; the count stops at the 0 of M30.
    EXPECT_EQ(FindValidCharacterPos(f), 3);
    std::fclose(f);
}

TEST_F(FileKind, Rs274d) {
    struct Case {
        const char* what;
        std::string data;
        bool is274d;
    };
    // An RS-274D file needs a D-code selection, coordinate lines that begin in the first column,
    // and an end code. Each false case breaks one of these.
    const Case cases[] = {
        {"plain RS-274D", "G54D10*\nX100Y100D02*\nX200Y200D01*\nY300D01*\nM02*\n", true},
        {"drawing lines start with a blank", "G54D10*\n X100Y100D02*\n Y300D01*\nM02*\n", false},
        {"coordinates only in comments", "G04 X100Y100D02*\nG04 Y300D01*\nD10*\nM02*\n", false},
        {"no end code", "G54D10*\nX100Y100D02*\nY300D01*\n", false},
        {"RS-274X file counts too", kGerberX, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Rs274dFileCheck(Write("d.gbr", c.data)), c.is274d) << c.what;
    // A file that cannot be opened is answered with false.
    EXPECT_FALSE(Rs274dFileCheck(m_dir + "/missing.gbr"));
}

// The D-code test is written out by hand for speed; on random lines it must
// decide exactly as the patterns "D[0-9]{2,5}\*|G36|G54D[0-9]{2,5}" (RS-274D)
// and "D[0-9]{2,5}\*|G36" (RS-274X) do.
TEST_F(FileKind, DCodeTestAgreesWithItsPatterns) {
    // The patterns are searched for, not matched against the whole line, so the code may start at
    // any place in it.
    const std::regex d274d("D[0-9]{2,5}\\*|G36|G54D[0-9]{2,5}"), d274x("D[0-9]{2,5}\\*|G36");
    // The fixed seed and plain remainders give the same lines on each run and with each standard
    // library, so a failure can be repeated.
    std::mt19937 rng(11);
    // Repeated D and * make near misses and real D codes frequent enough among 200 short lines.
    const std::string alphabet = "DDDG354601299**X";
    // The limits by hand: two and five digits match, one and six do not. XDD12* needs a fresh
    // start at the second D, while in XD12D* the star comes too late.
    std::vector<std::string> lines = {"XD12*", "XD123456*", "XG54D1", "XG54D12", "XG36", "XD1*", "XD99999*",
                                      "XD999999*", "XG5D12", "X54D12", "XDD12*", "XD12D*"};
    for (int i = 0; i < 200; ++i) {
        std::string line = "X";
        for (int n = 1 + static_cast<int>(rng() % 10); n > 0; --n) line += alphabet[rng() % alphabet.size()];
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        // The lines around it hold no D code, so the answer depends on the tested line alone.
        const std::string d = "X100Y100*\nY100*\n" + line + "\nM02*\n";
        EXPECT_EQ(Rs274dFileCheck(Write("d.gbr", d)), std::regex_search(line, d274d)) << line;
        int mode = 9;
        // The aperture line does hold D10, but a C follows instead of the star, so it does not
        // count as a selection.
        const std::string x = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nX100Y100*\nY100*\n" + line + "\nM02*\n";
        // The check also accepts files that have only a header, with mode 1. Only true together
        // with mode 0 says that a D code was found.
        EXPECT_EQ(Rs274xFileCheck(Write("x.gbr", x), mode) && mode == 0, std::regex_search(line, d274x)) << line;
    }
}

TEST_F(FileKind, Rs274xHeaderModes) {
    struct Case {
        const char* what;
        std::string data;
        bool is274x;
        int mode;  // expected header mode; 9 = left as the caller set it
    };
    // Mode 0 stands for a complete file, mode 1 for a valid header with apertures or coordinates
    // lacking. A refused file leaves the mode untouched. The unit may come from MO or G71, but the
    // header has to precede the coordinates.
    const Case cases[] = {
        {"complete file", kGerberX, true, 0},
        {"FS and MO on separate lines, no coordinates", "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nM02*\n", true, 1},
        {"FS and MO on one line", "%FSLAX24Y24*MOIN*%\nM02*\n", true, 1},
        {"unit by G71", "%FSLAX24Y24*%\nG71*\nM02*\n", true, 1},
        {"FS without a unit", "%FSLAX24Y24*%\n%ADD10C,0.1*%\nX1Y1D03*\nM02*\n", false, 9},
        {"coordinates without apertures", "%FSLAX24Y24*%\n%MOIN*%\nX1Y1D01*\nM02*\n", true, 1},
        {"coordinates before the header", "X1Y1D01*\n%FSLAX24Y24*%\n%MOIN*%\nM02*\n", false, 9},
    };
    for (const Case& c : cases) {
        // Set anew for each case, or a value written by the case before could pass for this one's.
        int mode = 9;
        EXPECT_EQ(Rs274xFileCheck(Write("x.gbr", c.data), mode), c.is274x) << c.what;
        EXPECT_EQ(mode, c.mode) << c.what;
    }
}

TEST_F(FileKind, Excellon) {
    struct Case {
        const char* what;
        std::string data;
        bool isExcellon;
    };
    // Three things are required: a tool, coordinates with a Y, and an end code. The tool may be a
    // definition, a hole size comment or a bare selection; the selection counts only if a line end
    // follows its number directly, so "T1 tool" and a final "T1" fail.
    const Case cases[] = {
        {"tool table", "M48\nINCH\nT1C0.0320\n%\nT1\nX1000Y1000\nM30\n", true},
        {"tool table with point", "M48\nT01F00S00C.0320\n%\nT01\nX1000Y1000\nM30\n", true},
        {"selection only, LF", "T1\nX1000Y1000\nX2000\nY3000\nM30\n", true},
        {"selection only, CRLF", "T1\r\nX1000Y1000\r\nM30\r\n", true},
        {"selection with CR before LF", "T12\r\nX1.5Y2.5\r\nM30\r\n", true},
        {"tool comment", "; Holesize 1 = 0.3 Tolerance = +0/-0 PLATED MILS\nX1Y1\nM30\n", true},
        {"selection with more after the number", "T1 tool\nX1000Y1000\nM30\n", false},
        {"selection as last line without line end", "X1000Y1000\nM30\nT1", false},
        {"no Y", "T1C0.3\nX1000\nM30\n", false},
        {"no tools", "X1000Y1000\nM30\n", false},
        {"no end code", "T1C0.3\nX1000Y1000\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExcellonFileCheck(Write("t.drl", c.data)), c.isExcellon) << c.what;
}

TEST(FileKindNames, JunkDescriptionAndSuffix) {
    RecognitionLists lists;
    lists.Fill();
    struct Case {
        const char* name;
        bool junk, junk2, description;
    };
    // Upper and lower case make no difference. The groups may overlap: the assembly list is both
    // junk and description. A known suffix followed by ",1" still counts as junk.
    const Case cases[] = {
        {"Report-Drill.Txt", true, false, false},
        {"board.PCB", false, false, false},
        {"report.txt.PCB", false, false, false},  // design suffixes are never junk
        {"bom for assembly.xlsx", true, false, true},
        {"Thumbs.db", true, false, false},
        {".DS_Store", true, false, false},
        {"design.SchDoc", true, false, false},
        {"run.log,1", true, false, false},
        {"board.drl", false, true, false},
        {"readme.PDF", false, false, true},
        {"top.gtl", false, false, false},
        {"noSuffix", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JunkFileCheck(lists, c.name), c.junk) << c.name;
        EXPECT_EQ(JunkFileCheck2(lists, c.name), c.junk2) << c.name;
        EXPECT_EQ(DescriptionFileCheck(lists, c.name), c.description) << c.name;
    }
    // Only the part after the last dot is compared. A name without a dot has no suffix, even if
    // the whole name equals it, and an empty suffix matches nothing.
    EXPECT_TRUE(CheckFileBySuffix("a.B.TGZ", "tgz"));
    EXPECT_FALSE(CheckFileBySuffix("a.tgz", ""));
    EXPECT_FALSE(CheckFileBySuffix("", "tgz"));
    EXPECT_FALSE(CheckFileBySuffix("tgz", "tgz"));
}

TEST(FileKindNames, ListsAreSplitAndLowerCased) {
    std::vector<std::string> out{"stale"};
    // Empty pieces between semicolons are dropped and blanks inside an entry stay. The stale entry
    // must be gone, so the list is replaced, not extended.
    RecognitionLists::FillConfig(";A;;bOm;pick Place", out);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "bom", "pick place"}));
    RecognitionLists lists;
    lists.Fill();
    // Count and positions are fixed here, so a change to the built-in lists has to be carried over
    // to these lines.
    EXPECT_EQ(lists.vecJunkFolders.size(), 8u);
    EXPECT_EQ(lists.vecJunkFolders[2], "__macosx");
    EXPECT_EQ(lists.vecDescriptionSuffixes.back(), "lbr");
}
