#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;
class QWidget;

// The local service program "PelloraService" of the program folder, started
// by the interactive start when the desktop's service addresses (the
// dispatch host and the HTTP API host) are this machine's and nothing
// answers there. The desktop waits at most 5 s for the service's line that
// says which ports it listens on, showing the busy dialog, and ends it when
// the application quits; the service also ends by itself when the desktop
// is gone. With a remote address configured nothing is started.
//
// A port of 0 in the settings has the service pick a free one (so that no
// other program can take it between a look and the service's listen); the
// desktop then uses the ports the service named for this run.
class ZrLocalService : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Remote,          // a service address names another machine
        AlreadyRunning,  // something answers on both ports: left alone
        Started,         // started and listening
        NotStarted,      // missing, failed, or not listening within the wait
    };

    // Where the desktop expects its service; a port of 0: any free one, the
    // service's choice.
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
    // Whether a TCP connection to host:port is accepted within the time.
    static bool Answers(const QString& host, int port, int timeoutMs);

    // Starts the service when needed (see the class comment), the busy
    // dialog over `parent` while it waits.
    Outcome EnsureRunning(const Endpoints& endpoints, QWidget* parent);
    // EnsureRunning on the desktop's settings; a service it starts names
    // their port-0 addresses from then on (net_facade_settings::
    // UseLocalServicePorts).
    Outcome StartConfigured(QWidget* parent);
    // Where the service this object started listens, as it said (the hosts
    // those of its start); ports 0 while it has not said so.
    Endpoints Listening() const { return m_listening; }
    // Ends the service this object started (nothing otherwise).
    void Stop();
    bool OwnsRunningService() const;
    // The program started; the program folder's unless a test sets another.
    void SetProgram(const QString& program) { m_program = program; }
    // The longest wait for the started service to listen.
    static constexpr int kStartWaitMs = 5000;

private:
    bool WaitUntilListening(QWidget* parent);
    // The service's standard output, passed on to the desktop's; its first
    // line says where it listens.
    void ReadOutput();

    QString m_program;
    QPointer<QProcess> m_process;
    QByteArray m_firstLine;
    bool m_saidPorts = false;
    Endpoints m_listening;
};
