#pragma once

// A loopback update: a program folder with Update.ini, the public key and a
// running stand-in main program, an update server folder served on
// 127.0.0.1, and the worker configured for them. RunProgram is recorded;
// starts of the main program are carried out for real, so the stand-in
// runs again.
#include <QMutex>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "programs/updater/UpdateSystem.h"
#include "programs/updater/ZRThreadDownLoad.h"
#include "programs/updater/ZRUpdateConfig.h"
#include "programs/updater/tests/UpdaterTestKit.h"

namespace updater_test {

class UpdateLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        app = m_root.path() + "/app";
        served = m_root.path() + "/server/Tollvane";
        QDir().mkpath(app);
        QDir().mkpath(served);
        if (Openssl().isEmpty()) GTEST_SKIP() << "openssl is not available";
        key = std::make_unique<SigningKey>(m_root.path() + "/key");
        ASSERT_TRUE(key->ok) << "openssl did not make the key";
        ASSERT_TRUE(QFile::copy(key->PublicPath(), app + "/update_key.der"));
        ASSERT_TRUE(server.Listening());
        server.ServeFolder("/Tollvane", served);
        Configure(server.BaseUrl());
        SetProgramStarter([this](const QString& path, int mode, const QStringList& arguments) {
            {
                QMutexLocker lock(&m_mutex);
                starts.append(QStringLiteral("%1|%2|%3").arg(path).arg(mode).arg(arguments.join(',')));
            }
            if (mode == 1 && path == app + "/Pellora") SpawnProgram(path, arguments, false);
        });
    }

    void TearDown() override {
        SetProgramStarter(nullptr);
        for (pid_t pid : FindProcessByPath(app + "/Pellora")) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (m_standin.state() != QProcess::NotRunning) {
            m_standin.kill();
            m_standin.waitForFinished(kHangMs);
        }
    }

    // Update.ini names the server; the temporary folder is the test's own.
    void Configure(const QString& serverUrl, const QString& extra = QString()) {
        WriteBytes(app + "/Update.ini", ("[Update]\nserver=" + serverUrl + "\n" + extra).toUtf8());
        ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
        config.Init(app);
        config.tempRoot = m_root.path() + "/tmp/tmpUpdata";
        config.tempDir = config.tempRoot + "/" + config.channelFolder;
    }

    QString Temp() const { return ZRUpdateConfig::GetInstance().tempDir; }

    // A file of the server (path relative to the channel) with its list
    // entry.
    ListEntry Serve(const QString& path, const QByteArray& content, const QString& ver = "1",
                    const QString& type = QString()) {
        WriteBytes(served + "/" + path, content);
        return ListEntry{path, ver, Md5Hex(content), type};
    }

    // The server list, signed with the test key.
    void ServeList(const QList<ListEntry>& entries) {
        serverList = ListXml(entries);
        WriteBytes(served + "/updata.xml", serverList);
        ASSERT_TRUE(key->Sign(served + "/updata.xml"));
    }

    // A listed file of 24,000 bytes that the server sends 10 bytes every
    // 50 ms, announcing its whole length: 120 s in all, so that the test's
    // waits while it downloads (for a hang only) end well before it could.
    void ServeSlowly(const QString& path) {
        const QByteArray big(24000, 'x');
        ServeList({Serve(path, big)});
        netkit::HttpReply slow;
        slow.body = big;
        slow.behaviour = netkit::HttpReply::Behaviour::Trickle;
        slow.pieceBytes = 10;
        slow.pieceIntervalMs = 50;
        server.SetReply("/Tollvane/" + path.toUtf8(), slow);
    }

    void StartStandin() {
        QFile::remove(app + "/Pellora");
        ASSERT_TRUE(QFile::copy(StandinProgram(), app + "/Pellora"));
        m_standin.start(app + "/Pellora", QStringList());
        ASSERT_TRUE(m_standin.waitForStarted(kHangMs));
        // Its SIGTERM handler is in place once it has logged its start.
        ASSERT_TRUE(WaitFor([this] { return StandinCount(app, "start") == 1; }));
    }

    // Runs the whole update on its thread, keeping this thread's events
    // flowing (the worker's queued reports are delivered here). A whole
    // update takes its retries and its restart delay: it gets twice the
    // time of a hang.
    void RunUpdate(ZRThreadDownLoad& worker) {
        worker.SetQuitWhenDone(false);
        worker.start();
        const bool finished = WaitFor([&worker] { return worker.isFinished(); }, 2 * kHangMs);
        if (!finished) worker.SetStopFlag(true);
        worker.wait();
        ASSERT_TRUE(finished);
    }
    void RunUpdate() {
        ZRThreadDownLoad worker;
        RunUpdate(worker);
    }

    // The request paths the server saw, in order.
    QStringList RequestPaths() const {
        QStringList paths;
        for (const netkit::HttpRequest& request : server.Requests()) paths.append(QString::fromUtf8(request.Path()));
        return paths;
    }

    QStringList Starts() {
        QMutexLocker lock(&m_mutex);
        return starts;
    }
    QString MainStart() const { return app + "/Pellora|1|"; }

    QString app;
    QString served;
    QByteArray serverList;
    std::unique_ptr<SigningKey> key;
    netkit::HttpTestServer server;
    QStringList starts;

private:
    QTemporaryDir m_root;
    QProcess m_standin;
    QMutex m_mutex;
};

}  // namespace updater_test
