#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "programs/updater/UpdateStart.h"
#include "programs/updater/UpdateSystem.h"
#include "programs/updater/ZRThreadDownLoad.h"
#include "programs/updater/tests/UpdaterTestKit.h"

using namespace updater_test;

namespace {

// Gives 0 when the file cannot be read, so a missing file fails a mode comparison. The mask drops
// the file type bits: a regular file's 0100755 becomes 0755.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Starts a copy of the stand-in at `path` and waits until it has logged its
// start (its SIGTERM handling is set up by then); returns its process id, or
// 0 when it did not start.
qint64 StartStandin(const QString& path, QProcess& process, const QStringList& arguments = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    if (!QFile::copy(StandinProgram(), path)) return 0;
    process.start(path, arguments);
    if (!process.waitForStarted(kHangMs)) return 0;
    const QString folder = QFileInfo(path).absolutePath();
    // The count belongs to the folder, not to this process: it proves this start only while the
    // folder holds no earlier one.
    if (!WaitFor([&folder] { return StandinCount(folder, "start") > 0; })) return 0;
    return process.processId();
}

}  // namespace

TEST(UpdateSystem, OnlyTheExactProgramPathIsFoundAndStoppedWithSigterm) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString main = dir.path() + "/app/Pellora";
    QProcess first;
    QProcess second;
    QProcess unrelated;
    // Only the first instance goes through StartStandin, which deletes and recopies the file; the
    // second is started directly so that both run from the same file.
    const qint64 firstPid = StartStandin(main, first);
    ASSERT_GT(firstPid, 0);
    // A second instance of the same file, and a program whose path merely
    // contains the main program's.
    second.start(main, QStringList());
    ASSERT_TRUE(second.waitForStarted(kHangMs));
    const qint64 unrelatedPid = StartStandin(dir.path() + "/app/Pellora_tool/Pellora2", unrelated);
    ASSERT_GT(unrelatedPid, 0);
    // The unrelated program logs in its own subfolder, so two starts here mean that both instances
    // are ready to handle SIGTERM before it is sent.
    ASSERT_TRUE(WaitFor([&dir] { return StandinCount(dir.path() + "/app", "start") == 2; }));

    std::vector<pid_t> found = FindProcessByPath(main);
    std::sort(found.begin(), found.end());
    std::vector<pid_t> expected{static_cast<pid_t>(firstPid), static_cast<pid_t>(second.processId())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // A path that is merely the beginning of a running program's path must not match either.
    EXPECT_TRUE(FindProcessByPath(dir.path() + "/app/Pellor").empty());

    // Each is given the time of a hang to handle SIGTERM (it goes at once).
    for (pid_t pid : found) EXPECT_TRUE(TerminateProcessById(pid, kHangMs));
    EXPECT_TRUE(first.waitForFinished(kHangMs));
    EXPECT_TRUE(second.waitForFinished(kHangMs));
    EXPECT_EQ(StandinCount(dir.path() + "/app", "term"), 2);  // both could save their work
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished(kHangMs);
}

