// The BOM side of the standard analysis: the column vocabulary handed to
// the BOM reader, reading the parts of a BOM file, the package lookups of
// their footprints and the part that decides for a designator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "deskshell/bom/BomStandardAnalysis.h"
#include "deskshell/bom/tests/bom_standard_fixture.h"

using bom_standard_test::CsvLine;
using bom_standard_test::LoadPackageTable;
using bom_standard_test::PackageLine;
using bom_standard_test::Scratch;

TEST(BomStandardColumns, NamesAndCatalogue) {
    const struct {
        int code;
        const char* text;
    } names[] = {{0, "Value"},         {1, "Description 1"}, {2, "Description 2"}, {3, "Footprint"},
                 {4, "Quantity"},      {5, "Designator"},    {6, "Partnumber 1"},  {7, "Partnumber 2"},
                 {8, "Material Type"}, {9, "Manufacturer"},  {10, "Item"}};
    for (const auto& n : names) {
        EXPECT_EQ(BomStandardAnalysis::StandardColumnName(n.code, true), QString::fromLatin1(n.text)) << n.code;
        EXPECT_EQ(BomStandardAnalysis::StandardColumnName(n.code, false), QString::fromLatin1(n.text)) << n.code;
    }
    EXPECT_EQ(BomStandardAnalysis::StandardColumnName(100, false), QStringLiteral("BLANK"));
    EXPECT_TRUE(BomStandardAnalysis::StandardColumnName(100, true).isEmpty());
    for (int code : {-1, 11, 99, 101}) {
        EXPECT_TRUE(BomStandardAnalysis::StandardColumnName(code, false).isEmpty()) << code;
        EXPECT_TRUE(BomStandardAnalysis::StandardColumnName(code, true).isEmpty()) << code;
    }

    // The reader holds twelve unassigned entries in code order; filter 3
    // lists every entry but the one of code 100.
    BomStandardAnalysis analysis;
    EXPECT_EQ(analysis.step, nullptr);
    std::vector<STUCOLNAME> titles;
    analysis.bomReader->GetBomTitleData(titles, 3);
    ASSERT_EQ(titles.size(), 11u);
    for (int code = 0; code <= 10; ++code) {
        EXPECT_EQ(titles[code].code, code);
        EXPECT_EQ(titles[code].col, -1);
        EXPECT_EQ(titles[code].name, names[code].text);
        EXPECT_EQ(titles[code].exportName, names[code].text);
    }
    EXPECT_TRUE(analysis.bomReader->IsExcelTile("BLANK"));
    EXPECT_EQ(analysis.bomReader->GetCodeByName("BLANK"), 100);
}

TEST(BomStandardRead, PartsOfTheBom) {
    Scratch scratch;
    BomStandardAnalysis analysis;
    const std::string bom =
        scratch.Write("bom.csv", CsvLine({"Comment", "Designator", "Footprint"}) + CsvLine({"10k", "R1, R2", "0603"}) +
                                     CsvLine({"100n", "C1,,C2", "0402"}) + CsvLine({"1u", "\tC3 ,", "0805"}));
    ASSERT_TRUE(analysis.ReadBomParts(QString::fromStdString(bom)));
    ASSERT_EQ(analysis.bomParts.size(), 3);
    // Pieces are trimmed of blanks and tabs and empty pieces dropped.
    EXPECT_EQ(analysis.bomParts[0].designators, (QStringList{"R1", "R2"}));
    EXPECT_EQ(analysis.bomParts[1].designators, (QStringList{"C1", "C2"}));
    EXPECT_EQ(analysis.bomParts[2].designators, (QStringList{"C3"}));
    EXPECT_EQ(analysis.bomParts[0].footprint, "0603");
    EXPECT_EQ(analysis.bomParts[2].footprint, "0805");
    EXPECT_TRUE(analysis.bomParts[0].text.empty());
    EXPECT_FALSE(analysis.bomParts[0].flag);

    // A second read appends.
    ASSERT_TRUE(analysis.ReadBomParts(QString::fromStdString(bom)));
    EXPECT_EQ(analysis.bomParts.size(), 6);
}

