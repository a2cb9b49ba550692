/*
 * Sends Thrift calls through a real SOCKS5 server, danted, to a dispatch test server on the same
 * machine. DantePeer writes a config for a free port, starts the daemon and probes the port until
 * a connection succeeds; its destructor stops the process. Start must return true before Port()
 * goes into the proxy settings, and a false result skips the test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/testsupport/netkit/LoopbackSocket.h"

namespace {

const QString kDante = QStringLiteral("/usr/sbin/danted");

// Debian's dante-server as an independent SOCKS5 peer: it listens on
// 127.0.0.1 and lets clients of 127.0.0.1 connect to 127.0.0.1 only, without
// authentication (its user name method checks system accounts, which a test
// does not make).
class DantePeer {
public:
    bool Start(QString& why) {
        if (!QFileInfo::exists(kDante)) {
            why = "dante-server is not installed";
            return false;
        }
        if (!m_folder.isValid()) return false;
        m_port = UnusedLoopbackPort();
        QByteArray config = "logoutput: stderr\ninternal: 127.0.0.1 port = " + QByteArray::number(m_port) +
                            "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n";
        if (::geteuid() == 0) config += "user.privileged: root\nuser.unprivileged: nobody\n";
        // The client rule admits the TCP connection to danted, the socks rule the request made
        // over it. Dante blocks what no rule passes, so both are needed.
        config +=
            "client pass {\n  from: 127.0.0.1/32 to: 127.0.0.1/32\n}\n"
            "socks pass {\n  from: 127.0.0.1/32 to: 127.0.0.1/32\n  command: connect\n}\n";
        QFile file(m_folder.filePath("danted.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) return false;
        // Closing flushes QFile's buffer, so danted finds the whole config when it starts.
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Without -D danted stays in the foreground, so m_process is the daemon itself and can
        // stop it. The pid file goes to the temporary folder, which needs no system rights.
        m_process.start(kDante, {"-f", file.fileName(), "-p", m_folder.filePath("danted.pid"), "-N", "1"});
        if (!m_process.waitForStarted(eventwaits::kHangMs)) {
            why = "danted did not start";
            return false;
        }
        // Ready once it accepts connections.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < eventwaits::kHangMs) {
            int fd = netkit::ConnectLoopback(m_port);
            if (fd >= 0) {
                netkit::CloseSocket(fd);
                return true;
            }
            if (m_process.state() == QProcess::NotRunning) break;
            QThread::msleep(50);
        }
        why = "danted does not listen";
        return false;
    }
    ~DantePeer() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int Port() const { return m_port; }

private:
    // Declared before m_process and so destroyed after it: config and pid file outlast the process
    // object.
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

}  // namespace

TEST(ProxySocketPeer, TunnelThroughAnIndependentSocksServer) {
    DantePeer dante;
    QString why;
    if (!dante.Start(why)) GTEST_SKIP() << why.toStdString();
    netkit::DispatchTestServer server;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        DispatchSettings settings = LoopbackDispatch(server.Port());
        settings.host = host;
        settings.proxyHost = "127.0.0.1";
        settings.proxyPort = dante.Port();
        std::string answer;
        ASSERT_TRUE(SendThriftDataWith(settings, "through dante", answer, kDispatchValuation));
        EXPECT_EQ(answer, "ValuationOrder:through dante");
    }
    // One connection for each of the two hosts. The probes in Start ended at danted and do not
    // count here.
    EXPECT_EQ(server.Connections(), 2);
}
