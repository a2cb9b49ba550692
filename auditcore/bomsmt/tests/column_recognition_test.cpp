// The column recognition after loading: the heading keywords, the content
// recognisers over the first rows and the quantity test against running
// item numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"

using namespace bom_sheet_test;

namespace {

// The code of the kind in each sheet column (-1 for none).
std::vector<int> KindsOf(const FileEditOperate& sheet, int width) {
    std::vector<int> kinds;
    for (int col = 0; col < width; ++col) {
        const std::string name = sheet.GetNameByCol(col);
        kinds.push_back(name.empty() ? -1 : sheet.GetCodeByName(name));
    }
    return kinds;
}

class ColumnRecognition : public ::testing::Test {
protected:
    void SetUp() override {
        SmtPackageTable table;
        SmtPackageSubComptype p0603, p0805;
        p0603.name = p0603.regex = "0603";
        p0805.name = p0805.regex = "0805";
        table["standard"].subTypes = {p0603, p0805};
        SmtPackageInfoParser::GetInstance()->SetPackageInfo(table);
    }
    void TearDown() override { SmtPackageInfoParser::GetInstance()->SetPackageInfo({}); }

    std::vector<int> Recognise(const Table& table) {
        FileEditOperate sheet;
        sheet.SetBomTitle(Catalogue());
        FillSheet(sheet, m_folder, table);
        return KindsOf(sheet, sheet.GetMaxColCount());
    }
    Folder m_folder;
};

TEST_F(ColumnRecognition, HeadingRows) {
    struct Case {
        const char* name;
        Table table;
        std::vector<int> kinds;
    } cases[] = {
        {"english", {{"Comment", "Designator", "Footprint", "LibRef", "Quantity"}, {"10k", "R1", "0603", "RES", "1"}},
         {0, 5, 3, -1, 4}},
        {"chinese", {{"序号", "名称", "规格型号", "封装", "位号", "数量"}, {"1", "电阻", "10k", "0603", "R1", "1"}},
         {10, 8, 0, 3, 5, 4}},
        {"型号 with 参数", {{"型号", "参数", "位号"}, {"RC0603", "10k", "R1"}}, {6, 0, 5}},
        {"型号 alone", {{"型号", "位号", "数量"}, {"10k", "R1", "1"}}, {0, 5, 4}},
        {"part number and p/n", {{"Part Number", "P/N", "Designator"}, {"10k", "RC0603", "R1"}}, {0, 6, 5}},
        {"manufacturer part #", {{"Manufacturer Part #", "Designator", "Qty", "Description"}, {"x", "R1", "1", "y"}},
         {6, 5, 4, 1}},
        {"two descriptions, two part numbers",
         {{"描述", "说明", "MPN", "Device", "Designator"}, {"a", "b", "c", "d", "R1"}}, {1, 2, 6, 7, 5}},
        {"comment beside value", {{"Comment", "Value", "RefDes"}, {"x", "10k", "R1"}}, {-1, 0, 5}},
        {"编号 beside 参考号", {{"编号", "参考号", "用量"}, {"1", "R1", "1"}}, {-1, 5, 4}},
        // 原件名称 takes the designator while it is free; Designator then finds it taken.
        {"原件名称", {{"原件名称", "Designator", "Qty", "名称"}, {"a", "R1", "1", "b"}}, {5, -1, 4, 8}},
        // The heading row below a title row: kinds found above it stay.
        {"counter across rows", {{"BOM", "", "Qty"}, {"Value", "Designator", "Quantity"}, {"10k", "R1", "1"}},
         {0, 5, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(Recognise(c.table), c.kinds) << c.name;
}

TEST_F(ColumnRecognition, ContentRows) {
    Table running;  // running item number in column 2, quantity in column 1
    Table swapped;  // the same with the two columns swapped
    const char* quantities[] = {"2", "1", "4", "10"};
    for (int i = 1; i <= 20; ++i) {
        const std::string designator = "R" + std::to_string(i);
        running.push_back({designator, quantities[i % 4], std::to_string(i)});
        swapped.push_back({designator, std::to_string(i), quantities[i % 4]});
    }
    struct Case {
        const char* name;
        Table table;
        std::vector<int> kinds;
    } cases[] = {
        {"values, designators, quantities", {{"100nF", "C1,C2", "2"}, {"10uF", "C3", "1"}, {"4.7k", "R1", "4"}},
         {0, 5, 4}},
        {"running number right", running, {5, 4, -1}},
        {"running number left", swapped, {5, -1, 4}},
        // The content pass reads no row beyond the item column; the column of
        // designators is found all the same.
        {"only item heading", {{"item", "first", "x"}, {"1", "100nF", "C1"}, {"2", "10k", "R1"}}, {10, -1, 5}},
        {"footprint becomes value", {{"C1", "0603"}, {"C2", "0805"}, {"R1", "0603"}}, {5, 0}},
        // A digit run beyond int is no quantity but breaks the run.
        {"long digit run", {{"R1", "99999999999999999999"}, {"R2", "2"}, {"R3", "5"}}, {5, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(Recognise(c.table), c.kinds) << c.name;
}

TEST_F(ColumnRecognition, QuantityTestTable) {
    FileEditOperate sheet;
    sheet.SetBomTitle(Catalogue());
    Table table;
    for (int i = 1; i <= 12; ++i) table.push_back({std::to_string(i), i % 3 ? "2" : "5", "x"});
    table.push_back({"", "", ""});
    FillSheet(sheet, m_folder, table);
    EXPECT_EQ(sheet.GetMatchColFromQuantityCol({}), -1);
    EXPECT_EQ(sheet.GetMatchColFromQuantityCol({2}), 2);  // one candidate is taken untested
    EXPECT_EQ(sheet.GetMatchColFromQuantityCol({2, 0}), -1);  // letters; 11 steps
    EXPECT_EQ(sheet.GetMatchColFromQuantityCol({0, 1}), 1);
    EXPECT_EQ(sheet.GetMatchColFromQuantityCol({7, 1}), 1);  // a column past the cells reads nothing
}

TEST_F(ColumnRecognition, RecognisersAndHeadingMatch) {
    struct Case {
        int code;
        const char* cell;
        bool hit;
    } cases[] = {
        {0, "100nF", true},  {0, "4.7k", true},     {0, "10 uH/5%", true}, {0, "1MΩ", true},   {0, "R1", false},
        {0, "", false},      {3, "SMD 0603", true}, {3, "X0603Y", false},  {4, " 12 ", true},  {4, "1,2", false},
        {5, "C12", true},    {5, " RN1 10k", true}, {5, "1C2", false},     {5, "ABCD1", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<BomTitleAnalysisBase> recogniser(FileEditOperate::GetBomAnalysisInstance(c.code, "kind"));
        ASSERT_TRUE(recogniser);
        EXPECT_EQ(recogniser->AnalysisCell(c.cell), c.hit) << c.code << " " << c.cell;
        std::string name;
        int count = -1;
        recogniser->GetAnalysisResult(name, count);
        EXPECT_EQ(name, "kind");
        EXPECT_EQ(count, c.hit ? 1 : 0);
    }
    for (int code : {1, 2, 6, 10, 100}) EXPECT_EQ(FileEditOperate::GetBomAnalysisInstance(code, "x"), nullptr);

    FileEditOperate sheet;
    sheet.SetBomTitle(Catalogue());
    int code = 99;
    EXPECT_FALSE(sheet.MatchColByHeadFeature("x", "", code));
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(sheet.MatchColByHeadFeature("QTY", "QTY", code));
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(sheet.MatchColByHeadFeature("comment 规格", "comment", code));
    EXPECT_TRUE(sheet.MatchColByHeadFeature("libref", "LibRef", code));
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(sheet.MatchColByHeadFeature("Manufacturer Part #", "Manufacturer Part #", code));
    EXPECT_EQ(code, 6);
}

// BOM sheets as common EDA tools export them (headings and cell forms made
// by hand): every column gets its kind.
TEST_F(ColumnRecognition, ExportsOfCommonEdaTools) {
    struct Case {
        const char* name;
        Table table;
        std::vector<int> kinds;
    } cases[] = {
        {"KiCad",
         {{"Reference", "Value", "Footprint", "Qty", "DNP"},
          {"C1,C2,C5", "100nF", "Capacitor_SMD:C_0603_1608Metric", "3", ""},
          {"R1-R3", "10k", "Resistor_SMD:R_0603_1608Metric", "3", ""},
          {"U1", "LM358", "Package_SO:SOIC-8_3.9x4.9mm_P1.27mm", "1", ""}},
         {5, 0, 3, 4, -1}},
        {"Altium",
         {{"Comment", "Description", "Designator", "Footprint", "LibRef", "Quantity"},
          {"100nF", "Capacitor", "C1, C2, C5", "C0603", "CAP", "3"},
          {"10k", "Resistor", "R1, R2, R3", "R0603", "RES", "3"}},
         {0, 1, 5, 3, -1, 4}},
        {"OrCAD",
         {{"Item", "Quantity", "Reference", "Part", "PCB Footprint"},
          {"1", "3", "C1 C2 C5", "100nF", "C0603"},
          {"2", "3", "R1 R2 R3", "10k", "R0603"}},
         {10, 4, 5, 0, 3}},
        {"PADS",
         {{"Item", "Qty", "Ref Des", "Part Type", "Description", "Manufacturer", "Manufacturer Part Number"},
          {"1", "3", "C1,C2,C5", "CAP-100N", "0603,100nF,50V,X7R,10%", "Samsung", "CL10B104KB8NNNC"}},
         {10, 4, 5, 0, 1, 9, 6}},
        {"8-layer board",
         {{"Item_no", "Part_class", "Part_no", "Rev", "Descript", "Partmfgr", "Mfgr_pt_no", "Qty", "Ref_des"},
          {"1", "CAP", "100-0402-470", "A", "0402,47PF,50V,C0G/NP0,5%", "Murata", "GRM1555C1H470JA01D", "2",
           "C12,C15"},
          {"2", "RES", "110-0402-103", "A", "0402,10K,1%,1/16W", "Yageo", "RC0402FR-0710KL", "4", "R3-R6"}},
         // Part_no is the maker's own stock number, no manufacturer part number.
         {10, 8, -1, -1, 1, 9, 6, 4, 5}},
        // Part numbers that look like designators at their start win the
        // content pass on the left; the column of lists is the designators'.
        {"unknown headings",
         {{"Line", "Stock code", "Maker number", "Count", "Where"},
          {"1", "RES-10K", "RC0402FR-0710KL", "4", "R1,R2,R5,R7"},
          {"2", "CAP-47P", "CL05C470JB5NNNC", "2", "C3 C4"},
          {"3", "RES-4K7", "RT0402BRD0747KL", "4", "R9-R12"},
          {"4", "CAP-100N", "CC0402KRX7R7BB104", "5", "C1,C2,C6-C8"}},
         {-1, 0, -1, 4, 5}},
        // A designator heading over lists keeps them, even beside part
        // numbers that read as single designators.
        {"part numbers like designators",
         {{"Part", "Designator", "Qty"}, {"LM358", "U1", "1"}, {"NE555", "U2", "1"}, {"TL431", "U3", "1"}},
         {0, 5, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(Recognise(c.table), c.kinds) << c.name;
}

int g_progressCalls[3];
void RecordProgress(int phase, int stage, double percent) {
    if (phase == 0 && stage == 1) {
        if (percent == 60.0) ++g_progressCalls[0];
        if (percent == 75.0) ++g_progressCalls[1];
        if (percent == 100.0) ++g_progressCalls[2];
    }
}

TEST_F(ColumnRecognition, ProgressAndEmptyCatalogue) {
    FileEditOperate sheet;
    sheet.SetRefreshProgress(RecordProgress);
    FillSheet(sheet, m_folder, {{"100nF", "C1"}});  // no catalogue: nothing assigned
    EXPECT_EQ(g_progressCalls[0], 1);
    EXPECT_EQ(g_progressCalls[1], 1);
    EXPECT_EQ(g_progressCalls[2], 0);
    sheet.SetBomTitle(Catalogue());
    FillSheet(sheet, m_folder, {{"100nF", "C1"}});
    EXPECT_EQ(g_progressCalls[2], 1);
    EXPECT_EQ(KindsOf(sheet, 2), (std::vector<int>{0, 5}));
}

}  // namespace