TEST(BomStandardRead, TitleRowAloneAndUnreadableFiles) {
    Scratch scratch;
    {
        BomStandardAnalysis analysis;
        const std::string bom = scratch.Write("title.csv", CsvLine({"Designator", "Footprint", "Quantity"}));
        EXPECT_TRUE(analysis.ReadBomParts(QString::fromStdString(bom)));
        EXPECT_TRUE(analysis.bomParts.isEmpty());
        analysis.LoadPackageInfo();
        EXPECT_TRUE(analysis.packageInfos.isEmpty());
    }
    const struct {
        const char* name;
        std::string text;  // empty: the file is not written
    } cases[] = {
        {"no_footprint.csv", CsvLine({"Designator", "Quantity"}) + CsvLine({"R1", "1"})},
        {"no_designator.csv", CsvLine({"Comment", "Footprint"}) + CsvLine({"10k", "0603"})},
        {"missing.csv", ""},
        {"bom.txt", CsvLine({"Designator", "Footprint"}) + CsvLine({"R1", "0603"})},
        {"broken.xlsx", "not a workbook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.text.empty() ? scratch.Path(c.name) : scratch.Write(c.name, c.text);
        BomStandardAnalysis analysis;
        EXPECT_FALSE(analysis.ReadBomParts(QString::fromStdString(path)));
        EXPECT_TRUE(analysis.bomParts.isEmpty());
        // Without the BOM nothing is found for any designator.
        std::string footprint;
        SmtPackageSubComptype package;
        EXPECT_FALSE(analysis.FindPackageForDesignator("R1", footprint, package));
    }
}

// Footprints are looked up once each, byte-exactly, and stored under the
// BOM's own text; a failed lookup is kept as failed.
TEST(BomStandardRead, PackageLookups) {
    Scratch scratch;
    LoadPackageTable(scratch, {{"0603", 1.6, 0.1, 0.8, 0.1, 0.8}});
    BomStandardAnalysis analysis;
    for (const char* footprint : {"0603", "0603 ", "0603a", "0603", "SOIC8", "0603a"}) {
        BomPartInfo part;
        part.designators << "X";
        part.footprint = footprint;
        analysis.bomParts.push_back(part);
    }
    analysis.LoadPackageInfo();
    EXPECT_EQ(analysis.packageInfos.keys(), (QList<std::string>{"0603", "0603 ", "0603a"}));
    for (const SmtPackageSubComptype& p : analysis.packageInfos) {
        EXPECT_EQ(p.name, "0603");
        EXPECT_DOUBLE_EQ(p.pinspace, 0.8);
    }

    // A table that now knows every footprint with other values: nothing is
    // asked again, so the failed footprint stays absent and the stored
    // records keep their values.
    LoadPackageTable(scratch, {{"soic8", 5, 0, 4, 0, 1.27}, {"0603", 9, 0, 9, 0, 9}});
    BomPartInfo part;
    part.footprint = "0805";
    analysis.bomParts.push_back(part);
    analysis.LoadPackageInfo();
    EXPECT_FALSE(analysis.packageInfos.contains("SOIC8"));
    EXPECT_FALSE(analysis.packageInfos.contains("0805"));
    EXPECT_DOUBLE_EQ(analysis.packageInfos.value("0603").pinspace, 0.8);

    // A new analysis asks the new table.
    BomStandardAnalysis fresh;
    fresh.bomParts = analysis.bomParts;
    fresh.LoadPackageInfo();
    EXPECT_TRUE(fresh.packageInfos.contains("SOIC8"));
    EXPECT_DOUBLE_EQ(fresh.packageInfos.value("0603").pinspace, 9);
}

// The first BOM part that lists a designator decides, also when its
// footprint has no package and a later part's has.
TEST(BomStandardRead, FirstPartDecides) {
    Scratch scratch;
    LoadPackageTable(scratch, {{"0402", 1.0, 0.05, 0.5, 0.05, 0.5}, {"0603", 1.6, 0.05, 0.8, 0.05, 0.8}});
    BomStandardAnalysis analysis;
    // Rows 2 to 8 of the sheet.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"C5, C6", "CUSTOM1"}, {"R1", "0603"}, {"r2", "0603"}, {"C7", "0402"},
        {"R2", "0402"},        {"C5", "0402"}, {"R1", "0402"},
    };
    std::string csv = CsvLine({"Designator", "Footprint", "Value"});
    for (const auto& row : rows) csv += CsvLine({row.first, row.second, "1k"});
    ASSERT_TRUE(analysis.ReadBomParts(QString::fromStdString(scratch.Write("bom.csv", csv))));
    analysis.LoadPackageInfo();

    // C5 and C6: row 2's footprint is unknown; R1: row 3, not row 8; "r2"
    // is another designator than R2; C8 is in no row.
    const struct {
        const char* designator;
        bool found;
        const char* footprint;
    } cases[] = {
        {"C5", false, ""},    {"C6", false, ""},    {"R1", true, "0603"}, {"R2", true, "0402"},
        {"r2", true, "0603"}, {"C7", true, "0402"}, {"C8", false, ""},    {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.designator);
        std::string footprint = "unchanged";
        SmtPackageSubComptype package;
        EXPECT_EQ(analysis.FindPackageForDesignator(c.designator, footprint, package), c.found);
        if (!c.found) continue;
        EXPECT_EQ(footprint, c.footprint);
        EXPECT_EQ(package.name, c.footprint);
    }
}
