#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/shell/ZrHeadlessRun.h"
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
        bool netlist;      // a netlist lies inside the input folder
    } boards[] = {
        {"KiCad Gerber set", "gerbonara/tests/resources/kicad-older", false},
        {"Allegro set with its IPC-D-356 netlist", "gerbonara/tests/resources/allegro", true},
        {"KiCad ODB++ archive", "odbpp-kicad/_packed/odb-output.tgz", false},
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
