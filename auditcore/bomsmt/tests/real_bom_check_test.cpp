// A real BOM: the parts of a public placement file grouped by comment and
// footprint into rows of designators, value, footprint and count, saved as
// a code page 936 CSV with English headings and as an ".xlsx" workbook with
// Chinese headings. The columns must be recognised and the BOM checks clean
// but for what the file itself holds; then faults are injected into chosen
// rows and exactly those rows carry the flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "auditcore/bomsmt/BomCsv.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"
#include "platform/CodePage936.h"
#include "platform/testsupport/TestWorkbooks.h"

using namespace bom_sheet_test;

namespace {

// One grouped row: designators, value (comment), footprint, count, and the
// description and part-number columns the faults are written into.
struct GroupedPart {
    std::vector<std::string> designators;
    std::string comment;
    std::string footprint;
    std::string description;
    std::string partNumber;
    int quantity = 0;
};

std::vector<GroupedPart> GroupPlacementFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the heading line
    std::map<std::pair<std::string, std::string>, GroupedPart> groups;
    std::vector<std::pair<std::string, std::string>> order;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> cells = SplitCsvLine(line);
        // Parts without a comment (mounting holes, keys) are no BOM items.
        if (cells.size() < 11 || cells[0].empty() || cells[10].empty()) continue;
        const auto key = std::make_pair(cells[10], cells[1]);
        if (!groups.count(key)) order.push_back(key);
        GroupedPart& part = groups[key];
        part.comment = cells[10];
        part.footprint = cells[1];
        part.designators.push_back(cells[0]);
        ++part.quantity;
    }
    std::vector<GroupedPart> parts;
    for (const auto& key : order) parts.push_back(groups[key]);
    return parts;
}

std::string JoinDesignators(const std::vector<std::string>& designators) {
    std::string text;
    for (const std::string& d : designators) text += (text.empty() ? "" : ",") + d;
    return text;
}

Table BomTable(const std::vector<GroupedPart>& parts, const std::vector<std::string>& headings) {
    Table table = {headings};
    for (const GroupedPart& part : parts) {
        table.push_back({JoinDesignators(part.designators), part.comment, part.footprint,
                         std::to_string(part.quantity), part.description, part.partNumber});
    }
    return table;
}

std::string CsvText(const Table& table) {
    std::string text;
    for (const auto& row : table) {
        for (size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + QuoteCsvField(row[i]);
        text += "\r\n";
    }
    return text;
}

// Writes the table to an ".xlsx" through openpyxl; false without it.
bool WriteXlsx(const Table& table, const Folder& folder, const std::string& path) {
    if (!platform::testing::PythonHasModule("openpyxl")) return false;
    const std::string cells = folder.Path("cells.txt");
    std::string text;
    for (const auto& row : table) {
        for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
        text += "\n";
    }
    WriteBytes(cells, text);
    const char* script = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for r, line in enumerate(open(sys.argv[1], encoding='utf-8').read().splitlines()):
    for c, v in enumerate(line.split('\t')):
        if v:
            ws.cell(row=r + 1, column=c + 1, value=v)
wb.save(sys.argv[2])
)PY";
    return platform::testing::RunPython(script, {cells, path}) == 0;
}

SmtPackageTable ChipPackages() {
    SmtPackageTable table;
    for (const char* size : {"0402", "0603", "0805", "1206", "1210"}) {
        SmtPackageSubComptype package;
        package.name = package.regex = size;
        table["standard"].subTypes.push_back(package);
    }
    return table;
}

