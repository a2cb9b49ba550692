// The component-type and standard-check items: the BOM found beside a
// headless input or through a fake audit window, the counts and mismatch
// records they make, and their audit-log lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditStandardsCheck.h"
#include "deskshell/audititems/ZrAuditTypesDevice.h"
#include "deskshell/audititems/tests/fake_audit_host.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/bom/BomStandardAnalysis.h"
#include "deskshell/bom/tests/bom_standard_fixture.h"
#include "deskshell/tools/tests/tools_fixture.h"

namespace {

// A job folder with "Gerber" and "BOM" beside each other.
struct JobFolders {
    // Declared ahead of the two paths because members are initialised in declaration order and
    // both paths are built from it.
    TempDir temp;
    std::string gerber = temp.Path("job/Gerber");
    std::string bom = temp.Path("job/BOM");
    // mkpath also creates missing parents, so the shared "job" folder comes into being with the
    // first call.
    JobFolders() {
        QDir().mkpath(QString::fromStdString(gerber));
        QDir().mkpath(QString::fromStdString(bom));
    }
    // The name parts.csv matters to the tests below: one expects it in the path handed to the
    // audit window, another deletes the file by that name.
    void WriteBom(const std::string& text) const { WriteAll(bom + "/parts.csv", text); }
};

// The quotes keep "R1,R2" in one cell despite the comma. R2 comes again in the last row with
// another value, and J1 has an empty one, so the four rows are not simply four part types: the
// counts expected on this board are one top, one bottom and one plug-in.
const char* const kDevicesBom = "Designator,Footprint,Value\n\"R1,R2\",0603,10k\nC1,0805,100n\nJ1,HDR10,\nR2,0603,1k\n";

TEST(ComponentTypesItem, HeadlessCountsFromTheBomBesideTheGerberFolder) {
    tools_fixture::DevicesBoard b;
    JobFolders job;
    job.WriteBom(kDevicesBom);
    ZrAuditContext context;
    // Only the step is set; with no audit host on the context the item takes its headless path.
    context.step = b.step();
    ZrAuditTypesDevice item(&context);
    item.SetFilePath(QString::fromStdString(job.gerber));
    item.Run();
    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.topCount, 1);  // one part type on each side, one plug-in type
    EXPECT_EQ(item.bottomCount, 1);
    // The total is the two sides' 1 + 1; the plug-in type is not part of it.
    EXPECT_EQ(item.allCount, 2);
    EXPECT_EQ(item.plugCount, 1);
    EXPECT_EQ(item.GetScore(), 0);
    // Headless the item sets no texts.
    EXPECT_TRUE(item.compareText.isEmpty());
    EXPECT_TRUE(item.messages.isEmpty());
    EXPECT_FALSE(item.resultValue.isValid());

    LogFolder log;
    const std::vector<std::string> lines = ItemLogLines(item, log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsv(lines[0]),
              (std::vector<std::string>{"", "top_past_num", "bot_past_num", "all_num", "plug_num", "time"}));
    const std::vector<std::string> cells = SplitCsv(lines[1]);
    ASSERT_EQ(cells.size(), 6u);
    // The time in the last cell varies from run to run and the first cell has no header name, so
    // only the four counts between them are compared.
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end() - 1),
              (std::vector<std::string>{"1", "1", "2", "1"}));
}

