#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "jobarchive/ODBPacker.h"
#include "shell_test_support.h"

namespace {

const QString kTestData = QString::fromUtf8(PELLORA_TESTDATA_DIR);

// The built-in rules, as they lie beside the program.
QString BuiltRules()
{
    return QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/resources/data/sys_reset.json");
}

int EnabledItemCount(const QString& rules)
{
    registerAuditItems();
    int n = 0;
    for (const AuditRuleEntry& e : readAuditRules(rules).entries)
        if (auditRuleEnabled(e.rule) && auditItemRegistry.contains(e.key)) ++n;
    return n;
}

int LogLinesOf(const LogFolder& log, const QString& input)
{
    const QString day = QString::fromStdString(log.source.dir) + QStringLiteral("/AuditLog/") +
                        QString::fromStdString(auditlog::DateFolderName(log.source.date));
    int n = 0;
    for (QDirIterator it(day, {QStringLiteral("*.csv")}, QDir::Files); it.hasNext();) {
        for (const QByteArray& line : ReadBytes(it.next()).split('\n'))
            if (!line.isEmpty() && SplitCsv(line.toStdString()).front() == input.toStdString()) ++n;
    }
    return n;
}

}  // namespace

TEST(HeadlessRunRealData, BoardsFromSeveralToolsRunEveryEnabledItem)
{
    const struct {
        const char* name;
        const char* path;  // below the test data
        bool netlist;      // a netlist lies inside the input folder, or the job carries one
    } boards[] = {
        {"KiCad Gerber set", "gerbonara/tests/resources/kicad-older", false},
        {"Allegro set with its IPC-D-356 netlist", "gerbonara/tests/resources/allegro", true},
        {"KiCad ODB++ archive with its netlist", "odbpp-kicad/_packed/odb-output.tgz", true},
        {"bundled sample", "tracespace/packages/fixtures/boards/arduino-uno", false},
        {"one file of a set", "gerbonara/tests/resources/kicad-older/chibi_2024-F.Cu.gbr", false},
    };
    const int enabled = EnabledItemCount(BuiltRules());
    ASSERT_GT(enabled, 0);
    int ran = 0;
    for (const auto& b : boards) {
        const QString input = kTestData + QLatin1Char('/') + QLatin1String(b.path);
        if (!QFileInfo::exists(input)) continue;
        ++ran;
        LogFolder log;
        QTemporaryDir extract;
        ZrHeadlessRun run(QStringLiteral("real-%1").arg(QLatin1String(b.name)), input, BuiltRules(), extract.path());
        EXPECT_GE(run.Run(), 0) << b.name;
        ASSERT_NE(run.Workspace()->GetCurJob(), nullptr) << b.name;
        EXPECT_EQ(QString::fromStdWString(run.Workspace()->GetCurJob()->GetJobName()),
                  QStringLiteral("real-%1").arg(QLatin1String(b.name)));
        EXPECT_EQ(run.ItemsRun(), enabled) << b.name;
        // The summary: a graded line per item that ran, then the score.
        const QStringList summary = run.SummaryLines();
        EXPECT_EQ(summary.size(), enabled + 1) << b.name;
        EXPECT_EQ(summary.last(), QStringLiteral("score %1").arg(run.Score())) << b.name;
        for (int i = 0; i + 1 < summary.size(); ++i)
            EXPECT_TRUE(summary[i].contains(
                QRegularExpression(QStringLiteral("  (normal|warning|error|not run|not analysed)( \\(|$)"))))
                << b.name << ": " << summary[i].toStdString();
        EXPECT_EQ(LogLinesOf(log, input), enabled) << b.name;
        EXPECT_EQ(!run.NetlistPath().isEmpty(), b.netlist) << b.name;
        EXPECT_TRUE(QDir(extract.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << b.name;
    }
    if (ran == 0) GTEST_SKIP() << "no test data below " << kTestData.toStdString();
}

namespace {

// Item display name -> kind name -> number of findings, over every layer.
using Findings = QMap<QString, QMap<QString, int>>;

Findings FindingsOf(const ZrAuditContext& context)
{
    Findings out;
    for (auto item = context.results.cbegin(); item != context.results.cend(); ++item)
        for (const auto& kinds : item.value())
            for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
                out[item.key()][kind.key()] += static_cast<int>(kind.value().size());
    return out;
}

// "kind=count" of every kind, for a failure message that names them.
std::string KindsText(const QMap<QString, int>& kinds)
{
    QStringList parts;
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
        parts << QStringLiteral("%1=%2").arg(kind.key()).arg(kind.value());
    return parts.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

// A board exported as ODB++ and read again is the same board to the audit:
// the layers are recognised from the matrix (not from their names), the
// coordinates come back to well under a nanometre and the sizes exactly, and the
// findings are the same item by item and kind by kind.
TEST(HeadlessRunRealData, AKiCadBoardExportedAsOdbAndReadAgainGivesTheSameFindingsItemByItem)
{
    // Beside a KiCad set with its holes in one drill file, a KiCad demo board
    // with a separate non-plated drill file (the packed job marks its holes
    // non-plated) and its IPC-D-356 netlist, which decides hole kinds and the
    // netlist check: the packed job carries it as its netlist, as the
    // window's export packs it.
    const QStringList boards = {
        kTestData + QStringLiteral("/gerbonara/tests/resources/kicad-older"),
        QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/testdata/kicad-boards/pic_programmer/clean"),
    };
    int ran = 0;
    for (const QString& board : boards) {
        if (!QFileInfo(board).isDir()) continue;
        ++ran;
        SCOPED_TRACE(board.toStdString());
        QTemporaryDir work;
        const QString input = work.filePath(QStringLiteral("board"));
        QDir().mkpath(input);
        for (const QFileInfo& file : QDir(board).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(file.filePath(), input + QLatin1Char('/') + file.fileName()));
        // The board as the import leaves it, before any run measured it.
        ZrWorkspace* imported = ZrWorkspace::Create();
        imported->GerberFileOpen((QDir::toNativeSeparators(input) + QLatin1Char('\n')).toStdWString(), nullptr,
                                 nullptr, true);
        const QString netlist = findIpcNetlist(input);
        if (!netlist.isEmpty()) imported->GetCurJob()->GetWorkStep()->SetIpcFliePath(netlist.toStdString());
        ODBPacker packer(work.filePath(QStringLiteral("odb")).toStdWString());
        packer.SetProgramFolder(QString::fromUtf8(PELLORA_SOURCE_DIR).toStdString() + "/resources");
        ASSERT_EQ(packer.PackageAllInfo(imported->GetCurJob()), PACK_OK) << packer.GetReason();
        const QString archive = QString::fromStdWString(packer.GetArchivePath());
        imported->Release();

        LogFolder log;
        ZrHeadlessRun original(QStringLiteral("original"), input, BuiltRules(), work.filePath(QStringLiteral("x1")));
        ZrHeadlessRun again(QStringLiteral("again"), archive, BuiltRules(), work.filePath(QStringLiteral("x2")));
        ASSERT_GE(original.Run(), 0);
        ASSERT_GE(again.Run(), 0);
        EXPECT_EQ(again.ItemsRun(), original.ItemsRun());
        const Findings before = FindingsOf(original.Context());
        const Findings after = FindingsOf(again.Context());
        EXPECT_FALSE(before.isEmpty());
        for (auto item = before.cbegin(); item != before.cend(); ++item)
            EXPECT_EQ(KindsText(after.value(item.key())), KindsText(item.value())) << item.key().toStdString();
        for (auto item = after.cbegin(); item != after.cend(); ++item)
            EXPECT_TRUE(before.contains(item.key())) << "only after the round trip: " << item.key().toStdString();
        EXPECT_EQ(again.Score(), original.Score());
        // Every item reads the same (the netlist check, the exposed area of
        // pads drawn from the job's user symbols).
        EXPECT_EQ(again.NetlistPath().isEmpty(), original.NetlistPath().isEmpty());
        EXPECT_EQ(again.SummaryLines(), original.SummaryLines());
    }
    if (ran == 0) GTEST_SKIP() << "no board found";
}

// The headless run warns of what the window warns of after the same open: a
// Gerber file without its end-of-file command, an ODB++ archive cut short
// (read as far as it is sound, naming what it lacks); a whole input, of
// nothing.
TEST(HeadlessRunRealData, WarningsAreThoseOfTheWindow)
{
    const QString set = kTestData + QStringLiteral("/gerbonara/tests/resources/kicad-older");
    const QString sink = kTestData + QStringLiteral("/odbpp-kicad/_packed/odb-kitchen-sink.tgz");
    if (!QFileInfo(set).isDir() || !QFileInfo(sink).isFile()) GTEST_SKIP() << "no test data";
    QTemporaryDir work;
    // The copper file without its last line (M02).
    QByteArray copper = ReadBytes(set + QStringLiteral("/chibi_2024-F.Cu.gbr"));
    copper.truncate(copper.lastIndexOf("M02"));
    const QString cutSet = work.filePath(QStringLiteral("set"));
    QDir().mkpath(cutSet);
    WriteBytes(cutSet + QStringLiteral("/top.gbr"), copper);
    const QString cutSink = work.filePath(QStringLiteral("sink.tgz"));
    QByteArray packed = ReadBytes(sink);
    packed.truncate(packed.size() / 2);
    WriteBytes(cutSink, packed);

    const struct {
        QString input;
        QString warning;  // the start of the one warning; empty: none
        QString names;    // what the warning names
    } cases[] = {
        {set, QString(), QString()},
        {sink, QString(), QString()},
        {cutSet, QStringLiteral("The file ends early"), QStringLiteral("top.gbr")},
        {cutSink, QStringLiteral("The archive sink.tgz is damaged or ends early"), QStringLiteral("missing: PCB/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        LogFolder log;
        ZrHeadlessRun run(QStringLiteral("w"), c.input, BuiltRules(), work.filePath(QStringLiteral("x")));
        ASSERT_GE(run.Run(), 0);
        const QStringList warnings = run.Warnings();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.front().startsWith(c.warning)) << warnings.front().toStdString();
        EXPECT_TRUE(warnings.front().contains(c.names)) << warnings.front().toStdString();
    }
}
