// The update check against the loopback HTTP server, the update prompt and
// the start of the updater.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/tests/http_test_support.h"
#include "deskshell/net/tests/net_test_support.h"
#include "deskshell/net/tests/result_test_support.h"
#include "deskshell/shell/ZRCheckUpdateState.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/zrUpdateTips.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"

namespace {

// Builds the list text by plain concatenation without XML escaping, so entries must not hold
// quotes, ampersands or angle brackets. Local() and Server() share it, which leaves the entries as
// the only difference between the two sides.
QByteArray UpdateList(const QList<ZrUpdateEntry>& entries)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<update>\n <files>\n";
    for (const ZrUpdateEntry& e : entries)
        xml += "  <file type=\"0\" ver=\"" + e.ver.toUtf8() + "\" path=\"" + e.path.toUtf8() + "\" md5=\"" +
               e.md5.toUtf8() + "\"/>\n";
    return xml + " </files>\n</update>\n";
}

// ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the caller
// runs on, with the failure recorded. The bytes are flushed when `file` is destroyed at the end,
// so the file is complete on return.
void WriteUpdateFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The check against the loopback server: the client's settings file of a
// fresh application folder names the server, and the local list lies in a
// fresh program folder.
class UpdateCheck : public ::testing::Test {
protected:
    // The folders must exist before anything is written, since QFile::open creates no directories.
    // The settings file is written before SetAppDir points the shared settings object at its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        LoopbackHttp::Get();
        QDir().mkpath(AppDir());
        QDir().mkpath(ProgramDir());
        SetServer(m_http.BaseUrl() + QStringLiteral("/channel"));
        ServiceClientSettings::Instance().SetAppDir(AppDir().toStdString());
        m_check.SetProgramDir(ProgramDir());
    }
    // The settings object outlives the fixture, while the temporary folder goes away with m_dir.
    // Taking the path back here keeps a later test from using a deleted folder.
    void TearDown() override { ServiceClientSettings::Instance().SetAppDir(std::string()); }

    QString AppDir() const { return m_dir.path() + QStringLiteral("/app"); }
    QString ProgramDir() const { return m_dir.path() + QStringLiteral("/program"); }
    // Replaces the whole settings file. Tests call it again between two checks without a new
    // SetAppDir and expect the next check to use the new address.
    void SetServer(const QString& url) const
    {
        WriteUpdateFile(AppDir() + QStringLiteral("/DataTransManagement.ini"),
                        ("[service]\nupdate_url=" + url + "\nupdate_channel=test-channel\n").toUtf8());
    }
    void Local(const QList<ZrUpdateEntry>& entries) const
    {
        WriteUpdateFile(ProgramDir() + QStringLiteral("/updata.xml"), UpdateList(entries));
    }
    // The path must match the "/channel" that SetUp puts behind the base address, plus the list's
    // file name. A later call replaces the answer, which lets one test run through several lists.
    void Server(const QList<ZrUpdateEntry>& entries)
    {
        m_http.SetReply("/channel/updata.xml", AnswerWith(UpdateList(entries)));
    }
    // Counts over the life of m_http and is not reset between checks, so expected values add up
    // within a test. Requests for other paths are left out.
    int ListRequests() const
    {
        int n = 0;
        for (const netkit::HttpRequest& r : m_http.Requests())
            if (r.Path() == "/channel/updata.xml") ++n;
        return n;
    }

    // Members are destroyed in reverse order: the check goes first, then the server, and the
    // folder both sides' files rely on last.
    QTemporaryDir m_dir;
    netkit::HttpTestServer m_http;
    ZRCheckUpdateState m_check;
};

// The fields are ver, path and md5. It serves as the local list and as the starting point for the
// server lists, so each variant differs from it in one known place.
const QList<ZrUpdateEntry> kInstalled{{QStringLiteral("2.1.0"), QStringLiteral("bin/pellora"), QStringLiteral("aa11")},
                                      {QStringLiteral("1.4"), QStringLiteral("data/sys.json"), QStringLiteral("bb22")}};

// Files are matched by path and judged by ver. Raising data/sys.json from 1.4 to 1.5 is an update,
// while changing only the md5 of bin/pellora from aa11 to ffff is not. A path the local list lacks
// also counts.
TEST_F(UpdateCheck, DecisionTable)
{
    QList<ZrUpdateEntry> otherVer = kInstalled;
    otherVer[1].ver = QStringLiteral("1.5");
    QList<ZrUpdateEntry> otherMd5 = kInstalled;
    otherMd5[0].md5 = QStringLiteral("ffff");
    QList<ZrUpdateEntry> newFile = kInstalled;
    newFile.append({QStringLiteral("1.0"), QStringLiteral("bin/extra"), QString()});
    // Either entry would mean an update if it were judged: the first has another ver for a known
    // path, the second an unknown path. The expected false shows that both are passed over.
    const QList<ZrUpdateEntry> incomplete{{QString(), QStringLiteral("bin/pellora"), QStringLiteral("x")},
                                          {QStringLiteral("3.0"), QString(), QStringLiteral("y")}};
    const struct {
        const char* name;
        QList<ZrUpdateEntry> server;
        bool expected;
    } cases[] = {
        {"equal lists", kInstalled, false},
        {"same path, another ver", otherVer, true},
        {"only another md5", otherMd5, false},
        {"a new file", newFile, true},
        {"entries lacking ver or path", incomplete, false},
        {"empty server list", {}, false},
    };
    Local(kInstalled);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server(c.server);
        EXPECT_EQ(m_check.CheckUpdate(), c.expected);
    }
}

