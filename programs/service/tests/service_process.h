#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The desktop links SQLCipher, whose library is SQLite with the same
// functions; a test linking both would mix two copies of them.
#include <sqlcipher/sqlite3.h>

#include <string>

// A PelloraService of the program folder started on free loopback ports
// (port 0: the service picks them and says which on its first line) with a
// data folder of the test's.
class ServiceProcess {
public:
    // The longest wait for the service to start, to say that it listens and
    // to end: only a hung service reaches it, also the sanitized one on a
    // loaded machine.
    static constexpr int kWaitMs = 60000;

    explicit ServiceProcess(const QString& dataDir) : m_dataDir(dataDir) {}
    ~ServiceProcess() { Stop(); }

    static QString Program() { return QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/PelloraService"; }
    QString DataDir() const { return m_dataDir; }

    // Starts it with the options (ports 0 unless they name others) and waits
    // for its listening line; false when it exited first (or hung).
    bool Start(const QStringList& extra = QStringList()) {
        // Ends with the test even when the test does not end well.
        QStringList arguments{"--data", m_dataDir, "--parent", QString::number(QCoreApplication::applicationPid())};
        for (const char* option : {"--port-dispatch", "--port-http", "--port-shop"})
            if (!extra.contains(option)) arguments << option << "0";
        m_line.clear();  // a restart reads its own listening line
        m_process.start(Program(), arguments + extra);
        if (!m_process.waitForStarted(kWaitMs)) return false;
        while (!m_line.contains('\n')) {
            if (!m_process.waitForReadyRead(kWaitMs)) return false;
            m_line += m_process.readAllStandardOutput();
        }
        const QRegularExpressionMatch ports =
            QRegularExpression("dispatch (\\d+), http (\\d+), shop (\\d+)").match(QString::fromUtf8(m_line));
        if (!ports.hasMatch()) return false;
        dispatchPort = ports.captured(1).toInt();
        httpPort = ports.captured(2).toInt();
        shopPort = ports.captured(3).toInt();
        return true;
    }
    QString HttpBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(httpPort); }
    // SIGTERM and the exit status; -1 for a service that did not end (it is
    // killed then).
    int Stop() {
        if (m_process.state() == QProcess::NotRunning) return m_process.exitCode();
        m_process.terminate();
        if (m_process.waitForFinished(kWaitMs)) return m_process.exitCode();
        Kill();
        return -1;
    }
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
    QProcess& Process() { return m_process; }

    // One number the database's SQL gives (-1 when it cannot be read),
    // read from the file beside the running service.
    long long Count(const char* sql) const {
        sqlite3* db = nullptr;
        long long value = -1;
        const std::string path = (m_dataDir + "/service.db").toStdString();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

    int dispatchPort = 0;
    int httpPort = 0;
    int shopPort = 0;

private:
    QString m_dataDir;
    QProcess m_process;
    QByteArray m_line;
};
