#pragma once

#include <string>

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "deskshell/net/ServiceRecords.h"
#include "deskshell/net/ServiceState.h"

// Saves the client-wide protocol values and puts them back, so that a test
// may log in, clear the token or change the key without touching the next.
class ServiceStateGuard {
public:
    ServiceStateGuard()
        : m_key(State().ServiceKey()),
          m_token(State().AccessToken()),
          m_user(State().UserName()),
          m_sign(State().ImpedanceSignKey()),
          m_offset(State().ClockOffset()) {}
    ~ServiceStateGuard() {
        State().SetServiceKey(m_key);
        State().SetAccessToken(m_token);
        State().SetUserName(m_user);
        State().SetImpedanceSignKey(m_sign);
        State().SetClockOffset(m_offset);
    }
    ServiceStateGuard(const ServiceStateGuard&) = delete;
    ServiceStateGuard& operator=(const ServiceStateGuard&) = delete;

    static ServiceState& State() { return ServiceState::Instance(); }

private:
    std::string m_key;
    std::string m_token;
    std::string m_user;
    std::string m_sign;
    std::int64_t m_offset;
};

// Runs a program with arguments and standard input; false when it is missing,
// does not finish or fails. Used for the independent checks (openssl,
// Python), which skip when their tool is not installed.
inline bool RunTool(const QString& program, const QStringList& arguments, const QByteArray& input, QByteArray& output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return false;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) return false;
    output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline QString FindTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// Sends and receives a ResultData through a queued connection made by the
// signal and slot names, which works only for a type registered by name.
class ResultRelay : public QObject {
    Q_OBJECT
public:
    ResultData received;
    int count = 0;

Q_SIGNALS:
    void Sent(ResultData result);

public Q_SLOTS:
    void Receive(ResultData result) {
        received = result;
        ++count;
    }
};
