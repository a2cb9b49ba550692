#include <sys/stat.h>

#include "deskshell/testsupport/netkit/TestCa.h"

#include "programs/updater/tests/UpdateLoopback.h"

using namespace updater_test;

namespace {

using UpdateWorker = UpdateLoopback;

// The cast gives a plain int whichever integer type the Qt version's count() returns.
int CountOf(const QStringList& list, const QString& text) {
    return static_cast<int>(list.count(text));
}

}  // namespace

TEST_F(UpdateWorker, InstallsEveryFileAndTheUnpackedArchiveThenRestartsTheMainProgram) {
    StartStandin();
    const QByteArray packed = "zip content";
    // The archive must exist before its entry is built, because the entry's digest is taken from
    // the finished file. The upper-case suffix must be recognised as an archive too.
    ASSERT_TRUE(MakeZip(served + "/lib/pack.ZIP", {{"top.txt", "top"}, {"sub/inner.txt", packed}}));
    QList<ListEntry> entries{Serve("readme.txt", "read me"), Serve("lib/libx.so", "\x7f" "ELF library"),
                                   Serve("bin/tool", "#!/bin/sh\n"),
                                   ListEntry{"lib/pack.ZIP", "3", Md5Hex(ReadBytes(served + "/lib/pack.ZIP")), ""}};
    // The file was served as bin/tool; only the path in the list changes, so this has to come
    // before ServeList writes and signs the list.
    entries[2].path = "bin\\tool";  // a Windows separator is read as "/"
    ServeList(entries);

    RunUpdate();

    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "read me");
    EXPECT_EQ(Md5Hex(ReadBytes(app + "/lib/libx.so")), entries[1].md5);
    EXPECT_EQ(ReadBytes(app + "/bin/tool"), "#!/bin/sh\n");
    EXPECT_TRUE(QFileInfo(app + "/bin/tool").isExecutable());
    // The archive was unpacked beside it in the temporary folder and its
    // content copied into the program folder, subfolders included.
    EXPECT_EQ(ReadBytes(Temp() + "lib/pack/sub/inner.txt"), packed);
    EXPECT_EQ(ReadBytes(app + "/top.txt"), "top");
    EXPECT_EQ(ReadBytes(app + "/sub/inner.txt"), packed);
    EXPECT_EQ(ReadBytes(app + "/updata.xml"), serverList);

    EXPECT_EQ(StandinCount(app, "term"), 1);
    EXPECT_EQ(Starts(), QStringList{MainStart()});
    // One start comes from StartStandin and one from the worker. The new process writes its own
    // log entry, so it may appear a little after the update has ended.
    EXPECT_TRUE(WaitFor([this] { return StandinCount(app, "start") == 2; }));
    const QStringList paths = RequestPaths();
    // The list and its signature come before any file is requested.
    EXPECT_EQ(paths.mid(0, 2), QStringList({"/Tollvane/updata.xml", "/Tollvane/updata.xml.sig"}));
}

TEST_F(UpdateWorker, AnUnchangedEntryIsNotDownloadedAndTheMainProgramKeepsRunning) {
    StartStandin();
    const QList<ListEntry> entries{Serve("readme.txt", "read me")};
    ServeList(entries);
    // The installed list equals the offered one, so no entry is due.
    WriteBytes(app + "/updata.xml", ListXml(entries));

    RunUpdate();

    EXPECT_EQ(RequestPaths(), QStringList({"/Tollvane/updata.xml", "/Tollvane/updata.xml.sig"}));
    // The worker compares list with list, not with the files on disk: readme.txt is missing from
    // the program folder and is still not fetched.
    EXPECT_FALSE(FileExists(app + "/readme.txt"));
    EXPECT_EQ(StandinCount(app, "term"), 0);
    // The start is requested even though the running program was never stopped.
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}