// Every case ends in state 1, so only the total tells whether the BOM was found: 2 if it was, 0 if
// not. In the last row a plain text replacement of "Gerber" by "BOM" would lead to MyBOMFiles/y,
// where a BOM does lie; the expected 0 shows that only a whole path component is exchanged.
TEST(ComponentTypesItem, WhereTheHeadlessRunLooksForTheBom) {
    TempDir temp;
    const struct {
        const char* input;
        const char* bomFolder;  // where the BOM is written, or none
        int all;
    } cases[] = {
        {"job/Gerber", nullptr, 0},       // no BOM: zeros
        {"job/Gerber", "job/Gerber", 0},  // a BOM in the input folder is not the one
        // No component named exactly "Gerber": the input folder itself.
        {"MyGerberFiles/x", "MyGerberFiles/x", 2},
        {"MyGerberFiles/y", "MyBOMFiles/y", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case gets its own root, case0 to case3, so a BOM written for one cannot be found by
        // another; the first two share the same relative input.
        const std::string root = temp.Path("case" + std::to_string(n++));
        const std::string input = root + "/" + c.input;
        QDir().mkpath(QString::fromStdString(input));
        // A null folder means that no BOM is written; it must not reach the string concatenation
        // below, which needs a real C string.
        if (c.bomFolder) {
            const std::string folder = root + "/" + c.bomFolder;
            QDir().mkpath(QString::fromStdString(folder));
            WriteAll(folder + "/bom.csv", kDevicesBom);
        }
        tools_fixture::DevicesBoard b;
        ZrAuditContext context;
        context.step = b.step();
        ZrAuditTypesDevice item(&context);
        item.SetFilePath(QString::fromStdString(input));
        item.Run();
        EXPECT_EQ(item.state, 1);
        EXPECT_EQ(item.allCount, c.all);
    }
}

// The BOM holds nothing but its header row and no step is set, so nonzero counts can only come
// from the host's answer.
TEST(ComponentTypesItem, UnderTheWindowItsDialogCounts) {
    JobFolders job;
    job.WriteBom("Designator,Footprint\n");
    for (const bool any : {true, false}) {
        FakeAuditHost host;
        host.bomPath = QString::fromStdString(job.bom);
        host.analyzed = any;
        if (any) host.counts = AuditComponentCounts{2, 1, 3};
        ZrAuditContext context;
        context.setAuditHost(&host);
        ZrAuditTypesDevice item(&context);
        item.Run();
        // The host names the folder, and the item passes on the full path of the file it finds
        // there. The analysis is asked for in both cases; only its outcome differs.
        EXPECT_EQ(host.calls, (QStringList{"GetBomFilePath",
                                           "AnalyzeComponents(" + QString::fromStdString(job.bom) + "/parts.csv)"}));
        EXPECT_EQ(item.state, 1);
        EXPECT_EQ(item.topCount, any ? 2 : 0);
        EXPECT_EQ(item.bottomCount, any ? 1 : 0);
        EXPECT_EQ(item.allCount, any ? 3 : 0);
        EXPECT_EQ(item.plugCount, any ? 3 : 0);
        EXPECT_EQ(item.compareText, any ? "Has" : "None");
        // One empty message, unlike the headless run, which leaves the list itself empty.
        EXPECT_EQ(item.messages, QStringList{QString()});
        EXPECT_FALSE(item.resultValue.isValid());
    }
}

using bom_standard_test::CsvLine;
using bom_standard_test::LoadPackageTable;
using bom_standard_test::PartBoard;
using bom_standard_test::Scratch;

// Both kinds of mismatch use this same text; its place in the message list tells them apart, size
// first and spacing second.
const QString kProblem = QStringLiteral("Your design package specifications are different ,please check the problem");

// A part board with a top silkscreen and the netlist loaded, the package
// table given, and the BOM rows written beside the Gerber folder.
struct StandardRun {
    Scratch scratch;
    PartBoard parts;
    ZrLayerref* silk = nullptr;
    JobFolders job;
    // Holds a pointer to the step of the board in parts; being declared last, it is destroyed
    // before that board.
    ZrAuditContext context;

    // The tests add their parts before calling this. Each row is a designator and a footprint, and
    // at() throws if one is absent. Without rows a BOM with only its header is still written.
    void Load(const std::vector<bom_standard_test::PackageLine>& packages,
              const std::vector<std::vector<std::string>>& rows) {
        LoadPackageTable(scratch, packages);
        silk = parts.board.AddLayer(L"gto", LAYER_SILK_SCREEN);
        context.step = parts.Load(scratch);
        std::string csv = CsvLine({"Comment", "Designator", "Footprint"});
        for (const auto& row : rows) csv += CsvLine({"1k", row.at(0), row.at(1)});
        job.WriteBom(csv);
    }
    // The lookups by operator[] insert empty entries for absent keys, so a test that expects no
    // results at all has to look at context.results directly.
    const std::vector<ResultBase*>& Filed(ZrAuditItem& item, const char* kind) {
        return context.results[item.GetName()]["gtl"][kind];
    }
};

TEST(StandardCheckItem, OnlySpacingMismatchesStayNormal) {
    StandardRun run;
    // Pads 0.5 x 0.5 fit the package; the gap of 0.39 mm is 22 % short of 0.5.
    run.parts.AddPart("C1", {20, 20}, 0.5, 0.5, 0.39);
    // The package leaves (1.5 - 0.5) / 2 = 0.5 for each pad's length, just what the part has, so
    // the gap alone differs.
    run.Load({{"0402", 1.5, 0.05, 0.5, 0.05, 0.5}}, {{"C1", "0402"}});
    ZrAuditStandardsCheck item(&run.context);
    item.SetFilePath(QString::fromStdString(run.job.gerber));
    item.Run();
    EXPECT_EQ(run.context.kinds[item.GetName()], (QStringList{"Size", "Spacing"}));
    // A spacing mismatch is filed and gets its message, yet does not raise the state.
    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.compareText, "normal");
    EXPECT_EQ(item.messages, (QStringList{QString(), kProblem}));
    EXPECT_EQ(item.GetScore(), 1);
    EXPECT_FALSE(item.resultValue.isValid());
    EXPECT_EQ(item.spacingCount, 1);
    EXPECT_EQ(item.sizeCount, 0);
    // 0.5 specified less 0.39 measured.
    EXPECT_NEAR(item.largestSpacingDeviation, 0.11, 1e-9);

    const std::vector<ResultBase*>& spacing = run.Filed(item, "Spacing");
    ASSERT_EQ(spacing.size(), 1u);
    // The record carries the measured gap, not the deviation.
    EXPECT_NEAR(spacing[0]->value, 0.39, 1e-9);
    EXPECT_EQ(spacing[0]->layers, (std::vector<ZrLayerref*>{run.parts.gtl, run.silk}));
    EXPECT_EQ(spacing[0]->tip,
              "Your design \"package inner spacing\" is different from the package 0402 0.39 specification inner "
              "spacing 0.50, please check the problem");
    EXPECT_TRUE(run.Filed(item, "Size").empty());

    LogFolder log;
    const std::vector<std::string> lines = ItemLogLines(item, log);
    // Header, record and one detail line for the single mismatch.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(SplitCsv(lines[0]).size(), 7u);
    // The record has exactly the header's cells: no program folder after
    // the time.
    const std::vector<std::string> cells = SplitCsv(lines[1]);
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[1], "1");
    EXPECT_EQ(cells[2], "0.110");
    EXPECT_EQ(cells[3], "0");
    EXPECT_EQ(lines[2], ",0402,0402,C1,0.500,0.390");
}