TEST(UpdateSystem, AProgramIgnoringSigtermIsKilledAfterTheGracePeriod) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess stubborn;
    const qint64 pid = StartStandin(dir.path() + "/Pellora", stubborn, {"ignore"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(TerminateProcessById(static_cast<pid_t>(pid), 300));
    EXPECT_TRUE(stubborn.waitForFinished(kHangMs));
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(StandinCount(dir.path(), "term"), 0);
}

TEST(UpdateSystem, CopyReplacesThroughARenameAndChoosesModes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    ASSERT_TRUE(WriteBytes(root + "/src/elf", QByteArray("\x7f" "ELF rest", 8)));
    ASSERT_TRUE(WriteBytes(root + "/src/script", "#!/bin/sh\necho\n"));
    ASSERT_TRUE(WriteBytes(root + "/src/data", "plain"));

    // A missing source is reported as a failure and leaves no empty target behind.
    EXPECT_FALSE(CopyFileOverwrite(root + "/src/missing", root + "/dst/missing", true));
    EXPECT_FALSE(FileExists(root + "/dst/missing"));

    ASSERT_TRUE(CopyFileOverwrite(root + "/src/elf", root + "/dst/sub/elf", true));
    ASSERT_TRUE(CopyFileOverwrite(root + "/src/script", root + "/dst/script", true));
    ASSERT_TRUE(CopyFileOverwrite(root + "/src/data", root + "/dst/data", true));
    // New ELF files and #! scripts get 0755 and plain data 0644, though this test sets no execute
    // bit on the sources. The folder dst/sub did not exist before the copy.
    EXPECT_EQ(ModeOf(root + "/dst/sub/elf"), 0755u);
    EXPECT_EQ(ModeOf(root + "/dst/script"), 0755u);
    EXPECT_EQ(ModeOf(root + "/dst/data"), 0644u);

    // A replaced file keeps its mode; without overwrite nothing changes.
    ASSERT_TRUE(WriteBytes(root + "/dst/kept", "old"));
    // 0750 is neither of the two modes given to new files, so finding it after the copy proves
    // that it was kept.
    ASSERT_EQ(chmod(QFile::encodeName(root + "/dst/kept").constData(), 0750), 0);
    EXPECT_FALSE(CopyFileOverwrite(root + "/src/data", root + "/dst/kept", false));
    EXPECT_EQ(ReadBytes(root + "/dst/kept"), "old");
    ASSERT_TRUE(CopyFileOverwrite(root + "/src/data", root + "/dst/kept", true));
    EXPECT_EQ(ReadBytes(root + "/dst/kept"), "plain");
    EXPECT_EQ(ModeOf(root + "/dst/kept"), 0750u);
    // No temporary file is left beside the targets.
    EXPECT_EQ(QDir(root + "/dst").entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(UpdateSystem, FolderCopySkipsHiddenEntriesAndLinksAndRemovalNeverFollowsLinks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(WriteBytes(root + "/outside/keep", "keep"));
    ASSERT_TRUE(WriteBytes(root + "/src/a.txt", "a"));
    ASSERT_TRUE(WriteBytes(root + "/src/sub/deeper/b.txt", "b"));
    ASSERT_TRUE(WriteBytes(root + "/src/.hidden", "h"));
    // The link serves both halves of the test: the copy must not bring it or its target along, and
    // the removal must delete the link without emptying the folder it points to.
    ASSERT_TRUE(QFile::link(root + "/outside", root + "/src/link"));

    ASSERT_TRUE(ZRThreadDownLoad::CopyFolder(root + "/src", root + "/dst"));
    EXPECT_EQ(ReadBytes(root + "/dst/a.txt"), "a");
    EXPECT_EQ(ReadBytes(root + "/dst/sub/deeper/b.txt"), "b");
    EXPECT_FALSE(FileExists(root + "/dst/.hidden"));
    EXPECT_FALSE(FileExists(root + "/dst/link"));
    // An empty source is an error, but a source folder that does not exist counts as success.
    EXPECT_FALSE(ZRThreadDownLoad::CopyFolder(QString(), root + "/dst"));
    EXPECT_TRUE(ZRThreadDownLoad::CopyFolder(root + "/outside/none", root + "/dst"));  // nothing to copy

    EXPECT_FALSE(RemoveDirRecursive(QString()));
    EXPECT_TRUE(RemoveDirRecursive(root + "/not-there"));
    ASSERT_TRUE(RemoveDirRecursive(root + "/src"));
    EXPECT_FALSE(FileExists(root + "/src"));
    EXPECT_EQ(ReadBytes(root + "/outside/keep"), "keep");
}

TEST(UpdateSystem, TheUpdateLockIsHeldOncePerMachine) {
    // The lock lives in the system temporary folder (TMPDIR): this test
    // gives it a folder of its own.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    // The lock stays held after the call returns, so a second attempt is refused even within the
    // same process.
    EXPECT_TRUE(update_start::AcquireSingleInstance());
    EXPECT_FALSE(update_start::AcquireSingleInstance());
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/ZRZiviDuzorUpdate.exe.lock"));
    // A link in place of the lock file is never followed.
    QTemporaryDir other;
    // A fresh folder, so that the lock already held in the first one cannot be the reason for the
    // refusal.
    ASSERT_TRUE(other.isValid());
    qputenv("TMPDIR", QFile::encodeName(other.path()));
    // The link's target does not exist. Opening the lock through the link would create it, which
    // the last check would notice.
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", other.path() + "/ZRZiviDuzorUpdate.exe.lock"));
    EXPECT_FALSE(update_start::AcquireSingleInstance());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/elsewhere"));
    qputenv("TMPDIR", saved);
}

TEST(UpdateSystem, RunProgramGoesThroughTheReplaceableStarter) {
    QStringList calls;
    // The lambda refers to the local `calls`, so the starter must be taken out again before the
    // test ends.
    SetProgramStarter([&calls](const QString& path, int mode, const QStringList& arguments) {
        calls.append(QStringLiteral("%1 %2 %3").arg(path).arg(mode).arg(arguments.join(',')));
    });
    RunProgram("/x/Pellora", 1);
    RunProgram("/x/Update_Old", 0, {"old"});
    SetProgramStarter(nullptr);
    // Each entry is path, mode and arguments joined by commas; without arguments the text ends in
    // a space.
    EXPECT_EQ(calls, QStringList({"/x/Pellora 1 ", "/x/Update_Old 0 old"}));
}
