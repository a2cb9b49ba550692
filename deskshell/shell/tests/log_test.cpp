/*
 * Checks that the log writes a line once even when it is set up twice, and that log.txt rolls over
 * by size into one older file. Both tests work on the one ZrApp instance and on the process-wide
 * destinations "debugger", "file" and "console". The second test takes those away, so it has to
 * set the log up again at its end.
 */
#include <gtest/gtest.h>

#include <QDebug>
#include <QFileInfo>

#include "deskshell/shell/ZrApp.h"
#include "platform/Logger.h"
#include "shell_test_support.h"

namespace {

int Occurrences(const QByteArray& text, const QByteArray& what)
{
    return text.count(what);
}

}  // namespace

TEST(DiagnosticLog, SettingUpTwiceWritesEachLineOnceToLogTxtAndQtMessagesArrive)
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitDataFolder();
    app->InitLog();
    app->InitLog();
    qWarning("a warning from Qt code");
    platform::log::Write(platform::log::Level::Info, "one line only");
    const QByteArray text = ReadBytes(app->GetDataPath() + QStringLiteral("/log.txt"));
    EXPECT_EQ(Occurrences(text, "one line only"), 1);
    EXPECT_EQ(Occurrences(text, "a warning from Qt code"), 1);
    EXPECT_TRUE(text.contains("WARN ")) << text.constData();
    for (const char* name : {"debugger", "file", "console"}) EXPECT_TRUE(platform::log::HasDestination(name)) << name;
}

TEST(DiagnosticLog, LogTxtRotatesAtTenMebibytesKeepingOneOldFile)
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitDataFolder();
    app->InitLog();
    // Only the file: the console destinations would print every line.
    platform::log::RemoveDestination("debugger");
    platform::log::RemoveDestination("console");
    const std::string line(1000, 'x');
    // The 21,000,000 bytes of text alone exceed two full files of 10,485,760 bytes, 20,971,520
    // together, so the log must rotate at least twice and a second old file would show if one were
    // kept.
    for (int i = 0; i < 2 * 10500; ++i) platform::log::Write(platform::log::Level::Debug, line);
    platform::log::RemoveDestination("file");
    const QString log = app->GetDataPath() + QStringLiteral("/log.txt");
    EXPECT_LE(QFileInfo(log).size(), 10485760);
    EXPECT_LE(QFileInfo(log + QStringLiteral(".1")).size(), 10485760);
    EXPECT_GT(QFileInfo(log + QStringLiteral(".1")).size(), 10000000);
    EXPECT_FALSE(QFileInfo::exists(log + QStringLiteral(".2")));
    app->InitLog();
}