TEST(StandardCheckItem, ASizeMismatchWarns) {
    StandardRun run;
    // The package's pad length is (1.6 - 0.8) / 2 = 0.4: 0.57 is too long.
    run.parts.AddPart("R2", {30, 30}, 0.57, 0.8, 0.8);
    // The gap and the pads' other side both equal the package's 0.8, which leaves the length as
    // the only mismatch.
    run.Load({{"0603", 1.6, 0.05, 0.8, 0.05, 0.8}}, {{"R2", "0603"}});
    ZrAuditStandardsCheck item(&run.context);
    item.SetFilePath(QString::fromStdString(run.job.gerber));
    item.Run();
    EXPECT_EQ(item.state, 2);
    EXPECT_EQ(item.compareText, "error");
    EXPECT_EQ(item.messages, (QStringList{kProblem, QString()}));
    EXPECT_EQ(item.sizeCount, 1);
    EXPECT_EQ(item.spacingCount, 0);
    EXPECT_NEAR(item.smallestPadWidth, 0.57, 1e-9);
    EXPECT_NEAR(item.smallestPadHeight, 0.8, 1e-9);

    const std::vector<ResultBase*>& size = run.Filed(item, "Size");
    // One record for the part, not one for each pad.
    ASSERT_EQ(size.size(), 1u);
    // The box spans both pads: x 30 - 0.4 - 0.57 to 30 + 0.4 + 0.57.
    EXPECT_NEAR(size[0]->value, 0.8, 1e-9);  // the box's shorter side
    EXPECT_EQ(size[0]->tip,
              "Your design is 0603 package ,and the pad is 0.80*0.57 , which is different pad size of 0.4 * 0.8mm "
              "(length * width). Please check the problem");

    LogFolder log;
    const std::vector<std::string> lines = ItemLogLines(item, log);
    ASSERT_EQ(lines.size(), 3u);
    // The specified length and width come first, then the measured pad with its 0.8 side ahead of
    // the 0.57 one.
    EXPECT_EQ(lines[2], ",0603,0603,R2,0.400,0.800,0.800,0.570");
}

TEST(StandardCheckItem, WithoutBomNothingIsCompared) {
    StandardRun run;
    run.parts.AddPart("C1", {20, 20}, 0.5, 0.5, 0.39);
    run.Load({{"0402", 1.5, 0.05, 0.5, 0.05, 0.5}}, {});
    // Load has written a header-only BOM even for no rows; it is removed so that the folder holds
    // none.
    QFile::remove(QString::fromStdString(run.job.bom + "/parts.csv"));
    ZrAuditStandardsCheck item(&run.context);
    item.SetFilePath(QString::fromStdString(run.job.gerber));
    item.Run();
    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.compareText, "normal");
    EXPECT_EQ(item.messages, (QStringList{QString(), QString()}));
    EXPECT_TRUE(run.context.results.isEmpty());
    EXPECT_EQ(item.GetScore(), 1);

    LogFolder log;
    const std::vector<std::string> lines = ItemLogLines(item, log);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> cells = SplitCsv(lines[1]);
    ASSERT_EQ(cells.size(), 7u);
    // No pad was compared, so no finite size has taken the place of infinity in these two cells.
    EXPECT_EQ(cells[4], "inf");
    EXPECT_EQ(cells[5], "inf");
}

}  // namespace
