/*
 * Checks how placement files of many layouts become components with coordinates, side, rotation,
 * package and unit. Each test writes a file into a PlacementFolder, reads it with SetFileDir,
 * which picks a reader by ending and content, and looks the result up through Door. Coordinates
 * stay texts as written, and the unit is kept apart as a code until GetInquirePoint converts them.
 * Other tests call the line splitters, the header recognition and the row test directly. The last
 * one compares real files with a plain parse written here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "auditcore/bomsmt/BomText.h"
#include "auditcore/bomsmt/SmtInquire.h"
#include "auditcore/bomsmt/tests/placement_fixtures.h"
#include "boardkit/model/ZrStringUtil.h"

using placement_test::PlacementFolder;

namespace {

using Fields = std::vector<std::string>;

// Components are stored under lower-case names, so R1 has to be asked for as "r1". The result is
// null for an unknown name, and otherwise points into the inquirer's map and must not outlive it.
const STUDOORINFO* Door(const SmtInquire& inquire, const std::string& name) {
    const auto found = inquire.Doors().find(name);
    return found == inquire.Doors().end() ? nullptr : &found->second;
}

}  // namespace

TEST(SmtInquireRead, FileEndingsChooseTheReader) {
    PlacementFolder folder;
    // One quoted placement line after a keyword header.
    const std::string quoted = "Designator Mid X Mid Y\r\n1,\"0603\",\"12.5\",\"3.0\",\"90\",b,\"R1\"\r\n";
    // The quoted line has fixed places: a number, package, x, y, rotation, side and, last, the
    // designator. The side "b" is stored as "bottom".
    SmtInquire upper;
    ASSERT_TRUE(upper.SetFileDir(folder.Write("a.TXT", quoted)));
    ASSERT_EQ(upper.GetDoorCount(), 1);
    const STUDOORINFO* r1 = Door(upper, "r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->coords[0], "12.5");
    EXPECT_EQ(r1->coords[1], "3.0");
    EXPECT_EQ(r1->layer, "bottom");
    EXPECT_EQ(r1->rotation, "90");
    EXPECT_EQ(r1->package, "0603");
    // The file names no unit; this layout itself fixes the code 2, the same one a "(mm)" header
    // gives.
    EXPECT_EQ(upper.UnitCode(), 2);
    EXPECT_TRUE(upper.IsUnitFixed());

    // The same words in a lower-case ".txt" go through the keyword header.
    SmtInquire lower;
    ASSERT_TRUE(lower.SetFileDir(folder.Write("b.txt", "Designator Mid X Mid Y\nR7 10 20\n")));
    ASSERT_NE(Door(lower, "r7"), nullptr);
    EXPECT_EQ(Door(lower, "r7")->coords[0], "10");
    EXPECT_EQ(Door(lower, "r7")->coords[1], "20");
    // Neither the header nor the values name a unit, so it stays open.
    EXPECT_FALSE(lower.IsUnitFixed());
    SmtInquire keywordsOnly;
    // With the ending .TXT the lines must be quoted ones. The file counts as read, but none of its
    // lines matches, so the result is true with no components.
    EXPECT_TRUE(keywordsOnly.SetFileDir(folder.Write("b2.TXT", "Designator Mid X Mid Y\nR7 10 20\n")));
    EXPECT_EQ(keywordsOnly.GetDoorCount(), 0);

    SmtInquire other;
    // Endings are not compared without regard to case: .txt and .TXT are known, the mixed .Txt is
    // refused.
    EXPECT_FALSE(other.SetFileDir(folder.Write("c.Txt", "Designator Mid X Mid Y\nR7 10 20\n")));
    // Plain comma-separated text under .xls is refused; the HTML test below shows table markup
    // being accepted under that ending.
    EXPECT_FALSE(other.SetFileDir(folder.Write("d.xls", "Designator,X,Y\nR1,1,2\n")));
    EXPECT_FALSE(other.SetFileDir(folder.Write("e.pnp", "Designator,X,Y\nR1,1,2\n")));
    EXPECT_FALSE(other.SetFileDir(ZrStringToWString(folder.Path("missing.csv"))));
    EXPECT_EQ(other.GetDoorCount(), 0);
}

TEST(SmtInquireRead, UnitLinePlacementList) {
    PlacementFolder folder;
    SmtInquire inquire;
    ASSERT_TRUE(inquire.SetFileDir(
        folder.Write("list.txt", "UUNITS = MILS\r\nC1 1200 800 90 CAP0603\r\nC2 1200 800 90 M CAP0603\r\n")));
    // The unit line sets the code: 0 for mils here, 3 for microns below.
    EXPECT_EQ(inquire.UnitCode(), 0);
    EXPECT_TRUE(inquire.IsUnitFixed());
    const STUDOORINFO* c1 = Door(inquire, "c1");
    const STUDOORINFO* c2 = Door(inquire, "c2");
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c1->coords[0], "1200");
    EXPECT_EQ(c1->coords[1], "800");
    EXPECT_EQ(c1->rotation, "90");
    // C1 has no M before its package and C2 has one, yet both packages must come out alike; the
    // mirror word must not shift the fields after it.
    EXPECT_FALSE(c1->mirror);
    EXPECT_EQ(c1->package, "cap0603");
    EXPECT_TRUE(c2->mirror);
    EXPECT_EQ(c2->package, "cap0603");

    SmtInquire microns;
    ASSERT_TRUE(microns.SetFileDir(folder.Write("um.txt", "UUNITS = MICRONS\nU1 5 6 0 SO8\n")));
    EXPECT_EQ(microns.UnitCode(), 3);
}

TEST(SmtInquireRead, BlankSeparatedKeywordHeader) {
    PlacementFolder folder;
    SmtInquire inquire;
    // Headings such as "Mid X" are two words but stand for one column, so the 16 words of this
    // header match the 10 values of a row. The empty line after it is passed over.
    const std::string text =
        "Designator Footprint Mid X Mid Y Ref X Ref Y Pad X Pad Y Layer Rotation\n"
        "\n"
        "R1 0805 (10mm) 20mm 11 21 12 22 Bottom 90\n"
        "U2 SO-8 -5.5 6.5 1 2 3 4 T 180\n";
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("pnp.txt", text)));
    ASSERT_EQ(inquire.GetDoorCount(), 2);
    const STUDOORINFO* r1 = Door(inquire, "r1");
    ASSERT_NE(r1, nullptr);
    // The array is copied to compare all six at once, in the order mid, ref and pad, each x before
    // y. The parentheses around 10mm are gone, but the unit suffix stays in the text.
    const std::vector<std::string> coords(r1->coords, r1->coords + 6);
    EXPECT_EQ(coords, (Fields{"10mm", "20mm", "11", "21", "12", "22"}));
    EXPECT_EQ(r1->package, "0805");
    EXPECT_EQ(r1->layer, "bottom");
    EXPECT_EQ(r1->rotation, "90");
    EXPECT_EQ(Door(inquire, "u2")->layer, "top");
    EXPECT_EQ(Door(inquire, "u2")->coords[0], "-5.5");
}

TEST(SmtInquireRead, CsvHeadersSidesMirrorsAndPackages) {
    PlacementFolder folder;
    SmtInquire sides;
    ASSERT_TRUE(sides.SetFileDir(folder.Write("s.CSV",
                                              "Designator,Center-X(mm),Center-Y(mm),Rotation,Layer\n"
                                              "R1,1,2,0,T\nR2,1,2,0,Bottom\nR3,1,2,0,B\nR4,1,2,0,Top\n"
                                              "R5,1,2,0,\n")));
    // The "(mm)" in the column headings is enough to fix the unit.
    EXPECT_EQ(sides.UnitCode(), 2);
    EXPECT_TRUE(sides.IsUnitFixed());
    const struct {
        const char* name;
        const char* layer;
    } sideCases[] = {{"r1", "top"}, {"r2", "bottom"}, {"r3", "bottom"}, {"r4", "top"}};
    for (const auto& c : sideCases) {
        ASSERT_NE(Door(sides, c.name), nullptr) << c.name;
        EXPECT_EQ(Door(sides, c.name)->layer, c.layer) << c.name;
    }
    // A comma at the end of the line adds no field: the row is too short.
    EXPECT_EQ(Door(sides, "r5"), nullptr);

    SmtInquire mils;
    ASSERT_TRUE(mils.SetFileDir(folder.Write("m.csv", "RefDes,Center-X(mil),Center-Y(mil)\nR1,1,2\n")));
    EXPECT_EQ(mils.UnitCode(), 0);

    // Mirror without a layer column decides the side as well.
    SmtInquire mirrors;
    ASSERT_TRUE(mirrors.SetFileDir(folder.Write("mirror.csv", "Name,X,Y,Sym_Mirror\nQ1,1,2,YES\nQ2,1,2,NO\nQ3,1,2,m\n")));
    // YES and m count as mirrored and put the part on the bottom; NO leaves it on top.
    EXPECT_TRUE(Door(mirrors, "q1")->mirror);
    EXPECT_EQ(Door(mirrors, "q1")->layer, "bottom");
    EXPECT_FALSE(Door(mirrors, "q2")->mirror);
    EXPECT_EQ(Door(mirrors, "q2")->layer, "top");
    EXPECT_TRUE(Door(mirrors, "q3")->mirror);

    // Packages: decimal numbers lose their trailing zeros; a repeated
    // designator keeps the later row; a repeated header row is skipped; a
    // row shorter than the header and an empty designator store nothing.
    SmtInquire packages;
    ASSERT_TRUE(packages.SetFileDir(folder.Write("p.csv",
                                                 "RefDes,X,Y,Package,Footprint\n"
                                                 "C1,1,2,0603,x\nC2,1,2,1.50,x\nC3,1,2,2.00,x\n"
                                                 "RefDes,X,Y,Package,Footprint\n"
                                                 "C1,5,6,0402,x\nC4,1,2\n,1,2,0805,x\n")));
    // Of the seven lines after the header, three components remain: C1 is written twice, and the
    // repeated header, the short C4 row and the row without a designator store nothing.
    EXPECT_EQ(packages.GetDoorCount(), 3);
    EXPECT_EQ(Door(packages, "c1")->package, "0402");
    EXPECT_EQ(Door(packages, "c1")->coords[0], "5");
    // 1.50 becomes 1.5 and 2.00 becomes 2, while 0402 above has no decimal point and keeps its
    // digits. The "x" of the Footprint column never appears, because the Package column comes
    // first.
    EXPECT_EQ(Door(packages, "c2")->package, "1.5");
    EXPECT_EQ(Door(packages, "c3")->package, "2");
    EXPECT_EQ(Door(packages, "refdes"), nullptr);
}

TEST(SmtInquireRead, CodePage936TextIsDecoded) {
    PlacementFolder folder;
    SmtInquire inquire;
    // "电阻" in code page 936 as the package.
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("cn.csv", "Designator,X,Y,Package\nR1,1,2,\xB5\xE7\xD7\xE8\n")));
    EXPECT_EQ(Door(inquire, "r1")->package, "电阻");
}

TEST(SmtInquireRead, HeaderRecognitionKeepsTheFirstPackageColumn) {
    SmtInquire inquire;
    bool found = false;
    // These stand for the twelve output arguments of PraseData. A value of -1 means that no column
    // was found yet.
    int role[12];
    for (int& r : role) r = -1;
    // This one is a count of header words, not a column, so it starts at 0; the second call below
    // leaves 6 in it.
    role[7] = 0;
    inquire.PraseData({"X", "Footprint", "Package", "Value"}, found, role[0], role[1], role[2], role[3], role[4],
                      role[5], role[6], role[7], role[8], role[9], role[10], role[11]);
    EXPECT_FALSE(found);  // no designator keyword
    EXPECT_EQ(role[1], 0);
    // Footprint at index 1 comes before Package at index 2 and wins.
    EXPECT_EQ(role[11], 1);
    // The roles are deliberately not reset, so this call shows which of them a later header
    // overrides: x moves from 0 to 1, while the package stays at 1 although Decal stands at 5.
    inquire.PraseData({"Part", "X", "Y", "TB", "Orient", "Decal"}, found, role[0], role[1], role[2], role[3],
                      role[4], role[5], role[6], role[7], role[8], role[9], role[10], role[11]);
    EXPECT_TRUE(found);
    EXPECT_EQ(role[0], 0);
    EXPECT_EQ(role[1], 1);  // a later column overrides
    EXPECT_EQ(role[7], 6);
    EXPECT_EQ(role[8], 3);
    EXPECT_EQ(role[9], 4);
    EXPECT_EQ(role[11], 1);  // the first package column stays
}

TEST(SmtInquireRead, SplittingLines) {
    EXPECT_EQ(SmtInquire::SplitWords(" a\tb\r\n c\v\fd "), (Fields{"a", "b", "c", "d"}));
    EXPECT_TRUE(SmtInquire::SplitWords(" \t ").empty());
    // A placement line without an M gets an empty fifth field, so the package is sixth with or
    // without it. Headings of two words stay joined, a lone "!" works as a separator, and the
    // fields come out in lower case.
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"Designator Mid X Mid Y Pos. X", {"designator", "mid x", "mid y", "pos. x"}},
        {"C1 1200 800 90 CAP0603", {"c1", "1200", "800", "90", "", "cap0603"}},
        {"C1 1200 800 90 M", {"c1", "1200", "800", "90", "m"}},
        {"C2 1200 800 90 M CAP0603", {"c2", "1200", "800", "90", "m", "cap0603"}},
        {"R1 ! 10 ! 20 ! x ! y", {"r1", "10", "20", "x", "y"}},
        {"  mid  ", {"mid"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SmtInquire::SplitPlacementLine(c.line), c.fields) << c.line;
}

TEST(SmtInquireRead, SymbolAndPositionLayouts) {
    PlacementFolder folder;
    SmtInquire symbol;
    ASSERT_TRUE(symbol.SetFileDir(folder.Write("sym.txt",
                                               "Designator Material Number Pos. X Pos. Y Rot Side\n"
                                               "R1 10-000 RES 0603 1.5 2.5 90.0 <TOP>\n"
                                               "U1 X SO8 -3.25 4.0 0.0 <BOTTOM>\n")));
    // The rows have different numbers of words, since "10-000 RES" fills two places where U1 has a
    // single X, and both must still be read.
    ASSERT_EQ(symbol.GetDoorCount(), 2);
    // The package is the word just before the first coordinate, however many words precede it.
    EXPECT_EQ(Door(symbol, "r1")->package, "0603");
    EXPECT_EQ(Door(symbol, "r1")->coords[0], "1.5");
    EXPECT_EQ(Door(symbol, "r1")->coords[1], "2.5");
    EXPECT_EQ(Door(symbol, "r1")->rotation, "90.0");
    // The side is recognised inside its angle brackets.
    EXPECT_EQ(Door(symbol, "u1")->layer, "bottom");

    SmtInquire position;
    ASSERT_TRUE(position.SetFileDir(folder.Write("pos.txt",
                                                 "Part Value Package Position (mil) Rotation\n"
                                                 "R1 10k R0603 (1200 800) 90\n"
                                                 "R2 1k R0402 (300) 0\n")));
    // The unit comes from the "(mil)" in the Position heading.
    EXPECT_EQ(position.UnitCode(), 0);
    EXPECT_TRUE(position.IsUnitFixed());
    ASSERT_NE(Door(position, "r1"), nullptr);
    // Both coordinates come out of one pair of parentheses, split at the blank.
    EXPECT_EQ(Door(position, "r1")->coords[0], "1200");
    EXPECT_EQ(Door(position, "r1")->coords[1], "800");
    EXPECT_EQ(Door(position, "r1")->package, "10k");
    // One word in the parentheses: the missing coordinate stays empty.
    ASSERT_NE(Door(position, "r2"), nullptr);
    EXPECT_EQ(Door(position, "r2")->coords[0], "300");
    EXPECT_EQ(Door(position, "r2")->coords[1], "");
}

namespace {

// The text in between is also put after the last cell. Callers use it to choose whether cells are
// separated by a line break, by blanks or not at all, which decides whether a row matches.
std::string HtmlCells(const std::vector<std::string>& cells, const char* between) {
    std::string row = "<tr>";
    for (const std::string& c : cells) row += "<td class=\"c\">" + c + "</td>" + between;
    return row + "</tr>\n";
}

}  // namespace

TEST(SmtInquireRead, HtmlTableAcrossBlocks) {
    PlacementFolder folder;
    std::string html = "<!DOCTYPE html>\n<html><body><table>\n";
    // A header row with nine cells; the data rows below need as many to be read.
    html += HtmlCells({"Designator", "Footprint", "Mid X", "Mid Y", "Ref X", "Ref Y", "Layer", "Rotation", "Comment"},
                      "\n");
    std::vector<std::string> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back(HtmlCells(
            {"R" + std::to_string(i), "0603", std::to_string(i) + ".5", "2", "0", "0", "B", "90", "x"}, "\n"));
    // Padding so that the second data row straddles the first block's end.
    html += std::string(2047 - html.size() - rows[0].size() - 40, ' ');
    for (const std::string& row : rows) html += row;
    // The padding makes the first data row end at offset 2007, so R2 starts 40 bytes before the
    // block's end and runs past it. These checks keep that true if the markup changes.
    ASSERT_LT(html.find("<tr><td class=\"c\">R2"), 2047u);
    ASSERT_GT(html.find("R3"), 2047u);
    ASSERT_GT(html.find("<tr><td class=\"c\">R3"), 2047u);
    // Cells written back to back do not match once "><" is gone.
    html += HtmlCells({"R9", "0603", "1", "2", "0", "0", "B", "90", "x"}, "");
    // Eight cells are too few.
    html += HtmlCells({"R8", "0603", "1", "2", "0", "0", "B", "90"}, "\n");
    html += "</table></body></html>\n";
    for (const char* name : {"table.xls", "table.XLSX"}) {
        SmtInquire inquire;
        ASSERT_TRUE(inquire.SetFileDir(folder.Write(name, html))) << name;
        // Three data rows count; R9 and R8 are written like them except for the missing line
        // breaks and the missing ninth cell.
        EXPECT_EQ(inquire.GetDoorCount(), 3) << name;
        ASSERT_NE(Door(inquire, "r2"), nullptr);
        EXPECT_EQ(Door(inquire, "r2")->coords[0], "2.5");
        EXPECT_EQ(Door(inquire, "r2")->layer, "bottom");
        EXPECT_EQ(Door(inquire, "r9"), nullptr);
        EXPECT_EQ(Door(inquire, "r8"), nullptr);
    }
    SmtInquire probe;
    probe.SetFileDir(folder.Write("table.html.xls", html));
    EXPECT_EQ(probe.CheckFileType(L""), 1);
}

// Cells of a row as the table scan reads them: blanks between cells on one
// line, markup around a cell's text, a ">" inside it; a cell that runs on to
// another line ends the row's match.
TEST(SmtInquireRead, HtmlCellsReadAsTheirTexts) {
    PlacementFolder folder;
    const std::vector<std::string> head = {"Designator", "Footprint", "Mid X", "Mid Y", "Ref X",
                                           "Ref Y",      "Layer",     "Rotation", "Comment"};
    std::string html = "<html>\n" + HtmlCells(head, "\n");
    // Blanks and a tab between the cells keep the whole row on one line, and it must still be
    // read.
    html += HtmlCells({"R1", "0603", "1.5", "2", "0", "0", "T", "90", "x"}, " \t ");
    // The designator must come out as r2, without the bold tags.
    html += HtmlCells({"<b>R2</b>", "0603", "2.5", "2", "0", "0", "B", "90", "x"}, "\n");
    html += HtmlCells({"R3", "0603", "3.5", "2", "0", "0", "T", "0", "a>b"}, "\n");
    // The line break falls inside the first cell, which is why r4 is expected to be absent.
    html += HtmlCells({"R4\n", "0603", "4.5", "2", "0", "0", "T", "0", "x"}, "\n");
    // Cells of nothing but " >": read at once.
    std::string spaced = "<tr>";
    for (int i = 0; i < 9; ++i) spaced += "<td " + std::string(400, ' ') + "> > > > > > > > </td>\n";
    // No check below looks at this row. Slow matching on it would show only as a test that takes
    // very long.
    html += spaced + "</tr>\n";
    SmtInquire inquire;
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("cells.xls", html)));
    struct Case {
        const char* name;
        const char* x;  // empty: no component
    } cases[] = {{"r1", "1.5"}, {"r2", "2.5"}, {"r3", "3.5"}, {"r4", ""}};
    for (const Case& c : cases) {
        const STUDOORINFO* door = Door(inquire, c.name);
        if (!*c.x) {
            EXPECT_EQ(door, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(door, nullptr) << c.name;
        EXPECT_EQ(door->coords[0], c.x) << c.name;
    }
}

TEST(SmtInquireRead, HostileInputIsSkipped) {
    PlacementFolder folder;
    // Random bytes under the quoted name: long lines, zero bytes, no crash.
    std::mt19937 random(73);
    std::string binary;
    for (int i = 0; i < 200000; ++i) binary += static_cast<char>(random() % 256);
    // The leading line break ends the last random line, so that the one real placement line stands
    // by itself.
    binary += "\n1,\"0603\",\"1\",\"2\",\"0\",t,\"R1\"\n";
    SmtInquire inquire;
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("blob.TXT", binary)));
    EXPECT_NE(Door(inquire, "r1"), nullptr);

    // A line at the bound is still matched; one byte more is skipped.
    const std::string head = "1,\"0603\",\"1\",\"2\",\"0\",t,\"";
    for (const std::size_t size : {SmtInquire::kSmtLineLimit, SmtInquire::kSmtLineLimit + 1}) {
        // Filling the designator with q brings the line to exactly the wanted size: the head, then
        // size - head - 1 letters, then the closing quote.
        const std::string line = head + std::string(size - head.size() - 1, 'q') + "\"";
        ASSERT_EQ(line.size(), size);
        SmtInquire bound;
        ASSERT_TRUE(bound.SetFileDir(folder.Write("bound.TXT", line + "\n")));
        // The line break is not part of the size, so a line of exactly kSmtLineLimit bytes gives
        // one component and the next size gives none.
        EXPECT_EQ(bound.GetDoorCount(), size <= SmtInquire::kSmtLineLimit ? 1 : 0) << size;
    }

    // A 1 MB HTML row is skipped; the rows around it are read.
    std::string html = "<html>\n";
    html += HtmlCells({"Designator", "Footprint", "Mid X", "Mid Y", "Ref X", "Ref Y", "Layer", "Rotation", "C"}, "\n");
    // The last cell holds 1048576 letters, so R1 is dropped for its length even though all nine
    // cells are there.
    html += HtmlCells({"R1", "0603", "1", "2", "0", "0", "T", "0", std::string(1 << 20, 'z')}, "\n");
    html += HtmlCells({"R2", "0603", "1", "2", "0", "0", "T", "0", "c"}, "\n");
    SmtInquire table;
    ASSERT_TRUE(table.SetFileDir(folder.Write("huge.xls", html)));
    EXPECT_EQ(Door(table, "r1"), nullptr);
    EXPECT_NE(Door(table, "r2"), nullptr);
}

TEST(SmtInquireRead, RowTestIsTheCoordinateSheetOne) {
    SmtInquire inquire;
    // Coordinates need a decimal point, so "1" and "2" fail in the next line. With five fields the
    // second has to be empty, and the coordinates are then the third and fourth.
    EXPECT_TRUE(inquire.CheckDoorFormat({"r1", "1.0", "2.0", "0"}));
    EXPECT_FALSE(inquire.CheckDoorFormat({"r1", "1", "2", "0"}));
    EXPECT_TRUE(inquire.CheckDoorFormat({"r1", "", "1.0", "2.0", "0"}));
    EXPECT_FALSE(inquire.CheckDoorFormat({"r1", "x", "1.0", "2.0", "0"}));
    EXPECT_FALSE(inquire.CheckDoorFormat({}));
}

namespace {

// The component lines of a placement text as a plain parse sees them: lines
// of at least `fields` blank- or comma-separated fields after the header.
struct RealLine {
    std::string designator;
    // Taken from the third field of a line, the fourth giving y; the test treats both as mils.
    double xMil;
    double yMil;
};

// A designator written twice (U200 in the public file) keeps its later line.
std::vector<RealLine> ReadRealLines(const std::string& path, bool csv, std::size_t fields) {
    std::ifstream in(path);
    std::map<std::string, RealLine> lines;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // getline removes only the line feed, so the carriage return of a CRLF file would
        // otherwise stay in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> parts;
        if (csv) {
            // Every field is quoted; a comma inside quotes belongs to the field.
            std::string part;
            bool quoted = false;
            for (const char c : line) {
                if (c == '"')
                    quoted = !quoted;
                else if (c == ',' && !quoted) {
                    parts.push_back(part);
                    part.clear();
                } else
                    part += c;
            }
            // The last field has no comma after it and is added here, even when it is empty.
            parts.push_back(part);
        } else {
            std::stringstream s(line);
            std::string part;
            while (s >> part) parts.push_back(part);
        }
        if (header) {
            header = false;
            continue;
        }
        if (parts.size() < fields || parts[0].empty()) continue;
        // The lower-case key matches how the reader stores names, while the record keeps the
        // spelling of the file for the lookup. stod stops at the first character that is not part
        // of the number, so a unit suffix does no harm, but it throws when a field holds no
        // number.
        lines[ToLowerStr(parts[0])] = {parts[0], std::stod(parts[2]), std::stod(parts[3])};
    }
    std::vector<RealLine> unique;
    for (const auto& entry : lines) unique.push_back(entry.second);
    return unique;
}

}  // namespace

TEST(SmtInquireRead, RealPlacementFiles) {
    const std::string dir = std::string(PELLORA_TESTDATA_DIR) + "/gerbv/example/protel-pnp/";
    const struct {
        const char* name;
        bool csv;
        // The blank-separated file has 11 header words; a line without a
        // comment has only 10 words and is too short for the header, as the
        // reader's column count rule says. The CSV keeps its empty fields.
        std::size_t fields;
    } files[] = {{"Pick_Place_for_SE_SG_IF_V2.csv", true, 11}, {"Pick_Place_for_SE_SG_IF_V2.txt", false, 11}};
    for (const auto& f : files) {
        const std::string path = dir + f.name;
        // The files are looked up at run time, and without them the test is skipped instead of
        // failing.
        if (!std::ifstream(path)) GTEST_SKIP() << "no " << path;
        const std::vector<RealLine> lines = ReadRealLines(path, f.csv, f.fields);
        // An empty list would let the comparisons below pass without checking a component.
        ASSERT_FALSE(lines.empty());
        SmtInquire inquire;
        ASSERT_TRUE(inquire.SetFileDir(ZrStringToWString(path))) << f.name;
        // Equal counts show that the reader stored no extra component; the loop then shows that
        // each expected one is there.
        EXPECT_EQ(inquire.GetDoorCount(), static_cast<int>(lines.size())) << f.name;
        for (const RealLine& line : lines) {
            AcGePoint2d point;
            // The name is passed as spelled in the file, so the lookup has to ignore case.
            ASSERT_TRUE(inquire.GetInquirePoint(line.designator, 0, point)) << f.name << " " << line.designator;
            // One mil is 0.0254 mm, so 1000 mil must come back as 25.4, within a thousandth of a
            // millimetre.
            EXPECT_NEAR(point.x, line.xMil * 0.0254, 1e-3) << line.designator;
            EXPECT_NEAR(point.y, line.yMil * 0.0254, 1e-3) << line.designator;
        }
        // Code 0 is mils, which agrees with the factor used above.
        EXPECT_EQ(inquire.UnitCode(), 0);
    }
}
