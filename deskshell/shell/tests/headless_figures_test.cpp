// The figures every audit item logs for two real KiCad boards, with every item
// the built-in rules enable, against the figures recorded before the run was
// made faster: the speed work changes no result. The figures are the record
// lines, the input path written as BOARD and the item's time (the last cell)
// left out (header lines are not compared), and the run's summary lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <string>

#include "auditcore/testsupport/KiCadBoardSets.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "shell_test_support.h"

namespace {

const QString kFigures = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/deskshell/shell/tests/figures/");

// The record lines of one log file, without their time cells.
QByteArray Figures(const QByteArray& text, const QByteArray& input)
{
    QByteArray figures;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(input + ',') && line != input) continue;
        QByteArray record = "BOARD" + line.mid(input.size());
        if (record.count(',') > 0) record.truncate(record.lastIndexOf(','));
        figures += record + '\n';
    }
    return figures;
}

// The figures of every log file of the run, by file name.
std::map<QString, QByteArray> LoggedFigures(const LogFolder& log, const QString& input)
{
    const QString day = QString::fromStdString(log.source.dir) + QStringLiteral("/AuditLog/") +
                        QString::fromStdString(auditlog::DateFolderName(log.source.date));
    std::map<QString, QByteArray> files;
    for (QDirIterator it(day, {QStringLiteral("*.csv")}, QDir::Files); it.hasNext();) {
        const QString path = it.next();
        files[QFileInfo(path).fileName()] = Figures(ReadBytes(path), input.toUtf8());
    }
    return files;
}

// The recorded figures: for each file a line "== NAME" and its lines.
std::map<QString, QByteArray> RecordedFigures(const QString& board)
{
    std::map<QString, QByteArray> files;
    QString current;
    for (const QByteArray& line : ReadBytes(kFigures + board + QStringLiteral(".txt")).split('\n')) {
        if (line.startsWith("== ")) {
            current = QString::fromUtf8(line.mid(3));
            files[current];
        } else if (!current.isEmpty() && !line.isEmpty()) {
            files[current] += line + '\n';
        }
    }
    return files;
}

QByteArray Listing(const std::map<QString, QByteArray>& files)
{
    QByteArray text;
    for (const auto& [name, lines] : files) text += "== " + name.toUtf8() + '\n' + lines;
    return text;
}

TEST(HeadlessFigures, EveryItemLogsTheRecordedFiguresOnRealBoards)
{
    if (!kicad_boards::Present()) GTEST_SKIP() << "the KiCad board sets are absent";
    for (const char* board : {"pic_programmer", "interf_u"}) {
        SCOPED_TRACE(board);
        LogFolder log;
        QTemporaryDir dir;
        const QString folder = dir.filePath(QString::fromUtf8(board));
        std::filesystem::create_directory(folder.toStdString());
        ASSERT_TRUE(kicad_boards::Assemble(board, "clean", folder.toStdString()));
        ZrHeadlessRun run(QString::fromUtf8(board), folder,
                          QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/resources/data/sys_reset.json"),
                          dir.filePath(QStringLiteral("extract")));
        ASSERT_GE(run.Run(), 0);
        std::map<QString, QByteArray> logged = LoggedFigures(log, folder);
        // The summary's lines hold the result texts, some finer than the log.
        logged[QStringLiteral("summary")] = run.SummaryLines().join(QLatin1Char('\n')).toUtf8() + '\n';
        const std::map<QString, QByteArray> recorded = RecordedFigures(QString::fromUtf8(board));
        ASSERT_FALSE(recorded.empty()) << "no recorded figures; the run logged:\n" << Listing(logged).toStdString();
        EXPECT_EQ(Listing(logged).toStdString(), Listing(recorded).toStdString());
    }
}

}  // namespace
