#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;
class QWidget;

// The local service program "PelloraService" of the program folder, started
// by the interactive start when the desktop's service addresses (the
// dispatch host and the HTTP API host) are this machine's and nothing
// answers there. The desktop waits at most 5 s for it to listen, showing the
// busy dialog, and ends it when the application quits; the service also
// ends by itself when the desktop is gone. With a remote address configured
// nothing is started.
class ZrLocalService : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Remote,          // a service address names another machine
        AlreadyRunning,  // something answers on both ports: left alone
        Started,         // started and listening
        NotStarted,      // missing, failed, or not listening within the wait
    };

    // Where the desktop expects its service.
    struct Endpoints {
        QString dispatchHost;
        int dispatchPort = 0;
        QString apiHost;  // host of api_host
        int apiPort = 0;
        int shopPort = 0;  // port of shop_api_host, 0 (any free one) when it is not on this machine
    };

    explicit ZrLocalService(QObject* parent = nullptr);
    ~ZrLocalService() override;

    // The desktop's settings: the client's dispatch address and the
    // [service] hosts of its settings file.
    static Endpoints ConfiguredEndpoints();
    // True for 127.0.0.0/8, ::1 and "localhost".
    static bool IsLoopbackHost(const QString& host);
    // Whether a TCP connection to host:port is accepted within the time.
    static bool Answers(const QString& host, int port, int timeoutMs);

    // Starts the service when needed (see the class comment), the busy
    // dialog over `parent` while it waits.
    Outcome EnsureRunning(const Endpoints& endpoints, QWidget* parent);
    // Ends the service this object started (nothing otherwise).
    void Stop();
    bool OwnsRunningService() const;
    // The program started; the program folder's unless a test sets another.
    void SetProgram(const QString& program) { m_program = program; }
    // The longest wait for the started service to listen.
    static constexpr int kStartWaitMs = 5000;

private:
    bool WaitUntilListening(const Endpoints& endpoints, QWidget* parent);

    QString m_program;
    QPointer<QProcess> m_process;
};
