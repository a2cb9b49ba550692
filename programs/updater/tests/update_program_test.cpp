#include <QProcessEnvironment>

#include "programs/updater/UpdateStart.h"
#include "programs/updater/tests/UpdateLoopback.h"

using namespace updater_test;

namespace {

// The built updater.
QString UpdateProgram() {
    return QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/Update";
}

// Runs a program with TMPDIR (and so the update lock) and its cache folder
// (and so the downloads) in `tmp`; its exit code, or -1 when it did not end
// within the time of a hang (a whole update gets twice that).
int RunWithTmp(const QString& program, const QStringList& arguments, const QString& tmp) {
    QDir().mkpath(tmp);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", tmp);
    environment.insert("XDG_CACHE_HOME", tmp + "/cache");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(2 * kHangMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(kHangMs);
        return -1;
    }
    return process.exitCode();
}

using UpdateProgramRun = UpdateLoopback;

}  // namespace

// The whole program: Update copies itself to Update_Old, which takes the
// lock, downloads and verifies, stops the stand-in, installs and starts it
// again.
TEST_F(UpdateProgramRun, AFullUpdateThroughTheWorkingCopy) {
    StartStandin();
    ASSERT_TRUE(QFile::copy(UpdateProgram(), app + "/Update"));
    WriteBytes(app + "/Update_Old", "an old copy");
    ServeList({Serve("readme.txt", "read me"), Serve("lib/libx.so", "library")});

    EXPECT_EQ(RunWithTmp(app + "/Update", {}, app + "/../childtmp"), 0);
    EXPECT_TRUE(QFileInfo(app + "/Update_Old").isExecutable());
    EXPECT_EQ(ReadBytes(app + "/Update_Old"), ReadBytes(UpdateProgram()));

    // The working copy goes on with the whole update after the first ends.
    EXPECT_TRUE(WaitFor([this] { return StandinCount(app, "start") == 2; }, 2 * kHangMs));
    EXPECT_EQ(StandinCount(app, "term"), 1);
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "read me");
    EXPECT_EQ(ReadBytes(app + "/lib/libx.so"), "library");
    EXPECT_EQ(ReadBytes(app + "/updata.xml"), serverList);
    // The downloads went to the private folder in the copy's cache folder,
    // not to the shared temporary folder.
    EXPECT_EQ(ReadBytes(app + "/../childtmp/cache/Pellora/tmpUpdata/Tollvane/readme.txt"), "read me");
    EXPECT_FALSE(FileExists(app + "/../childtmp/tmpUpdata"));
}

TEST_F(UpdateProgramRun, ASecondUpdaterEndsAtOnceWithoutDoingAnything) {
    ASSERT_TRUE(QFile::copy(UpdateProgram(), app + "/Update"));
    ServeList({Serve("readme.txt", "read me")});
    // This process holds the lock of a temporary folder of its own.
    const QString tmp = app + "/../locktmp";
    QDir().mkpath(tmp);
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    EXPECT_TRUE(update_start::AcquireSingleInstance());
    qputenv("TMPDIR", saved);
    EXPECT_EQ(RunWithTmp(app + "/Update", {"old"}, tmp), 0);
    // The updater has ended, and the server records each request before it
    // answers it: a request the updater made would be there already.
    EXPECT_TRUE(RequestPaths().isEmpty());
    EXPECT_FALSE(FileExists(app + "/standin.log"));
}