TEST_F(UpdateWorker, AChangedVerReplacesTheFileAndAnEntryOnlyInTheOldListIsLeftAlone) {
    const QList<ListEntry> entries{Serve("readme.txt", "new text", "2")};
    ServeList(entries);
    WriteBytes(app + "/readme.txt", "old text");
    WriteBytes(app + "/kept.txt", "kept");
    // readme.txt differs in ver and digest and is replaced. kept.txt is missing from the offered
    // list, which must not be taken as an order to delete it.
    WriteBytes(app + "/updata.xml", ListXml({{"readme.txt", "1", Md5Hex("old text"), ""},
                                             {"kept.txt", "1", Md5Hex("kept"), ""}}));
    RunUpdate();
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "new text");
    EXPECT_EQ(ReadBytes(app + "/kept.txt"), "kept");
    EXPECT_EQ(ReadBytes(app + "/updata.xml"), serverList);
}

TEST_F(UpdateWorker, AFileNotMatchingItsDigestFailsFiveTimesAndNothingIsInstalled) {
    StartStandin();
    ListEntry wrong = Serve("data.bin", "served content");
    // The server delivers the file completely each time, so every attempt fails at the digest and
    // not in the transfer.
    wrong.md5 = Md5Hex("listed content");
    const ListEntry good = Serve("good.txt", "good");
    ServeList({good, wrong});

    RunUpdate();

    EXPECT_EQ(CountOf(RequestPaths(), "/Tollvane/data.bin"), 5);
    EXPECT_FALSE(FileExists(app + "/data.bin"));
    // The good file stands first in the list and is intact, yet it is held back as well: files are
    // installed only when all of them have passed. The list is not stored either, so the program
    // folder does not claim an update it never got.
    EXPECT_FALSE(FileExists(app + "/good.txt"));
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
    // The main program is stopped even though the update fails, so the restart is needed to bring
    // it back.
    EXPECT_EQ(StandinCount(app, "term"), 1);
    EXPECT_EQ(Starts(), QStringList{MainStart()});
    EXPECT_TRUE(WaitFor([this] { return StandinCount(app, "start") == 2; }));
}

TEST_F(UpdateWorker, AServerErrorStatusIsAFailedAttempt) {
    const ListEntry entry = Serve("data.bin", "content");
    ServeList({entry});
    netkit::HttpReply failure;
    failure.status = 500;
    failure.reason = "Internal Server Error";
    failure.body = "content";  // even a body with the right digest
    server.SetReply("/Tollvane/data.bin", failure);
    RunUpdate();
    EXPECT_EQ(CountOf(RequestPaths(), "/Tollvane/data.bin"), 5);
    EXPECT_FALSE(FileExists(app + "/data.bin"));
}

TEST_F(UpdateWorker, ASingleInstallerIsMadeExecutableAndStartedInsteadOfTheMainProgram) {
    StartStandin();
    // The last argument marks the entry as an installer. Being the only entry in the list, it is
    // run from the temporary folder instead of being copied into the program folder.
    ServeList({Serve("setup.run", "#!/bin/sh\nexit 0\n", "1", "1")});
    RunUpdate();
    // A recorded start reads path|mode|arguments: here mode 0 and no arguments.
    EXPECT_EQ(Starts(), QStringList{Temp() + "setup.run|0|"});
    EXPECT_TRUE(QFileInfo(Temp() + "setup.run").isExecutable());
    EXPECT_FALSE(FileExists(app + "/setup.run"));
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
    EXPECT_EQ(StandinCount(app, "term"), 1);
}

TEST_F(UpdateWorker, AnInstallerAmongSeveralEntriesIsInstalledAsAFile) {
    // The same installer mark as in the test before, but a second entry makes the worker treat it
    // as an ordinary file and start the main program.
    ServeList({Serve("setup.run", "#!/bin/sh\n", "1", "1"), Serve("readme.txt", "text")});
    RunUpdate();
    EXPECT_EQ(ReadBytes(app + "/setup.run"), "#!/bin/sh\n");
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "text");
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}

