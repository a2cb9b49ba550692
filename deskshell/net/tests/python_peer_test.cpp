/*
 * Sends one request per selector through SendThriftDataWith to a separate Python process and
 * compares the echoed answer. PythonPeer owns that process: Start launches it and reads the port
 * from its first output line, the test connects to Port, and the destructor ends the process. Port
 * is 0 until Start has succeeded, and a failed Start skips the test instead of failing it.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

const QString kDebianPython = QStringLiteral("/usr/bin/python3");

// The peer script under Debian's Python with the generated Python code on
// its path; stopped by closing its standard input.
class PythonPeer {
public:
    bool Start(QString& why) {
        if (!QFileInfo::exists(kDebianPython)) {
            why = "no /usr/bin/python3";
            return false;
        }
        // execute blocks until the child ends and returns its exit code, or a negative value when
        // it crashed or could not start, so every non-zero value counts as a missing module.
        if (QProcess::execute(kDebianPython, {"-c", "import thrift"}) != 0) {
            why = "python3-thrift is not installed";
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // insert replaces an inherited PYTHONPATH for the child only.
        environment.insert("PYTHONPATH", QString::fromUtf8(PELLORA_DISPATCH_PY_DIR));
        environment.insert("PYTHONDONTWRITEBYTECODE", "1");
        m_process.setProcessEnvironment(environment);
        // Standard error goes to the test's own output; standard output stays captured, because
        // the port is read from it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(kDebianPython,
                        {QString::fromUtf8(PELLORA_SOURCE_DIR) + "/deskshell/net/tests/dispatch_peer.py"});
        // A started process may not be listening yet, so its first output serves as the sign that
        // it is ready.
        if (!m_process.waitForStarted(eventwaits::kHangMs) || !m_process.waitForReadyRead(eventwaits::kHangMs)) {
            why = "the peer did not start";
            return false;
        }
        // toInt gives 0 for text that is not a number, which the check below rejects.
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }
    ~PythonPeer() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        // A peer that outlives the end of its input by 10 s is killed, so it cannot linger after
        // the test.
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int Port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

}  // namespace

TEST(ThriftDispatchPeer, OneRoundTripPerSelectorWithAnIndependentPeer) {
    PythonPeer peer;
    QString why;
    if (!peer.Start(why)) GTEST_SKIP() << why.toStdString();
    const struct {
        int selector;
        const char* method;
    } cases[] = {{0, "LoginIn"}, {1, "ValuationOrder"}, {2, "GetTransResultRequest"}, {3, "PcbTransRequest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // The escaped bytes are one non-ASCII character in UTF-8, so a change of encoding on
        // either side would break the comparison.
        const std::string request = "{\"t\":\"\xE4\xB8\xAD\",\"n\":" + std::to_string(c.selector) + "}";
        std::string answer;
        ASSERT_TRUE(SendThriftDataWith(LoopbackDispatch(peer.Port()), request, answer, c.selector));
        // For selector 1 the answer must be py:ValuationOrder: followed by the request, which
        // shows that the selector reached the right method and the argument arrived unchanged.
        EXPECT_EQ(answer, std::string("py:") + c.method + ":" + request);
    }
}