class RealBomCheck : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path file =
            fs::path(PELLORA_TESTDATA_DIR) / "gerbv/example/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv";
        if (!fs::exists(file)) GTEST_SKIP() << "no test data at " << file;
        m_parts = GroupPlacementFile(file);
        ASSERT_GT(m_parts.size(), 20u);
        SmtPackageInfoParser::GetInstance()->SetPackageInfo(ChipPackages());
    }
    void TearDown() override { SmtPackageInfoParser::GetInstance()->SetPackageInfo({}); }

    // Loads the file, checks the recognised columns and runs the check with
    // every item on; the table rows (heading row 0) with findings.
    std::map<int, int> Check(const std::string& path) {
        FileEditOperate sheet;
        sheet.SetBomTitle(Catalogue());
        EXPECT_EQ(Load(sheet, path), 0);
        EXPECT_EQ(sheet.GetColByCode(5), 0);
        EXPECT_EQ(sheet.GetColByCode(0), 1);
        EXPECT_EQ(sheet.GetColByCode(3), 2);
        EXPECT_EQ(sheet.GetColByCode(4), 3);
        for (int item = 0; item <= 4; ++item) sheet.UpdateCheckItem(item, 1);
        sheet.CheckBomData(-1);
        std::map<int, int> findings;
        for (int row = 1; row < sheet.GetCurBomSize(); ++row) {
            STUBOMCHECKRESULT result;
            sheet.GetRowResult(row, result);
            if (result.flags != 0x1) findings[row] = result.flags;
        }
        return findings;
    }

    // Injects the four faults; the table rows that must carry each flag.
    std::map<int, std::set<int>> InjectFaults() {
        auto find = [&](char prefix, size_t skip) {
            for (size_t i = 0; i < m_parts.size(); ++i) {
                if (m_parts[i].designators[0][0] == prefix && m_parts[i].designators.size() > 1 && skip-- == 0) return i;
            }
            ADD_FAILURE() << "no row of " << prefix;
            return size_t(0);
        };
        const size_t repeated = find('R', 0), other = find('R', 1), wrong = find('R', 2);
        const size_t capacitor = find('C', 0), unknown = find('C', 1);
        m_parts[repeated].designators.push_back(m_parts[other].designators.back());
        ++m_parts[repeated].quantity;
        ++m_parts[wrong].quantity;
        m_parts[capacitor].description = "CAP 47uF";
        m_parts[unknown].partNumber = "QWXZKJPL";
        auto row = [](size_t index) { return static_cast<int>(index) + 1; };
        return {{0x40, {row(repeated), row(other)}}, {0x20, {row(wrong)}}, {0x8, {row(capacitor)}},
                {0x2, {row(unknown)}}};
    }

    // What the file itself holds: U200 is placed twice (once with the
    // placeholder comment "Comment"), and two parts whose comments read as
    // passives ("C1" on XP104, a relay "REL-..." on RL100) have no value.
    std::map<int, std::set<int>> KnownFindings() const {
        std::map<int, std::set<int>> known;
        for (size_t i = 0; i < m_parts.size(); ++i) {
            const std::string& first = m_parts[i].designators[0];
            if (first == "U200") known[0x40].insert(static_cast<int>(i) + 1);
            if (first == "XP104" || first == "RL100") known[0x80].insert(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(known[0x40].size(), 2u);
        EXPECT_EQ(known[0x80].size(), 2u);
        return known;
    }

    static std::map<int, std::set<int>> Merged(std::map<int, std::set<int>> a, const std::map<int, std::set<int>>& b) {
        for (const auto& [flag, rows] : b) a[flag].insert(rows.begin(), rows.end());
        return a;
    }

    static void ExpectExactly(const std::map<int, int>& findings, const std::map<int, std::set<int>>& expected) {
        std::set<int> flagged;
        for (const auto& [flag, rows] : expected) {
            for (int row : rows) {
                EXPECT_TRUE(findings.count(row) && (findings.at(row) & flag)) << "row " << row << " flag " << flag;
                flagged.insert(row);
            }
        }
        for (const auto& [row, flags] : findings) EXPECT_TRUE(flagged.count(row)) << "row " << row << " " << flags;
    }

    std::vector<GroupedPart> m_parts;
    Folder m_folder;
};

const std::vector<std::string> kEnglish = {"Designator", "Comment", "Footprint", "Quantity", "Description",
                                           "Part Number"};
const std::vector<std::string> kChinese = {"位号", "规格型号", "封装", "数量", "描述", "物料编号"};

TEST_F(RealBomCheck, CsvWithEnglishHeadings) {
    const std::string path = m_folder.Path("bom.csv");
    WriteBytes(path, platform::Utf8ToCp936(CsvText(BomTable(m_parts, kEnglish))));
    ExpectExactly(Check(path), KnownFindings());
    const auto expected = Merged(InjectFaults(), KnownFindings());
    WriteBytes(path, platform::Utf8ToCp936(CsvText(BomTable(m_parts, kEnglish))));
    ExpectExactly(Check(path), expected);
}

TEST_F(RealBomCheck, WorkbookWithChineseHeadings) {
    const std::string path = m_folder.Path("bom.xlsx");
    if (!WriteXlsx(BomTable(m_parts, kChinese), m_folder, path)) GTEST_SKIP() << "no openpyxl";
    ExpectExactly(Check(path), KnownFindings());
    const auto expected = Merged(InjectFaults(), KnownFindings());
    ASSERT_TRUE(WriteXlsx(BomTable(m_parts, kChinese), m_folder, path));
    ExpectExactly(Check(path), expected);
}

}  // namespace
