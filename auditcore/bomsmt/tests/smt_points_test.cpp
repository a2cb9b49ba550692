/*
 * Checks how SmtInquire turns the coordinate cells of a placement file into points in millimetres.
 * Each file test writes small CSV text through a PlacementFolder, loads it by constructor or
 * SetFileDir, and asks for points by designator and pair index. An inquire object carries its unit
 * code and rotation from one file to the next, so the order of loads and queries inside a test is
 * part of what it checks. Reordering them changes the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtInquire.h"
#include "auditcore/bomsmt/tests/placement_fixtures.h"

using placement_test::PlacementFolder;

namespace {

// A CSV placement file "Designator,X,Y,Layer" of the rows given.
std::string PointsCsv(const std::vector<std::vector<std::string>>& rows) {
    // Cells go in unquoted and each row must hold at least four, since row[0] to row[3] are read
    // unchecked. A comma inside a cell would shift the columns after it.
    std::string text = "Designator,X,Y,Layer\n";
    for (const auto& row : rows) text += row[0] + "," + row[1] + "," + row[2] + "," + row[3] + "\n";
    return text;
}

// n components spread over a width x height box, without unit suffixes.
std::string SpreadCsv(int n, double width, double height) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < n; ++i) {
        // t runs from 0 to 1, so the last component sits at the far corner: with n = 100 and an 80
        // x 60 box, U99 is at (80, 60). The n > 1 test avoids dividing by zero for a single
        // component.
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        rows.push_back({"U" + std::to_string(i), std::to_string(t * width), std::to_string(t * height), "t"});
    }
    return PointsCsv(rows);
}

}  // namespace

TEST(SmtInquirePoints, UnitFactors) {
    const struct {
        int unit;
        double factor;
    } cases[] = {{0, 0.0254}, {1, 25.4}, {2, 1.0}, {3, 0.001}, {4, 0.0}, {-1, 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(SmtInquire::GetUnitFactor(c.unit), c.factor) << c.unit;
}

TEST(SmtInquirePoints, ValueSuffixesDecideTheUnitOnce) {
    PlacementFolder folder;
    const std::wstring path = folder.Write("v.csv", PointsCsv({{"R1", "12.5mm", "1mm", "t"},
                                                               {"R2", "500mil", "100mil", "t"},
                                                               {"R3", "1.2.3", "0", "t"},
                                                               {"R4", "+1", "0", "t"},
                                                               {"R5", " 1", "0", "t"},
                                                               {"R6", "a1", "0", "t"},
                                                               {"R7", "1", "", "t"}}));
    // R1 must be asked first: its "mm" fixes the unit for this object, so the later "500mil" comes
    // back as a plain 500.
    SmtInquire mm(path);
    AcGePoint2d p;
    ASSERT_TRUE(mm.GetInquirePoint("R1", 0, p));
    EXPECT_DOUBLE_EQ(p.x, 12.5);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    EXPECT_EQ(mm.UnitCode(), 2);
    ASSERT_TRUE(mm.GetInquirePoint("r2", 0, p));  // the first value decided: millimetres
    EXPECT_DOUBLE_EQ(p.x, 500.0);
    ASSERT_TRUE(mm.GetInquirePoint("R3", 0, p));
    EXPECT_DOUBLE_EQ(p.x, 1.2);
    // A plus sign, a leading blank or a letter makes a value unreadable. R7 has a good X but an
    // empty Y, and one bad coordinate refuses the whole point.
    for (const char* unreadable : {"R4", "R5", "R6", "R7"}) EXPECT_FALSE(mm.GetInquirePoint(unreadable, 0, p)) << unreadable;
    EXPECT_FALSE(mm.GetInquirePoint("R99", 0, p));
    for (const int pair : {-1, 3}) EXPECT_FALSE(mm.GetInquirePoint("R1", pair, p));

    // The same file in a new object, asked in the other order: R2 settles on mils, giving 500 *
    // 0.0254 = 12.7, and the "mm" of R1 is then ignored.
    SmtInquire mil(path);
    ASSERT_TRUE(mil.GetInquirePoint("R2", 0, p));
    EXPECT_NEAR(p.x, 12.7, 1e-12);
    EXPECT_EQ(mil.UnitCode(), 0);
    ASSERT_TRUE(mil.GetInquirePoint("R1", 0, p));
    EXPECT_NEAR(p.x, 12.5 * 0.0254, 1e-12);
}

TEST(SmtInquirePoints, UnitGuessedFromTheSpread) {
    PlacementFolder folder;
    SmtInquire inquire;
    AcGePoint2d p;
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("mil.csv", SpreadCsv(100, 3000, 2000))));
    EXPECT_EQ(inquire.GuessUnit(0), 0);
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("mm.csv", SpreadCsv(100, 80, 60))));
    ASSERT_TRUE(inquire.GetInquirePoint("U99", 0, p));
    EXPECT_EQ(inquire.UnitCode(), 2);
    EXPECT_NEAR(p.x, 80.0, 1e-9);
    // Mils again, then two components keep the unit the previous file left.
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("mil2.csv", SpreadCsv(100, 3000, 2000))));
    ASSERT_TRUE(inquire.GetInquirePoint("U99", 0, p));
    EXPECT_NEAR(p.x, 3000 * 0.0254, 1e-9);
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("two.csv", SpreadCsv(2, 80, 60))));
    EXPECT_EQ(inquire.GuessUnit(0), -1);
    // The code is still 0 from the mil file, so 80 becomes 80 * 0.0254 = 2.032 rather than 80.
    ASSERT_TRUE(inquire.GetInquirePoint("U1", 0, p));
    EXPECT_NEAR(p.x, 80 * 0.0254, 1e-9);
    // A spread that fits no unit leaves the code as it was.
    SmtInquire fresh;
    ASSERT_TRUE(fresh.SetFileDir(folder.Write("tiny.csv", SpreadCsv(5, 1e6, 1e6))));
    EXPECT_EQ(fresh.GuessUnit(0), 2);
}

TEST(SmtInquirePoints, AllPointsBySide) {
    PlacementFolder folder;
    SmtInquire inquire(folder.Write("sides.csv", PointsCsv({{"R2", "1mm", "2mm", "b"},
                                                            {"R1", "3mm", "4mm", "t"},
                                                            {"R3", "x", "4mm", "b"},
                                                            {"R4", "5mm", "6mm", "bottom"}})));
    // Starts with three entries so that the size of 2 below shows the call replaces the old
    // contents.
    std::vector<STUACGEPOINTINFO> points(3);
    ASSERT_TRUE(inquire.GetAllPoint(0, "bottom", points));
    ASSERT_EQ(points.size(), 2u);  // R3 does not read
    EXPECT_EQ(points[0].designator, "r2");
    EXPECT_EQ(points[1].designator, "r4");
    EXPECT_EQ(points[1].layer, "bottom");
    EXPECT_DOUBLE_EQ(points[1].point.x, 5.0);
    ASSERT_TRUE(inquire.GetAllPoint(0, "", points));
    EXPECT_EQ(points.size(), 3u);
    // The result follows the lower-case designators, not the file, where R2 comes first.
    EXPECT_EQ(points[0].designator, "r1");
    ASSERT_TRUE(inquire.GetAllPoint(0, "left", points));
    EXPECT_TRUE(points.empty());
    // The pair index matters only for a component that passes the side filter, hence false here
    // and true for "left".
    EXPECT_FALSE(inquire.GetAllPoint(3, "", points));
    EXPECT_TRUE(inquire.GetAllPoint(3, "left", points));  // nothing passes the filter
}

TEST(SmtInquirePoints, RotationThenOffset) {
    PlacementFolder folder;
    SmtInquire inquire(folder.Write("rot.csv", PointsCsv({{"R1", "20mm", "0mm", "t"}})));
    inquire.SetRotateParameter(AcGePoint2d(10, 0), M_PI / 2);
    inquire.SetOffset(1, 1);
    STUACGEPOINTINFO info;
    ASSERT_TRUE(inquire.GetInquirePoint("R1", 0, info));
    // The quarter turn about (10, 0) takes (20, 0) to (10, 10), and the offset then gives (11,
    // 11). Offsetting first would give (9, 11), so x tells the order apart.
    EXPECT_NEAR(info.point.x, 11.0, 1e-9);
    EXPECT_NEAR(info.point.y, 11.0, 1e-9);
    EXPECT_EQ(info.designator, "R1");
    EXPECT_EQ(info.layer, "top");
    // A zero angle leaves the rotation as it was; a new file drops the offset.
    inquire.SetRotateParameter(AcGePoint2d(0, 0), 1e-9);
    ASSERT_TRUE(inquire.SetFileDir(folder.Write("rot2.csv", PointsCsv({{"R1", "20mm", "0mm", "t"}}))));
    AcGePoint2d p;
    ASSERT_TRUE(inquire.GetInquirePoint("r1", 0, p));
    // (10, 10) is the first rotation alone: the offset is gone, and the near-zero angle did not
    // replace the quarter turn, which would have left (20, 0).
    EXPECT_NEAR(p.x, 10.0, 1e-9);
    EXPECT_NEAR(p.y, 10.0, 1e-9);
    // A full turn is the identity.
    SmtInquire turn(folder.Write("rot3.csv", PointsCsv({{"R1", "20mm", "0mm", "t"}})));
    turn.SetRotateParameter(AcGePoint2d(10, 0), 2 * M_PI);
    ASSERT_TRUE(turn.GetInquirePoint("r1", 0, p));
    EXPECT_NEAR(p.x, 20.0, 1e-9);
}

TEST(SmtInquirePoints, ReferenceAndPadPairs) {
    PlacementFolder folder;
    SmtInquire inquire(folder.Write("pairs.csv", "Designator,Mid X,Mid Y,Ref X,Ref Y,Pad X,Pad Y\nR1,1mm,2,3,4,5,6\n"));
    AcGePoint2d p;
    for (int pair = 0; pair < 3; ++pair) {
        ASSERT_TRUE(inquire.GetInquirePoint("R1", pair, p)) << pair;
        // Pairs 0, 1 and 2 are the Mid, Ref and Pad columns, so pair 2 expects (5, 6). Only the
        // first cell has a suffix, and the bare values after it are read as millimetres too.
        EXPECT_DOUBLE_EQ(p.x, 1.0 + 2 * pair);
        EXPECT_DOUBLE_EQ(p.y, 2.0 + 2 * pair);
    }
    double x = 0, y = 0;
    // Doors() is keyed by the lower-case designator, so at("R1") would throw if the map is a
    // standard one.
    ASSERT_TRUE(SmtInquire::GetPairValues(inquire.Doors().at("r1"), 1, x, y));
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_FALSE(SmtInquire::GetPairValues(inquire.Doors().at("r1"), 5, x, y));
}
