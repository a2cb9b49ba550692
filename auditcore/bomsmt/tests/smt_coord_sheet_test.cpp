/*
 * Checks reading placement coordinates from real workbook files. WriteCoordBook has Python write a
 * small .xlsx or .xls book, and Read runs the parser over it and collects the points. The layout
 * of the columns is found from the first row that passes as coordinates, and later rows are then
 * read by that layout. Tests that need a workbook are skipped when Python lacks the writer module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtStandardCoordParser.h"
#include "auditcore/bomsmt/tests/placement_fixtures.h"
#include "platform/testsupport/TestWorkbooks.h"

using placement_test::PlacementFolder;
using platform::testing::PythonHasModule;
using platform::testing::RunPython;

namespace {

// Writes rows (Python literals) to sheet 0 of an .xlsx (openpyxl) or .xls
// (xlwt) book; empty when the writer is missing or fails.
std::string WriteCoordBook(const PlacementFolder& folder, const std::string& name, const std::string& rows) {
    // The test is case-sensitive, so "c.XLS" goes to xlwt. The length check keeps the substr
    // position from wrapping on short names.
    const bool xlsx = name.size() > 5 && name.substr(name.size() - 5) == ".xlsx";
    if (!PythonHasModule(xlsx ? "openpyxl" : "xlwt")) return {};
    // The rows text is pasted in as a Python expression, so a caller may pass a list comprehension
    // as well as a literal. None leaves the cell unwritten. openpyxl counts cells from 1, xlwt
    // from 0.
    const std::string script = xlsx ? "import sys, openpyxl\n"
                                      "wb = openpyxl.Workbook()\n"
                                      "ws = wb.active\n"
                                      "for r, row in enumerate(" +
                                          rows +
                                          "):\n"
                                          "    for c, v in enumerate(row):\n"
                                          "        if v is not None: ws.cell(row=r + 1, column=c + 1, value=v)\n"
                                          "wb.save(sys.argv[1])\n"
                                    : "import sys, xlwt\n"
                                      "wb = xlwt.Workbook()\n"
                                      "ws = wb.add_sheet('S')\n"
                                      "for r, row in enumerate(" +
                                          rows +
                                          "):\n"
                                          "    for c, v in enumerate(row):\n"
                                          "        if v is not None: ws.write(r, c, v)\n"
                                          "wb.save(sys.argv[1])\n";
    const std::string path = folder.Path(name);
    // A failed script gives an empty path, which callers treat like a missing module.
    return RunPython(script, {path}) == 0 ? path : std::string();
}

std::vector<STUCoordPOINTINFO> Read(const std::string& path, bool& ok) {
    SmtStandardCoordParser parser;
    ok = parser.SetFileDir(ZrStringToWString(path), 0);
    // When GetAllPoint fails the list stays empty, so a sheet without points shows as ok with no
    // points.
    std::vector<STUCoordPOINTINFO> points;
    parser.GetAllPoint(points);
    return points;
}

}  // namespace

TEST(SmtCoordSheet, FourColumnSheetSkipsTheHeader) {
    PlacementFolder folder;
    // The upper-case ending shows that the parser accepts .XLS as well.
    for (const char* name : {"c.xlsx", "c.XLS"}) {
        const std::string path =
            WriteCoordBook(folder, name, "[['Designator','X','Y','Rotation'],['R1',12.5,-3.25,90],['U2',1,2,'45.5']]");
        if (path.empty()) GTEST_SKIP() << "no workbook writer";
        bool ok = false;
        const std::vector<STUCoordPOINTINFO> points = Read(path, ok);
        ASSERT_TRUE(ok) << name;
        // Typed numbers reach the row test as texts with decimals, so U2 with the whole numbers 1
        // and 2 is still a point; the header's words are not.
        ASSERT_EQ(points.size(), 2u) << name;
        EXPECT_EQ(points[0].designator, "r1");
        EXPECT_DOUBLE_EQ(points[0].point.x, 12.5);
        EXPECT_DOUBLE_EQ(points[0].point.y, -3.25);
        EXPECT_DOUBLE_EQ(points[0].rotation, 90.0);
        EXPECT_DOUBLE_EQ(points[1].rotation, 45.5);
    }
}

TEST(SmtCoordSheet, LayoutsAndRows) {
    PlacementFolder folder;
    // In the second case R1 fixes the six-column layout. After that, R2 with blank cells reads as
    // 0, 0, 0, and R3 is read although its second column is filled, which would have failed as a
    // first row. In the last case both R1 rows stay, as designators need not be unique.
    const struct {
        const char* rows;
        std::vector<std::vector<double>> points;  // x, y, rotation
    } cases[] = {
        // Coordinates typed as texts without a decimal point.
        {"[['R1','12','3','0'],['R2','1','2','0']]", {}},
        // Six columns, the second empty: x, y, rotation from 3 to 5.
        {"[['R1',None,1.5,2.5,30,'x'],['R2',None,None,None,None,'y'],['R3','z',7.0,8.0,9,'w']]",
         {{1.5, 2.5, 30}, {0, 0, 0}, {7, 8, 9}}},
        // The second column filled: no row passes the test.
        {"[['R1','a',1.5,2.5,30,'x']]", {}},
        // Once the layout is known, an empty designator is no point.
        {"[['R1',1.5,2.5,0],[None,1.5,2.5,0],['R1',4.5,5.5,1]]", {{1.5, 2.5, 0}, {4.5, 5.5, 1}}},
    };
    for (const auto& c : cases) {
        const std::string path = WriteCoordBook(folder, "l.xlsx", c.rows);
        if (path.empty()) GTEST_SKIP() << "no openpyxl";
        bool ok = false;
        const std::vector<STUCoordPOINTINFO> points = Read(path, ok);
        // Reading succeeds even where no row gives a point.
        ASSERT_TRUE(ok) << c.rows;
        ASSERT_EQ(points.size(), c.points.size()) << c.rows;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].point.x, c.points[i][0]) << c.rows << " " << i;
            EXPECT_DOUBLE_EQ(points[i].point.y, c.points[i][1]) << c.rows << " " << i;
            EXPECT_DOUBLE_EQ(points[i].rotation, c.points[i][2]) << c.rows << " " << i;
        }
    }
}

TEST(SmtCoordSheet, RowAndColumnBoundsAndHugeNumbers) {
    PlacementFolder folder;
    // The designators start at R0, so the 500 rows kept of the 800 end with r499. Row 5 carries
    // the huge number.
    const std::string path = WriteCoordBook(
        folder, "big.xlsx", "[['R%d' % i, float(i), 1e300 if i == 5 else 2.0, 0] for i in range(800)]");
    if (path.empty()) GTEST_SKIP() << "no openpyxl";
    // This constructor reads the file at once, without a SetFileDir call.
    SmtStandardCoordParser parser(ZrStringToWString(path), 0);
    EXPECT_EQ(parser.GetCoordCount(), 500);
    std::vector<STUCoordPOINTINFO> points;
    ASSERT_TRUE(parser.GetAllPoint(points));
    EXPECT_EQ(points.back().designator, "r499");
    EXPECT_DOUBLE_EQ(points[5].point.y, 1e300);  // six decimals of any size, no cut
}

TEST(SmtCoordSheet, RefusalsLeaveTheCallersList) {
    PlacementFolder folder;
    // Two entries put in beforehand show whether a failing GetAllPoint touches the list.
    std::vector<STUCoordPOINTINFO> kept(2);
    SmtStandardCoordParser parser;
    EXPECT_FALSE(parser.SetFileDir(folder.Write("c.csv", "R1,1.0,2.0,0\n"), 0));
    EXPECT_FALSE(parser.SetFileDir(folder.Write("broken.xlsx", "not a workbook"), 0));
    EXPECT_FALSE(parser.GetAllPoint(kept));
    EXPECT_EQ(kept.size(), 2u);
    const std::string path = WriteCoordBook(folder, "one.xlsx", "[['R1',1.5,2.5,0]]");
    // The skip comes after the refusal checks, so those run even without Python.
    if (path.empty()) GTEST_SKIP() << "no openpyxl";
    EXPECT_FALSE(parser.SetFileDir(ZrStringToWString(path), 1));  // no second sheet
    // The same parser works again after three refused files.
    EXPECT_TRUE(parser.SetFileDir(ZrStringToWString(path), 0));
    EXPECT_EQ(parser.GetCoordCount(), 1);
    // A sheet with no coordinate row reads, but yields no points.
    const std::string none = WriteCoordBook(folder, "none.xlsx", "[['a','b','c','d']]");
    ASSERT_TRUE(parser.SetFileDir(ZrStringToWString(none), 0));
    // The point read from one.xlsx must be gone by now, or this call would succeed with it.
    EXPECT_FALSE(parser.GetAllPoint(kept));
    EXPECT_EQ(kept.size(), 2u);
}