TEST_F(UpdateCheck, MissingLocalListNeedsEveryServerEntry)
{
    // SetUp creates the program folder but no list in it, so nothing counts as installed.
    Server(kInstalled);
    EXPECT_TRUE(m_check.CheckUpdate());
    // A local list that cannot be parsed must act like a missing one and not stop the check.
    WriteUpdateFile(ProgramDir() + QStringLiteral("/updata.xml"), "not xml at all");
    EXPECT_TRUE(m_check.CheckUpdate());
    // Well-formed XML without file entries asks for nothing, even though the local list is still
    // unreadable.
    m_http.SetReply("/channel/updata.xml", AnswerWith("<update><nofiles/></update>"));
    EXPECT_FALSE(m_check.CheckUpdate());
}

TEST_F(UpdateCheck, NoServerOrServerDownIsNoUpdate)
{
    SetServer(QString());
    Server(kInstalled);
    EXPECT_FALSE(m_check.CheckUpdate());
    // With no address configured the check must end before any request goes out.
    EXPECT_EQ(ListRequests(), 0);

    // A server that answers with an error, twice: two attempts, then false.
    SetServer(m_http.BaseUrl() + QStringLiteral("/channel"));
    netkit::HttpReply unavailable = AnswerWith("down");
    unavailable.status = 503;
    unavailable.reason = "Service Unavailable";
    m_http.SetReply("/channel/updata.xml", unavailable);
    EXPECT_FALSE(m_check.CheckUpdate());
    // Two requests for one check: the 503 is retried once and then given up.
    EXPECT_EQ(ListRequests(), 2);

    // A failed first attempt and a good second one.
    m_http.SetReply("/channel/updata.xml", AnswerWith(UpdateList(kInstalled)));
    // The queued reply is used once, ahead of the standing one set above. The check therefore
    // meets a 503 first and the good list on its second attempt, raising the total from 2 to 4.
    m_http.QueueReply("/channel/updata.xml", unavailable);
    EXPECT_TRUE(m_check.CheckUpdate());
    EXPECT_EQ(ListRequests(), 4);

    // Nothing listening at all.
    quint16 closedPort = 0;
    {
        // Takes a port the system just handed out and frees it at the end of the block, so the
        // connection finds no listener there.
        netkit::HttpTestServer gone;
        closedPort = gone.Port();
    }
    SetServer(QStringLiteral("http://127.0.0.1:%1/channel").arg(closedPort));
    EXPECT_FALSE(m_check.CheckUpdate());
}

TEST_F(UpdateCheck, DownloadsGoToAPrivateFolderOfTheUser)
{
    Server(kInstalled);
    // Run first because the check itself creates the folder and saves the server's list there as
    // updata_new.xml.
    EXPECT_TRUE(m_check.CheckUpdate());
    // The channel name must be the one SetServer writes into the settings, or this would be
    // another folder than the check used.
    const QString folder = ZRCheckUpdateState::DownloadFolder(QStringLiteral("test-channel"));
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + QStringLiteral("/tmpUpdata")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/updata_new.xml")));
    // Climbs from the channel's folder to tmpUpdata and stops at the first parent without that
    // name in its path. Each level on the way must deny reading and writing to group and others.
    for (QString level = folder; level.contains(QStringLiteral("tmpUpdata")); level = QFileInfo(level).path())
        EXPECT_EQ(QFileInfo(level).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup |
                                                    QFileDevice::WriteOther | QFileDevice::WriteGroup),
                  0)
            << level.toStdString();

    // A channel name never leads out of the download folder.
    for (const char* channel : {"../escape", "a/b", "..", "x\\y"})
        EXPECT_TRUE(ZRCheckUpdateState::DownloadFolder(QString::fromLatin1(channel)).isEmpty()) << channel;
    // One trailing backslash is dropped and the rest kept as the name, whereas a backslash inside
    // a name, as in x\y above, gives an empty result.
    EXPECT_TRUE(ZRCheckUpdateState::DownloadFolder(QStringLiteral("Tollard\\")).endsWith(QStringLiteral("/tmpUpdata/Tollard")));
}