TEST_F(UpdateWorker, AFailingListIsTriedFiveTimesThenTheMainProgramStarts) {
    netkit::HttpReply unavailable;
    unavailable.status = 503;
    unavailable.reason = "Service Unavailable";
    server.SetReply("/Tollvane/updata.xml", unavailable);
    RunUpdate();
    // The exact list of requests also shows that the signature is not asked for while the list
    // itself has not arrived.
    EXPECT_EQ(RequestPaths(), QStringList(QVector<QString>(5, "/Tollvane/updata.xml").toList()));
    EXPECT_EQ(Starts(), QStringList{MainStart()});
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
}

TEST_F(UpdateWorker, AnUnreachableServerLeavesEverythingAndTheMainProgramStarts) {
    // A port that was just free: nothing listens there.
    quint16 closedPort = 0;
    {
        netkit::HttpTestServer gone;
        closedPort = gone.Port();
    }
    Configure(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    RunUpdate();
    EXPECT_EQ(Starts(), QStringList{MainStart()});
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
}

TEST_F(UpdateWorker, AnHttpsServerMustHaveACertificateTheSystemTrusts) {
    const netkit::TestCa ca(app + "/../ca");
    if (!ca.Ok()) GTEST_SKIP() << ca.Error().toStdString();
    netkit::HttpTestServer tls(netkit::TestCa::LoadCertificate(ca.ServerCertificatePath()),
                               netkit::TestCa::LoadKey(ca.ServerKeyPath()));
    ASSERT_TRUE(tls.Listening());
    // The TLS server offers the same folder with a validly signed list, so the certificate, issued
    // by an authority made for this test, is the one thing left to refuse.
    tls.ServeFolder("/Tollvane", served);
    ServeList({Serve("readme.txt", "text")});
    Configure(tls.BaseUrl());
    RunUpdate();
    EXPECT_FALSE(FileExists(app + "/readme.txt"));
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}

TEST_F(UpdateWorker, WithoutAServerNothingIsDownloadedAndTheMainProgramStarts) {
    // An empty server address is a valid setting: the update is skipped without a request and the
    // main program starts as usual.
    Configure(QString());
    EXPECT_TRUE(ZRUpdateConfig::GetInstance().baseUrl.isEmpty());
    RunUpdate();
    EXPECT_TRUE(RequestPaths().isEmpty());
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}

TEST_F(UpdateWorker, AStopDuringASlowDownloadEndsAfterThatAttemptAndInstallsNothing) {
    StartStandin();
    ServeSlowly("big.bin");

    ZRThreadDownLoad worker;
    QStringList progress;
    QObject::connect(&worker, &ZRThreadDownLoad::onDownLoadProgress,
                     [&progress](const QString& name, double percent) { progress.append(name + ":" + QString::number(percent)); });
    worker.SetQuitWhenDone(false);
    worker.start();
    // Stopped once the file's first bytes have been reported (the reports
    // come through this thread's events).
    const bool reported = WaitFor([&progress] { return !progress.filter("big.bin:").isEmpty(); });
    worker.SetStopFlag(true);
    ASSERT_TRUE(WaitFor([&worker] { return worker.isFinished(); }));
    ASSERT_TRUE(reported);

    // One request, against five for a file that keeps failing: the stop flag ends the repeated
    // attempts. The main program is started all the same.
    EXPECT_EQ(CountOf(RequestPaths(), "/Tollvane/big.bin"), 1);
    EXPECT_FALSE(FileExists(app + "/big.bin"));
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}

// Hostile input: nothing beyond the list is fetched unless its signature
// verifies, and no entry or archive member lands outside the folders.
TEST_F(UpdateWorker, AListWithoutAValidSignatureIsNotUsed) {
    const struct {
        const char* name;
        int sabotage;  // 0 signature of other bytes, 1 no signature, 2 no key, 3 signed by another key
    } cases[] = {{"bad signature", 0}, {"missing signature", 1}, {"no key", 2}, {"another key", 3}};
    const ListEntry entry = Serve("readme.txt", "text");
    for (const auto& c : cases) {
        // Each pass writes and signs the list anew, which undoes the damage done by the pass
        // before.
        ServeList({entry});
        // QFile::copy leaves an existing file alone, so this matters after the "no key" case: it
        // puts the key back for "another key".
        QFile::copy(key->PublicPath(), app + "/update_key.der");
        // One added space is enough, as the signature was made for the list without it.
        if (c.sabotage == 0) WriteBytes(served + "/updata.xml", serverList + " ");
        if (c.sabotage == 1) QFile::remove(served + "/updata.xml.sig");
        if (c.sabotage == 2) QFile::remove(app + "/update_key.der");
        if (c.sabotage == 3) {
            const SigningKey other(app + "/../otherkey", 1);
            ASSERT_TRUE(other.ok);
            // The signature is valid in itself and covers the right bytes, but the installed key
            // is not its partner.
            ASSERT_TRUE(other.Sign(served + "/updata.xml"));
        }
        const int before = static_cast<int>(RequestPaths().size());
        RunUpdate();
        const QStringList paths = RequestPaths().mid(before);
        EXPECT_FALSE(paths.contains("/Tollvane/readme.txt")) << c.name;
        EXPECT_FALSE(FileExists(app + "/readme.txt")) << c.name;
        EXPECT_FALSE(FileExists(app + "/updata.xml")) << c.name;
        // Without a key no signature could be checked, so the signature is not even requested.
        if (c.sabotage == 2) {
            EXPECT_EQ(paths, QStringList{"/Tollvane/updata.xml"}) << c.name;
        }
    }
    EXPECT_EQ(CountOf(Starts(), MainStart()), 4);
}

// A list signed for an older release, served again, is refused as a whole:
// nothing of it is downloaded or installed, the installed list stays, the
// tip says why and the main program starts as it was. A newer list and a
// version text without numbers still update.
TEST_F(UpdateWorker, AnOlderSignedListIsRefusedAndSaysWhy) {
    struct Case {
        const char* installed;
        const char* offered;
        bool refused;
    };
    // Versions are compared number by number: in 1.9 against 1.10 the first parts are equal and 9
    // is less than 10, so 1.9 is older. A text comparison would order these two the other way
    // round. "alpha" sorts before "beta" as text, but without numbers it does not count as older.
    const Case cases[] = {{"2.1.0", "2.0.9", true}, {"1.10", "1.9", true},
                          {"1.9", "1.10", false},   {"beta", "alpha", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        QFile::remove(app + "/readme.txt");
        ServeList({Serve("readme.txt", "offered text", c.offered)});
        // An accepted case replaces the installed list and adds readme.txt, so both are reset for
        // each pass.
        const QByteArray installedList = ListXml({{"readme.txt", c.installed, Md5Hex("installed"), ""}});
        WriteBytes(app + "/updata.xml", installedList);
        const int before = static_cast<int>(RequestPaths().size());
        ZRThreadDownLoad worker;
        QStringList tips;
        QObject::connect(&worker, &ZRThreadDownLoad::setTip, [&tips](const QString& tip) { tips << tip; });
        // The tips are taken on the worker's thread, as it gives them.
        RunUpdate(worker);
        const QStringList paths = RequestPaths().mid(before);
        EXPECT_EQ(paths.contains("/Tollvane/readme.txt"), !c.refused);
        EXPECT_EQ(FileExists(app + "/readme.txt"), !c.refused);
        EXPECT_EQ(ReadBytes(app + "/updata.xml") == installedList, c.refused);
        // The first case expects "olderList (readme.txt: 2.0.9 < 2.1.0)", the offered version
        // before the installed one. The accepted cases must not give this tip.
        const QString why = QString("olderList (readme.txt: %1 < %2)").arg(c.offered, c.installed);
        EXPECT_EQ(tips.contains(why), c.refused) << tips.join(" | ").toStdString();
    }
    EXPECT_EQ(CountOf(Starts(), MainStart()), 4);
}

TEST_F(UpdateWorker, EntriesLeadingOutOfTheFoldersAreRefusedAndNothingIsInstalled) {
    // With backslashes read as "/", the last path is a/../../b: one step down and two up, which
    // ends one level above the folder.
    const char* hostile[] = {"../evil", "/etc/x", "a\\..\\..\\b"};
    for (const char* path : hostile) {
        const ListEntry good = Serve("good.txt", "good");
        ServeList({good, ListEntry{QString::fromUtf8(path), "1", Md5Hex("evil"), ""}});
        const int before = static_cast<int>(RequestPaths().size());
        RunUpdate();
        const QStringList paths = RequestPaths().mid(before);
        // The good file is fetched, but no request is made for the hostile entry, so it is refused
        // by its path before any download. The good file is then not installed either.
        EXPECT_EQ(paths, QStringList({"/Tollvane/updata.xml", "/Tollvane/updata.xml.sig", "/Tollvane/good.txt"}))
            << path;
        EXPECT_FALSE(FileExists(app + "/good.txt")) << path;
        EXPECT_FALSE(FileExists(app + "/updata.xml")) << path;
    }
    EXPECT_FALSE(FileExists(app + "/../evil"));
    EXPECT_FALSE(FileExists(Temp() + "../evil"));
}

TEST_F(UpdateWorker, ADownloadFolderThatIsALinkOrOpenToOthersIsNotUsed) {
    ServeList({Serve("readme.txt", "text")});
    const QString root = ZRUpdateConfig::GetInstance().tempRoot;
    QDir().mkpath(app + "/../elsewhere");
    // Only the parent folder is created, leaving the place of the download folder free for the
    // link.
    QDir().mkpath(QFileInfo(root).path());
    ASSERT_TRUE(QFile::link(app + "/../elsewhere", root));
    RunUpdate();
    // The folder is checked before the first request, so not even the list is fetched.
    EXPECT_TRUE(RequestPaths().isEmpty());
    EXPECT_TRUE(QDir(app + "/../elsewhere").isEmpty());
    EXPECT_EQ(Starts(), QStringList{MainStart()});

    // A real folder others may write to is closed to them first.
    ASSERT_TRUE(QFile::remove(root));
    QDir().mkpath(root);
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadOther);
    RunUpdate();
    // Wrong permissions on a real folder are corrected and the update goes on, whereas a link ends
    // it.
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "text");
    EXPECT_EQ(QFileInfo(root).permissions() & (QFileDevice::WriteOther | QFileDevice::ReadOther), 0);
}

TEST_F(UpdateWorker, AnArchiveMemberLeadingOutIsNotWrittenAndTheListStays) {
    // The archive unpacks into pack/ inside the temporary folder, so ../../evil would land one
    // level above that folder. The checks below also cover the temporary folder itself and the
    // same places around the program folder.
    ASSERT_TRUE(MakeZip(served + "/pack.zip", {{"fine.txt", "fine"}, {"../../evil", "evil"}}));
    // The digest fits and the list is signed, so the member's path is the one reason to refuse.
    ServeList({ListEntry{"pack.zip", "1", Md5Hex(ReadBytes(served + "/pack.zip")), ""}});
    RunUpdate();
    EXPECT_FALSE(FileExists(Temp() + "../evil"));
    EXPECT_FALSE(FileExists(Temp() + "evil"));
    EXPECT_FALSE(FileExists(app + "/../evil"));
    EXPECT_FALSE(FileExists(app + "/evil"));
    // The list is not stored, so the program folder does not record this archive as installed.
    EXPECT_FALSE(FileExists(app + "/updata.xml"));
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}
