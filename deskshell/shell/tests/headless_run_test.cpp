/*
 * Drives headless board runs from generated fixtures and checks the return code, the imported job,
 * the number of items run and the audit log. A test first builds its inputs through RunFolders,
 * then constructs a ZrHeadlessRun from job name, input, rule file and extraction root, and calls
 * Run before it reads the workspace or the counters. A result of zero or more means the run went
 * through; -2 stands for an input without board data and -3 for an unusable rule file. The last
 * test goes through the BoardKitManage facade, which is given only the job name and the input.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "platform/testsupport/TestArchives.h"
#include "shell_test_support.h"

namespace {

// Coordinates are millimetres with six decimals, so X1000000 is 1 mm. A 0.15 mm track runs from
// (1, 1) over (9, 1) to (9, 4), and D03 flashes a 1 mm round pad at (1, 5).
const char kTopCopper[] =
    "G04 top copper*\n%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.150000*%\n%ADD11C,1.000000*%\n"
    "D10*\nX1000000Y1000000D02*\nX9000000Y1000000D01*\nX9000000Y4000000D01*\n"
    "D11*\nX1000000Y5000000D03*\nM02*\n";
// A closed 10 mm square around the copper: the last draw returns to (0, 0), where the D02 move
// started.
const char kOutline[] =
    "G04 outline*\n%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nX0Y0D02*\n"
    "X10000000Y0D01*\nX10000000Y10000000D01*\nX0Y10000000D01*\nX0Y0D01*\nM02*\n";
const char kNetlist[] =
    "P  JOB   fixture\nP  UNITS CUST 1\nP  DIM   N\n"
    "317NET1        VIA        D0150PA00X+0003937Y+0019685X0394Y0000R000S0\n999\n";

// Declares one step and one layer, so the imported job is expected to have exactly one layer.
const char kMatrix[] =
    "STEP {\n COL=1\n NAME=PCB\n}\n"
    "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=TOP\n POLARITY=POSITIVE\n}\n";

// The entries become the elements of a JSON array. An empty string therefore gives an empty array,
// which is still a valid rule file with nothing switched on.
QString RuleText(const QString& entries)
{
    return QStringLiteral("{\"ZiviDuzor\": {\"1oz\": [%1]}}").arg(entries);
}

// The same key stands in two array elements, which one JSON object could not hold side by side.
// Both are switched on, hence the two items and two log lines that the tests expect.
const QString kTwoWidthRules = RuleText(QStringLiteral(
    "{\"MinLineWidth\": {\"action\": 1, \"gen\": 0.2032, \"low\": 0.099, \"up\": 0.127}},"
    "{\"MinLineWidth\": {\"action\": 1, \"gen\": 0.2032, \"low\": 0.099, \"up\": 0.127}}"));

// A run's folders: the input, the extraction root, the rule file and the
// program folder of the audit log.
struct RunFolders {
    // Deleted with the struct. Tests declare their RunFolders before their runs, so a run is
    // destroyed while its input and extraction root still exist.
    QTemporaryDir temp;
    LogFolder log;
    QString Path(const QString& rel) const { return temp.path() + QLatin1Char('/') + rel; }
    // The file name is fixed, so a second call on the same RunFolders replaces the earlier rules,
    // also for a run that was given the path but has not started.
    QString Rules(const QString& text) const
    {
        WriteBytes(Path(QStringLiteral("sys.json")), text.toUtf8());
        return Path(QStringLiteral("sys.json"));
    }
    // Gives the path only; no folder is created here.
    QString ExtractRoot() const { return Path(QStringLiteral("tgzWorkDir")); }
    // Writes the copper and outline files, plus the netlist on request. Passing false does not
    // remove a netlist that an earlier call on the same RunFolders wrote.
    QString GerberFolder(bool withNetlist) const
    {
        WriteBytes(Path(QStringLiteral("gerber/board.GTL")), kTopCopper);
        WriteBytes(Path(QStringLiteral("gerber/board.GKO")), kOutline);
        if (withNetlist) WriteBytes(Path(QStringLiteral("gerber/NET.IPC")), kNetlist);
        return Path(QStringLiteral("gerber"));
    }
    // Packs a minimal ODB++ job: a one inch square profile, and a top layer with one pad at (0.5,
    // 0.5) and one line from (0, 0) to (1, 0). The job inside is called fixture, unlike the names
    // the runs are given, so a test can tell which name the imported job took.
    QString OdbArchive() const
    {
        using platform::testsupport::ArchiveItem;
        const std::vector<ArchiveItem> items = {
            {"fixture/matrix/matrix", kMatrix, ""},
            {"fixture/misc/info", "JOB_NAME=fixture\nUNITS=INCH\n", ""},
            {"fixture/steps/pcb/profile", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n", ""},
            {"fixture/steps/pcb/layers/top/features", "$0 r10\nP 0.5 0.5 0 P 0 0\nL 0 0 1 0 0 P 0\n", ""},
        };
        const QString archive = Path(QStringLiteral("fixture.tgz"));
        platform::testsupport::WriteArchive(archive.toStdString(), platform::testsupport::ArchiveKind::TarGz, items);
        return archive;
    }
    // The audit-log lines of today whose first cell is `input`.
    int LogLines(const QString& input) const
    {
        const QString day = QString::fromStdString(log.source.dir) + QStringLiteral("/AuditLog/") +
                            QString::fromStdString(auditlog::DateFolderName(log.source.date));
        int n = 0;
        // A day folder that does not exist yields no files, so the count is 0, which tests of runs
        // without items rely on.
        for (QDirIterator it(day, {QStringLiteral("*.csv")}, QDir::Files); it.hasNext();) {
            // Splitting also gives an empty piece after a final newline; front() needs SplitCsv to
            // return at least one cell for it.
            for (const QByteArray& line : ReadBytes(it.next()).split('\n'))
                if (SplitCsv(line.toStdString()).front() == input.toStdString()) ++n;
        }
        return n;
    }
};

// Joins the names so that a failed comparison shows what was left behind. The result is empty for
// a folder without subfolders and also for a folder that does not exist.
QString SubfoldersOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(QLatin1Char(','));
}

}  // namespace

TEST(HeadlessRun, OdbArchiveIsImportedIntoAFolderOfTheRunThatIsGoneAfterwards)
{
    RunFolders f;
    const QString archive = f.OdbArchive();
    ZrHeadlessRun run(QStringLiteral("job-odb"), archive, f.Rules(kTwoWidthRules), f.ExtractRoot());
    EXPECT_GE(run.Run(), 0);
    ZrJob* job = run.Workspace()->GetCurJob();
    ASSERT_NE(job, nullptr);
    // The name comes from the constructor argument, not from the JOB_NAME in the archive.
    EXPECT_STREQ(job->GetJobName(), L"job-odb");
    ASSERT_NE(job->GetWorkStep(), nullptr);
    EXPECT_EQ(job->GetLayers().size(), 1u);
    // This check gives the next one its weight: an empty extraction path would also count as not
    // existing.
    EXPECT_TRUE(run.ExtractFolder().startsWith(f.ExtractRoot()));
    EXPECT_FALSE(QFileInfo::exists(run.ExtractFolder()));
    EXPECT_EQ(SubfoldersOf(f.ExtractRoot()), QString());
    EXPECT_EQ(run.ItemsRun(), 2);
    EXPECT_EQ(f.LogLines(archive), 2);
    EXPECT_TRUE(run.NetlistPath().isEmpty());
}

TEST(HeadlessRun, NetlistIsLoadedOnlyFromInsideAnInputFolder)
{
    RunFolders f;
    const QString rules = f.Rules(kTwoWidthRules);
    const QString folder = f.GerberFolder(true);
    {
        // The block ends this run before the single-file run starts on the same folder and rule
        // file.
        ZrHeadlessRun run(QStringLiteral("job-folder"), folder, rules, f.ExtractRoot());
        EXPECT_GE(run.Run(), 0);
        ASSERT_NE(run.Workspace()->GetCurJob(), nullptr);
        EXPECT_STREQ(run.Workspace()->GetCurJob()->GetJobName(), L"job-folder");
        EXPECT_EQ(run.NetlistPath(), folder + QStringLiteral("/NET.IPC"));
        ZrStep* step = run.Workspace()->GetCurJob()->GetWorkStep();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->GetIpcFliePath(), (folder + QStringLiteral("/NET.IPC")).toStdString());
        EXPECT_EQ(f.LogLines(folder), 2);
    }
    // One file of the folder: the netlist beside it is not taken.
    const QString file = folder + QStringLiteral("/board.GTL");
    ZrHeadlessRun single(QStringLiteral("job-file"), file, rules, f.ExtractRoot());
    EXPECT_GE(single.Run(), 0);
    ASSERT_NE(single.Workspace()->GetCurJob()->GetWorkStep(), nullptr);
    EXPECT_TRUE(single.NetlistPath().isEmpty());
    EXPECT_EQ(single.Workspace()->GetCurJob()->GetWorkStep()->GetIpcFliePath(), std::string());
    // Log lines are matched by the exact input path, so the two lines of the folder run do not
    // count here.
    EXPECT_EQ(f.LogLines(file), 2);
}

namespace {

// Two 0.8 mm holes, one in the centre of the pad at (1, 5) and one at the end of the track at (9,
// 4).
const char kDrill[] = "M48\nMETRIC\nT1C0.800\n%\nT1\nX1.0Y5.0\nX9.0Y4.0\nM30\n";

// Keeps the job's layer order, so comparing two lists compares the order too. A run without a job
// gives an empty list.
QStringList LayerNames(const ZrHeadlessRun& run)
{
    QStringList names;
    if (ZrJob* job = run.Workspace()->GetCurJob())
        for (ZrLayer* layer : job->GetLayers()) names << QString::fromWCharArray(layer->GetName());
    return names;
}

}  // namespace

TEST(HeadlessRun, AZipBundleAndANestedJobFolderGiveTheLayersOfTheFlatSet)
{
    RunFolders f;
    const QString rules = f.Rules(kTwoWidthRules);
    const struct {
        const char* path;
        const char* text;
    } files[] = {{"Gerber/board.GTL", kTopCopper}, {"Gerber/board.GKO", kOutline}, {"NC Drill/board.DRL", kDrill}};
    std::vector<platform::testsupport::ArchiveItem> items;
    // The same three texts go into each layout. For example, the drill file becomes
    // flat/board.DRL, nested/job/NC Drill/board.DRL and bundle/NC Drill/board.DRL in the archive.
    for (const auto& file : files) {
        const QString name = QFileInfo(QString::fromLatin1(file.path)).fileName();
        WriteBytes(f.Path(QStringLiteral("flat/") + name), file.text);
        WriteBytes(f.Path(QStringLiteral("nested/job/") + QLatin1String(file.path)), file.text);
        items.push_back({std::string("bundle/") + file.path, file.text, ""});
    }
    const QString zip = f.Path(QStringLiteral("bundle.zip"));
    ASSERT_TRUE(
        platform::testsupport::WriteArchive(zip.toStdString(), platform::testsupport::ArchiveKind::Zip, items));

    ZrHeadlessRun flat(QStringLiteral("flat"), f.Path(QStringLiteral("flat")), rules, f.ExtractRoot());
    ASSERT_GE(flat.Run(), 0);
    const QStringList expected = LayerNames(flat);
    // Without this, two imports that both gave no layers would compare as equal below.
    ASSERT_EQ(expected.size(), 3);
    const QString inputs[] = {zip, f.Path(QStringLiteral("nested/job"))};
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        ZrHeadlessRun run(QStringLiteral("job"), input, rules, f.ExtractRoot());
        EXPECT_GE(run.Run(), 0);
        EXPECT_EQ(LayerNames(run), expected);
        EXPECT_EQ(run.ItemsRun(), 2);
    }
    // What the bundle was unpacked into went with its run.
    EXPECT_EQ(SubfoldersOf(f.ExtractRoot()), QString());
}

TEST(HeadlessRun, InputsWithoutBoardDataGiveMinusTwoAndRunNothing)
{
    RunFolders f;
    const QString rules = f.Rules(kTwoWidthRules);
    WriteBytes(f.Path(QStringLiteral("notes.txt")), "just some text\nnot a board\n");
    // Only paths are collected here; the empty folder is created before the first run looks at it.
    // The last input is an empty path.
    const QString inputs[] = {f.Path(QStringLiteral("notes.txt")), f.Path(QStringLiteral("missing.gbr")),
                              f.Path(QStringLiteral("empty-folder")), QString()};
    QDir().mkpath(f.Path(QStringLiteral("empty-folder")));
    for (const QString& input : inputs) {
        ZrHeadlessRun run(QStringLiteral("job"), input, rules, f.ExtractRoot());
        EXPECT_EQ(run.Run(), -2) << input.toStdString();
        EXPECT_EQ(run.ItemsRun(), 0);
    }
    EXPECT_EQ(SubfoldersOf(f.ExtractRoot()), QString());
}

TEST(HeadlessRun, RuleEntriesBuildItemsOnlyForKnownKeysSwitchedOn)
{
    const struct {
        const char* name;
        QString entries;
        int items;
    } cases[] = {
        {"same key twice", QStringLiteral("{\"MinLineWidth\": {\"action\": 1}}, {\"MinLineWidth\": {\"action\": 1}}"), 2},
        {"unknown key", QStringLiteral("{\"NoSuchCheck\": {\"action\": 1}}"), 0},
        {"action 0", QStringLiteral("{\"MinLineWidth\": {\"action\": 0}}"), 0},
        {"action missing", QStringLiteral("{\"MinLineWidth\": {\"gen\": 0.2}}"), 0},
        {"action as text", QStringLiteral("{\"MinLineWidth\": {\"action\": \"1\"}}"), 0},
        {"mixed", QStringLiteral("{\"MinLineSpace\": {\"action\": 1}}, {\"Nope\": {\"action\": 1}}, "
                                 "{\"MinLineWidth\": {\"action\": 1}}"), 2},
        {"nothing switched on", QString(), 0},
    };
    for (const auto& c : cases) {
        // Fresh folders for each case keep the log lines of one case out of the count of the next.
        RunFolders f;
        const QString folder = f.GerberFolder(false);
        ZrHeadlessRun run(QStringLiteral("job"), folder, f.Rules(RuleText(c.entries)), f.ExtractRoot());
        const int result = run.Run();
        EXPECT_GE(result, 0) << c.name;
        // With nothing to run the result is exactly 0; with items only a non-negative value is
        // required.
        if (c.items == 0) {
            EXPECT_EQ(result, 0) << c.name;
        }
        EXPECT_EQ(run.ItemsRun(), c.items) << c.name;
        EXPECT_EQ(f.LogLines(folder), c.items) << c.name;
    }
}

TEST(HeadlessRun, UnusableRuleFileGivesMinusThreeWithAnErrorLine)
{
    RunFolders f;
    // The input is the same usable board folder throughout, so the -3 can only come from the rule
    // file.
    const QString folder = f.GerberFolder(false);
    QDir().mkpath(f.Path(QStringLiteral("folder.json")));
    WriteBytes(f.Path(QStringLiteral("array.json")), "[{\"MinLineWidth\": {\"action\": 1}}]");
    WriteBytes(f.Path(QStringLiteral("broken.json")), "{\"ZiviDuzor\": ");
    // The four ways to fail are no file, a folder with a file's name, valid JSON whose top level
    // is an array, and JSON that breaks off.
    const QString files[] = {f.Path(QStringLiteral("missing.json")), f.Path(QStringLiteral("folder.json")),
                             f.Path(QStringLiteral("array.json")), f.Path(QStringLiteral("broken.json"))};
    for (const QString& rules : files) {
        // A new capture for each rule file, so the expected single error line belongs to this run.
        LogCapture log;
        ZrHeadlessRun run(QStringLiteral("job"), folder, rules, f.ExtractRoot());
        EXPECT_EQ(run.Run(), -3) << rules.toStdString();
        EXPECT_EQ(run.ItemsRun(), 0);
        EXPECT_EQ(log.Count("ERROR", rules.toStdString()), 1) << rules.toStdString();
    }
    EXPECT_EQ(f.LogLines(folder), 0);
}

TEST(HeadlessRun, RunsInOneProcessGetConsecutiveFileIds)
{
    RunFolders f;
    const QString rules = f.Rules(RuleText(QString()));
    const QString folder = f.GerberFolder(false);
    ZrHeadlessRun first(QStringLiteral("a"), folder, rules, f.ExtractRoot());
    ZrHeadlessRun second(QStringLiteral("b"), folder, rules, f.ExtractRoot());
    first.Run();
    second.Run();
    // Ids are compared with each other, not with fixed numbers, because other runs in the same
    // process may have taken ids before.
    EXPECT_EQ(second.Workspace()->getFileId(), first.Workspace()->getFileId() + 1);
    EXPECT_EQ(ZrHeadlessRun::NextFileId(), second.Workspace()->getFileId() + 1);
}

TEST(HeadlessRun, FacadeRunsWithTheRuleFileBesideTheProgramAndTheExtractionSetting)
{
    RunFolders f;
    BoardKitManage* manage = BoardKitManage::GetInstance();
    // Checked first so that an absent rule file is reported as such and not as a failed run.
    ASSERT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/sys.json")).isFile());
    const ZrBasicSettings settings(ZrApp::GetInstance()->GetDataPath());
    ASSERT_TRUE(settings.SetTgzWorkDir(f.ExtractRoot()));
    EXPECT_GE(manage->RunNoUI(QStringLiteral("facade"), f.GerberFolder(true)), 0);
    EXPECT_GE(manage->RunNoUI(QStringLiteral("facade"), f.OdbArchive()), 0);
    // The root must exist for the next check to mean anything, since SubfoldersOf is also empty
    // for a missing folder.
    EXPECT_TRUE(QFileInfo(f.ExtractRoot()).isDir());
    EXPECT_EQ(SubfoldersOf(f.ExtractRoot()), QString());
    EXPECT_EQ(manage->RunNoUI(QStringLiteral("facade"), f.Path(QStringLiteral("nothing"))), -2);
}