// Dummy updaters written by the test: one records its arguments, one exits
// at once with an error.
class Updater : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The file has to be called Update, because StartUpdater is given only the folder. The shebang
    // line and the owner's execute right let the system start the script directly.
    QString Program(const QByteArray& body) const
    {
        const QString path = m_dir.path() + QStringLiteral("/Update");
        WriteUpdateFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // The script finds the same folder through the path it was started with, so both sides agree
    // on the place without passing it as an argument.
    QString Record() const { return m_dir.path() + QStringLiteral("/arguments.txt"); }
    QTemporaryDir m_dir;
};

TEST_F(Updater, StartsWithAnArgumentListAndNoShell)
{
    // The record is written aside and renamed, so it is whole once it exists.
    const QString program = Program(
        "d=$(dirname \"$0\")\n"
        "printf '%s\\n' \"$@\" > \"$d/arguments.part\" && mv \"$d/arguments.part\" \"$d/arguments.txt\"\n");
    // A proxy text with blanks, quotes and a shell character stays one argument.
    ASSERT_TRUE(RunProgramAsAdmin(program, QStringLiteral("proxy \"a b\" ;touch --x")));
    // The updater runs as a separate process, so its record appears some time after the start call
    // has returned.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Record()); }));
    QFile file(Record());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // printf writes one line per argument. A single line with its quotes and semicolon intact
    // proves that the text was neither split nor interpreted.
    EXPECT_EQ(file.readAll(), QByteArray("proxy \"a b\" ;touch --x\n"));

    // Without this the next wait would end at once on the old record.
    QFile::remove(Record());
    ASSERT_TRUE(StartUpdater(m_dir.path(), nullptr));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Record()); }));
    QFile none(Record());
    ASSERT_TRUE(none.open(QIODevice::ReadOnly));
    EXPECT_EQ(none.readAll(), QByteArray("\n"));  // no parameters
}

TEST_F(Updater, AFailedStartIsReportedAndTheProgramKeepsRunning)
{
    // Program() has not run yet, so there is no file at this path.
    EXPECT_FALSE(RunProgramAsAdmin(m_dir.path() + QStringLiteral("/Update"), QString()));
    QWidget owner;
    EXPECT_FALSE(StartUpdater(m_dir.path(), &owner));
    // Looked up after StartUpdater has returned: the notice belongs to the owner and must not
    // block the caller.
    auto* box = owner.findChild<ZrMessageBox*>();
    ASSERT_NE(box, nullptr);
    auto* inner = box->findChild<QMessageBox*>();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->text().contains(QStringLiteral("could not be started")));

    // Not executable: no start either.
    const QString program = Program("exit 3\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(RunProgramAsAdmin(program, QString()));
    // One that starts and fails at once has started.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The result tells only whether the process was started; exit code 3 comes too late to change
    // it.
    EXPECT_TRUE(RunProgramAsAdmin(program, QString()));
}

TEST(UpdatePrompt, YesAcceptsNoRejectsAndHiddenNoLeavesAccept)
{
    zrUpdateTips tips;
    tips.SetText(QStringLiteral("Update now?"));
    tips.setContentText(QStringLiteral("New audit rules"));
    EXPECT_EQ(tips.TipsLabel()->text(), QStringLiteral("Update now?"));
    EXPECT_EQ(tips.ContentsLabel()->text(), QStringLiteral("New audit rules"));
    // exec() blocks, so the click is queued beforehand and delivered by the dialog's own event
    // loop.
    QTimer::singleShot(0, tips.YesButton(), &QPushButton::click);
    EXPECT_EQ(tips.exec(), QDialog::Accepted);
    QTimer::singleShot(0, tips.NoButton(), &QPushButton::click);
    EXPECT_EQ(tips.exec(), QDialog::Rejected);

    tips.SetNoButtonVisible(false);
    // isVisible() is true only if the parents are shown too, so without show() the check on Yes
    // would fail and the one on No would prove nothing.
    tips.show();
    EXPECT_FALSE(tips.NoButton()->isVisible());
    EXPECT_TRUE(tips.YesButton()->isVisible());
    EXPECT_TRUE(tips.YesButton()->isDefault());
    // Closing the window still rejects when No is hidden, so callers must expect Rejected from
    // such a prompt as well.
    QTimer::singleShot(0, &tips, &QDialog::close);
    EXPECT_EQ(tips.exec(), QDialog::Rejected);
}

TEST(UpdateThread, WaitFinishedReturnsForAFinishedAndANeverStartedThread)
{
    ZRCheckUpdateThread idle;
    // Must return at once; waiting for a finish that never comes would hang the test.
    idle.WaitFinished();
    ZRCheckUpdateThread thread;
    thread.SetStop(false);
    thread.start();
    thread.WaitFinished();
    EXPECT_TRUE(thread.isFinished());
}

}  // namespace
